# Model H's own density checks from R: its closed form's transform, and
# where a NaN fails. What both models share is in test-model-density.R.

# Ntq = 2, Ntd = 1, Nsk = 3, from model H's own story
sim_h <- simulate_tolvark(N = 40, Ntq = 2, Ntd = 1, Nsk = 3, model = "H", seed = 3)$data

test_that("the closed form's transform and its inverse agree with worked values", {
  # mu 1, scale 2, precision factor 4, innovations (0.5, -1)
  expect_identical(h_transform(1, matrix(c(0.5, -1), 1), 2, 4), matrix(c(1.5, 0), 1))
  d <- sim_h
  u <- point(46, 0.3)
  expect_equal(h_to_unconstrained(h_from_unconstrained(u, d)), u, tolerance = 1e-14)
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
