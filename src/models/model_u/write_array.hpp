/*
 * Converts an unconstrained draw of model U into its flat list of constrained values. The reads
 * consume the input in layout order, and the appends then write the same four parameters in that
 * order, with alpha and beta rearranged to column-major.
 */
#ifndef TOLVARK_MODELS_MODEL_U_WRITE_ARRAY_HPP
#define TOLVARK_MODELS_MODEL_U_WRITE_ARRAY_HPP

#include "models/model_u/model_U.hpp"

#include "models/common/checks.hpp"
#include "models/common/read_params.hpp"

#include <stan/io/reader.hpp>

namespace model_U_namespace {

template <typename RNG>
void model_U::write_array(RNG& /* base_rng__ */,
                          std::vector<double>& params_r__,
                          std::vector<int>& params_i__,
                          std::vector<double>& vars__,
                          bool /* include_tparams__ */,
                          bool /* include_gqs__ */,
                          std::ostream* /* pstream__ */) const {
  vars__.clear();
  // the reader does not test where a vector ends
  tolvark::check_unconstrained_size("model_U::write_array", params_r__.size(),
                                    num_params_r__);
  stan::io::reader<double> in__(params_r__, params_i__);
  const int outcomes = Ntq + Ntd;
  std::vector<Eigen::VectorXd> alpha = tolvark::read_array(in__, outcomes, Nsk);
  std::vector<Eigen::VectorXd> beta = tolvark::read_array(in__, outcomes, Nsk);
  // The constraint is exp(x) + bound without a Jacobian term, so an input of 0 gives sigma = 1
  // here and nu = 2 below.
  Eigen::VectorXd sigma = in__.vector_lb_constrain(0, Ntq);
  Eigen::VectorXd nu = in__.vector_lb_constrain(1, Ntq);

  // Model U has no transformed parameters, so the output holds as many values as the input and the
  // include flags change nothing.
  vars__.reserve(num_params_r__);
  tolvark::append_column_major(vars__, alpha, Nsk);
  tolvark::append_column_major(vars__, beta, Nsk);
  tolvark::append_values(vars__, sigma);
  tolvark::append_values(vars__, nu);
}

}  // namespace model_U_namespace

#endif
