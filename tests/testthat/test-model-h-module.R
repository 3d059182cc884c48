# Module stan_fit4H_mod and its class model_H, seen from R: the parameter
# mappings (alpha and beta from the population) and the flat names, against
# the arithmetic written in R (helper-logdensity-h.R).

# Ntq = 2, Ntd = 1, Nsk = 3, from model H's own story
sim_h <- simulate_tolvark(N = 40, Ntq = 2, Ntd = 1, Nsk = 3, model = "H", seed = 3)$data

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
  d <- sim_h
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
  for (d in list(d112, sim_h, make_data(Ntq = 0, Ntd = 2, Nsk = 3))) {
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
  d <- sim_h
  g <- new(model_H, d, 1L, no_op)
  expect_identical(g$constrained_param_names(TRUE, TRUE), h_flat_names(d, bracket = FALSE))
  expect_identical(g$param_fnames_oi(), c(h_flat_names(d), "lp__"))
})
