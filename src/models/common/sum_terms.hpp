#ifndef TOLVARK_MODELS_COMMON_SUM_TERMS_HPP
#define TOLVARK_MODELS_COMMON_SUM_TERMS_HPP

#include <stan/math/rev/arr/fun/sum.hpp>

#include <vector>

namespace tolvark {

/** The sum of a log density's terms, added left to right from the first. */
inline double sum_terms(const std::vector<double>& terms) {
  if (terms.empty())
    return 0.0;
  double total = terms[0];
  for (std::size_t n = 1; n < terms.size(); ++n)
    total += terms[n];
  return total;
}

/** The sum of a log density's terms, as one autodiff node over them all. */
inline stan::math::var sum_terms(const std::vector<stan::math::var>& terms) {
  return stan::math::sum(terms);
}

}  // namespace tolvark

#endif
