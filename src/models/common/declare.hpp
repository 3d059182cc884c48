#ifndef TOLVARK_MODELS_COMMON_DECLARE_HPP
#define TOLVARK_MODELS_COMMON_DECLARE_HPP

#include "models/common/declaration.hpp"
#include "models/common/err/check_size_fits.hpp"
#include "models/common/vector_array.hpp"

#include <stan/math/prim/mat/err/validate_non_negative_index.hpp>
#include <stan/math/prim/mat/fun/fill.hpp>
#include <stan/math/prim/mat/fun/initialize.hpp>

#include <cstdint>
#include <vector>

namespace tolvark {

/**
 * Check the sizes of a declared parameter and return its number of
 * unconstrained values. Sums and products are formed in 64 bits, so that
 * one past 2147483647 is refused, not wrapped.
 *
 * @throw std::invalid_argument if a size is negative or exceeds 2147483647
 */
inline int declare(const declaration& d, const data_list& data) {
  if (d.size == extent::quantitative) {
    stan::math::validate_non_negative_index(d.name, "Ntq", data.Ntq);
    return data.Ntq;
  }
  if (d.size == extent::outcome_array)
    stan::math::validate_non_negative_index(d.name, "Nsk", data.Nsk);
  const int outcomes
      = check_size_fits(d.name, "(Ntq + Ntd)",
                        static_cast<std::int64_t>(data.Ntq) + data.Ntd);
  stan::math::validate_non_negative_index(d.name, "(Ntq + Ntd)", outcomes);
  if (d.size == extent::outcomes)
    return outcomes;
  return check_size_fits(d.name, "(Ntq + Ntd) * Nsk",
                         static_cast<std::int64_t>(outcomes) * data.Nsk);
}

/**
 * Declare a transformed parameter that is an array of vectors, every
 * element set to `fill` until its statements assign it.
 *
 * @throw std::invalid_argument if a size is negative
 */
template <typename T>
void declare_filled(const declaration& d, const data_list& data,
                    const T& fill,
                    std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> >& value) {
  stan::math::validate_non_negative_index(d.name, "Nsk", data.Nsk);
  stan::math::validate_non_negative_index(d.name, "(Ntq + Ntd)",
                                          data.outcomes());
  value = vector_array<T>(data.outcomes(), data.Nsk);
  stan::math::initialize(value, fill);
  stan::math::fill(value, fill);
}

/**
 * Declare each variable of a set at its line, every element set to
 * `fill`.
 *
 * @param[in,out] line the model's statement line
 */
template <class Set, typename T>
typename Set::template values<T> declare_filled(int& line,
                                                const data_list& data,
                                                const T& fill) {
  typename Set::template values<T> v;
  Set::each(v, [&](const declaration& d, auto& value) {
    line = d.line;
    declare_filled(d, data, fill, value);
  });
  return v;
}

}  // namespace tolvark

#endif
