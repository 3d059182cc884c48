# Model H's log density, gradient and parameter mappings from R, against the
# closed form and the arithmetic written in R (helper-logdensity-h.R).

# |x - y| <= rel * max(1, |y|), elementwise worst case
expect_rel_close <- function(x, y, rel, label = NULL) {
  x <- as.vector(x); y <- as.vector(y)
  expect_identical(length(x), length(y), label = label)
  err <- if (length(y)) max(abs(x - y)) / max(1, abs(y)) else 0
  expect(is.finite(err) && err <= rel,
         sprintf("%s: relative difference %g exceeds %g", label, err, rel))
}

# deterministic points of the unconstrained space, without touching R's
# random state
point <- function(n, phase) 0.8 * sin(seq_len(n) * 1.7 + phase)

shapes_h <- list(
  "Ntq 2, Ntd 1, Nsk 3" = simulate_tolvark(N = 40, Ntq = 2, Ntd = 1, Nsk = 3, model = "H", seed = 3)$data,
  "Ntq 1, Ntd 2, Nsk 1" = simulate_tolvark(N = 25, Ntq = 1, Ntd = 2, Nsk = 1, model = "H", seed = 8)$data,
  "Ntq 0, Ntd 2, Nsk 2" = simulate_tolvark(N = 20, Ntq = 0, Ntd = 2, Nsk = 2, model = "H", seed = 5)$data,
  "Ntq 3, Ntd 0, Nsk 2" = simulate_tolvark(N = 20, Ntq = 3, Ntd = 0, Nsk = 2, model = "H", seed = 6)$data,
  "N 2, Ntq 3, Yq 1 to 6" = list(N = 2L, Ntq = 3L, Ntd = 0L, Ns = 1L, Nsk = 1L,
                                 Yq = matrix(as.numeric(1:6), 2, 3),
                                 Yd = matrix(0L, 2, 0), X = matrix(c(0.5, -1), 2, 1)),
  "N 0" = make_data(N = 0),
  "Nsk 0" = make_data(Nsk = 0))

test_that("the closed form's densities and transform agree with R's own", {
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
  # mu 1, scale 2, precision factor 4, innovations (0.5, -1)
  expect_identical(h_transform(1, matrix(c(0.5, -1), 1), 2, 4), matrix(c(1.5, 0), 1))
  d <- shapes_h[[1]]
  u <- point(46, 0.3)
  expect_equal(h_to_unconstrained(h_from_unconstrained(u, d)), u, tolerance = 1e-14)
})

test_that("log_prob and grad_log_prob agree with the closed form at unconstrained points", {
  for (nm in names(shapes_h)) {
    d <- shapes_h[[nm]]
    f <- new(model_H, d, 1L, no_op)
    n <- f$num_pars_unconstrained()
    expect_equal(n, h_count(d), label = nm)
    u1 <- point(n, 0); u2 <- point(n, 2)
    for (jac in c(FALSE, TRUE)) {
      lab <- sprintf("%s, jacobian %s", nm, jac)
      lp1 <- f$log_prob(u1, jac, TRUE)
      lp2 <- f$log_prob(u2, jac, TRUE)
      expect_rel_close(lp1 - lp2, lp_closed_h(u1, d, jac) - lp_closed_h(u2, d, jac),
                       1e-8, label = paste(lab, "difference"))
      expect_rel_close(attr(lp1, "gradient"), grad_fd_h(u1, d, jac), 1e-8,
                       label = paste(lab, "log_prob gradient"))
      g <- f$grad_log_prob(u2, jac)
      expect_rel_close(g, grad_fd_h(u2, d, jac), 1e-8, label = paste(lab, "grad_log_prob"))
      expect_rel_close(attr(g, "log_prob"), lp2, 1e-14,
                       label = paste(lab, "grad_log_prob value"))
      expect_identical(as.vector(f$log_prob(u1, jac, FALSE)), as.vector(lp1),
                       label = paste(lab, "without gradient"))
    }
  }
})

test_that("the autodiff value leaves out exactly the parameter-free terms", {
  for (nm in names(shapes_h)) {
    d <- shapes_h[[nm]]
    f <- new(model_H, d, 1L, no_op)
    n <- f$num_pars_unconstrained()
    for (phase in c(0, 1, 4)) {
      u <- point(n, phase)
      for (jac in c(FALSE, TRUE))
        expect_rel_close(f$log_prob(u, jac, FALSE),
                         lp_closed_h(u, d, jac) - parameter_free_terms_h(d), 1e-10,
                         label = sprintf("%s, phase %g, jacobian %s", nm, phase, jac))
    }
  }
})

test_that("the Jacobian adds the unconstrained values of the eight lower-bounded vectors", {
  f <- new(model_H, shapes_h[[1]], 1L, no_op)
  u <- point(46, 0.7)
  # sigma, nu; mu_alpha; sigma_alpha, tau_alpha, nu_alpha; mu_beta;
  # sigma_beta, tau_beta, nu_beta; za; zb
  bounded <- c(rep(1, 4), rep(0, 3), rep(1, 9), rep(0, 3), rep(1, 9), rep(0, 18))
  expect_rel_close(f$log_prob(u, TRUE, FALSE) - f$log_prob(u, FALSE, FALSE),
                   sum(u * bounded), 1e-12, label = "Jacobian term")
  expect_rel_close(f$grad_log_prob(u, TRUE) - f$grad_log_prob(u, FALSE), bounded,
                   1e-12, label = "Jacobian gradient")
})

test_that("without outcomes the density is 0; without predictors the data values are not examined", {
  f0 <- new(model_H, make_data(Ntq = 0, Ntd = 0, Nsk = 2), 1L, no_op)
  expect_identical(f0$num_pars_unconstrained(), 0L)
  for (jac in c(FALSE, TRUE)) {
    lp <- f0$log_prob(numeric(0), jac, TRUE)
    expect_equal(as.vector(lp), 0)
    expect_length(attr(lp, "gradient"), 0)
  }
  d <- make_data(Nsk = 0)
  d$Yd[1, 1] <- 2L
  d$Yq[2, 1] <- NaN
  f <- new(model_H, d, 1L, no_op)
  u <- point(28, 0.5)
  for (jac in c(FALSE, TRUE))
    expect_rel_close(f$log_prob(u, jac, FALSE),
                     lp_closed_h(u, d, jac) - parameter_free_terms_h(d), 1e-12,
                     label = paste("jacobian", jac))
})

test_that("a Yd value of 2 is refused by the density at line 49 of model_H", {
  d <- make_data()
  d$Yd[3, 1] <- 2L
  f <- new(model_H, d, 1L, no_op)
  msg <- tryCatch(f$log_prob(point(46, 0), TRUE, FALSE),
                  error = function(e) conditionMessage(e))
  expect_match(msg, "^Exception: bernoulli_logit_lpmf: ")
  expect_match(msg, "is 2, but must be in the interval [0, 1]", fixed = TRUE)
  expect_match(msg, "  (in 'model_H' at line 49)\n", fixed = TRUE)
})

test_that("a NaN among the unconstrained values fails at the first statement that checks it", {
  # without observations the priors check first; with them the likelihood
  f0 <- new(model_H, make_data(N = 0), 1L, no_op)
  f4 <- new(model_H, make_data(N = 4), 1L, no_op)
  u <- point(46, 0)
  cases <- list(   # position, parameter, then (function, line) without and with data
    list(1, "sigma[1]", "cauchy_lpdf", 59, "student_t_lpdf", 44),
    list(3, "nu[1]", "gamma_lpdf", 58, "student_t_lpdf", 44),
    list(5, "mu_alpha[1]", "student_t_lpdf", 65, "student_t_lpdf", 44),
    list(7, "mu_alpha[3]", "student_t_lpdf", 65, "bernoulli_logit_lpmf", 49),
    list(8, "sigma_alpha[1]", "cauchy_lpdf", 66, "student_t_lpdf", 44),
    list(11, "tau_alpha[1]", "gamma_lpdf", 68, "student_t_lpdf", 44),
    list(14, "nu_alpha[1]", "gamma_lpdf", 67, "gamma_lpdf", 67),
    list(17, "mu_beta[1]", "student_t_lpdf", 60, "student_t_lpdf", 44),
    list(20, "sigma_beta[1]", "cauchy_lpdf", 61, "student_t_lpdf", 44),
    list(23, "tau_beta[1]", "gamma_lpdf", 63, "student_t_lpdf", 44),
    list(26, "nu_beta[1]", "gamma_lpdf", 62, "gamma_lpdf", 62),
    list(29, "za[1][1]", "normal_lpdf", 55, "student_t_lpdf", 44),
    list(38, "zb[1][1]", "normal_lpdf", 56, "student_t_lpdf", 44))
  for (cs in cases) {
    v <- replace(u, cs[[1]], NaN)
    for (w in list(list(f0, cs[[3]], cs[[4]], "N 0"), list(f4, cs[[5]], cs[[6]], "N 4"))) {
      lab <- paste(cs[[2]], "NaN,", w[[4]])
      msg <- tryCatch(w[[1]]$log_prob(v, TRUE, FALSE), error = function(e) conditionMessage(e))
      expect_type(msg, "character")
      expect_match(msg, paste0("^Exception: ", w[[2]], ": .* is nan"), label = lab)
      expect_match(msg, sprintf("  (in 'model_H' at line %d)\n", w[[3]]), fixed = TRUE,
                   label = lab)
    }
  }
})

d112 <- make_data(N = 5, Ntq = 1, Ntd = 1, Nsk = 2)

test_that("constrain_pars writes the twelve parameters, then alpha = mu_alpha + za * sigma_alpha / sqrt(tau_alpha) and beta", {
  f <- new(model_H, d112, 1L, no_op)
  u <- point(26, 0.4)
  out <- f$constrain_pars(u)
  expect_length(out, 34)
  lb0 <- function(i) exp(u[i])
  lb1 <- function(i) exp(u[i]) + 1
  # sigma, nu, mu_alpha, sigma_alpha, tau_alpha, nu_alpha, mu_beta,
  # sigma_beta, tau_beta, nu_beta
  expect_equal(out[1:18], c(lb0(1), lb1(2), u[3:4], lb0(5:6), lb0(7:8), lb1(9:10),
                            u[11:12], lb0(13:14), lb0(15:16), lb1(17:18)),
               tolerance = 1e-15)
  # za.1.1, za.2.1, za.1.2, za.2.2 from za[1] = u[19:20], za[2] = u[21:22]
  expect_identical(out[19:26], u[c(19, 21, 20, 22, 23, 25, 24, 26)])
  za <- rbind(u[19:20], u[21:22]); zb <- rbind(u[23:24], u[25:26])
  alpha <- c(u[3] + za[1, 1] * lb0(5) / sqrt(lb0(7)), u[4] + za[2, 1] * lb0(6) / sqrt(lb0(8)),
             u[3] + za[1, 2] * lb0(5) / sqrt(lb0(7)), u[4] + za[2, 2] * lb0(6) / sqrt(lb0(8)))
  beta <- c(u[11] + zb[1, 1] * lb0(13) / sqrt(lb0(15)), u[12] + zb[2, 1] * lb0(14) / sqrt(lb0(16)),
            u[11] + zb[1, 2] * lb0(13) / sqrt(lb0(15)), u[12] + zb[2, 2] * lb0(14) / sqrt(lb0(16)))
  expect_equal(out[27:30], alpha, tolerance = 1e-14)
  expect_equal(out[31:34], beta, tolerance = 1e-14)
  # the same on a larger shape, through the helper's arithmetic
  d <- shapes_h[[1]]
  g <- new(model_H, d, 1L, no_op)
  v <- point(46, 1.3)
  expect_equal(g$constrain_pars(v), h_flat(h_from_unconstrained(v, d)), tolerance = 1e-14)
  expect_error(g$constrain_pars(numeric(45)),
               "Number of unconstrained parameters does not match that of the model (45 vs 46).",
               fixed = TRUE)
})

test_that("alpha and beta follow location, scale and precision factor in worked cases", {
  f <- new(model_H, d112, 1L, no_op)
  p <- h_init_list(fixed_point_h(d112))
  p$mu_alpha[] <- c(1, -2); p$sigma_alpha[] <- c(2, 0); p$tau_alpha[] <- c(4, 3)
  p$za <- rbind(c(0.5, -1), c(0.7, 9))
  p$mu_beta[] <- c(0.5, 1.5); p$sigma_beta[] <- c(3, 1); p$tau_beta[] <- c(1, 1e-6)
  p$zb <- rbind(c(2, -0.25), c(0, 2))
  out <- f$constrain_pars(f$unconstrain_pars(p))
  # alpha.1.1, alpha.2.1, alpha.1.2, alpha.2.2; then beta
  expect_equal(out[27:30], c(1.5, -2, 0, -2), tolerance = 1e-14)
  expect_equal(out[31:34], c(6.5, 1.5, -0.25, 2001.5), tolerance = 1e-12)
})

# a named list of the twelve parameters from the values that constrain_pars
# writes, shaped by the fit's dims
as_param_list <- function(flat, dims) {
  out <- list(); at <- 0
  for (v in h_params) {
    n <- prod(dims[[v]])
    out[[v]] <- array(flat[at + seq_len(n)], dims[[v]])
    at <- at + n
  }
  out
}

test_that("unconstrain_pars inverts constrain_pars and lays out za with the predictor index fastest", {
  for (d in list(d112, shapes_h[[1]], make_data(Ntq = 0, Ntd = 2, Nsk = 3))) {
    f <- new(model_H, d, 1L, no_op)
    u <- point(f$num_pars_unconstrained(), 2.2)
    back <- f$unconstrain_pars(as_param_list(f$constrain_pars(u), f$param_dims()))
    expect_equal(back, u, tolerance = 1e-13)
  }
  # za[1] = (10, 30, 50), za[2] = (20, 40, 60)
  d <- make_data(Ntq = 1, Ntd = 1, Nsk = 3)
  f <- new(model_H, d, 1L, no_op)
  p <- h_init_list(fixed_point_h(d))
  p$za <- matrix(c(10, 20, 30, 40, 50, 60), 2, 3)
  u <- f$unconstrain_pars(p)
  expect_length(u, 30)
  expect_identical(u[19:24], c(10, 30, 50, 20, 40, 60))
  expect_identical(u[25:30], as.vector(t(p$zb)))
  expect_equal(u, h_to_unconstrained(p), tolerance = 1e-15)
  # the bounds themselves give minus infinity; NaN passes in unbounded values
  edge <- f$unconstrain_pars(modifyList(p, list(sigma_alpha = array(c(0, 1), 2),
                                                nu_beta = array(c(3, 1), 2),
                                                mu_beta = array(c(NaN, 0.5), 2))))
  expect_equal(edge[c(5, 6, 17, 18, 11, 12)], c(-Inf, 0, log(2), -Inf, NaN, 0.5),
               tolerance = 1e-15)
  # alpha, beta and other names are not read
  extra <- c(p, list(alpha = "ignored", beta = NULL, lp__ = 3))
  expect_identical(f$unconstrain_pars(extra), u)
})

test_that("unusable initial values are refused with the first failing parameter's message", {
  d <- make_data(Nsk = 2)   # za and zb are 3 by 2
  f <- new(model_H, d, 1L, no_op)
  p <- h_init_list(fixed_point_h(d))
  u_list <- list(alpha = p$za, beta = p$zb, sigma = p$sigma, nu = p$nu)
  lb <- function(v, x, b)
    sprintf("Error transforming variable %s: lb_free: Lower bounded variable is %s, but must be greater than or equal to %s",
            v, x, b)
  cases <- list(
    "a list for model U" = list(u_list, "variable mu_alpha missing"),
    "sigma missing" = list(p[names(p) != "sigma"], "variable sigma missing"),
    "only zb missing" = list(p[names(p) != "zb"], "variable zb missing"),
    "sigma below 0 and nu missing" = list(modifyList(p[names(p) != "nu"], list(sigma = array(c(-1, 1), 2))),
                                          lb("sigma", "-1", "0")),
    "tau_beta below 0" = list(modifyList(p, list(tau_beta = array(c(1, -0.5, 1), 3))),
                              lb("tau_beta", "-0.5", "0")),
    "nu_alpha below 1" = list(modifyList(p, list(nu_alpha = array(c(2, 2, 0.5), 3))),
                              lb("nu_alpha", "0.5", "1")),
    "NaN in nu" = list(modifyList(p, list(nu = array(c(3, NaN), 2))),
                       "Error transforming variable nu: "),
    "za transposed" = list(modifyList(p, list(za = t(p$za))),
                           "mismatch in dimension declared and found in context; processing stage=initialization; variable name=za; position=0"),
    "za a plain vector" = list(modifyList(p, list(za = as.vector(p$za))),
                               "mismatch in number dimensions declared and found in context; processing stage=initialization; variable name=za"))
  for (nm in names(cases))
    expect_error(f$unconstrain_pars(cases[[nm]][[1]]), cases[[nm]][[2]], fixed = TRUE,
                 label = nm)
  # a lone number has no dims, a one-element array has
  g <- new(model_H, d112, 1L, no_op)
  q <- h_init_list(fixed_point_h(d112))
  expect_error(g$unconstrain_pars(modifyList(q, list(sigma = 0.75))),
               "mismatch in number dimensions declared and found in context; processing stage=initialization; variable name=sigma",
               fixed = TRUE)
  expect_length(g$unconstrain_pars(q), 26)
  for (call in list(function() f$log_prob(numeric(39), TRUE, FALSE),
                    function() f$grad_log_prob(numeric(41), TRUE)))
    expect_error(call(), "Number of unconstrained parameters does not match that of the model",
                 fixed = TRUE)
  expect_error(f$log_prob(numeric(39), TRUE, FALSE), "(39 vs 40)", fixed = TRUE)
})

test_that("the flat names list the twelve parameters, then alpha and beta, outcome index fastest", {
  f <- new(model_H, d112, 1L, no_op)
  without <- c("sigma.1", "nu.1", "mu_alpha.1", "mu_alpha.2", "sigma_alpha.1",
               "sigma_alpha.2", "tau_alpha.1", "tau_alpha.2", "nu_alpha.1",
               "nu_alpha.2", "mu_beta.1", "mu_beta.2", "sigma_beta.1",
               "sigma_beta.2", "tau_beta.1", "tau_beta.2", "nu_beta.1",
               "nu_beta.2", "za.1.1", "za.2.1", "za.1.2", "za.2.2", "zb.1.1",
               "zb.2.1", "zb.1.2", "zb.2.2")
  with <- c(without, "alpha.1.1", "alpha.2.1", "alpha.1.2", "alpha.2.2",
            "beta.1.1", "beta.2.1", "beta.1.2", "beta.2.2")
  expect_length(without, 26)
  for (gq in c(FALSE, TRUE)) {
    expect_identical(f$constrained_param_names(FALSE, gq), without)
    expect_identical(f$unconstrained_param_names(FALSE, gq), without)
    expect_identical(f$constrained_param_names(TRUE, gq), with)
    expect_identical(f$unconstrained_param_names(TRUE, gq), with)
  }
  bracketed <- ifelse(grepl("[.][0-9]+[.][0-9]+$", with),
                      sub("[.]([0-9]+)[.]([0-9]+)$", "[\\1,\\2]", with),
                      sub("[.]([0-9]+)$", "[\\1]", with))
  expect_identical(f$param_fnames_oi(), c(bracketed, "lp__"))
  d <- shapes_h[[1]]
  g <- new(model_H, d, 1L, no_op)
  expect_identical(g$constrained_param_names(TRUE, TRUE), h_flat_names(d, bracket = FALSE))
  expect_identical(g$param_fnames_oi(), c(h_flat_names(d), "lp__"))
})
