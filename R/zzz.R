#' The fit classes of the compiled models
#'
#' `model_U` and `model_H` are the R classes that Rcpp makes for the
#' modules `stan_fit4U_mod` and `stan_fit4H_mod`, each an rstan fit driver
#' over one model. [stanmodels] builds on them; use them directly to
#' evaluate a model's log density and gradient, or to call rstan's fit
#' methods yourself. `new(model_U, data, seed, fn)` takes the data list (see
#' [tolvark]), an integer seed and an R function, which the fit keeps and
#' does not call.
#'
#' The methods: `call_sampler`, `param_names`, `param_names_oi`,
#' `param_fnames_oi`, `param_dims`, `param_dims_oi`, `update_param_oi`,
#' `param_oi_tidx`, `grad_log_prob`, `log_prob`, `unconstrain_pars`,
#' `constrain_pars`, `num_pars_unconstrained`, `unconstrained_param_names`
#' and `constrained_param_names`, as in rstan's own fit classes.
#'
#' @format Rcpp class objects (`C++Class`).
#' @examples
#' f <- new(model_U, tolvark_data(), 1L, function() NULL)
#' n <- f$num_pars_unconstrained()
#' f$param_names()
#' f$log_prob(rep(0, n), TRUE, FALSE)  # Jacobian on, no gradient
#' h <- new(model_H, tolvark_data(), 1L, function() NULL)
#' h$param_dims()$za
#' @name model_U
#' @aliases model_H
#' @export model_U model_H
model_U <- NULL
model_H <- NULL

fit_classes <- c(U = "Rcpp_model_U", H = "Rcpp_model_H")

.onLoad <- function(libname, pkgname) {
  ns <- topenv(environment())
  classes <- list()
  for (name in names(fit_classes)) {
    mod <- Rcpp::Module(paste0("stan_fit4", name, "_mod"), PACKAGE = "tolvark",
                        mustStart = TRUE)
    cls <- do.call("$", list(mod, paste0("model_", name)))
    # Found through this package, not by name alone (see forget_fit_classes).
    attr(cls, "package") <- "tolvark"
    assign(paste0("model_", name), cls, envir = ns)
    classes[[name]] <- cls
  }
  assign("stanmodels", Map(make_stanmodel, names(classes), classes),
         envir = ns)
  setHook(packageEvent("tolvark", "onLoad"), forget_fit_classes, "replace")
  setHook(packageEvent("tolvark", "attach"), forget_fit_classes, "replace")
}

# Rcpp::Module() fills in the class definition that it finds first, by name
# alone, in R's class cache. While this package's definition of
# "Rcpp_model_U" stands there, a user's own Rcpp::Module("stan_fit4U_mod",
# PACKAGE = "tolvark") leaves its new definition unfilled, and new() on it
# aborts R. So the package keeps its definitions out of the cache: they are
# still found through the package, by the classes exported here.
# methods offers no exported way to do this; .uncacheClass is the function
# methods itself calls when it removes a class.
forget_fit_classes <- function(...) {
  uncache <- get(".uncacheClass", envir = asNamespace("methods"))
  for (cl in fit_classes) {
    def <- methods::getClassDef(cl, package = "tolvark")
    if (!is.null(def)) uncache(cl, def)
  }
}
