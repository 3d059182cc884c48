#ifndef TOLVARK_MODELS_COMMON_CONSTRAIN_HPP
#define TOLVARK_MODELS_COMMON_CONSTRAIN_HPP

#include "models/common/declaration.hpp"
#include "models/common/vector_array.hpp"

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
 * The next size * n values as `size` vectors of n, vector index fastest,
 * held as vector_array holds them.
 */
template <typename T>
inline std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > read_array(
    stan::io::reader<T>& in, std::size_t size, std::size_t n) {
  std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > array;
  const std::size_t held = vectors_held(size, n);
  array.reserve(held);
  for (std::size_t a = 0; a < held; ++a)
    array.push_back(in.vector_constrain(n));
  return array;
}

/** Read a declared vector, constrained by its bound. */
template <bool jacobian, typename T>
void read_declared(stan::io::reader<T>& in, const declaration& d,
                   const data_list& data, T& lp,
                   Eigen::Matrix<T, Eigen::Dynamic, 1>& value) {
  const int n = length(d.size, data);
  if (d.bound.present)
    value = read_lb<jacobian>(in, d.bound.value, n, lp);
  else
    value = in.vector_constrain(n);
}

/** Read a declared array of vectors, which has no bound. */
template <bool jacobian, typename T>
void read_declared(stan::io::reader<T>& in, const declaration& /* d */,
                   const data_list& data, T& /* lp */,
                   std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> >& value) {
  value = read_array(in, data.outcomes(), data.Nsk);
}

/**
 * Read every variable of a set from the unconstrained values, in its
 * order; with the Jacobian, the log-Jacobian of each lower-bounded value is
 * added to `lp`.
 */
template <bool jacobian, class Set, typename T>
typename Set::template values<T> read_values(stan::io::reader<T>& in,
                                             const data_list& data, T& lp) {
  typename Set::template values<T> v;
  Set::each(v, [&](const declaration& d, auto& value) {
    read_declared<jacobian>(in, d, data, lp, value);
  });
  return v;
}

}  // namespace tolvark

#endif
