/*
 * Converts an unconstrained draw into the flat list of constrained values that is reported for
 * model H. The parameters are read without a Jacobian and appended first; alpha and beta are
 * computed and appended after them if the caller wants transformed parameters.
 */
#ifndef TOLVARK_MODELS_MODEL_H_WRITE_ARRAY_HPP
#define TOLVARK_MODELS_MODEL_H_WRITE_ARRAY_HPP

#include "models/model_h/model_H.hpp"
#include "models/model_h/parameters.hpp"

#include "models/common/checks.hpp"
#include "models/common/located.hpp"
#include "models/common/read_params.hpp"

#include <limits>

namespace model_H_namespace {

template <typename RNG>
void model_H::write_array(RNG& /* base_rng__ */,
                          std::vector<double>& params_r__,
                          std::vector<int>& params_i__,
                          std::vector<double>& vars__, bool include_tparams__,
                          bool /* include_gqs__ */,
                          std::ostream* /* pstream__ */) const {
  // Clearing comes before the size check, so a refused call leaves the output empty.
  vars__.clear();
  // the reader does not test where a vector ends
  tolvark::check_unconstrained_size("model_H::write_array", params_r__.size(),
                                    num_params_r__);
  stan::io::reader<double> in__(params_r__, params_i__);
  const int outcomes = Ntq + Ntd;
  double unused_lp__ = 0;
  const parameters<double> p
      = read_parameters<false>(in__, Ntq, outcomes, Nsk, unused_lp__);

  // Alpha and beta add 2 * outcomes * Nsk values, 12 for two outcomes and three predictors. The
  // cast makes the product size_t, so it cannot overflow int.
  vars__.reserve(num_params_r__ + 2 * static_cast<size_t>(outcomes) * Nsk);
  for (const Eigen::VectorXd* v :
       {&p.sigma, &p.nu, &p.mu_alpha, &p.sigma_alpha, &p.tau_alpha,
        &p.nu_alpha, &p.mu_beta, &p.sigma_beta, &p.tau_beta, &p.nu_beta})
    tolvark::append_values(vars__, *v);
  tolvark::append_column_major(vars__, p.za, Nsk);
  tolvark::append_column_major(vars__, p.zb, Nsk);
  if (!include_tparams__)
    return;

  // Just the transformed part is located at a statement line; the size check above throws outside
  // this wrapper.
  tolvark::run_located(current_line, &prog_reader__, [&] {
    std::vector<Eigen::VectorXd> alpha, beta;
    transformed_parameters(p, outcomes, Nsk,
                           std::numeric_limits<double>::quiet_NaN(), alpha,
                           beta);
    current_line = 31;
    tolvark::append_column_major(vars__, alpha, Nsk);
    tolvark::append_column_major(vars__, beta, Nsk);
  });
}

}  // namespace model_H_namespace

#endif
