#ifndef TOLVARK_MODELS_MODEL_U_LINES_HPP
#define TOLVARK_MODELS_MODEL_U_LINES_HPP

#include "models/common/data_list.hpp"
#include "models/common/likelihood_kernel.hpp"

namespace model_U_namespace {

/**
 * The lines of inst/stan/U.stan that model U's errors name. The parameters'
 * declaring lines are in their declarations.
 */
namespace lines {

/** The program's last line, and the end event's line in the concatenated program. */
constexpr int program_end = 41;
constexpr int concat_end = 43;

/** `int N;` to `vector[Nsk] X[N];` */
constexpr tolvark::data_lines data{2, 3, 4, 5, 6, 7, 8, 9};

/** `for (i in 1:N)` */
constexpr int observations = 22;
/** `for (q in 1:Ntq)` */
constexpr int quantitative_outcomes = 23;
/** `Yq[i, q] ~ student_t(...)` */
constexpr int quantitative_likelihood = 25;
/** `for (d in 1:Ntd)` */
constexpr int dichotomous_outcomes = 28;
/** `Yd[i, d] ~ bernoulli_logit(...)` */
constexpr int dichotomous_likelihood = 30;
/** The likelihood loop's lines, for the likelihood kernel. */
constexpr tolvark::likelihood_lines likelihood{
    observations, quantitative_likelihood, dichotomous_outcomes,
    dichotomous_likelihood};
/** `nu ~ gamma(2, 0.1);` */
constexpr int nu_prior = 35;
/** `sigma ~ cauchy(0, 5);` */
constexpr int sigma_prior = 36;
/** `for (t in 1:(Ntq + Ntd))` over the intercepts' and slopes' priors */
constexpr int outcome_priors = 37;
/** `beta[t] ~ student_t(1, 0, 10);` */
constexpr int beta_prior = 38;
/** `alpha[t] ~ student_t(1, 0, 100);` */
constexpr int alpha_prior = 39;

}  // namespace lines
}  // namespace model_U_namespace

#endif
