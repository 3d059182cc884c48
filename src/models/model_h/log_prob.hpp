/*
 * Evaluates model H's log density by turning the flat unconstrained vector into parameters,
 * deriving intercepts and slopes from them, and collecting likelihood, prior and Jacobian terms in
 * one list that is summed at the end. The lambda runs under run_located, so current_line has to be
 * set before the statement it names for an exception to be reported at the right Stan line. The
 * size check, the reading and the transform must keep their order, since the reading relies on the
 * check and the transform on the values read.
 */
#ifndef TOLVARK_MODELS_MODEL_H_LOG_PROB_HPP
#define TOLVARK_MODELS_MODEL_H_LOG_PROB_HPP

#include <stan/math/rev/mat.hpp>

#include "models/model_h/model_H.hpp"

#include "models/common/constrain.hpp"
#include "models/common/err/check_unconstrained_size.hpp"
#include "models/common/errors_at_line.hpp"
#include "models/common/likelihood.hpp"
#include "models/common/sum_terms.hpp"

#include <stan/io/reader.hpp>

#include <limits>

namespace model_H_namespace {

template <bool propto__, bool jacobian__, typename T__>
T__ model_H::log_prob(std::vector<T__>& params_r__,
                      std::vector<int>& params_i__,
                      std::ostream* /* pstream__ */) const {
  typedef Eigen::Matrix<T__, Eigen::Dynamic, 1> vector_t;
  using stan::math::cauchy_lpdf;
  using stan::math::divide;
  using stan::math::gamma_lpdf;
  using stan::math::normal_lpdf;
  using stan::math::student_t_lpdf;

  // Alpha and beta start out as NaN, so an element left unassigned would spoil the sum visibly
  // rather than pass as a plausible number.
  const T__ fill__(std::numeric_limits<double>::quiet_NaN());
  T__ lp_jacobian__(0.0);
  std::vector<T__> terms__;
  tolvark::run_located(current_line, &prog_reader__, [&] {
    tolvark::check_unconstrained_size(declarations::name(), "log_prob",
                                      params_r__.size(), num_params_r__);
    stan::io::reader<T__> in__(params_r__, params_i__);
    const int outcomes = Ntq + Ntd;
    const parameters::values<T__> p
        = tolvark::read_values<jacobian__, parameters>(in__, data(),
                                                       lp_jacobian__);
    const transformed::values<T__> tp
        = declarations::transform(p, data(), fill__);
    const std::vector<vector_t>& alpha = tp.alpha;
    const std::vector<vector_t>& beta = tp.beta;

    // Two innovation terms per outcome plus twelve others: the likelihood, ten priors and the
    // Jacobian term pushed after the lambda. Three outcomes give 18.
    terms__.reserve(2 * p.za.size() + 12);
    terms__.push_back(tolvark::likelihood<propto__>(
        data(), alpha, beta, p.sigma, p.nu, current_line, lines::likelihood));
    // with no predictors the innovations are empty sums over vectors not
    // held; the line is left where their passes would leave it
    if (Nsk == 0 && outcomes > 0)
      current_line = lines::zb_prior;
    for (size_t t = 0; t < p.za.size(); ++t) {
      current_line = lines::za_prior;
      terms__.push_back(normal_lpdf<propto__>(p.za[t], 0, 1));
      current_line = lines::zb_prior;
      terms__.push_back(normal_lpdf<propto__>(p.zb[t], 0, 1));
    }
    current_line = lines::nu_prior;
    terms__.push_back(gamma_lpdf<propto__>(p.nu, 2, 0.1));
    current_line = lines::sigma_prior;
    // Sigma is bounded below by 0, so this acts as a half-Cauchy; the constant log 2 for the
    // truncation is not added.
    terms__.push_back(cauchy_lpdf<propto__>(p.sigma, 0, 5));
    current_line = lines::mu_beta_prior;
    terms__.push_back(student_t_lpdf<propto__>(p.mu_beta, 1, 0, 10));
    current_line = lines::sigma_beta_prior;
    terms__.push_back(cauchy_lpdf<propto__>(p.sigma_beta, 0, 5));
    current_line = lines::nu_beta_prior;
    terms__.push_back(gamma_lpdf<propto__>(p.nu_beta, 2, 0.1));
    current_line = lines::tau_beta_prior;
    // Shape and rate are equal, so tau_beta has mean 1, and a standard normal divided by its
    // square root is Student-t with nu_beta degrees of freedom.
    terms__.push_back(gamma_lpdf<propto__>(
        p.tau_beta, divide(p.nu_beta, 2.0), divide(p.nu_beta, 2.0)));
    current_line = lines::mu_alpha_prior;
    terms__.push_back(student_t_lpdf<propto__>(p.mu_alpha, 1, 0, 100));
    current_line = lines::sigma_alpha_prior;
    terms__.push_back(cauchy_lpdf<propto__>(p.sigma_alpha, 0, 5));
    current_line = lines::nu_alpha_prior;
    terms__.push_back(gamma_lpdf<propto__>(p.nu_alpha, 2, 0.1));
    current_line = lines::tau_alpha_prior;
    terms__.push_back(gamma_lpdf<propto__>(
        p.tau_alpha, divide(p.nu_alpha, 2.0), divide(p.nu_alpha, 2.0)));
  });
  terms__.push_back(lp_jacobian__);
  return tolvark::sum_terms(terms__);
}

}  // namespace model_H_namespace

#endif
