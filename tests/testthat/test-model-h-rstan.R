# Model H through rstan. The services run on data with Ntq = 2, Ntd = 1 and
# Nsk = 3, with few iterations and a small tree depth where only the service
# itself is under test; the recovery check runs on data whose truth is known
# exactly (recovery_data below).

sim3 <- simulate_tolvark(N = 60, Ntq = 2L, Ntd = 1L, Nsk = 3L, model = "H", seed = 4)$data
flat3 <- c(h_flat_names(sim3), "lp__")
h_names <- c("sigma", "nu", "mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha",
             "mu_beta", "sigma_beta", "tau_beta", "nu_beta", "za", "zb",
             "alpha", "beta")

run_h <- function(..., data = sim3, iter = 200, chains = 1, seed = 2, control = list())
  quiet(rstan::sampling(stanmodels$H, data = data, iter = iter, chains = chains,
                        seed = seed, refresh = 0,
                        control = modifyList(list(max_treedepth = 6), control), ...))

# Every draw (row of m, columns named as the fit names them) keeps the
# bounds, and its alpha and beta are mu + z * scale / sqrt(precision factor)
# of the same draw, to `rel` of the size of the two terms.
expect_draws_consistent <- function(m, d, label, rel = 1e-12) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk
  col <- function(v, ...) m[, sprintf(paste0(v, if (length(list(...)) == 2) "[%d,%d]" else "[%d]"), ...)]
  pos <- c(sprintf("sigma[%d]", seq_len(d$Ntq)),
           sprintf("%s[%d]", rep(c("sigma_alpha", "tau_alpha", "sigma_beta", "tau_beta"), each = T), seq_len(T)))
  one <- c(sprintf("nu[%d]", seq_len(d$Ntq)),
           sprintf("%s[%d]", rep(c("nu_alpha", "nu_beta"), each = T), seq_len(T)))
  expect_true(all(m[, pos] >= 0), label = paste(label, "lower bound 0"))
  expect_true(all(m[, one] >= 1), label = paste(label, "lower bound 1"))
  err <- 0
  for (side in c("alpha", "beta")) for (t in seq_len(T)) for (k in seq_len(K)) {
    z <- paste0("z", substr(side, 1, 1))
    mu <- col(paste0("mu_", side), t)
    term <- col(z, t, k) * col(paste0("sigma_", side), t) / sqrt(col(paste0("tau_", side), t))
    err <- max(err, abs(col(side, t, k) - (mu + term)) / pmax(1, abs(mu) + abs(term)))
  }
  expect(err <= rel, sprintf("%s: alpha or beta differs from its population by %g", label, err))
}

# Data whose per-predictor truth is known exactly. The predictors are
# independent normals with means m_k and sd 1. Quantitative outcome q is
# a_q + sum_j b_qj x_j + sigma_q * t(nu_q): scored against predictor k alone,
# it has intercept a_q + sum_{j != k} b_qj m_j and slope b_qk, since the rest
# of the sum is noise that is symmetric and independent of x_k. The
# dichotomous outcome is Bernoulli(plogis(a_3 + b_3 x_1)): against x_1 it
# has intercept a_3 and slope b_3; against any other predictor, on which it
# does not depend, slope 0 and intercept qlogis(P(Y = 1)).
recovery_data <- function(N = 200L) withr::with_seed(11, {
  K <- 5L
  m <- c(1, -0.5, 0.5, 0, -1)
  X <- sweep(matrix(rnorm(N * K), N, K), 2, m, "+")
  a <- c(0.5, -1, 0.3)
  b <- rbind(c(1, -0.5, 0.8, 0.3, -1), c(-0.6, 0.4, 1.2, -0.2, 0.7))
  sigma <- c(0.8, 1.2); nu <- c(5, 8); b3 <- 1.5
  Yq <- sapply(1:2, function(q) a[q] + X %*% b[q, ] + sigma[q] * rt(N, nu[q]))
  Yd <- matrix(as.integer(rbinom(N, 1, plogis(a[3] + b3 * X[, 1]))), N, 1)
  p1 <- integrate(function(x) plogis(a[3] + b3 * x) * dnorm(x, m[1]), -Inf, Inf,
                  rel.tol = 1e-10)$value
  alpha <- rbind(t(sapply(1:2, function(q) a[q] + sum(b[q, ] * m) - b[q, ] * m)),
                 c(a[3], rep(qlogis(p1), K - 1)))
  list(data = list(N = N, Ntq = 2L, Ntd = 1L, Ns = K, Nsk = K, Yq = Yq, Yd = Yd, X = X),
       alpha = alpha, beta = rbind(b, c(b3, rep(0, K - 1))))
})

rec <- recovery_data()
main_fit <- quiet(rstan::sampling(stanmodels$H, data = rec$data, seed = 1, chains = 2,
                                  iter = 500, refresh = 0, cores = 2,
                                  control = list(max_treedepth = 7)))

test_that("sampling with seed 1, two chains and 500 iterations draws the fourteen parameters named with brackets", {
  expect_identical(main_fit@mode, 0L)
  expect_identical(main_fit@model_pars, c(h_names, "lp__"))
  expect_equal(main_fit@par_dims$za, c(3, 5))
  expect_equal(main_fit@par_dims$beta, c(3, 5))
  expect_equal(main_fit@par_dims$tau_alpha, 3)
  a <- as.array(main_fit)
  flat <- c(h_flat_names(rec$data), "lp__")
  expect_length(flat, 2 + 2 + 24 + 4 * 15 + 1)
  expect_identical(dim(a), c(250L, 2L, 89L))
  expect_identical(dimnames(a)$parameters, flat)
  expect_identical(flat[c(1, 5, 29, 30, 32, 89)],
                   c("sigma[1]", "mu_alpha[1]", "za[1,1]", "za[2,1]", "za[1,2]", "lp__"))
  expect_identical(tail(flat, 2), c("beta[3,5]", "lp__"))
  expect_true(all(is.finite(a)))
  m <- as.matrix(main_fit)
  expect_gt(min(apply(m[, 1:88], 2, function(x) length(unique(x)))), 100)
  expect_draws_consistent(m, rec$data, "NUTS draws")
})

test_that("NUTS recovers the intercepts and slopes of each predictor's own regression", {
  m <- as.matrix(main_fit)
  T <- 3; K <- 5
  for (v in c("alpha", "beta")) {
    cols <- sprintf("%s[%d,%d]", v, rep(1:T, K), rep(1:K, each = T))
    sds <- apply(m[, cols], 2, sd)
    z <- (colMeans(m[, cols]) - as.vector(rec[[v]])) / sds
    expect_true(all(abs(z) < 4), label = paste(v, "within 4 posterior sd of the truth"))
    # far tighter than the priors and than the spread of the truth
    expect_true(all(sds < 0.4), label = paste(v, "posterior sd"))
  }
})

test_that("NUTS with a diagonal metric adapts one positive scale per unconstrained parameter", {
  fit <- run_h(control = list(metric = "diag_e"))
  expect_identical(fit@mode, 0L)
  a <- as.array(fit)
  expect_identical(dim(a), c(100L, 1L, 65L))
  expect_identical(dimnames(a)$parameters, flat3)
  expect_true(all(is.finite(a)))
  metric <- inverse_metric(fit)
  expect_identical(dim(metric), c(1L, 46L))
  expect_true(all(metric > 0))
  expect_identical(colnames(rstan::get_sampler_params(fit)[[1]]),
                   c("accept_stat__", "stepsize__", "treedepth__",
                     "n_leapfrog__", "divergent__", "energy__"))
  expect_true(all(rstan::get_sampler_params(fit)[[1]][, "treedepth__"] <= 6))
  expect_draws_consistent(as.matrix(fit), sim3, "diag_e draws")
})

test_that("NUTS with a dense metric adapts a full symmetric inverse metric", {
  fit <- run_h(control = list(metric = "dense_e"), iter = 300)   # warmup long enough to adapt
  expect_identical(fit@mode, 0L)
  expect_identical(dimnames(as.array(fit))$parameters, flat3)
  metric <- inverse_metric(fit)
  expect_identical(dim(metric), c(46L, 46L))
  expect_equal(metric, t(metric))
  expect_true(all(eigen(metric, symmetric = TRUE, only.values = TRUE)$values > 0))
  expect_true(any(metric[upper.tri(metric)] != 0))
  expect_draws_consistent(as.matrix(fit), sim3, "dense_e draws")
})

test_that("static HMC draws with integration times instead of tree depths", {
  fit <- run_h(algorithm = "HMC", iter = 100)
  expect_identical(fit@mode, 0L)
  expect_identical(dimnames(as.array(fit))$parameters, flat3)
  expect_identical(colnames(rstan::get_sampler_params(fit)[[1]]),
                   c("accept_stat__", "stepsize__", "int_time__", "energy__"))
  expect_true(all(is.finite(as.matrix(fit))))
  expect_draws_consistent(as.matrix(fit), sim3, "HMC draws")
})

test_that("Fixed_param repeats the given initial point, with its alpha and beta, in every draw", {
  p <- fixed_point_h(sim3)
  fit <- run_h(algorithm = "Fixed_param", init = list(h_init_list(p)), iter = 20)
  m <- as.matrix(fit)
  expect_identical(colnames(m), flat3)
  expected <- h_flat(p)
  expect_length(expected, 64)
  for (r in seq_len(nrow(m)))
    expect_equal(unname(m[r, 1:64]), expected, tolerance = 1e-12)
})

test_that("user initial values given as a list start each chain where given", {
  p1 <- fixed_point_h(sim3)
  p2 <- h_with_transformed(modifyList(p1, list(mu_alpha = -p1$mu_alpha, sigma = c(2, 0.3),
                                               nu = c(1.5, 30), tau_beta = c(3, 0.2, 1),
                                               zb = -p1$zb)))
  fit <- run_h(init = list(h_init_list(p1), h_init_list(p2)), chains = 2, iter = 40)
  expect_identical(fit@mode, 0L)
  inits <- rstan::get_inits(fit)
  for (ch in 1:2) {
    given <- list(p1, p2)[[ch]]
    expect_identical(names(inits[[ch]]), h_names)
    for (v in h_names)
      expect_equal(as.vector(inits[[ch]][[v]]), as.vector(given[[v]]),
                   tolerance = 1e-12, label = sprintf("chain %d %s", ch, v))
  }
})

test_that("cores = 2 gives the same draws as cores = 1 for the same seed", {
  one <- run_h(chains = 2, iter = 100, seed = 9, cores = 1)
  two <- run_h(chains = 2, iter = 100, seed = 9, cores = 2)
  expect_identical(as.array(two), as.array(one))
  expect_false(identical(as.array(one)[, 1, ], as.array(one)[, 2, ]))
})

test_that("L-BFGS, BFGS and Newton climb from the initial point and report the density there", {
  p <- fixed_point_h(sim3)
  lp_opt <- function(u) lp_closed_h(u, sim3, FALSE) - parameter_free_terms_h(sim3)
  start <- lp_opt(h_to_unconstrained(p))
  for (alg in c("LBFGS", "BFGS", "Newton")) {
    o <- rstan::optimizing(stanmodels$H, data = sim3, algorithm = alg, seed = 1,
                           init = h_init_list(p), iter = if (alg == "Newton") 20 else 100,
                           as_vector = FALSE)
    expect_identical(o$return_code, 0L, label = alg)
    expect_identical(names(o$par), h_names)
    expect_identical(dim(o$par$za), c(3L, 3L))
    u <- h_to_unconstrained(o$par)
    # the value is the density without Jacobian and parameter-free terms
    expect_equal(o$value, lp_opt(u), tolerance = 1e-8, label = alg)
    expect_gt(o$value, start + 300)
    expect_equal(o$par$alpha, h_transform(o$par$mu_alpha, o$par$za, o$par$sigma_alpha,
                                          o$par$tau_alpha), tolerance = 1e-12, label = alg)
  }
  named <- rstan::optimizing(stanmodels$H, data = sim3, seed = 1, init = h_init_list(p),
                             iter = 100)
  expect_identical(names(named$par), flat3[1:64])
})

# rstan reads ADVI's draws back from a text file of six significant digits
test_that("ADVI mean-field and full-rank give draws that keep the bounds and the population identity", {
  for (alg in c("meanfield", "fullrank")) {
    fit <- quiet(rstan::vb(stanmodels$H, data = sim3, algorithm = alg,
                           seed = 1, refresh = 0, output_samples = 200))
    expect_identical(fit@mode, 0L, label = alg)
    expect_identical(fit@stan_args[[1]]$algorithm, alg)
    m <- as.matrix(fit)
    expect_identical(dim(m), c(200L, 65L))
    expect_identical(colnames(m), flat3)
    expect_true(all(is.finite(m)))
    expect_draws_consistent(m, sim3, paste(alg, "draws"), rel = 1e-4)
    est <- fit@sim$est
    expect_equal(est$alpha, h_transform(est$mu_alpha, est$za, est$sigma_alpha, est$tau_alpha),
                 tolerance = 1e-4, label = paste(alg, "mean"))
    expect_equal(est$beta, h_transform(est$mu_beta, est$zb, est$sigma_beta, est$tau_beta),
                 tolerance = 1e-4, label = paste(alg, "mean"))
  }
})

test_that("the gradient test passes at a given point", {
  out <- capture.output(
    fit <- rstan::sampling(stanmodels$H, data = sim3, test_grad = TRUE, seed = 3,
                           chains = 1, init = list(h_init_list(fixed_point_h(sim3))),
                           control = list(epsilon = 1e-6, error = 1e-6)))
  expect_identical(fit@mode, 1L)
  expect_identical(fit@sim$num_failed, 0L)
  expect_true(any(grepl("TESTING GRADIENT FOR MODEL 'H'", out, fixed = TRUE)))
})

test_that("the stanfit's parameter-space methods and log density agree with R's arithmetic", {
  fit <- run_h(algorithm = "Fixed_param", iter = 2)
  expect_identical(rstan::get_num_upars(fit), 46L)
  p <- fixed_point_h(sim3)
  u <- rstan::unconstrain_pars(fit, h_init_list(p))
  expect_equal(u, h_to_unconstrained(p), tolerance = 1e-14)
  back <- rstan::constrain_pars(fit, u)
  expect_identical(names(back), h_names)
  for (v in names(back))
    expect_equal(as.vector(back[[v]]), as.vector(p[[v]]), tolerance = 1e-13, label = v)
  expect_identical(dim(back$alpha), c(3L, 3L))
  u1 <- sin(seq_len(46)); u2 <- cos(seq_len(46)) / 2
  for (jac in c(FALSE, TRUE)) {
    lp1 <- rstan::log_prob(fit, u1, adjust_transform = jac, gradient = TRUE)
    lp2 <- rstan::log_prob(fit, u2, adjust_transform = jac)
    expect_equal(as.vector(lp1 - lp2), lp_closed_h(u1, sim3, jac) - lp_closed_h(u2, sim3, jac),
                 tolerance = 1e-8, label = paste("difference, jacobian", jac))
    expect_equal(as.vector(attr(lp1, "gradient")), grad_fd_h(u1, sim3, jac),
                 tolerance = 1e-8, label = paste("gradient, jacobian", jac))
    expect_equal(as.vector(rstan::grad_log_prob(fit, u2, adjust_transform = jac)),
                 grad_fd_h(u2, sim3, jac), tolerance = 1e-8,
                 label = paste("grad_log_prob, jacobian", jac))
  }
})

test_that("an initial value outside its bound ends the run without draws or crash", {
  p <- h_init_list(fixed_point_h(sim3))
  p$tau_alpha[2] <- -0.5
  res <- run_child('
    out <- capture.output(fit <- rstan::sampling(stanmodels$H, data = input$data,
      init = input$init, chains = 1, iter = 40, refresh = 10, seed = 1))
    list(out = out, mode = fit@mode, n = length(fit@sim))',
    input = list(data = sim3, init = list(p)))
  v <- expect_child_ok(res)
  if (is.null(v)) return()
  expect_true(any(grepl("Unrecoverable error evaluating the log probability at the initial value.",
                        v$out, fixed = TRUE)))
  expect_true(any(grepl("Error transforming variable tau_alpha: lb_free: Lower bounded variable is -0.5, but must be greater than or equal to 0",
                        v$out, fixed = TRUE)))
  expect_false(any(grepl("Rejecting initial value", v$out, fixed = TRUE)))
  expect_false(identical(v$mode, 0L))
  expect_identical(v$n, 0L)
})
