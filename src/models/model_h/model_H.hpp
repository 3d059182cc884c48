#ifndef TOLVARK_MODELS_MODEL_H_MODEL_H_HPP
#define TOLVARK_MODELS_MODEL_H_MODEL_H_HPP

#include "models/common/data_list.hpp"
#include "models/common/eigen_log_prob.hpp"

#include <stan/io/program_reader.hpp>
#include <stan/io/var_context.hpp>
#include <stan/model/prob_grad.hpp>
#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace model_H_namespace {

/** Line of the model statement begun last, shared by every model H. */
extern int current_line;

/** Maps model H's statement lines onto "model_H" for located errors. */
stan::io::program_reader prog_reader__();

/**
 * Model H, the hierarchical model: per outcome t, intercepts
 * alpha[t][k] = mu_alpha[t] + za[t][k] * sigma_alpha[t] / sqrt(tau_alpha[t])
 * with tau_alpha[t] ~ gamma(nu_alpha[t] / 2, nu_alpha[t] / 2) and za[t][k]
 * standard normal, slopes beta likewise; the likelihoods of model U.
 *
 * Unconstrained layout: sigma, nu (Ntq each), then mu_alpha, sigma_alpha,
 * tau_alpha, nu_alpha, mu_beta, sigma_beta, tau_beta, nu_beta (Ntq + Ntd
 * each), then za[1][1..Nsk], ..., za[Ntq + Ntd][1..Nsk], then zb likewise;
 * lower-bounded values as log(y - bound).
 */
class model_H : public stan::model::prob_grad, private tolvark::data_list {
 public:
  /**
   * Read and check the data and count the unconstrained parameters.
   *
   * @param context__ the data list
   * @param random_seed__ unused
   * @param pstream__ unused
   * @throw std::exception located at the failing statement line
   */
  model_H(const stan::io::var_context& context__, unsigned int random_seed__,
          std::ostream* pstream__ = 0);

  ~model_H();

  /** The body of the constructor. */
  void ctor_body(const stan::io::var_context& context__,
                 unsigned int random_seed__, std::ostream* pstream__);

  /** The data as read at construction. */
  const tolvark::data_list& data() const { return *this; }

  /**
   * The log density at an unconstrained point: propto drops the terms that
   * do not depend on the parameters, jacobian adds the log-Jacobian of the
   * lower-bound transforms.
   *
   * @throw std::exception located at the failing statement line
   */
  template <bool propto__, bool jacobian__, typename T__>
  T__ log_prob(std::vector<T__>& params_r__, std::vector<int>& params_i__,
               std::ostream* pstream__ = 0) const;

  /** The log density at an unconstrained point given as an Eigen vector. */
  template <bool propto, bool jacobian, typename T_>
  T_ log_prob(Eigen::Matrix<T_, Eigen::Dynamic, 1>& params_r,
              std::ostream* pstream = 0) const {
    return tolvark::eigen_log_prob<propto, jacobian>(*this, params_r, pstream);
  }

  /**
   * The unconstrained point of the initial values in `context__`; on
   * failure both output vectors keep their contents.
   *
   * @throw std::runtime_error for a missing, misshaped or out-of-bounds value
   */
  void transform_inits(const stan::io::var_context& context__,
                       std::vector<int>& params_i__,
                       std::vector<double>& params_r__,
                       std::ostream* pstream__ = 0) const;

  /**
   * The constrained values of an unconstrained point, in the order of
   * `constrained_param_names`: the twelve parameters, then, with
   * include_tparams__, alpha and beta.
   *
   * @throw std::runtime_error if params_r__ is shorter than the model reads
   */
  template <typename RNG>
  void write_array(RNG& base_rng__, std::vector<double>& params_r__,
                   std::vector<int>& params_i__, std::vector<double>& vars__,
                   bool include_tparams__ = true, bool include_gqs__ = true,
                   std::ostream* pstream__ = 0) const;

  /** Empty `names__`, then list the twelve parameters, alpha and beta. */
  void get_param_names(std::vector<std::string>& names__) const;

  /** Empty `dimss__`, then list the dims of each name, in the same order. */
  void get_dims(std::vector<std::vector<size_t> >& dimss__) const;

  /** Append the flat names of the written values. */
  void constrained_param_names(std::vector<std::string>& param_names__,
                               bool include_tparams__ = true,
                               bool include_gqs__ = true) const;

  /** Append the same names as constrained_param_names. */
  void unconstrained_param_names(std::vector<std::string>& param_names__,
                                 bool include_tparams__ = true,
                                 bool include_gqs__ = true) const;
};

}  // namespace model_H_namespace

#include "models/model_h/write_array.hpp"

#endif
