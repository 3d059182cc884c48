# Both models' log density and gradient from R against their closed forms
# (helper-logdensity-u.R, helper-logdensity-h.R), one table over the models.

test_that("the textbook densities agree with R's own", {
  y <- c(-1.3, 0.2, 2.5); x <- c(0.4, 1.7, 6.2)
  expect_equal(ld_student_t(y, 3.5, 0.3, 1.7), dt((y - 0.3) / 1.7, 3.5, log = TRUE) - log(1.7),
               tolerance = 1e-13)
  expect_equal(ld_student_t(y, 1, 0, 10), dcauchy(y, 0, 10, log = TRUE), tolerance = 1e-13)
  expect_equal(ld_gamma(x, c(0.6, 2, 3.3), c(0.6, 0.1, 3.3)),
               dgamma(x, c(0.6, 2, 3.3), c(0.6, 0.1, 3.3), log = TRUE), tolerance = 1e-13)
  expect_equal(ld_cauchy(x, 0, 5), dcauchy(x, 0, 5, log = TRUE), tolerance = 1e-13)
  expect_equal(ld_normal(y, 0, 1), dnorm(y, log = TRUE), tolerance = 1e-13)
  expect_equal(ld_bernoulli_logit(c(0, 1, 1), y), dbinom(c(0, 1, 1), 1, plogis(y), log = TRUE),
               tolerance = 1e-13)
})

# data lists of several shapes, simulated from each model's own story
density_shapes <- function(model) list(
  "Ntq 2, Ntd 1, Nsk 3" = simulate_tolvark(N = 40, Ntq = 2, Ntd = 1, Nsk = 3, model = model, seed = 3)$data,
  "Ntq 1, Ntd 2, Nsk 1" = simulate_tolvark(N = 25, Ntq = 1, Ntd = 2, Nsk = 1, model = model, seed = 8)$data,
  "Ntq 0, Ntd 2, Nsk 2" = simulate_tolvark(N = 20, Ntq = 0, Ntd = 2, Nsk = 2, model = model, seed = 5)$data,
  "Ntq 3, Ntd 0, Nsk 2" = simulate_tolvark(N = 20, Ntq = 3, Ntd = 0, Nsk = 2, model = model, seed = 6)$data,
  "N 2, Ntq 3, Yq 1 to 6" = list(N = 2L, Ntq = 3L, Ntd = 0L, Ns = 1L, Nsk = 1L,
                                 Yq = matrix(as.numeric(1:6), 2, 3),
                                 Yd = matrix(0L, 2, 0), X = matrix(c(0.5, -1), 2, 1)),
  "N 0" = make_data(N = 0),
  "Nsk 0" = make_data(Nsk = 0))
shapes <- lapply(c(U = "U", H = "H"), density_shapes)

test_that("log_prob and grad_log_prob agree with the closed form at unconstrained points", {
  for (m in model_rows) for (nm in names(shapes[[m$name]])) {
    d <- shapes[[m$name]][[nm]]
    f <- new(m$class, d, 1L, no_op)
    n <- f$num_pars_unconstrained()
    # the layout R writes out for a point of this shape
    expect_identical(n, length(m$to_unconstrained(m$fixed_point(d))),
                     label = paste(m$name, nm))
    u1 <- point(n, 0); u2 <- point(n, 2)
    for (jac in c(FALSE, TRUE)) {
      lab <- sprintf("%s: %s, jacobian %s", m$name, nm, jac)
      lp1 <- f$log_prob(u1, jac, TRUE)
      lp2 <- f$log_prob(u2, jac, TRUE)
      expect_rel_close(lp1 - lp2, m$lp(u1, d, jac) - m$lp(u2, d, jac),
                       1e-8, label = paste(lab, "difference"))
      expect_rel_close(attr(lp1, "gradient"), m$grad(u1, d, jac), 1e-8,
                       label = paste(lab, "log_prob gradient"))
      g <- f$grad_log_prob(u2, jac)
      expect_rel_close(g, m$grad(u2, d, jac), 1e-8, label = paste(lab, "grad_log_prob"))
      expect_rel_close(attr(g, "log_prob"), lp2, 1e-14,
                       label = paste(lab, "grad_log_prob value"))
      expect_identical(as.vector(f$log_prob(u1, jac, FALSE)), as.vector(lp1),
                       label = paste(lab, "without gradient"))
    }
  }
})

test_that("the autodiff value leaves out exactly the parameter-free terms", {
  for (m in model_rows) for (nm in names(shapes[[m$name]])) {
    d <- shapes[[m$name]][[nm]]
    f <- new(m$class, d, 1L, no_op)
    n <- f$num_pars_unconstrained()
    for (phase in c(0, 1, 4)) {
      u <- point(n, phase)
      for (jac in c(FALSE, TRUE))
        expect_rel_close(f$log_prob(u, jac, FALSE), m$lp(u, d, jac) - m$free(d), 1e-10,
                         label = sprintf("%s: %s, phase %g, jacobian %s", m$name, nm,
                                         phase, jac))
    }
  }
})

test_that("the Jacobian adds the unconstrained values of the lower-bounded parameters", {
  # which of the unconstrained values, for Ntq = 2, Ntd = 1, Nsk = 3, are
  # lower-bounded: model U's sigma and nu; model H's sigma, nu; mu_alpha;
  # sigma_alpha, tau_alpha, nu_alpha; mu_beta; sigma_beta, tau_beta,
  # nu_beta; za; zb
  bounded <- list(
    U = c(rep(0, 18), rep(1, 4)),
    H = c(rep(1, 4), rep(0, 3), rep(1, 9), rep(0, 3), rep(1, 9), rep(0, 18)))
  for (m in model_rows) {
    f <- new(m$class, shapes[[m$name]][[1]], 1L, no_op)
    b <- bounded[[m$name]]
    u <- point(length(b), 0.7)
    expect_rel_close(f$log_prob(u, TRUE, FALSE) - f$log_prob(u, FALSE, FALSE),
                     sum(u * b), 1e-12, label = paste(m$name, "Jacobian term"))
    # the gradient changes by one in each of those coordinates only
    expect_rel_close(f$grad_log_prob(u, TRUE) - f$grad_log_prob(u, FALSE), b,
                     1e-12, label = paste(m$name, "Jacobian gradient"))
  }
})

test_that("without outcomes the density is 0; without predictors the data values are not examined", {
  d <- make_data(Nsk = 0)
  d$Yd[1, 1] <- 2L
  d$Yq[2, 1] <- NaN
  for (m in model_rows) {
    f0 <- new(m$class, make_data(Ntq = 0, Ntd = 0, Nsk = 2), 1L, no_op)
    expect_identical(f0$num_pars_unconstrained(), 0L, label = m$name)
    for (jac in c(FALSE, TRUE)) {
      lp <- f0$log_prob(numeric(0), jac, TRUE)
      expect_equal(as.vector(lp), 0, label = m$name)
      expect_length(attr(lp, "gradient"), 0)
    }
    f <- new(m$class, d, 1L, no_op)
    u <- point(f$num_pars_unconstrained(), 0.5)
    for (jac in c(FALSE, TRUE))
      expect_rel_close(f$log_prob(u, jac, FALSE), m$lp(u, d, jac) - m$free(d), 1e-12,
                       label = paste(m$name, "jacobian", jac))
  }
})

test_that("a Yd value of 2 is accepted by construction and refused by the density at the Bernoulli line", {
  d <- make_data()
  d$Yd[3, 1] <- 2L
  for (m in model_rows) {
    f <- new(m$class, d, 1L, no_op)
    msg <- tryCatch(f$log_prob(point(f$num_pars_unconstrained(), 0), TRUE, FALSE),
                    error = function(e) conditionMessage(e))
    expect_match(msg, "^Exception: bernoulli_logit_lpmf: ", label = m$name)
    expect_match(msg, "is 2, but must be in the interval [0, 1]", fixed = TRUE)
    expect_match(msg, sprintf("  (in 'model_%s' at line %d)\n", m$name, m$bernoulli_line),
                 fixed = TRUE, label = m$name)
  }
})
