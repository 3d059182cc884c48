# How the package starts both models' modules, seen from R.

test_that("the library is loaded with no registered routines and dynamic lookup on", {
  expect_true("tolvark" %in% names(getLoadedDLLs()))
  routines <- getDLLRegisteredRoutines("tolvark")
  expect_identical(lengths(unclass(routines)),
                   c(.C = 0L, .Call = 0L, .Fortran = 0L, .External = 0L))
  expect_true(getLoadedDLLs()[["tolvark"]][["dynamicLookup"]])
})

test_that("each module's boot function is found by its name, and the package exports its class and stanmodel", {
  for (m in c("U", "H")) {
    sym_name <- boot_symbol_of(m)
    expect_true(is.loaded(sym_name, PACKAGE = "tolvark"), label = m)
    sym <- getNativeSymbolInfo(sym_name, "tolvark")
    expect_identical(sym$name, sym_name)
    expect_identical(sym$dll[["name"]], "tolvark")
    cls <- model_class(m)
    expect_s4_class(cls, "C++Class")
    expect_identical(cls@.Data, paste0("Rcpp_model_", m))
    expect_s4_class(stanmodels[[m]], "stanmodel")
    expect_identical(stanmodels[[m]]@model_name, m)
    expect_identical(stanmodels[[m]]@mk_cppmodule(stanmodels[[m]]), cls)
  }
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

# The three documented ways to a fit of a model, each giving the number of
# unconstrained parameters and the log density at one point; `input$m`
# names the model and `input$draws` the columns of its draws.
entry_paths <- c(
  exported = '
    f <- new(get(paste0("model_", input$m)), input$data, 1L, no_op)
    c(f$num_pars_unconstrained(), f$log_prob(input$u, TRUE, FALSE))',
  module = '
    mod <- Rcpp::Module(sprintf("stan_fit4%s_mod", input$m), PACKAGE = "tolvark")
    f <- new(do.call("$", list(mod, paste0("model_", input$m))), input$data, 1L, no_op)
    c(f$num_pars_unconstrained(), f$log_prob(input$u, TRUE, FALSE))',
  sampling = '
    fit <- rstan::sampling(tolvark::stanmodels[[input$m]], data = input$data,
                           chains = 1, iter = 40, refresh = 0, seed = 1,
                           control = input$control)
    stopifnot(identical(dim(as.array(fit)), c(20L, 1L, input$draws)))
    c(rstan::get_num_upars(fit), rstan::log_prob(fit, input$u))')

entry_models <- list(
  U = list(m = "U", n = 22L, draws = 23L, control = NULL,
           data = simulate_tolvark(N = 30, Nsk = 3)$data),
  H = list(m = "H", n = 46L, draws = 65L, control = list(max_treedepth = 6),
           data = simulate_tolvark(N = 30, Nsk = 3, model = "H", seed = 2)$data))

orders <- list(c(1, 2, 3), c(1, 3, 2), c(2, 1, 3), c(2, 3, 1), c(3, 1, 2),
               c(3, 2, 1))

test_that("exported class, user's Rcpp::Module and rstan sampling work in every order, for each model", {
  jobs <- list()
  for (em in entry_models)
    for (o in orders)
      jobs[[length(jobs) + 1]] <- list(
        code = c("res <- list()",
                 sprintf("res[[\"%s\"]] <- local({%s})", names(entry_paths)[o],
                         entry_paths[o]),
                 "res"),
        input = c(em, list(u = seq(-0.5, 0.5, length.out = em$n))),
        order = o)
  results <- run_children(jobs)
  for (i in seq_along(jobs)) {
    input <- jobs[[i]]$input
    f <- new(model_class(input$m), input$data, 1L, no_op)
    expected <- c(input$n, f$log_prob(input$u, TRUE, FALSE))
    expect_true(is.finite(expected[2]))
    label <- paste(input$m, ":", paste(names(entry_paths)[jobs[[i]]$order],
                                      collapse = ", then "))
    v <- expect_child_ok(results[[i]], label)
    if (is.null(v)) next
    expect_identical(names(v), names(entry_paths)[jobs[[i]]$order])
    for (p in names(v)) expect_equal(v[[p]], expected, tolerance = 1e-12,
                                     label = paste(p, "in", label))
  }
})

# In a process that has not loaded the package, loads its library alone,
# calls the boot functions in the order given, and records after each call
# the classes (with their constructor counts) of the module returned; then
# builds a fit of each booted class.
boot_sequence_code <- '
  loadNamespace("Rcpp")
  dyn.load(system.file("libs", paste0("tolvark", .Platform$dynlib.ext),
                       package = "tolvark"))
  boot <- function(m) .Call(getNativeSymbolInfo(
    sprintf("_rcpp_module_boot_stan_fit4%s_mod", m), "tolvark"))
  classes <- function(p) vapply(.Call(Rcpp:::Module__classes_info, p),
                                function(cl) length(cl@constructors), 0L)
  ptrs <- list(U = list(), H = list())
  after <- list()
  for (m in input$sequence) {
    p <- boot(m)
    ptrs[[m]] <- c(ptrs[[m]], p)
    after[[length(after) + 1]] <- classes(p)
  }
  fits <- list()
  for (m in unique(input$sequence)) {
    mod <- Rcpp::Module(ptrs[[m]][[1]], mustStart = TRUE)
    f <- new(do.call("$", list(mod, paste0("model_", m))), input$data, 1L, no_op)
    n <- f$num_pars_unconstrained()
    fits[[m]] <- c(n, f$log_prob(input$u[seq_len(n)], TRUE, FALSE))
  }
  booted <- ptrs[lengths(ptrs) > 0]
  list(after = after, fits = fits,
       same = vapply(booted, function(l) all(vapply(l, identical, NA, l[[1]])), NA))
'

test_that("module H boots without module U, and any boot order leaves each module its one class", {
  d <- make_data()
  u <- seq(-0.5, 0.5, length.out = 46)
  sequences <- list(
    "H alone, then U" = c("H", "H", "H", "U"),
    "U first" = c("U", "H", "U", "U", "H", "H", "U"),
    "alternating from H" = c("H", "U", "H", "U", "H"))
  jobs <- lapply(sequences, function(s)
    list(code = boot_sequence_code, input = list(sequence = s, data = d, u = u)))
  results <- run_children(jobs, attach = FALSE)
  expected_fit <- list(
    H = { f <- new(model_H, d, 1L, no_op); c(46, f$log_prob(u, TRUE, FALSE)) },
    U = { f <- new(model_U, d, 1L, no_op); c(22, f$log_prob(u[1:22], TRUE, FALSE)) })
  for (i in seq_along(sequences)) {
    s <- sequences[[i]]
    lab <- names(sequences)[i]
    v <- expect_child_ok(results[[i]], lab)
    if (is.null(v)) next
    for (j in seq_along(s)) {
      # the module returned holds one class, which gained one more
      # constructor entry with each boot of that module only
      cls <- paste0("model_", s[j])
      expect_identical(names(v$after[[j]]), cls, label = sprintf("%s, call %d", lab, j))
      expect_identical(unname(v$after[[j]]), sum(s[seq_len(j)] == s[j]),
                       label = sprintf("%s, call %d, constructors", lab, j))
    }
    expect_true(all(v$same), label = paste(lab, "same module object"))
    for (m in unique(s))
      expect_equal(v$fits[[m]], expected_fit[[m]], tolerance = 1e-12,
                   label = paste(lab, "fit of", m))
  }
})
