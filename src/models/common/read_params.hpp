#ifndef TOLVARK_MODELS_COMMON_READ_PARAMS_HPP
#define TOLVARK_MODELS_COMMON_READ_PARAMS_HPP

#include <stan/io/reader.hpp>
#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <cstddef>
#include <vector>

namespace tolvark {

/**
 * The next n values as a lower-bounded vector, exp(u) + lb; with the
 * Jacobian, each u is also added to `lp`.
 */
template <bool jacobian, typename T>
inline Eigen::Matrix<T, Eigen::Dynamic, 1> read_lb(stan::io::reader<T>& in,
                                                   int lb, std::size_t n,
                                                   T& lp) {
  if (jacobian)
    return in.vector_lb_constrain(lb, n, lp);
  return in.vector_lb_constrain(lb, n);
}

/**
 * The next size * n values as `size` vectors of n, vector index fastest.
 * An array of empty vectors (n = 0) is held as no vectors at all: with no
 * predictors the outcome count may reach 2147483647 at no cost in values.
 */
template <typename T>
inline std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > read_array(
    stan::io::reader<T>& in, std::size_t size, std::size_t n) {
  std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > array;
  if (n == 0)
    return array;
  array.reserve(size);
  for (std::size_t a = 0; a < size; ++a)
    array.push_back(in.vector_constrain(n));
  return array;
}

/** Append a vector's values in index order. */
inline void append_values(std::vector<double>& out, const Eigen::VectorXd& v) {
  out.insert(out.end(), v.data(), v.data() + v.size());
}

/**
 * Append an array of vectors of n in column-major order of its dims
 * {size, n}: the array index fastest.
 */
inline void append_column_major(std::vector<double>& out,
                                const std::vector<Eigen::VectorXd>& array,
                                int n) {
  for (int k = 0; k < n && !array.empty(); ++k)
    for (const Eigen::VectorXd& v : array)
      out.push_back(v(k));
}

}  // namespace tolvark

#endif
