# The fit classes of the compiled models: the class objects that Rcpp makes
# for modules stan_fit4U_mod and stan_fit4H_mod, kept as the exported
# `model_U` and `model_H`.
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
forget_fit_classes <- function(...) {
  uncache <- get(".uncacheClass", envir = asNamespace("methods"))
  for (cl in fit_classes) {
    def <- methods::getClassDef(cl, package = "tolvark")
    if (!is.null(def)) uncache(cl, def)
  }
}
