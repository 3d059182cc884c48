/*
 * Builds model U's unconstrained starting vector from user-supplied initial values, reading,
 * unconstraining and appending one parameter at a time. The writes run alpha, beta, sigma, nu,
 * which is the order log_prob and write_array read them in; swapping two would assign values to
 * the wrong parameters.
 */
#include "models/model_u/model_U.hpp"

#include "models/common/init_values.hpp"

#include <stan/io/writer.hpp>

namespace model_U_namespace {

void model_U::transform_inits(const stan::io::var_context& context__,
                              std::vector<int>& params_i__,
                              std::vector<double>& params_r__,
                              std::ostream* /* pstream__ */) const {
  // The writer works on copies, so the caller's vectors change only once
  // every parameter has been unconstrained.
  stan::io::writer<double> writer__(params_r__, params_i__);
  const int outcomes = Ntq + Ntd;

  tolvark::write_unconstrained(
      writer__, "alpha",
      tolvark::read_init_array(context__, "alpha", "(Ntq + Ntd)", outcomes,
                               "Nsk", Nsk));
  tolvark::write_unconstrained(
      writer__, "beta",
      tolvark::read_init_array(context__, "beta", "(Ntq + Ntd)", outcomes,
                               "Nsk", Nsk));
  Eigen::VectorXd sigma = tolvark::read_init_vector(context__, "sigma", "Ntq", Ntq);
  // Stored as log(sigma - 0), so an initial value of 1 becomes 0.
  tolvark::write_lb_unconstrained(writer__, "sigma", 0, sigma);
  Eigen::VectorXd nu = tolvark::read_init_vector(context__, "nu", "Ntq", Ntq);
  // The bound here is 1, so nu = 2 becomes log(2 - 1) = 0.
  tolvark::write_lb_unconstrained(writer__, "nu", 1, nu);

  params_r__ = writer__.data_r();
  params_i__ = writer__.data_i();
}

}  // namespace model_U_namespace
