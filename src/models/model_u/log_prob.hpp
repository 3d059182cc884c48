#ifndef TOLVARK_MODELS_MODEL_U_LOG_PROB_HPP
#define TOLVARK_MODELS_MODEL_U_LOG_PROB_HPP

#include <stan/math/rev/mat.hpp>

#include "models/model_u/model_U.hpp"

#include "models/common/checks.hpp"
#include "models/common/located.hpp"
#include "models/common/likelihood.hpp"
#include "models/common/read_params.hpp"
#include "models/common/sum_terms.hpp"

#include <stan/io/reader.hpp>

namespace model_U_namespace {

template <bool propto__, bool jacobian__, typename T__>
T__ model_U::log_prob(std::vector<T__>& params_r__,
                      std::vector<int>& params_i__,
                      std::ostream* /* pstream__ */) const {
  typedef Eigen::Matrix<T__, Eigen::Dynamic, 1> vector_t;

  T__ lp_jacobian__(0.0);
  std::vector<T__> terms__;
  tolvark::run_located(current_line, &prog_reader__, [&] {
    // the reader does not test where a vector ends
    tolvark::check_unconstrained_size("model_U::log_prob", params_r__.size(),
                                      num_params_r__);
    stan::io::reader<T__> in__(params_r__, params_i__);
    const int outcomes = Ntq + Ntd;
    std::vector<vector_t> alpha = tolvark::read_array(in__, outcomes, Nsk);
    std::vector<vector_t> beta = tolvark::read_array(in__, outcomes, Nsk);
    vector_t sigma = tolvark::read_lb<jacobian__>(in__, 0, Ntq, lp_jacobian__);
    vector_t nu = tolvark::read_lb<jacobian__>(in__, 1, Ntq, lp_jacobian__);

    terms__.reserve(2 * alpha.size() + 4);
    terms__.push_back(tolvark::likelihood<propto__>(data(), alpha, beta, sigma,
                                                    nu, current_line,
                                                    {22, 25, 28, 30}));
    current_line = 35;
    terms__.push_back(stan::math::gamma_lpdf<propto__>(nu, 2, 0.1));
    current_line = 36;
    terms__.push_back(stan::math::cauchy_lpdf<propto__>(sigma, 0, 5));
    current_line = 37;
    // with no predictors these priors are empty sums over vectors not held;
    // the line is left where their passes would leave it
    if (Nsk == 0 && outcomes > 0)
      current_line = 39;
    for (size_t t = 0; t < alpha.size(); ++t) {
      current_line = 38;
      terms__.push_back(stan::math::student_t_lpdf<propto__>(beta[t], 1, 0, 10));
      current_line = 39;
      terms__.push_back(
          stan::math::student_t_lpdf<propto__>(alpha[t], 1, 0, 100));
    }
  });
  terms__.push_back(lp_jacobian__);
  return tolvark::sum_terms(terms__);
}

}  // namespace model_U_namespace

#endif
