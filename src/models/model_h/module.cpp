/*
 * Defines the Rcpp module through which R reaches model H.
 */
#include "models/common/expose_fit.hpp"
#include "models/model_h/model_H.hpp"

RCPP_MODULE(stan_fit4H_mod) {
  tolvark::expose_fit<model_H_namespace::model_H>("model_H");
}
