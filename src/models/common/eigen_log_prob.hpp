#ifndef TOLVARK_MODELS_COMMON_EIGEN_LOG_PROB_HPP
#define TOLVARK_MODELS_COMMON_EIGEN_LOG_PROB_HPP

#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <ostream>
#include <vector>

namespace tolvark {

/**
 * A model's log density at an unconstrained point given as an Eigen vector
 * (as variational inference and the model functional give it): the values
 * copied into a standard vector, with no integer parameters.
 */
template <bool propto, bool jacobian, typename M, typename T>
inline T eigen_log_prob(const M& model,
                        const Eigen::Matrix<T, Eigen::Dynamic, 1>& params_r,
                        std::ostream* pstream) {
  std::vector<T> vec_params_r;
  vec_params_r.reserve(params_r.size());
  for (int i = 0; i < params_r.size(); ++i)
    vec_params_r.push_back(params_r(i));
  std::vector<int> vec_params_i;
  return model.template log_prob<propto, jacobian, T>(vec_params_r,
                                                      vec_params_i, pstream);
}

}  // namespace tolvark

#endif
