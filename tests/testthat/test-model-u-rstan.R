# Model U's own checks through rstan: its optimizers, against its closed
# form. The services both models share are in test-model-rstan.R.
sim_data <- simulate_tolvark(N = 60, Ntq = 2L, Ntd = 1L, Nsk = 3L, seed = 4)$data
flat_names <- c(u_flat_names(sim_data), "lp__")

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
