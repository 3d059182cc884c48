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

namespace internal {

/**
 * One element of an autodiff location, alpha + x * beta, as a single node:
 * the value and the adjoints it passes on are, bit for bit, those of a
 * product node followed by a sum node, in half the memory.
 */
class location_vari : public stan::math::vari {
  stan::math::vari* alpha_;
  stan::math::vari* beta_;
  double x_;

 public:
  location_vari(stan::math::vari* alpha, double x, stan::math::vari* beta)
      : vari(alpha->val_ + x * beta->val_), alpha_(alpha), beta_(beta), x_(x) {}
  void chain() {
    alpha_->adj_ += adj_;
    beta_->adj_ += adj_ * x_;
  }
};

}  // namespace internal

/** As above, over autodiff intercepts and slopes: one node per element. */
inline void location(Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1>& loc,
                     const Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1>& alpha,
                     const Eigen::VectorXd& x,
                     const Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1>& beta) {
  for (Eigen::Index k = 0; k < x.size(); ++k)
    loc(k) = stan::math::var(
        new internal::location_vari(alpha(k).vi_, x(k), beta(k).vi_));
}

}  // namespace tolvark

#endif
