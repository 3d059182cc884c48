#ifndef TOLVARK_MODELS_MODEL_H_LINES_HPP
#define TOLVARK_MODELS_MODEL_H_LINES_HPP

#include "models/common/data_list.hpp"
#include "models/common/likelihood_kernel.hpp"

namespace model_H_namespace {

/**
 * The lines of inst/stan/H.stan that model H's errors name. The parameters'
 * and transformed parameters' declaring lines are in their declarations.
 */
namespace lines {

/** The program's last line, and the end event's line in the concatenated program. */
constexpr int program_end = 69;
constexpr int concat_end = 71;

/** `int N;` to `vector[Nsk] X[N];` */
constexpr tolvark::data_lines data{2, 3, 4, 5, 6, 7, 8, 9};

/** `for (t in 1:(Ntq + Ntd))` over the transformed parameters */
constexpr int transformed_outcomes = 33;
/** `alpha[t] = mu_alpha[t] + za[t] * sigma_alpha[t] / sqrt(tau_alpha[t]);` */
constexpr int alpha_value = 34;
/** `beta[t] = mu_beta[t] + zb[t] * sigma_beta[t] / sqrt(tau_beta[t]);` */
constexpr int beta_value = 35;

/** `for (i in 1:N)` */
constexpr int observations = 41;
/** `Yq[i, q] ~ student_t(...)` */
constexpr int quantitative_likelihood = 44;
/** `for (d in 1:Ntd)` */
constexpr int dichotomous_outcomes = 47;
/** `Yd[i, d] ~ bernoulli_logit(...)` */
constexpr int dichotomous_likelihood = 49;
/** The likelihood loop's lines, for the likelihood kernel. */
constexpr tolvark::likelihood_lines likelihood{
    observations, quantitative_likelihood, dichotomous_outcomes,
    dichotomous_likelihood};

/** `za[t] ~ normal(0, 1);` */
constexpr int za_prior = 55;
/** `zb[t] ~ normal(0, 1);` */
constexpr int zb_prior = 56;
/** `nu ~ gamma(2, 0.1);` */
constexpr int nu_prior = 58;
/** `sigma ~ cauchy(0, 5);` */
constexpr int sigma_prior = 59;
/** `mu_beta ~ student_t(1, 0, 10);` */
constexpr int mu_beta_prior = 60;
/** `sigma_beta ~ cauchy(0, 5);` */
constexpr int sigma_beta_prior = 61;
/** `nu_beta ~ gamma(2, 0.1);` */
constexpr int nu_beta_prior = 62;
/** `tau_beta ~ gamma(nu_beta / 2, nu_beta / 2);` */
constexpr int tau_beta_prior = 63;
/** `mu_alpha ~ student_t(1, 0, 100);` */
constexpr int mu_alpha_prior = 65;
/** `sigma_alpha ~ cauchy(0, 5);` */
constexpr int sigma_alpha_prior = 66;
/** `nu_alpha ~ gamma(2, 0.1);` */
constexpr int nu_alpha_prior = 67;
/** `tau_alpha ~ gamma(nu_alpha / 2, nu_alpha / 2);` */
constexpr int tau_alpha_prior = 68;

}  // namespace lines
}  // namespace model_H_namespace

#endif
