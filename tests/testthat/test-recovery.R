# Recovery at four predictors: the 90% posterior intervals cover the values
# simulate_tolvark() says the models estimate about as often as they should.
# Each model runs on data from its own story. With n parameters covered
# independently with probability 0.9, the count covered is Binomial(n, 0.9);
# the band holds 99.8% of that distribution. Coverage is not independent
# (an outcome's intercepts are one value, estimated from the same data) and
# sigma's intervals are known to cover less often at Nsk > 1 (each
# observation counts Nsk times): the band is wide on purpose, and the share
# found falls near 0.8 to 0.9. Taking the joint regression's values for the
# truth, as the simulator once did, covers under half.

recovery_cases <- list(
  list(model = "U", N = 150L, seed = 21L),
  list(model = "H", N = 150L, seed = 22L))

coverage_band <- function(n, p = 0.9, outside = 0.002)
  stats::qbinom(c(outside / 2, 1 - outside / 2), n, p) / n

covered_share <- function(fit, truth) {
  q <- rstan::summary(fit, pars = names(truth), probs = c(0.05, 0.95))$summary
  mean(truth >= q[, "5%"] & truth <= q[, "95%"])
}

for (case in recovery_cases) {
  test_that(sprintf("model %s's 90%% intervals cover its estimated values at Nsk = 4 within a binomial band", case$model), {
    sim <- simulate_tolvark(N = case$N, Ntq = 2L, Ntd = 1L, Nsk = 4L,
                            model = case$model, seed = case$seed)
    truth <- sim$truth_flat
    # every alpha, beta, sigma and nu has a value; none of H's population
    expect_length(truth, 2 * 3 * 4 + 2 + 2)
    fit <- suppressWarnings(rstan::sampling(
      stanmodels[[case$model]], data = sim$data, chains = 2, cores = 2,
      iter = 1000, seed = 1, refresh = 0))
    share <- covered_share(fit, truth)
    band <- coverage_band(length(truth))
    expect_true(share >= band[1] && share <= band[2],
                label = sprintf("share %.3f inside [%.3f, %.3f]", share, band[1], band[2]))

  })
}
