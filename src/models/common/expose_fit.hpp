#ifndef TOLVARK_MODELS_COMMON_EXPOSE_FIT_HPP
#define TOLVARK_MODELS_COMMON_EXPOSE_FIT_HPP

#include <rstan/rstaninc.hpp>

#include <boost/random/additive_combine.hpp>

namespace tolvark {

/** The fit driver over a model and the L'Ecuyer engine. */
template <class Model>
using stan_fit = rstan::stan_fit<Model, boost::random::ecuyer1988>;

/**
 * Register, into the module that is Rcpp's current scope, the class
 * `class_name` over the fit driver of `Model`: its one constructor of three
 * arguments (data list, seed, R function) and its fifteen methods, in this
 * order.
 */
template <class Model>
void expose_fit(const char* class_name) {
  typedef stan_fit<Model> fit;
  Rcpp::class_<fit>(class_name)
      .template constructor<SEXP, SEXP, SEXP>()
      .method("call_sampler", &fit::call_sampler)
      .method("param_names", &fit::param_names)
      .method("param_names_oi", &fit::param_names_oi)
      .method("param_fnames_oi", &fit::param_fnames_oi)
      .method("param_dims", &fit::param_dims)
      .method("param_dims_oi", &fit::param_dims_oi)
      .method("update_param_oi", &fit::update_param_oi)
      .method("param_oi_tidx", &fit::param_oi_tidx)
      .method("grad_log_prob", &fit::grad_log_prob)
      .method("log_prob", &fit::log_prob)
      .method("unconstrain_pars", &fit::unconstrain_pars)
      .method("constrain_pars", &fit::constrain_pars)
      .method("num_pars_unconstrained", &fit::num_pars_unconstrained)
      .method("unconstrained_param_names", &fit::unconstrained_param_names)
      .method("constrained_param_names", &fit::constrained_param_names);
}

}  // namespace tolvark

#endif
