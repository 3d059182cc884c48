boot_symbol <- "_rcpp_module_boot_stan_fit4U_mod"

test_that("the library is loaded with no registered routines and dynamic lookup on", {
  expect_true("tolvark" %in% names(getLoadedDLLs()))
  routines <- getDLLRegisteredRoutines("tolvark")
  expect_identical(lengths(unclass(routines)),
                   c(.C = 0L, .Call = 0L, .Fortran = 0L, .External = 0L))
  expect_true(getLoadedDLLs()[["tolvark"]][["dynamicLookup"]])
})

test_that("the boot function of module stan_fit4U_mod is found by its name", {
  expect_true(is.loaded(boot_symbol, PACKAGE = "tolvark"))
  sym <- getNativeSymbolInfo(boot_symbol, "tolvark")
  expect_identical(sym$name, boot_symbol)
  expect_identical(sym$dll[["name"]], "tolvark")
})

test_that("the package exports class model_U and stanmodels$U over that class", {
  expect_s4_class(model_U, "C++Class")
  expect_identical(model_U@.Data, "Rcpp_model_U")
  expect_s4_class(stanmodels$U, "stanmodel")
  expect_identical(stanmodels$U@model_name, "U")
  expect_identical(stanmodels$U@mk_cppmodule(stanmodels$U), model_U)
})

# What a fit made from class object `cls` answers: every method except
# call_sampler, which rstan::optimizing reaches through stanmodels$U.
probe_code <- '
probe <- function(cls) {
  d <- input$data; u <- input$u
  f <- new(cls, d, 7L, no_op)
  out <- list(
    n = f$num_pars_unconstrained(),
    names = f$param_names(), names_oi = f$param_names_oi(),
    fnames = f$param_fnames_oi(), dims = f$param_dims(),
    dims_oi = f$param_dims_oi(),
    lp = f$log_prob(u, TRUE, TRUE), glp = f$grad_log_prob(u, FALSE),
    upars = f$unconstrain_pars(input$point), cpars = f$constrain_pars(u),
    unames = f$unconstrained_param_names(FALSE, FALSE),
    cnames = f$constrained_param_names(TRUE, TRUE),
    tidx = f$param_oi_tidx(c("sigma", "nu")))
  f$update_param_oi(c("sigma", "lp__"))
  out$fnames_after_update <- f$param_fnames_oi()
  out$opt <- rstan::optimizing(stanmodels$U, data = d, seed = 3,
                               algorithm = "LBFGS")$par
  out
}
'

probe_input <- function() {
  d <- make_data()
  list(data = d, u = seq(-1, 1, length.out = 22),
       point = fixed_point(d))
}

test_that("repeated boot calls return the same module, one class, the same answers", {
  res <- run_child(c(probe_code, '
    sym <- getNativeSymbolInfo("_rcpp_module_boot_stan_fit4U_mod", "tolvark")
    classes <- function(p) .Call(Rcpp:::Module__classes_info, p)
    first <- .Call(sym)
    n_ctor <- length(classes(first)$model_U@constructors)
    before <- probe(model_U)
    more <- lapply(1:4, function(i) .Call(sym))
    rm(first); invisible(gc())
    again <- .Call(sym)
    list(types = vapply(c(more, again), typeof, ""),
         same = vapply(more, identical, NA, again),
         classes = names(classes(again)),
         ctor_added = length(classes(again)$model_U@constructors) - n_ctor,
         before = before, after = probe(model_U),
         after_module = probe(Rcpp::Module("stan_fit4U_mod",
                                           PACKAGE = "tolvark")$model_U))
  '), input = probe_input())
  v <- expect_child_ok(res)
  expect_identical(v$types, rep("externalptr", 5))
  expect_true(all(v$same))
  expect_identical(v$classes, "model_U")
  expect_identical(v$ctor_added, 5L)
  expect_identical(v$after, v$before)
  expect_identical(v$after_module, v$before)
  expect_equal(v$before$n, 22)
})

# The three documented ways to a fit of model U, each giving the log density
# at one point and the number of unconstrained parameters.
entry_paths <- c(
  exported = '
    f <- new(model_U, input$data, 1L, no_op)
    c(f$num_pars_unconstrained(), f$log_prob(input$u, TRUE, FALSE))',
  module = '
    m <- Rcpp::Module("stan_fit4U_mod", PACKAGE = "tolvark")
    f <- new(m$model_U, input$data, 1L, no_op)
    c(f$num_pars_unconstrained(), f$log_prob(input$u, TRUE, FALSE))',
  sampling = '
    fit <- rstan::sampling(tolvark::stanmodels$U, data = input$data,
                           chains = 1, iter = 40, refresh = 0, seed = 1)
    stopifnot(identical(dim(as.array(fit)), c(20L, 1L, 23L)))
    c(rstan::get_num_upars(fit), rstan::log_prob(fit, input$u))')

orders <- list(c(1, 2, 3), c(1, 3, 2), c(2, 1, 3), c(2, 3, 1), c(3, 1, 2),
               c(3, 2, 1))

test_that("exported class, user's Rcpp::Module and rstan sampling work in every order", {
  jobs <- lapply(orders, function(o) list(
    code = c("res <- list()",
             sprintf("res[[\"%s\"]] <- local({%s})", names(entry_paths)[o],
                     entry_paths[o]),
             "res"),
    input = list(data = simulate_tolvark(N = 30, Nsk = 3)$data,
                 u = seq(-0.5, 0.5, length.out = 22))))
  results <- run_children(jobs)
  f <- new(model_U, jobs[[1]]$input$data, 1L, no_op)
  expected <- c(22, f$log_prob(jobs[[1]]$input$u, TRUE, FALSE))
  for (i in seq_along(orders)) {
    label <- paste(names(entry_paths)[orders[[i]]], collapse = ", then ")
    v <- expect_child_ok(results[[i]], label)
    if (is.null(v)) next
    expect_setequal(names(v), names(entry_paths))
    for (p in names(v)) expect_equal(v[[p]], expected, tolerance = 1e-12,
                                     label = paste(p, "in", label))
  }
})
