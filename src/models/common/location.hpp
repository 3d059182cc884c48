#ifndef TOLVARK_MODELS_COMMON_LOCATION_HPP
#define TOLVARK_MODELS_COMMON_LOCATION_HPP

#include <stan/math/rev/mat.hpp>

namespace tolvark {

/**
 * The location of one outcome for one observation: the vector with
 * elements alpha(k) + x(k) * beta(k), one per predictor.
 */
inline Eigen::VectorXd location(const Eigen::VectorXd& alpha,
                                const Eigen::VectorXd& x,
                                const Eigen::VectorXd& beta) {
  return alpha + x.cwiseProduct(beta);
}

/** As above, over autodiff intercepts and slopes. */
inline Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1> location(
    const Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1>& alpha,
    const Eigen::VectorXd& x,
    const Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1>& beta) {
  return stan::math::add(alpha, stan::math::rows_dot_product(x, beta));
}

}  // namespace tolvark

#endif
