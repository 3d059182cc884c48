/*
 * Turns the declared sizes of a parameter into its count of unconstrained values, with the array
 * form building on the vector form.
 */
#include "models/common/declarations.hpp"

#include "models/common/checks.hpp"

#include <stan/math/prim/mat/err/validate_non_negative_index.hpp>

#include <cstdint>

namespace tolvark {

int declare_outcome_vector(const char* name, int Ntq, int Ntd) {
  // formed in 64 bits, so that a sum past 2147483647 is refused, not wrapped
  int outcomes = check_size_fits(name, "(Ntq + Ntd)",
                                 static_cast<std::int64_t>(Ntq) + Ntd);
  // The fit check lets negatives through: 3 + -5 gives -2, refused here.
  stan::math::validate_non_negative_index(name, "(Ntq + Ntd)", outcomes);
  return outcomes;
}

int declare_outcome_array(const char* name, int Ntq, int Ntd, int Nsk) {
  stan::math::validate_non_negative_index(name, "Nsk", Nsk);
  int outcomes = declare_outcome_vector(name, Ntq, Ntd);
  // Both factors are non-negative by now; 50000 * 50000 is 2500000000 in 64 bits and is refused.
  return check_size_fits(name, "(Ntq + Ntd) * Nsk",
                         static_cast<std::int64_t>(outcomes) * Nsk);
}

}  // namespace tolvark
