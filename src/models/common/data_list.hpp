#ifndef TOLVARK_MODELS_COMMON_DATA_LIST_HPP
#define TOLVARK_MODELS_COMMON_DATA_LIST_HPP

#include <stan/io/var_context.hpp>
#include <stan/math/prim/mat/fun/Eigen.hpp>

namespace tolvark {

/** Row-major, so that the values of one observation lie together. */
typedef Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>
    rows_d;
typedef Eigen::Matrix<int, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>
    rows_i;

/**
 * The data that both models read: N observations, each with Ntq
 * quantitative outcomes (row i of Yq), Ntd dichotomous outcomes (row i of
 * Yd) and Nsk predictor values (row i of X).
 *
 * The rows are held as flat matrices rather than as one container per
 * observation, so that a list with many observations and no columns costs
 * no memory.
 */
struct data_list {
  int N = 0;
  int Ntq = 0;
  int Ntd = 0;
  int Ns = 0;  ///< read and validated, used nowhere else
  int Nsk = 0;
  rows_d Yq;  ///< N by Ntq
  rows_i Yd;  ///< N by Ntd
  rows_d X;   ///< N by Nsk

  /** Number of outcomes; both sizes were checked to fit at construction. */
  int outcomes() const { return Ntq + Ntd; }
};

/** The line of a model program that declares each data item. */
struct data_lines {
  int N, Ntq, Ntd, Ns, Nsk, Yq, Yd, X;
};

/**
 * Read and check the data list, storing the statement line of each item in
 * `line` before its first check.
 *
 * @param[in] context the data
 * @param[in,out] line the model's statement line
 * @param[in] lines where the model declares each item
 * @param[out] data the model's copy of the data
 * @throw std::runtime_error for a missing, mistyped or misshaped item
 * @throw std::invalid_argument for a negative size
 */
void read_data_list(const stan::io::var_context& context, int& line,
                    const data_lines& lines, data_list& data);

}  // namespace tolvark

#endif
