#' The compiled models as rstan stanmodel objects
#'
#' `stanmodels$U` and `stanmodels$H` are `stanmodel` objects, built when the
#' package loads, over the models compiled with the package. They work with
#' [rstan::sampling()], [rstan::optimizing()] and [rstan::vb()], with the
#' data given as a named list (see [tolvark] and [tolvark_data()]). The Stan
#' programs the models implement are their `model_code` (and
#' `system.file("stan", package = "tolvark")`); rstan's `stan()` and
#' `stan_model()` do not apply, since nothing is compiled at run time.
#'
#' @format A named list of two [rstan::stanmodel-class] objects, `U` and `H`.
#' @examples
#' names(stanmodels)
#' opt <- rstan::optimizing(stanmodels$U, data = tolvark_data(), seed = 1)
#' round(opt$par[c("beta[1,1]", "sigma[1]", "nu[1]")], 2)
#' \donttest{
#' fit <- rstan::sampling(stanmodels$U, data = tolvark_data(), chains = 2,
#'                        iter = 1000, refresh = 0, seed = 1)
#' print(fit, pars = c("alpha", "beta", "sigma", "nu"))
#' }
#' @export
stanmodels <- NULL

# rstan's sampling() replaces a list of data with the items it finds named in
# this text: declarations between the lines "private:" and "public:" whose
# names also stand in a line calling context__.vals_*("name").
data_items <- c(N = "i", Ntq = "i", Ntd = "i", Ns = "i", Nsk = "i",
                Yq = "r", Yd = "i", X = "r")

data_item_text <- function(cppname) {
  types <- ifelse(data_items == "i", "int", "double")
  paste(c(
    sprintf("// Data items of %s, compiled in package tolvark.", cppname),
    sprintf("class %s {", cppname),
    "private:",
    sprintf("    %s %s;", types, names(data_items)),
    "public:",
    sprintf("    vals__ = context__.vals_%s(\"%s\");", data_items,
            names(data_items)),
    "};"), collapse = "\n")
}

# A compiled-code record that rstan accepts as loaded for as long as this
# package's library is loaded.
loaded_dso <- function(module) {
  dso <- methods::new("cxxdso", sig = list(fit = character(0)), dso_filename = "tolvark",
                      modulename = module, system = R.version$system,
                      cxxflags = character(0))
  assign("dso_last_path", getLoadedDLLs()[["tolvark"]][["path"]],
         envir = dso@.CXXDSOMISC)
  dso
}

make_stanmodel <- function(name, fit_class) {
  stan_file <- system.file("stan", paste0(name, ".stan"), package = "tolvark")
  cppname <- paste0("model_", name)
  methods::new("stanmodel",
               model_name = name,
               model_code = paste(readLines(stan_file), collapse = "\n"),
               model_cpp = list(model_cppname = cppname,
                                model_cppcode = data_item_text(cppname)),
               mk_cppmodule = function(x) fit_class,
               dso = loaded_dso(paste0("stan_fit4", name, "_mod")))
}
