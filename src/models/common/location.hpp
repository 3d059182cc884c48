#ifndef TOLVARK_MODELS_COMMON_LOCATION_HPP
#define TOLVARK_MODELS_COMMON_LOCATION_HPP

#include <stan/math/rev/mat.hpp>

namespace tolvark {

/**
 * The location of one outcome for one observation, written into `loc`
 * (which has one element per predictor): loc(k) = alpha(k) + x(k) * beta(k).
 * Filling a buffer that lives through the whole evaluation saves the two
 * temporary vectors a whole-vector expression allocates for every term.
 */
inline void location(Eigen::VectorXd& loc, const Eigen::VectorXd& alpha,
                     const Eigen::VectorXd& x, const Eigen::VectorXd& beta) {
  loc.noalias() = alpha + x.cwiseProduct(beta);
}

/**
 * As above, over autodiff intercepts and slopes: one product and one sum
 * node per element, as the element-wise product of the two vectors followed
 * by their sum would make, without the temporaries.
 */
inline void location(Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1>& loc,
                     const Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1>& alpha,
                     const Eigen::VectorXd& x,
                     const Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1>& beta) {
  for (Eigen::Index k = 0; k < x.size(); ++k)
    loc(k) = alpha(k) + x(k) * beta(k);
}

}  // namespace tolvark

#endif
