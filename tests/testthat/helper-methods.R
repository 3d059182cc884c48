# Calls a method of a fit with extra arguments, past the R wrapper that Rcpp
# makes for methods without arguments (that wrapper has no formals at all).
call_with_extra <- function(method, ...) {
  b <- body(method)
  call <- b[[length(b)]]                  # .External(CppMethod__invoke..., .pointer)
  eval(as.call(c(as.list(call), list(...))), environment(method))
}

# The boot function of model `m`'s module ("U" or "H").
boot_symbol_of <- function(m) sprintf("_rcpp_module_boot_stan_fit4%s_mod", m)

# The class object and the number of unconstrained parameters for make_data().
model_class <- function(m) get(paste0("model_", m))
make_data_count <- c(U = 22L, H = 46L)
