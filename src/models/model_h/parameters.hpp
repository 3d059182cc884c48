#ifndef TOLVARK_MODELS_MODEL_H_PARAMETERS_HPP
#define TOLVARK_MODELS_MODEL_H_PARAMETERS_HPP

#include "models/model_h/model_H.hpp"

#include "models/common/read_params.hpp"

#include <stan/io/reader.hpp>
#include <stan/math/prim/mat/err/validate_non_negative_index.hpp>
#include <stan/math/prim/mat/fun/divide.hpp>
#include <stan/math/prim/mat/fun/fill.hpp>
#include <stan/math/prim/mat/fun/initialize.hpp>
#include <stan/math/prim/mat/fun/multiply.hpp>
#include <stan/math/prim/mat/fun/add.hpp>

#include <cmath>
#include <vector>

namespace model_H_namespace {

/** Model H's twelve parameters, constrained, of one evaluation. */
template <typename T>
struct parameters {
  typedef Eigen::Matrix<T, Eigen::Dynamic, 1> vector_t;
  vector_t sigma, nu;
  vector_t mu_alpha, sigma_alpha, tau_alpha, nu_alpha;
  vector_t mu_beta, sigma_beta, tau_beta, nu_beta;
  std::vector<vector_t> za, zb;
};

/**
 * Read the twelve parameters in their order; with the Jacobian, the
 * log-Jacobian of each lower-bounded value is added to `lp`.
 */
template <bool jacobian, typename T>
parameters<T> read_parameters(stan::io::reader<T>& in, int Ntq, int outcomes,
                              int Nsk, T& lp) {
  using tolvark::read_lb;
  parameters<T> p;
  p.sigma = read_lb<jacobian>(in, 0, Ntq, lp);
  p.nu = read_lb<jacobian>(in, 1, Ntq, lp);
  p.mu_alpha = in.vector_constrain(outcomes);
  p.sigma_alpha = read_lb<jacobian>(in, 0, outcomes, lp);
  p.tau_alpha = read_lb<jacobian>(in, 0, outcomes, lp);
  p.nu_alpha = read_lb<jacobian>(in, 1, outcomes, lp);
  p.mu_beta = in.vector_constrain(outcomes);
  p.sigma_beta = read_lb<jacobian>(in, 0, outcomes, lp);
  p.tau_beta = read_lb<jacobian>(in, 0, outcomes, lp);
  p.nu_beta = read_lb<jacobian>(in, 1, outcomes, lp);
  p.za = tolvark::read_array(in, outcomes, Nsk);
  p.zb = tolvark::read_array(in, outcomes, Nsk);
  return p;
}

/**
 * Declare one transformed parameter, every element set to `fill`; an array
 * of empty vectors is held as no vectors, as the readers hold it.
 */
template <typename T>
std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > declare_transformed(
    const char* name, int outcomes, int Nsk, const T& fill) {
  stan::math::validate_non_negative_index(name, "Nsk", Nsk);
  stan::math::validate_non_negative_index(name, "(Ntq + Ntd)", outcomes);
  // no prototype vector of Nsk for an array of none
  std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > value(Nsk > 0 ? outcomes : 0);
  for (Eigen::Matrix<T, Eigen::Dynamic, 1>& v : value)
    v.resize(Nsk);
  stan::math::initialize(value, fill);
  stan::math::fill(value, fill);
  return value;
}

/**
 * The intercepts and slopes of model H, storing the statement lines in
 * current_line:
 * alpha[t][k] = mu_alpha[t] + za[t][k] * sigma_alpha[t] / sqrt(tau_alpha[t]),
 * evaluated as product, then quotient, then sum, so that every path gives
 * the same bits; beta likewise.
 */
template <typename T>
void transformed_parameters(const parameters<T>& p, int outcomes, int Nsk,
                            const T& fill,
                            std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> >& alpha,
                            std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> >& beta) {
  using stan::math::add;
  using stan::math::divide;
  using stan::math::multiply;
  using std::sqrt;
  current_line = 30;
  alpha = declare_transformed("alpha", outcomes, Nsk, fill);
  current_line = 31;
  beta = declare_transformed("beta", outcomes, Nsk, fill);
  current_line = 33;
  if (Nsk == 0 && outcomes > 0)
    current_line = 35;  // where the passes over empty vectors would leave it
  for (size_t t = 0; t < alpha.size(); ++t) {
    current_line = 34;
    alpha[t] = add(p.mu_alpha(t),
                   divide(multiply(p.za[t], p.sigma_alpha(t)),
                          sqrt(p.tau_alpha(t))));
    current_line = 35;
    beta[t] = add(p.mu_beta(t), divide(multiply(p.zb[t], p.sigma_beta(t)),
                                       sqrt(p.tau_beta(t))));
  }
}

}  // namespace model_H_namespace

#endif
