#ifndef TOLVARK_MODELS_MODEL_U_MODEL_U_HPP
#define TOLVARK_MODELS_MODEL_U_MODEL_U_HPP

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

namespace model_U_namespace {

/** Line of the model statement begun last, shared by every model U. */
extern int current_line;

/** Maps model U's statement lines onto "model_U" for located errors. */
stan::io::program_reader prog_reader__();

/**
 * Model U: for every outcome t and predictor k an intercept alpha[t][k] and
 * a slope beta[t][k] with fixed wide Student-t priors; Student-t likelihoods
 * with scale sigma[q] and degrees of freedom nu[q] for the quantitative
 * outcomes, Bernoulli-logit likelihoods for the dichotomous ones.
 *
 * Unconstrained layout: alpha[1][1..Nsk], ..., alpha[Ntq + Ntd][1..Nsk],
 * beta likewise, log(sigma[1..Ntq]), log(nu[1..Ntq] - 1).
 */
class model_U : public stan::model::prob_grad, private tolvark::data_list {
 public:
  /**
   * Read and check the data and count the unconstrained parameters.
   *
   * @param context__ the data list
   * @param random_seed__ unused
   * @param pstream__ unused
   * @throw std::exception located at the failing statement line
   */
  model_U(const stan::io::var_context& context__, unsigned int random_seed__,
          std::ostream* pstream__ = 0);

  ~model_U();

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
   * `constrained_param_names`. Model U has no transformed parameters and no
   * generated quantities, so neither flag changes anything.
   *
   * @throw std::runtime_error if params_r__ is shorter than the model reads
   */
  template <typename RNG>
  void write_array(RNG& base_rng__, std::vector<double>& params_r__,
                   std::vector<int>& params_i__, std::vector<double>& vars__,
                   bool include_tparams__ = true, bool include_gqs__ = true,
                   std::ostream* pstream__ = 0) const;

  /** Empty `names__`, then list "alpha", "beta", "sigma", "nu". */
  void get_param_names(std::vector<std::string>& names__) const;

  /** Empty `dimss__`, then list the dims of each parameter. */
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

}  // namespace model_U_namespace

#include "models/model_u/write_array.hpp"

#endif
