#ifndef TOLVARK_MODELS_MODEL_U_MODEL_U_HPP
#define TOLVARK_MODELS_MODEL_U_MODEL_U_HPP

#include "models/common/declared_model.hpp"
#include "models/model_u/declarations.hpp"

#include <stan/io/var_context.hpp>
#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <ostream>
#include <vector>

namespace model_U_namespace {

class model_U;

/** The shape the services call, over model U's declarations. */
typedef tolvark::declared_model<model_U, declarations> model_U_base;

/**
 * Model U: for every outcome t and predictor k an intercept alpha[t][k] and
 * a slope beta[t][k] with fixed wide Student-t priors; Student-t likelihoods
 * with scale sigma[q] and degrees of freedom nu[q] for the quantitative
 * outcomes, Bernoulli-logit likelihoods for the dichotomous ones.
 *
 * Unconstrained layout: alpha[1][1..Nsk], ..., alpha[Ntq + Ntd][1..Nsk],
 * beta likewise, log(sigma[1..Ntq]), log(nu[1..Ntq] - 1).
 */
class model_U : public model_U_base {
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

  using model_U_base::log_prob;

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
};

}  // namespace model_U_namespace

extern template class tolvark::declared_model<model_U_namespace::model_U,
                                              model_U_namespace::declarations>;

#endif
