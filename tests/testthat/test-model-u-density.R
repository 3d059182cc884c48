# Model U's log density and gradient against the closed form written in R
# (helper-logdensity.R).

# |x - y| <= rel * max(1, |y|), elementwise worst case
expect_close <- function(x, y, rel, label = NULL) {
  x <- as.vector(x); y <- as.vector(y)
  expect_identical(length(x), length(y), label = label)
  err <- max(abs(x - y)) / max(1, abs(y))
  expect(is.finite(err) && err <= rel,
         sprintf("%s: relative difference %g exceeds %g", label, err, rel))
}

# deterministic points of the unconstrained space, without touching R's
# random state
point <- function(n, phase) 0.8 * sin(seq_len(n) * 1.7 + phase)

shapes <- list(
  "Ntq 2, Ntd 1, Nsk 3" = simulate_tolvark(N = 40, Ntq = 2, Ntd = 1, Nsk = 3, seed = 3)$data,
  "Ntq 1, Ntd 2, Nsk 1" = simulate_tolvark(N = 25, Ntq = 1, Ntd = 2, Nsk = 1, seed = 8)$data,
  "Ntq 0, Ntd 2, Nsk 2" = simulate_tolvark(N = 20, Ntq = 0, Ntd = 2, Nsk = 2, seed = 5)$data,
  "Ntq 3, Ntd 0, Nsk 2" = simulate_tolvark(N = 20, Ntq = 3, Ntd = 0, Nsk = 2, seed = 6)$data,
  "N 2, Ntq 3, Yq 1 to 6" = list(N = 2L, Ntq = 3L, Ntd = 0L, Ns = 1L, Nsk = 1L,
                                 Yq = matrix(as.numeric(1:6), 2, 3),
                                 Yd = matrix(0L, 2, 0), X = matrix(c(0.5, -1), 2, 1)),
  "N 0" = make_data(N = 0))

test_that("the closed form's gradient matches its own central differences", {
  d <- shapes[[1]]
  u <- point(22, 0.3)
  h <- 1e-5
  for (jac in c(FALSE, TRUE)) {
    fd <- vapply(seq_along(u), function(j) {
      e <- replace(numeric(length(u)), j, h)
      (lp_closed(u + e, d, jac) - lp_closed(u - e, d, jac)) / (2 * h)
    }, 0)
    expect_close(grad_closed(u, d, jac), fd, 1e-6, label = paste("jacobian", jac))
  }
})

test_that("log_prob and grad_log_prob agree with the closed form at unconstrained points", {
  for (nm in names(shapes)) {
    d <- shapes[[nm]]
    f <- new(model_U, d, 1L, no_op)
    n <- f$num_pars_unconstrained()
    expect_identical(n, 2L * (d$Ntq + d$Ntd) * d$Nsk + 2L * d$Ntq, label = nm)
    u1 <- point(n, 0); u2 <- point(n, 2)
    for (jac in c(FALSE, TRUE)) {
      lab <- sprintf("%s, jacobian %s", nm, jac)
      lp1 <- f$log_prob(u1, jac, TRUE)
      lp2 <- f$log_prob(u2, jac, TRUE)
      expect_close(lp1 - lp2, lp_closed(u1, d, jac) - lp_closed(u2, d, jac),
                   1e-8, label = paste(lab, "difference"))
      expect_close(attr(lp1, "gradient"), grad_closed(u1, d, jac), 1e-8,
                   label = paste(lab, "log_prob gradient"))
      g <- f$grad_log_prob(u2, jac)
      expect_close(g, grad_closed(u2, d, jac), 1e-8,
                   label = paste(lab, "grad_log_prob"))
      expect_close(attr(g, "log_prob"), lp2, 1e-14,
                   label = paste(lab, "grad_log_prob value"))
      expect_identical(as.vector(f$log_prob(u1, jac, FALSE)), as.vector(lp1),
                       label = paste(lab, "without gradient"))
    }
  }
})

test_that("the autodiff value leaves out exactly the parameter-free terms", {
  for (nm in names(shapes)) {
    d <- shapes[[nm]]
    f <- new(model_U, d, 1L, no_op)
    n <- f$num_pars_unconstrained()
    for (phase in c(0, 1, 4)) {
      u <- point(n, phase)
      for (jac in c(FALSE, TRUE))
        expect_close(f$log_prob(u, jac, FALSE),
                     lp_closed(u, d, jac) - parameter_free_terms(d), 1e-10,
                     label = sprintf("%s, phase %g, jacobian %s", nm, phase, jac))
    }
  }
})

test_that("the Jacobian adds the unconstrained values of sigma and nu", {
  d <- shapes[[1]]
  f <- new(model_U, d, 1L, no_op)
  u <- point(22, 0.7)
  expect_close(f$log_prob(u, TRUE, FALSE) - f$log_prob(u, FALSE, FALSE),
               sum(u[19:22]), 1e-12, label = "Jacobian term")
  # the gradient changes by one in each of those four coordinates only
  dg <- f$grad_log_prob(u, TRUE) - f$grad_log_prob(u, FALSE)
  expect_close(dg, c(rep(0, 18), rep(1, 4)), 1e-12, label = "Jacobian gradient")
})

test_that("with no predictors the data values are not examined", {
  d <- make_data(Nsk = 0)
  d$Yd[1, 1] <- 2L
  d$Yq[2, 1] <- NaN
  f <- new(model_U, d, 1L, no_op)
  u <- c(0.2, -0.4, 1, 0.5)
  for (jac in c(FALSE, TRUE))
    expect_close(f$log_prob(u, jac, FALSE),
                 lp_closed(u, d, jac) - parameter_free_terms(d), 1e-12,
                 label = paste("jacobian", jac))
})

test_that("the stanfit's log_prob and grad_log_prob agree with the closed form", {
  d <- shapes[[1]]
  fit <- rstan::sampling(stanmodels$U, data = d, algorithm = "Fixed_param",
                         iter = 2, chains = 1, refresh = 0, seed = 1)
  u1 <- point(22, 0.1); u2 <- point(22, 1.1)
  lp1 <- rstan::log_prob(fit, u1, adjust_transform = FALSE, gradient = TRUE)
  lp2 <- rstan::log_prob(fit, u2, adjust_transform = FALSE, gradient = TRUE)
  expect_close(lp1 - lp2, lp_closed(u1, d, FALSE) - lp_closed(u2, d, FALSE),
               1e-8, label = "difference")
  expect_close(attr(lp1, "gradient"), grad_closed(u1, d, FALSE), 1e-8,
               label = "log_prob gradient")
  expect_close(rstan::grad_log_prob(fit, u2, adjust_transform = FALSE),
               grad_closed(u2, d, FALSE), 1e-8, label = "grad_log_prob")
  expect_close(rstan::grad_log_prob(fit, u2, adjust_transform = TRUE),
               grad_closed(u2, d, TRUE), 1e-8, label = "grad_log_prob, Jacobian")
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
