/*
 * Evaluates model U's log density from a flat unconstrained vector. Alpha, beta, sigma and nu are
 * read directly, with no transform step, and the likelihood, the priors and the log-Jacobian are
 * gathered as separate terms and summed once. Statements inside the lambda set current_line first,
 * so that run_located can name the Stan line that failed.
 */
#ifndef TOLVARK_MODELS_MODEL_U_LOG_PROB_HPP
#define TOLVARK_MODELS_MODEL_U_LOG_PROB_HPP

#include <stan/math/rev/mat.hpp>

#include "models/model_u/model_U.hpp"

#include "models/common/constrain.hpp"
#include "models/common/err/check_unconstrained_size.hpp"
#include "models/common/errors_at_line.hpp"
#include "models/common/likelihood.hpp"
#include "models/common/sum_terms.hpp"

#include <stan/io/reader.hpp>

namespace model_U_namespace {

template <bool propto__, bool jacobian__, typename T__>
T__ model_U::log_prob(std::vector<T__>& params_r__,
                      std::vector<int>& params_i__,
                      std::ostream* /* pstream__ */) const {
  typedef Eigen::Matrix<T__, Eigen::Dynamic, 1> vector_t;

  T__ lp_jacobian__(0.0);
  // The list and the Jacobian sum live outside the lambda because the last term is pushed after it
  // returns.
  std::vector<T__> terms__;
  tolvark::run_located(current_line, &prog_reader__, [&] {
    tolvark::check_unconstrained_size(declarations::name(), "log_prob",
                                      params_r__.size(), num_params_r__);
    stan::io::reader<T__> in__(params_r__, params_i__);
    const int outcomes = Ntq + Ntd;
    const parameters::values<T__> p
        = tolvark::read_values<jacobian__, parameters>(in__, data(),
                                                       lp_jacobian__);
    const std::vector<vector_t>& alpha = p.alpha;
    const std::vector<vector_t>& beta = p.beta;
    const vector_t& sigma = p.sigma;
    const vector_t& nu = p.nu;

    // Two priors per outcome, plus the likelihood, the nu and sigma priors and the Jacobian: four
    // outcomes give 12 terms.
    terms__.reserve(2 * alpha.size() + 4);
    terms__.push_back(tolvark::likelihood<propto__>(
        data(), alpha, beta, sigma, nu, current_line, lines::likelihood));
    current_line = lines::nu_prior;
    terms__.push_back(stan::math::gamma_lpdf<propto__>(nu, 2, 0.1));
    current_line = lines::sigma_prior;
    terms__.push_back(stan::math::cauchy_lpdf<propto__>(sigma, 0, 5));
    current_line = lines::outcome_priors;
    // with no predictors these priors are empty sums over vectors not held;
    // the line is left where their passes would leave it
    if (Nsk == 0 && outcomes > 0)
      current_line = lines::alpha_prior;
    for (size_t t = 0; t < alpha.size(); ++t) {
      current_line = lines::beta_prior;
      // One degree of freedom makes this a Cauchy prior with scale 10.
      terms__.push_back(stan::math::student_t_lpdf<propto__>(beta[t], 1, 0, 10));
      current_line = lines::alpha_prior;
      terms__.push_back(
          stan::math::student_t_lpdf<propto__>(alpha[t], 1, 0, 100));
    }
  });
  terms__.push_back(lp_jacobian__);
  return tolvark::sum_terms(terms__);
}

}  // namespace model_U_namespace

#endif
