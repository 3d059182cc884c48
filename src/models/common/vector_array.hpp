#ifndef TOLVARK_MODELS_COMMON_VECTOR_ARRAY_HPP
#define TOLVARK_MODELS_COMMON_VECTOR_ARRAY_HPP

#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <cstddef>
#include <vector>

namespace tolvark {

/**
 * How many vectors an array of `size` vectors of n holds: none when n = 0,
 * so that with no predictors an outcome count near 2^31 costs nothing.
 */
inline std::size_t vectors_held(std::size_t size, std::size_t n) {
  return n > 0 ? size : 0;
}

/**
 * An array of `size` vectors of n, held as vectors_held(size, n) vectors;
 * no prototype vector of n is made for an array of none.
 */
template <typename T>
std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > vector_array(std::size_t size,
                                                               std::size_t n) {
  std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > array(vectors_held(size, n));
  for (Eigen::Matrix<T, Eigen::Dynamic, 1>& v : array)
    v.resize(n);
  return array;
}

}  // namespace tolvark

#endif
