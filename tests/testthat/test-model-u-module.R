# Module stan_fit4U_mod and its class model_U, seen from R.

test_that("names and dimensions follow the declarations, outcome index fastest", {
  f <- new(model_U, make_data(), 1L, no_op)
  idx <- function(v, form) sprintf(form, v, rep(1:3, 3), rep(1:3, each = 3))
  flat <- c(idx("alpha", "%s.%d.%d"), idx("beta", "%s.%d.%d"),
            "sigma.1", "sigma.2", "nu.1", "nu.2")
  for (flags in list(c(FALSE, FALSE), c(TRUE, FALSE), c(FALSE, TRUE), c(TRUE, TRUE))) {
    expect_identical(f$constrained_param_names(flags[1], flags[2]), flat)
    expect_identical(f$unconstrained_param_names(flags[1], flags[2]), flat)
  }
  expect_identical(f$param_fnames_oi(),
                   c(idx("alpha", "%s[%d,%d]"), idx("beta", "%s[%d,%d]"),
                     "sigma[1]", "sigma[2]", "nu[1]", "nu[2]", "lp__"))
  expect_equal(unname(f$param_dims_oi()), list(c(3, 3), c(3, 3), 2, 2, numeric(0)))
  expect_identical(f$param_names_oi(), f$param_names())
})

test_that("unconstrain_pars and constrain_pars map with the predictor index fastest", {
  d <- make_data()
  f <- new(model_U, d, 1L, no_op)
  p <- fixed_point(d)
  u <- f$unconstrain_pars(p)
  # alpha[1, 1..3], alpha[2, 1..3], alpha[3, 1..3], the same for beta
  expect_equal(u, c(p$alpha[1, ], p$alpha[2, ], p$alpha[3, ],
                    p$beta[1, ], p$beta[2, ], p$beta[3, ],
                    log(p$sigma), log(p$nu - 1)), tolerance = 1e-14)
  # written back with the outcome index fastest, as the flat names run
  expect_equal(f$constrain_pars(u),
               c(as.vector(p$alpha), as.vector(p$beta), p$sigma, p$nu),
               tolerance = 1e-14)
  # the bounds themselves give minus infinity, zero gives sigma 1, nu 2
  edge <- f$unconstrain_pars(modifyList(p, list(sigma = c(0, 1), nu = c(1, 2))))
  expect_identical(edge[19:22], c(-Inf, 0, -Inf, 0))
})

test_that("unusable initial values and wrong lengths are refused with their messages", {
  d <- make_data()
  f <- new(model_U, d, 1L, no_op)
  p <- fixed_point(d)
  cases <- list(
    list(p[c("alpha", "sigma", "nu")], "variable beta missing"),
    list(modifyList(p, list(sigma = c(-1, 1))),
         "Error transforming variable sigma: lb_free: Lower bounded variable is -1, but must be greater than or equal to 0"),
    list(modifyList(p, list(nu = c(3, 0.5))),
         "Error transforming variable nu: lb_free: Lower bounded variable is 0.5, but must be greater than or equal to 1"),
    list(modifyList(p, list(alpha = p$alpha[, 1:2])),
         "mismatch in dimension declared and found in context; processing stage=initialization; variable name=alpha; position=1"),
    list(modifyList(p, list(alpha = as.vector(p$alpha))),
         "mismatch in number dimensions declared and found in context; processing stage=initialization; variable name=alpha"))
  for (cs in cases)
    expect_error(f$unconstrain_pars(cs[[1]]), cs[[2]], fixed = TRUE)
  for (call in list(function() f$log_prob(numeric(21), TRUE, FALSE),
                    function() f$grad_log_prob(numeric(23), TRUE),
                    function() f$constrain_pars(numeric(21))))
    expect_error(call(), "Number of unconstrained parameters does not match that of the model",
                 fixed = TRUE)
  expect_error(f$log_prob(numeric(21), TRUE, FALSE), "(21 vs 22)", fixed = TRUE)
})
