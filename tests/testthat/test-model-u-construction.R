test_that("model U built from a valid list reports its count and dims", {
  fit <- new(model_U, make_data(), 1L, no_op)
  expect_equal(fit$num_pars_unconstrained(), 22)
  expect_equal(fit$param_names(), c("alpha", "beta", "sigma", "nu", "lp__"))
  expect_equal(unname(fit$param_dims()), list(c(3, 3), c(3, 3), 2, 2, numeric(0)))
})

test_that("a list without Yd fails with the located message", {
  d <- make_data()
  d$Yd <- NULL
  expect_error(new(model_U, d, 1L, no_op),
               "Exception: variable does not exist; processing stage=data initialization; variable name=Yd; base type=int  (in 'model_U' at line 8)",
               fixed = TRUE)
})
