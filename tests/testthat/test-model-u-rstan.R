# Model U through rstan, on data with Ntq = 2, Ntd = 1 and Nsk = 3.
sim_data <- simulate_tolvark(N = 60, Ntq = 2L, Ntd = 1L, Nsk = 3L, seed = 4)$data

flat_names <- c(sprintf("alpha[%d,%d]", rep(1:3, 3), rep(1:3, each = 3)),
                sprintf("beta[%d,%d]", rep(1:3, 3), rep(1:3, each = 3)),
                "sigma[1]", "sigma[2]", "nu[1]", "nu[2]", "lp__")

run_nuts <- function(..., data = sim_data, iter = 300, chains = 1, seed = 2)
  quiet(rstan::sampling(stanmodels$U, data = data, iter = iter,
                        chains = chains, seed = seed, refresh = 0, ...))

nuts <- run_nuts(control = list(metric = "diag_e"))

test_that("NUTS with a diagonal metric draws all parameters named with brackets", {
  expect_identical(nuts@mode, 0L)
  a <- as.array(nuts)
  expect_identical(dim(a), c(150L, 1L, 23L))
  expect_identical(dimnames(a)$parameters, flat_names)
  expect_true(all(is.finite(a)))
  m <- as.matrix(nuts)
  expect_true(all(m[, c("sigma[1]", "sigma[2]")] > 0))
  expect_true(all(m[, c("nu[1]", "nu[2]")] > 1))
  expect_gt(min(apply(m[, 1:22], 2, function(x) length(unique(x)))), 50)
  metric <- inverse_metric(nuts)
  expect_identical(dim(metric), c(1L, 22L))
  expect_true(all(metric > 0))
  expect_identical(colnames(rstan::get_sampler_params(nuts)[[1]]),
                   c("accept_stat__", "stepsize__", "treedepth__",
                     "n_leapfrog__", "divergent__", "energy__"))
})

test_that("NUTS with a dense metric adapts a full symmetric inverse metric", {
  fit <- run_nuts(control = list(metric = "dense_e"))
  expect_identical(fit@mode, 0L)
  expect_identical(dimnames(as.array(fit))$parameters, flat_names)
  metric <- inverse_metric(fit)
  expect_identical(dim(metric), c(22L, 22L))
  expect_equal(metric, t(metric))
  expect_true(all(eigen(metric, symmetric = TRUE, only.values = TRUE)$values > 0))
  expect_true(any(metric[upper.tri(metric)] != 0))
})

test_that("static HMC draws with integration times instead of tree depths", {
  fit <- run_nuts(algorithm = "HMC")
  expect_identical(fit@mode, 0L)
  expect_identical(dimnames(as.array(fit))$parameters, flat_names)
  expect_identical(colnames(rstan::get_sampler_params(fit)[[1]]),
                   c("accept_stat__", "stepsize__", "int_time__", "energy__"))
  expect_true(all(is.finite(as.matrix(fit))))
})

test_that("Fixed_param repeats the given initial point in every draw", {
  p <- fixed_point(sim_data)
  fit <- run_nuts(algorithm = "Fixed_param", init = list(p), iter = 20)
  m <- as.matrix(fit)
  expect_identical(colnames(m), flat_names)
  expected <- c(as.vector(p$alpha), as.vector(p$beta), p$sigma, p$nu)
  for (r in seq_len(nrow(m)))
    expect_equal(unname(m[r, 1:22]), expected, tolerance = 1e-12)
})

test_that("user initial values given as a list start each chain where given", {
  p1 <- fixed_point(sim_data)
  p2 <- modifyList(p1, list(alpha = -p1$alpha, sigma = c(2, 0.3), nu = c(1.5, 30)))
  fit <- run_nuts(init = list(p1, p2), chains = 2, iter = 40)
  expect_identical(fit@mode, 0L)
  inits <- rstan::get_inits(fit)
  for (ch in 1:2) {
    given <- list(p1, p2)[[ch]]
    for (v in c("alpha", "beta", "sigma", "nu"))
      expect_equal(as.vector(inits[[ch]][[v]]), as.vector(given[[v]]),
                   tolerance = 1e-12, label = sprintf("chain %d %s", ch, v))
  }
})

test_that("cores = 2 gives the same draws as cores = 1 for the same seed", {
  one <- run_nuts(chains = 2, iter = 100, seed = 9, cores = 1)
  two <- run_nuts(chains = 2, iter = 100, seed = 9, cores = 2)
  expect_identical(as.array(two), as.array(one))
  expect_false(identical(as.array(one)[, 1, ], as.array(one)[, 2, ]))
})

test_that("L-BFGS, BFGS and Newton find the same mode, where the gradient vanishes", {
  results <- lapply(c(LBFGS = "LBFGS", BFGS = "BFGS", Newton = "Newton"),
                    function(alg) rstan::optimizing(stanmodels$U, data = sim_data,
                                                    algorithm = alg, seed = 1,
                                                    as_vector = FALSE))
  u_start <- seq(-0.5, 0.5, length.out = 22)
  scale <- max(abs(grad_closed(u_start, sim_data, FALSE)))
  for (alg in names(results)) {
    o <- results[[alg]]
    expect_identical(o$return_code, 0L, label = alg)
    u <- to_unconstrained(o$par)
    expect_lt(max(abs(grad_closed(u, sim_data, FALSE))), 1e-3 * scale)
    # the value is the density without Jacobian and parameter-free terms
    expect_equal(o$value,
                 lp_closed(u, sim_data, FALSE) - parameter_free_terms(sim_data),
                 tolerance = 1e-8, label = alg)
    expect_equal(u[1:18], to_unconstrained(results$LBFGS$par)[1:18],
                 tolerance = 1e-2, label = alg)
  }
  expect_identical(dim(results$LBFGS$par$alpha), c(3L, 3L))
  named <- rstan::optimizing(stanmodels$U, data = sim_data, seed = 1)
  expect_identical(names(named$par), flat_names[1:22])
})

test_that("ADVI mean-field and full-rank approximate draws near the mode", {
  mode <- to_unconstrained(rstan::optimizing(stanmodels$U, data = sim_data,
                                             seed = 1, as_vector = FALSE)$par)
  for (alg in c("meanfield", "fullrank")) {
    fit <- quiet(rstan::vb(stanmodels$U, data = sim_data, algorithm = alg,
                           seed = 1, refresh = 0, output_samples = 200))
    expect_identical(fit@mode, 0L, label = alg)
    expect_identical(fit@stan_args[[1]]$algorithm, alg)
    m <- as.matrix(fit)
    expect_identical(dim(m), c(200L, 23L))
    expect_identical(colnames(m), flat_names)
    expect_true(all(m[, c("sigma[1]", "sigma[2]")] > 0))
    expect_true(all(m[, c("nu[1]", "nu[2]")] > 1))
    est <- to_unconstrained(fit@sim$est)
    expect_lt(max(abs(est[1:18] - mode[1:18])), 0.5)
  }
})

test_that("the gradient test passes with tight tolerances", {
  out <- capture.output(
    fit <- rstan::sampling(stanmodels$U, data = sim_data, test_grad = TRUE,
                           seed = 3, chains = 1,
                           control = list(epsilon = 1e-6, error = 1e-6)))
  expect_identical(fit@mode, 1L)
  expect_identical(fit@sim$num_failed, 0L)
  expect_true(any(grepl("TESTING GRADIENT FOR MODEL 'U'", out, fixed = TRUE)))
})

test_that("the stanfit answers print, summary and the parameter-space methods", {
  expect_identical(rstan::get_num_upars(nuts), 22L)
  p <- fixed_point(sim_data)
  u <- rstan::unconstrain_pars(nuts, p)
  expect_equal(u, to_unconstrained(p), tolerance = 1e-14)
  back <- rstan::constrain_pars(nuts, u)
  expect_identical(names(back), c("alpha", "beta", "sigma", "nu"))
  for (v in names(back))
    expect_equal(as.vector(back[[v]]), as.vector(p[[v]]), tolerance = 1e-14,
                 label = v)
  expect_identical(dim(back$alpha), c(3L, 3L))
  lp <- rstan::log_prob(nuts, u, adjust_transform = FALSE, gradient = TRUE)
  glp <- rstan::grad_log_prob(nuts, u, adjust_transform = FALSE)
  expect_equal(as.vector(glp), as.vector(attr(lp, "gradient")), tolerance = 1e-14)
  expect_equal(attr(glp, "log_prob"), as.vector(lp), tolerance = 1e-14)

  printed <- capture.output(print(nuts))
  for (nm in flat_names)
    expect_true(any(startsWith(trimws(printed), nm)), label = nm)
  s <- rstan::summary(nuts)$summary
  expect_setequal(rownames(s), flat_names)   # rstan lists them row by row
  expect_equal(s[flat_names, "mean"], colMeans(as.matrix(nuts)), tolerance = 1e-12)
  expect_equal(s[flat_names, "sd"], apply(as.matrix(nuts), 2, sd), tolerance = 1e-12)
})

test_that("an initial value outside its bound ends the run without draws or crash", {
  init <- list(modifyList(fixed_point(sim_data), list(sigma = c(-1, 1))))
  res <- run_child('
    out <- capture.output(fit <- rstan::sampling(stanmodels$U, data = input$data,
      init = input$init, chains = 1, iter = 40, refresh = 10, seed = 1))
    list(out = out, mode = fit@mode, n = length(fit@sim))',
    input = list(data = sim_data, init = init))
  v <- expect_child_ok(res)
  if (is.null(v)) return()
  expect_true(any(grepl("Unrecoverable error evaluating the log probability at the initial value.",
                        v$out, fixed = TRUE)))
  expect_true(any(grepl("Error transforming variable sigma: lb_free: Lower bounded variable is -1, but must be greater than or equal to 0",
                        v$out, fixed = TRUE)))
  expect_false(any(grepl("Rejecting initial value", v$out, fixed = TRUE)))
  expect_false(identical(v$mode, 0L))
  expect_identical(v$n, 0L)
})
