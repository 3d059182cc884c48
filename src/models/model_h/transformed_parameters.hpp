#ifndef TOLVARK_MODELS_MODEL_H_TRANSFORMED_PARAMETERS_HPP
#define TOLVARK_MODELS_MODEL_H_TRANSFORMED_PARAMETERS_HPP

#include "models/model_h/declarations.hpp"

#include "models/common/declare.hpp"

#include <stan/math/prim/mat/fun/add.hpp>
#include <stan/math/prim/mat/fun/divide.hpp>
#include <stan/math/prim/mat/fun/multiply.hpp>

#include <cmath>
#include <vector>

namespace model_H_namespace {

/**
 * The intercepts and slopes of model H, storing the statement lines in
 * current_line:
 * alpha[t][k] = mu_alpha[t] + za[t][k] * sigma_alpha[t] / sqrt(tau_alpha[t]),
 * evaluated as product, then quotient, then sum, so that every path gives
 * the same bits; beta likewise. Both are declared filled with `fill`.
 */
template <typename T>
transformed::values<T> declarations::transform(const parameters::values<T>& p,
                                               const tolvark::data_list& data,
                                               const T& fill) {
  using stan::math::add;
  using stan::math::divide;
  using stan::math::multiply;
  using std::sqrt;
  transformed::values<T> tp
      = tolvark::declare_filled<transformed>(current_line, data, fill);
  current_line = lines::transformed_outcomes;
  if (data.Nsk == 0 && data.outcomes() > 0)
    current_line = lines::beta_value;  // where the passes over empty vectors would leave it
  for (size_t t = 0; t < tp.alpha.size(); ++t) {
    current_line = lines::alpha_value;
    tp.alpha[t] = add(p.mu_alpha(t),
                      divide(multiply(p.za[t], p.sigma_alpha(t)),
                             sqrt(p.tau_alpha(t))));
    current_line = lines::beta_value;
    tp.beta[t] = add(p.mu_beta(t), divide(multiply(p.zb[t], p.sigma_beta(t)),
                                          sqrt(p.tau_beta(t))));
  }
  return tp;
}

}  // namespace model_H_namespace

#endif
