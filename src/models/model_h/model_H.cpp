#include "models/model_h/model_H.hpp"

#include "models/common/checks.hpp"
#include "models/common/declarations.hpp"
#include "models/common/flat_names.hpp"
#include "models/common/located.hpp"

#include <stan/math/prim/mat/err/validate_non_negative_index.hpp>

namespace model_H_namespace {

int current_line = 0;

stan::io::program_reader prog_reader__() {
  return tolvark::make_program_reader("model_H", 71, 69);
}

model_H::model_H(const stan::io::var_context& context__,
                 unsigned int random_seed__, std::ostream* pstream__)
    : prob_grad(0) {
  ctor_body(context__, random_seed__, pstream__);
}

model_H::~model_H() {}

void model_H::ctor_body(const stan::io::var_context& context__,
                        unsigned int /* random_seed__ */,
                        std::ostream* /* pstream__ */) {
  tolvark::run_located(current_line, &prog_reader__, [&] {
    tolvark::read_data_list(context__, current_line, *this);
    num_params_r__ = 0U;
    param_ranges_i__.clear();
    current_line = 14;
    stan::math::validate_non_negative_index("sigma", "Ntq", Ntq);
    num_params_r__ += Ntq;
    current_line = 15;
    stan::math::validate_non_negative_index("nu", "Ntq", Ntq);
    num_params_r__ += Ntq;
    int line = 16;
    for (const char* name :
         {"mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha", "mu_beta",
          "sigma_beta", "tau_beta", "nu_beta"}) {
      current_line = line++;
      num_params_r__ += tolvark::declare_outcome_vector(name, Ntq, Ntd);
    }
    current_line = 24;
    num_params_r__ += tolvark::declare_outcome_array("za", Ntq, Ntd, Nsk);
    current_line = 25;
    num_params_r__ += tolvark::declare_outcome_array("zb", Ntq, Ntd, Nsk);
    tolvark::check_parameter_count("model_H", num_params_r__);
  });
}

void model_H::get_param_names(std::vector<std::string>& names__) const {
  names__ = {"sigma",      "nu",       "mu_alpha", "sigma_alpha", "tau_alpha",
             "nu_alpha",   "mu_beta",  "sigma_beta", "tau_beta",  "nu_beta",
             "za",         "zb",       "alpha",    "beta"};
}

void model_H::get_dims(std::vector<std::vector<size_t> >& dimss__) const {
  const size_t outcomes = static_cast<size_t>(Ntq + Ntd);
  const size_t nsk = static_cast<size_t>(Nsk);
  const size_t ntq = static_cast<size_t>(Ntq);
  dimss__ = {{ntq}, {ntq}};
  dimss__.insert(dimss__.end(), 8, std::vector<size_t>{outcomes});
  dimss__.insert(dimss__.end(), 4, std::vector<size_t>{outcomes, nsk});
}

void model_H::constrained_param_names(std::vector<std::string>& param_names__,
                                      bool include_tparams__,
                                      bool /* include_gqs__ */) const {
  // alpha and beta, the transformed parameters, are the last two
  tolvark::append_model_flat_names(param_names__, *this,
                                   include_tparams__ ? 0 : 2);
}

void model_H::unconstrained_param_names(
    std::vector<std::string>& param_names__, bool include_tparams__,
    bool include_gqs__) const {
  constrained_param_names(param_names__, include_tparams__, include_gqs__);
}

}  // namespace model_H_namespace
