/*
 * Defines the Rcpp module through which R reaches model U.
 */
#include "models/common/expose_fit.hpp"
#include "models/model_u/model_U.hpp"

RCPP_MODULE(stan_fit4U_mod) {
  tolvark::expose_fit<model_U_namespace::model_U>("model_U");
}
