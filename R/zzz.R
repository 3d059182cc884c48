.onLoad <- function(libname, pkgname) {
  ns <- topenv(environment())
  mod <- Rcpp::Module("stan_fit4U_mod", PACKAGE = "tolvark", mustStart = TRUE)
  cls <- mod$model_U
  attr(cls, "package") <- "tolvark"
  assign("model_U", cls, envir = ns)
  forget <- function(...) {
    for (cl in c("Rcpp_model_U")) {
      def <- methods::getClassDef(cl, package = "tolvark")
      if (!is.null(def)) methods:::.uncacheClass(cl, def)
    }
  }
  setHook(packageEvent("tolvark", "onLoad"), forget)
  setHook(packageEvent("tolvark", "attach"), forget)
}
