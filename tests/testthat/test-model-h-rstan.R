# Model H's own checks through rstan: recovery on data whose truth is known
# exactly (recovery_data below), and its optimizers on data with
# Ntq = 2, Ntd = 1 and Nsk = 3. The services both models share are in
# test-model-rstan.R.

sim3 <- simulate_tolvark(N = 60, Ntq = 2L, Ntd = 1L, Nsk = 3L, model = "H", seed = 4)$data
flat3 <- c(h_flat_names(sim3), "lp__")
h_names <- c("sigma", "nu", "mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha",
             "mu_beta", "sigma_beta", "tau_beta", "nu_beta", "za", "zb",
             "alpha", "beta")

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
