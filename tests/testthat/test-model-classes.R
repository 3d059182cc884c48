# Both models' classes as R sees them: one table of cases over the models.

models <- c("U", "H")

test_that("each class has constructors of three arguments and fifteen methods of fixed arity and constness", {
  expected <- data.frame(
    name = c("call_sampler", "param_names", "param_names_oi",
             "param_fnames_oi", "param_dims", "param_dims_oi",
             "update_param_oi", "param_oi_tidx", "grad_log_prob", "log_prob",
             "unconstrain_pars", "constrain_pars", "num_pars_unconstrained",
             "unconstrained_param_names", "constrained_param_names"),
    nargs = c(1L, 0L, 0L, 0L, 0L, 0L, 1L, 1L, 2L, 3L, 1L, 1L, 0L, 2L, 2L),
    const = c(FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE,
              FALSE, FALSE, FALSE, FALSE, FALSE))
  for (m in models) {
    cls <- paste0("model_", m)
    info <- .Call(Rcpp:::Module__classes_info,
                  .Call(getNativeSymbolInfo(boot_symbol_of(m), "tolvark")))
    expect_identical(names(info), cls)
    info <- info[[cls]]
    expect_setequal(names(info@methods), expected$name)
    for (i in seq_len(nrow(expected))) {
      lab <- paste(cls, expected$name[i])
      x <- info@methods[[expected$name[i]]]
      # every boot call adds one more entry under each name, all alike
      expect_true(all(x$nargs == expected$nargs[i]), label = lab)
      expect_true(all(x$const == expected$const[i]), label = lab)
      expect_true(all(!x$void), label = lab)
    }
    expect_true(length(info@constructors) >= 1, label = cls)
    for (ctor in info@constructors) expect_identical(ctor$nargs, 3L, label = cls)
    expect_length(info@fields, 0)
  }
})

test_that("constructor calls with other than three arguments, or without a function, are refused", {
  d <- make_data()
  no_ctor <- "no valid constructor available for the argument list"
  not_fn <- function(type)
    sprintf("Cannot convert object to a function: [type=%s; target=CLOSXP, SPECIALSXP, or BUILTINSXP].", type)
  for (m in models) {
    cls <- model_class(m)
    cases <- list(
      "two arguments" = list(function() new(cls, d, 1L), no_ctor),
      "four arguments" = list(function() new(cls, d, 1L, no_op, 2L), no_ctor),
      "a number" = list(function() new(cls, d, 1L, 3), not_fn("double")),
      "a name" = list(function() new(cls, d, 1L, "no_op"), not_fn("character")),
      "a list" = list(function() new(cls, d, 1L, list(no_op)), not_fn("list")),
      "NULL" = list(function() new(cls, d, 1L, NULL), not_fn("NULL")))
    for (nm in names(cases))
      expect_error(cases[[nm]][[1]](), cases[[nm]][[2]], fixed = TRUE,
                   label = paste(m, nm))
    # builtins and specials are functions
    expect_identical(new(cls, d, 1L, sum)$num_pars_unconstrained(),
                     make_data_count[[m]])
    expect_identical(new(cls, d, 1L, `if`)$num_pars_unconstrained(),
                     make_data_count[[m]])
  }
})

test_that("methods with arguments refuse other counts", {
  for (m in models) {
    f <- new(model_class(m), make_data(), 1L, no_op)
    u <- numeric(make_data_count[[m]])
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
                   label = paste(m, nm))
  }
})

test_that("methods without arguments answer extra arguments as if given none", {
  names_of <- list(U = c("alpha", "beta", "sigma", "nu", "lp__"),
                   H = c("sigma", "nu", "mu_alpha", "sigma_alpha", "tau_alpha",
                         "nu_alpha", "mu_beta", "sigma_beta", "tau_beta",
                         "nu_beta", "za", "zb", "alpha", "beta", "lp__"))
  for (m in models) {
    f <- new(model_class(m), make_data(), 1L, no_op)
    for (x in c("param_names", "param_names_oi", "param_fnames_oi",
                "param_dims", "param_dims_oi", "num_pars_unconstrained")) {
      method <- do.call("$", list(f, x))
      expect_identical(call_with_extra(method, 1), method(), label = paste(m, x))
      expect_identical(call_with_extra(method, "x", list(2), NULL), method(),
                       label = paste(m, x))
    }
    expect_identical(call_with_extra(f$param_names, 1), names_of[[m]])
    expect_identical(call_with_extra(f$num_pars_unconstrained, 1),
                     make_data_count[[m]])
  }
})
