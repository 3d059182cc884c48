#ifndef TOLVARK_MODELS_COMMON_LIKELIHOOD_KERNEL_HPP
#define TOLVARK_MODELS_COMMON_LIKELIHOOD_KERNEL_HPP

#include "models/common/data_list.hpp"

#include <cstddef>
#include <vector>

namespace tolvark {

/** The statement lines of a model's likelihood loop. */
struct likelihood_lines {
  int observations;      ///< the loop over observations
  int quantitative;      ///< a quantitative outcome's Student-t statement
  int dichotomous_loop;  ///< the loop over dichotomous outcomes
  int dichotomous;       ///< a dichotomous outcome's Bernoulli-logit statement
};

/**
 * The parameter values the likelihood reads, as plain doubles: for outcome
 * t and predictor k, alpha[t * Nsk + k] and beta[t * Nsk + k]; sigma[q] and
 * nu[q] for each quantitative outcome q.
 */
struct likelihood_values {
  const double* alpha;
  const double* beta;
  const double* sigma;
  const double* nu;
};

/**
 * The likelihood of one evaluation: its value and, when asked for, its
 * partials in the order alpha (outcome by outcome, Nsk each), beta likewise,
 * sigma, nu. When a term's arguments fail the checks of the Stan Math
 * density that defines it, `failed` is set and (row, outcome) names the
 * first such term in statement order: by observation, then outcome.
 */
struct likelihood_result {
  double value = 0;
  std::vector<double> partials;
  bool failed = false;
  int row = 0;
  int outcome = 0;
};

/**
 * Observations per chunk: enough elements that a chunk outweighs the cost
 * of handing it to a thread. It depends on the data's shape alone, so that
 * the chunk sums, and so the result, are the same for every thread count.
 */
int likelihood_chunk_rows(const data_list& data);

/**
 * Evaluate the likelihood in one pass per outcome over the observations,
 * split into chunks of likelihood_chunk_rows(data) observations that run on
 * `threads` threads (the caller's alone when 1, or when there is one
 * chunk; no more than the cores TBB finds); chunk sums are added in chunk
 * order.
 *
 * Every observation of an outcome is scored once per predictor: Student-t
 * (nu[q], alpha + x * beta, sigma[q]) for a quantitative outcome,
 * Bernoulli-logit (alpha + x * beta) for a dichotomous one, with the same
 * arithmetic as Stan Math's densities.
 *
 * @param data the observations; N, Nsk and the outcome count are positive
 * @param values the parameters
 * @param partials whether to compute the partials
 * @param constants whether to add the terms that depend on no parameter
 * @param threads the number of threads, at least 1
 * @param[out] result the value, the partials and the first failure
 */
void evaluate_likelihood(const data_list& data, const likelihood_values& values,
                         bool partials, bool constants, int threads,
                         likelihood_result& result);

/**
 * Raise the error that Stan Math's density raises for the term of
 * observation `row` and outcome `outcome`, whose arguments fail its checks.
 *
 * @throw std::domain_error always
 */
[[noreturn]] void raise_likelihood_error(const data_list& data,
                                         const likelihood_values& values,
                                         int row, int outcome);

}  // namespace tolvark

#endif
