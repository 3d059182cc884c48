#ifndef TOLVARK_MODELS_COMMON_FLAT_VALUES_HPP
#define TOLVARK_MODELS_COMMON_FLAT_VALUES_HPP

#include "models/common/declaration.hpp"

#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <vector>

namespace tolvark {

/** Append a vector's values in index order. */
inline void append_values(std::vector<double>& out, const Eigen::VectorXd& v) {
  out.insert(out.end(), v.data(), v.data() + v.size());
}

/**
 * Append an array of vectors of n in column-major order of its dims
 * {size, n}: the array index fastest.
 */
inline void append_values(std::vector<double>& out,
                          const std::vector<Eigen::VectorXd>& array, int n) {
  for (int k = 0; k < n && !array.empty(); ++k)
    for (const Eigen::VectorXd& v : array)
      out.push_back(v(k));
}

/**
 * Append the values of every variable of a set, in its order, each in the
 * order of its flat names.
 */
template <class Set>
void append_values(std::vector<double>& out,
                   const typename Set::template values<double>& values,
                   const data_list& data) {
  struct append {
    std::vector<double>& out;
    const data_list& data;
    void operator()(const declaration&, const Eigen::VectorXd& v) const {
      append_values(out, v);
    }
    void operator()(const declaration&,
                    const std::vector<Eigen::VectorXd>& array) const {
      append_values(out, array, data.Nsk);
    }
  };
  Set::each(values, append{out, data});
}

/** The number of values that `append_values` appends for a set. */
template <class Set>
std::size_t value_count(const data_list& data) {
  std::size_t count = 0;
  for (const declaration& d : Set::table()) {
    std::size_t n = 1;
    for (std::size_t dim : dims(d.size, data))
      n *= dim;
    count += n;
  }
  return count;
}

}  // namespace tolvark

#endif
