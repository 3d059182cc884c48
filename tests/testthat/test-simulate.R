# What simulate_tolvark() returns as the truth, checked against fits of huge
# samples of its own data and against the fit's names.

test_that("with one predictor the truth is the generating values", {
  for (model in c("U", "H")) {
    sim <- simulate_tolvark(N = 20, Nsk = 1, model = model, seed = 3)
    g <- sim$generating
    expect_identical(sim$truth$alpha[, 1], g$a, label = model)
    expect_identical(sim$truth$beta, g$b, label = model)
    expect_identical(sim$truth[c("sigma", "nu")], g[c("sigma", "nu")], label = model)
  }
})

test_that("the flat truth is named and ordered as the fit names its values, leaving out H's population", {
  for (model in c("U", "H")) {
    sim <- simulate_tolvark(N = 20, Nsk = 3, model = model, seed = 3)
    fit <- new(get(paste0("model_", model)), sim$data, 1L, function() NULL)
    fit_names <- fit$param_fnames_oi()
    expect_identical(names(sim$truth_flat), intersect(fit_names, names(sim$truth_flat)))
    expect_setequal(sub("\\[.*", "", names(sim$truth_flat)), c("alpha", "beta", "sigma", "nu"))
    expect_length(sim$truth_flat, 2 * 3 * 3 + 2 + 2)
    expect_identical(sim$truth_flat[["beta[2,3]"]], sim$truth$beta[2, 3])
  }
  expect_true(all(is.na(unlist(simulate_tolvark(N = 5, Nsk = 2, model = "H")$truth[
    c("mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha", "za", "zb")]))))
})

test_that("with several predictors the truth is what each predictor's own regression finds in a huge sample", {
  sim <- simulate_tolvark(N = 100000, Ntq = 1, Ntd = 1, Nsk = 3, seed = 5)
  d <- sim$data
  # the dichotomous outcome: logistic regression on each predictor alone
  for (k in 1:3) {
    ab <- stats::coef(stats::glm(d$Yd[, 1] ~ d$X[, k], family = stats::binomial))
    expect_equal(unname(ab), c(sim$truth$alpha[2, k], sim$truth$beta[2, k]),
                 tolerance = 0.03, scale = 1, label = paste("logistic fit, predictor", k))
  }
  # the quantitative outcome: least squares on each predictor alone finds
  # the same intercept and slope (the left-out noise is symmetric and
  # independent of the predictor)
  y <- d$Yq[, 1]; X <- d$X
  for (k in 1:3)
    expect_equal(unname(stats::coef(stats::lm(y ~ X[, k]))),
                 c(sim$truth$alpha[1, k], sim$truth$beta[1, k]), tolerance = 0.03,
                 scale = 1, label = paste("least squares, predictor", k))
  # and at those, the shared scale and degrees of freedom of the three
  # Student-t regressions, by maximum likelihood
  res <- y - outer(rep(1, length(y)), sim$truth$alpha[1, ]) -
    sweep(X, 2, sim$truth$beta[1, ], "*")
  nll <- function(th) -sum(stats::dt(res / exp(th[1]), 1 + exp(th[2]), log = TRUE) - th[1])
  th <- stats::optim(c(log(stats::sd(y)), log(5)), nll)$par
  expect_equal(exp(th[1]), sim$truth$sigma[1], tolerance = 0.02, label = "sigma")
  expect_equal(1 + exp(th[2]), sim$truth$nu[1], tolerance = 0.25, label = "nu")
  # and the generating sigma is far from it
  expect_gt(sim$truth$sigma[1] / sim$generating$sigma[1], 1.5)
})
