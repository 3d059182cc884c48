# Model U's own density checks: its closed-form gradient, and the fit that
# rstan builds. What both models share is in test-model-density.R.

test_that("the closed form's gradient matches its own central differences", {
  d <- simulate_tolvark(N = 40, Ntq = 2, Ntd = 1, Nsk = 3, seed = 3)$data
  u <- point(22, 0.3)
  h <- 1e-5
  for (jac in c(FALSE, TRUE)) {
    fd <- vapply(seq_along(u), function(j) {
      e <- replace(numeric(length(u)), j, h)
      (lp_closed(u + e, d, jac) - lp_closed(u - e, d, jac)) / (2 * h)
    }, 0)
    expect_rel_close(grad_closed(u, d, jac), fd, 1e-6, label = paste("jacobian", jac))
  }
})

test_that("NUTS recovers the generating intercepts and slopes", {
  sim <- simulate_tolvark(N = 400, Nsk = 1, seed = 7)
  fit <- suppressWarnings(rstan::sampling(stanmodels$U, data = sim$data,
                                          chains = 2, iter = 600, refresh = 0,
                                          seed = 3))
  m <- as.matrix(fit)
  for (v in c("alpha", "beta")) {
    cols <- sprintf("%s[%d,1]", v, 1:3)
    z <- (colMeans(m[, cols]) - sim$truth[[v]][, 1]) / apply(m[, cols], 2, sd)
    expect_true(all(abs(z) < 4), label = paste(v, "within 4 posterior sd"))
  }
  # and the posterior sd shrinks well below the prior scales
  expect_true(all(apply(m[, sprintf("beta[%d,1]", 1:3)], 2, sd) < 1))
})
