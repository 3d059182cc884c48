/*
 * Turns user-supplied initial values into model H's unconstrained vector. Each parameter is read
 * from the context with its expected size, unconstrained and appended to the writer, and the
 * finished vectors are handed to the caller at the end. The order of the writes is the vector's
 * layout, so it must match the order in which the parameters are read back.
 */
#include "models/model_h/model_H.hpp"

#include "models/common/init_values.hpp"

#include <stan/io/writer.hpp>

namespace model_H_namespace {

void model_H::transform_inits(const stan::io::var_context& context__,
                              std::vector<int>& params_i__,
                              std::vector<double>& params_r__,
                              std::ostream* /* pstream__ */) const {
  // The writer works on copies, so the caller's vectors change only once
  // every parameter has been unconstrained.
  stan::io::writer<double> writer__(params_r__, params_i__);
  const int outcomes = Ntq + Ntd;

  // The bound lb is used only where bounded is true; the 0 in the mu_alpha and mu_beta rows has no
  // effect.
  struct vector_param {
    const char* name;
    const char* size_expr;
    int size;
    bool bounded;
    double lb;
  };
  const vector_param vectors[] = {
      {"sigma", "Ntq", Ntq, true, 0},
      {"nu", "Ntq", Ntq, true, 1},
      {"mu_alpha", "(Ntq + Ntd)", outcomes, false, 0},
      {"sigma_alpha", "(Ntq + Ntd)", outcomes, true, 0},
      {"tau_alpha", "(Ntq + Ntd)", outcomes, true, 0},
      {"nu_alpha", "(Ntq + Ntd)", outcomes, true, 1},
      {"mu_beta", "(Ntq + Ntd)", outcomes, false, 0},
      {"sigma_beta", "(Ntq + Ntd)", outcomes, true, 0},
      {"tau_beta", "(Ntq + Ntd)", outcomes, true, 0},
      {"nu_beta", "(Ntq + Ntd)", outcomes, true, 1}};
  for (const vector_param& v : vectors) {
    Eigen::VectorXd value
        = tolvark::read_init_vector(context__, v.name, v.size_expr, v.size);
    // A bounded value is stored as log(y - lb): nu = 3 with bound 1 becomes log 2.
    if (v.bounded)
      tolvark::write_lb_unconstrained(writer__, v.name, v.lb, value);
    else
      tolvark::write_unconstrained(writer__, v.name, value);
  }
  for (const char* name : {"za", "zb"})
    tolvark::write_unconstrained(
        writer__, name,
        tolvark::read_init_array(context__, name, "(Ntq + Ntd)", outcomes,
                                 "Nsk", Nsk));

  params_r__ = writer__.data_r();
  params_i__ = writer__.data_i();
}

}  // namespace model_H_namespace
