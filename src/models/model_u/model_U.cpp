#include "models/model_u/model_U.hpp"

#include "models/common/checks.hpp"
#include "models/common/declarations.hpp"
#include "models/common/flat_names.hpp"
#include "models/common/located.hpp"

#include <stan/math/prim/mat/err/validate_non_negative_index.hpp>

namespace model_U_namespace {

int current_line = 0;

stan::io::program_reader prog_reader__() {
  return tolvark::make_program_reader("model_U", 43, 41);
}

model_U::model_U(const stan::io::var_context& context__,
                 unsigned int random_seed__, std::ostream* pstream__)
    : prob_grad(0) {
  ctor_body(context__, random_seed__, pstream__);
}

model_U::~model_U() {}

void model_U::ctor_body(const stan::io::var_context& context__,
                        unsigned int /* random_seed__ */,
                        std::ostream* /* pstream__ */) {
  tolvark::run_located(current_line, &prog_reader__, [&] {
    tolvark::read_data_list(context__, current_line, *this);
    num_params_r__ = 0U;
    param_ranges_i__.clear();
    current_line = 14;
    num_params_r__ += tolvark::declare_outcome_array("alpha", Ntq, Ntd, Nsk);
    current_line = 15;
    num_params_r__ += tolvark::declare_outcome_array("beta", Ntq, Ntd, Nsk);
    current_line = 16;
    stan::math::validate_non_negative_index("sigma", "Ntq", Ntq);
    num_params_r__ += Ntq;
    current_line = 17;
    stan::math::validate_non_negative_index("nu", "Ntq", Ntq);
    num_params_r__ += Ntq;
    tolvark::check_parameter_count("model_U", num_params_r__);
  });
}

void model_U::get_param_names(std::vector<std::string>& names__) const {
  names__ = {"alpha", "beta", "sigma", "nu"};
}

void model_U::get_dims(std::vector<std::vector<size_t> >& dimss__) const {
  const size_t outcomes = static_cast<size_t>(Ntq + Ntd);
  const size_t nsk = static_cast<size_t>(Nsk);
  const size_t ntq = static_cast<size_t>(Ntq);
  dimss__ = {{outcomes, nsk}, {outcomes, nsk}, {ntq}, {ntq}};
}

void model_U::constrained_param_names(std::vector<std::string>& param_names__,
                                      bool /* include_tparams__ */,
                                      bool /* include_gqs__ */) const {
  tolvark::append_model_flat_names(param_names__, *this);
}

void model_U::unconstrained_param_names(
    std::vector<std::string>& param_names__, bool include_tparams__,
    bool include_gqs__) const {
  constrained_param_names(param_names__, include_tparams__, include_gqs__);
}

}  // namespace model_U_namespace
