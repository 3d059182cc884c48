// The log density is compiled once, here, for the four instances that the
// fit driver and the services call; the Eigen overload forwards to them.
#include "models/model_h/log_prob.hpp"

namespace model_H_namespace {

template double model_H::log_prob<false, false, double>(
    std::vector<double>&, std::vector<int>&, std::ostream*) const;
template double model_H::log_prob<false, true, double>(
    std::vector<double>&, std::vector<int>&, std::ostream*) const;
template stan::math::var model_H::log_prob<true, false, stan::math::var>(
    std::vector<stan::math::var>&, std::vector<int>&, std::ostream*) const;
template stan::math::var model_H::log_prob<true, true, stan::math::var>(
    std::vector<stan::math::var>&, std::vector<int>&, std::ostream*) const;

}  // namespace model_H_namespace
