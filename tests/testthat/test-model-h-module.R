# Module stan_fit4H_mod and its class model_H, seen from R.

boot_symbol_h <- "_rcpp_module_boot_stan_fit4H_mod"

# Calls a method of a fit with extra arguments, past the R wrapper that Rcpp
# makes for methods without arguments (that wrapper has no formals at all).
call_with_extra <- function(method, ...) {
  b <- body(method)
  call <- b[[length(b)]]                  # .External(CppMethod__invoke..., .pointer)
  eval(as.call(c(as.list(call), list(...))), environment(method))
}

test_that("the boot function of module stan_fit4H_mod is found by its name", {
  expect_true(is.loaded(boot_symbol_h, PACKAGE = "tolvark"))
  sym <- getNativeSymbolInfo(boot_symbol_h, "tolvark")
  expect_identical(sym$name, boot_symbol_h)
  expect_identical(sym$dll[["name"]], "tolvark")
  expect_s4_class(model_H, "C++Class")
  expect_identical(model_H@.Data, "Rcpp_model_H")
  expect_s4_class(stanmodels$H, "stanmodel")
  expect_identical(stanmodels$H@model_name, "H")
  expect_identical(stanmodels$H@mk_cppmodule(stanmodels$H), model_H)
})

test_that("class model_H has constructors of three arguments and fifteen methods of fixed arity and constness", {
  info <- .Call(Rcpp:::Module__classes_info, .Call(getNativeSymbolInfo(boot_symbol_h, "tolvark")))
  expect_identical(names(info), "model_H")
  info <- info$model_H
  expected <- data.frame(
    name = c("call_sampler", "param_names", "param_names_oi",
             "param_fnames_oi", "param_dims", "param_dims_oi",
             "update_param_oi", "param_oi_tidx", "grad_log_prob", "log_prob",
             "unconstrain_pars", "constrain_pars", "num_pars_unconstrained",
             "unconstrained_param_names", "constrained_param_names"),
    nargs = c(1L, 0L, 0L, 0L, 0L, 0L, 1L, 1L, 2L, 3L, 1L, 1L, 0L, 2L, 2L),
    const = c(FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE,
              FALSE, FALSE, FALSE, FALSE, FALSE))
  expect_setequal(names(info@methods), expected$name)
  for (i in seq_len(nrow(expected))) {
    m <- info@methods[[expected$name[i]]]
    expect_true(all(m$nargs == expected$nargs[i]), label = expected$name[i])
    expect_true(all(m$const == expected$const[i]), label = expected$name[i])
    expect_true(all(!m$void), label = expected$name[i])
  }
  expect_true(length(info@constructors) >= 1)
  for (ctor in info@constructors) expect_identical(ctor$nargs, 3L)
  expect_length(info@fields, 0)
})

test_that("constructor calls with other than three arguments, or without a function, are refused", {
  d <- make_data()
  no_ctor <- "no valid constructor available for the argument list"
  not_fn <- function(type)
    sprintf("Cannot convert object to a function: [type=%s; target=CLOSXP, SPECIALSXP, or BUILTINSXP].", type)
  cases <- list(
    "two arguments" = list(function() new(model_H, d, 1L), no_ctor),
    "four arguments" = list(function() new(model_H, d, 1L, no_op, 2L), no_ctor),
    "a number" = list(function() new(model_H, d, 1L, 3), not_fn("double")),
    "a name" = list(function() new(model_H, d, 1L, "no_op"), not_fn("character")),
    "a list" = list(function() new(model_H, d, 1L, list(no_op)), not_fn("list")),
    "NULL" = list(function() new(model_H, d, 1L, NULL), not_fn("NULL")))
  for (nm in names(cases))
    expect_error(cases[[nm]][[1]](), cases[[nm]][[2]], fixed = TRUE, label = nm)
  # builtins and specials are functions
  expect_identical(new(model_H, d, 1L, sum)$num_pars_unconstrained(), 46L)
  expect_identical(new(model_H, d, 1L, `if`)$num_pars_unconstrained(), 46L)
})

test_that("methods with arguments refuse other counts; methods without ignore extra ones", {
  f <- new(model_H, make_data(), 1L, no_op)
  u <- numeric(46)
  wrong <- list(
    call_sampler_0 = function() f$call_sampler(),
    call_sampler_2 = function() f$call_sampler(list(), list()),
    update_param_oi_0 = function() f$update_param_oi(),
    param_oi_tidx_2 = function() f$param_oi_tidx("nu", "sigma"),
    grad_log_prob_1 = function() f$grad_log_prob(u),
    grad_log_prob_3 = function() f$grad_log_prob(u, TRUE, TRUE),
    log_prob_2 = function() f$log_prob(u, TRUE),
    log_prob_4 = function() f$log_prob(u, TRUE, FALSE, FALSE),
    unconstrain_pars_2 = function() f$unconstrain_pars(list(), list()),
    constrain_pars_0 = function() f$constrain_pars(),
    unconstrained_param_names_1 = function() f$unconstrained_param_names(TRUE),
    constrained_param_names_3 = function() f$constrained_param_names(TRUE, TRUE, TRUE))
  for (nm in names(wrong))
    expect_error(wrong[[nm]](), "could not find valid method", fixed = TRUE,
                 label = nm)
  for (m in c("param_names", "param_names_oi", "param_fnames_oi",
              "param_dims", "param_dims_oi", "num_pars_unconstrained")) {
    method <- do.call("$", list(f, m))
    expect_identical(call_with_extra(method, 1), method(), label = m)
    expect_identical(call_with_extra(method, "x", list(2), NULL), method(), label = m)
  }
  expect_identical(call_with_extra(f$num_pars_unconstrained, 1), 46L)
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

# The three documented ways to a fit of model H, each giving the number of
# unconstrained parameters and the log density at one point.
entry_paths_h <- c(
  exported = '
    f <- new(model_H, input$data, 1L, no_op)
    c(f$num_pars_unconstrained(), f$log_prob(input$u, TRUE, FALSE))',
  module = '
    m <- Rcpp::Module("stan_fit4H_mod", PACKAGE = "tolvark")
    f <- new(m$model_H, input$data, 1L, no_op)
    c(f$num_pars_unconstrained(), f$log_prob(input$u, TRUE, FALSE))',
  sampling = '
    fit <- rstan::sampling(tolvark::stanmodels$H, data = input$data,
                           chains = 1, iter = 40, refresh = 0, seed = 1,
                           control = list(max_treedepth = 6))
    stopifnot(identical(dim(as.array(fit)), c(20L, 1L, 65L)))
    c(rstan::get_num_upars(fit), rstan::log_prob(fit, input$u))')

test_that("model H's exported class, user's Rcpp::Module and rstan sampling work in every order", {
  orders <- list(c(1, 2, 3), c(1, 3, 2), c(2, 1, 3), c(2, 3, 1), c(3, 1, 2),
                 c(3, 2, 1))
  input <- list(data = simulate_tolvark(N = 30, Nsk = 3, model = "H", seed = 2)$data,
                u = seq(-0.5, 0.5, length.out = 46))
  jobs <- lapply(orders, function(o) list(
    code = c("res <- list()",
             sprintf("res[[\"%s\"]] <- local({%s})", names(entry_paths_h)[o],
                     entry_paths_h[o]),
             "res"),
    input = input))
  results <- run_children(jobs)
  f <- new(model_H, input$data, 1L, no_op)
  expected <- c(46, f$log_prob(input$u, TRUE, FALSE))
  expect_true(is.finite(expected[2]))
  for (i in seq_along(orders)) {
    label <- paste(names(entry_paths_h)[orders[[i]]], collapse = ", then ")
    v <- expect_child_ok(results[[i]], label)
    if (is.null(v)) next
    expect_identical(names(v), names(entry_paths_h)[orders[[i]]])
    for (p in names(v)) expect_equal(v[[p]], expected, tolerance = 1e-12,
                                     label = paste(p, "in", label))
  }
})
