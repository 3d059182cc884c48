# Building either model's fit from a valid data list: the parameter count,
# names and dims follow the sizes, and nothing else changes them. Bad data
# lists are refused in tests/cpp (models/common/data_list_test.cpp) and, for
# what only R can hand over, in test-bad-input.R.

test_that("a fit built from a valid list reports its count, names and dims", {
  count <- c(U = 22L, H = 46L)   # Ntq = 2, Ntd = 1, Nsk = 3, by hand
  for (m in model_rows) {
    f <- new(m$class, make_data(N = 4, Ntq = 2, Ntd = 1, Nsk = 3), 1L, no_op)
    expect_identical(f$num_pars_unconstrained(), count[[m$name]], label = m$name)
    expect_identical(f$param_names(), c(m$names, "lp__"), label = m$name)
    expect_identical(f$param_names_oi(), c(m$names, "lp__"), label = m$name)
    dims <- f$param_dims()
    expect_identical(names(dims), c(m$names, "lp__"), label = m$name)
    expect_equal(unname(dims), c(m$dims(2, 3, 3), list(numeric(0))), label = m$name)
    expect_identical(f$param_dims_oi(), dims, label = m$name)
  }
})

test_that("the sizes of the data set the count, names and dims of the parameters", {
  # by hand: 2 T Nsk + 2 Ntq for model U and 2 Ntq + 8 T + 2 T Nsk for
  # model H, with T = Ntq + Ntd
  cases <- list(
    list(Ntq = 2, Ntd = 1, Nsk = 3, n = c(U = 22, H = 46)),
    list(Ntq = 1, Ntd = 1, Nsk = 2, n = c(U = 10, H = 26)),
    list(Ntq = 0, Ntd = 0, Nsk = 2, n = c(U = 0, H = 0)),
    list(Ntq = 2, Ntd = 1, Nsk = 0, n = c(U = 4, H = 28)),
    list(Ntq = 2, Ntd = 0, Nsk = 2, n = c(U = 12, H = 28)),
    list(Ntq = 3, Ntd = 0, Nsk = 2, n = c(U = 18, H = 42)),
    list(Ntq = 0, Ntd = 2, Nsk = 1, n = c(U = 4, H = 20)),
    list(Ntq = 1, Ntd = 0, Nsk = 5, n = c(U = 12, H = 20)),
    list(Ntq = 2, Ntd = 0, Nsk = 0, n = c(U = 4, H = 20)))
  for (m in model_rows) for (cs in cases) {
    lab <- sprintf("%s: Ntq=%d Ntd=%d Nsk=%d", m$name, cs$Ntq, cs$Ntd, cs$Nsk)
    f <- new(m$class, make_data(N = 3, Ntq = cs$Ntq, Ntd = cs$Ntd, Nsk = cs$Nsk),
             1L, no_op)
    T <- cs$Ntq + cs$Ntd
    n <- cs$n[[m$name]]
    expect_identical(f$num_pars_unconstrained(), as.integer(n), label = lab)
    expect_equal(unname(f$param_dims()),
                 c(m$dims(cs$Ntq, T, cs$Nsk), list(numeric(0))), label = lab)
    expect_length(f$constrained_param_names(FALSE, FALSE), n)
    expect_length(f$param_fnames_oi(), n + m$extra_written(T, cs$Nsk) + 1)
  }
})

test_that("neither the seed nor a negative Ns changes the model", {
  d <- make_data()
  for (m in model_rows) {
    ref <- new(m$class, d, 1L, no_op)
    u <- seq(-1, 1, length.out = ref$num_pars_unconstrained())
    for (f in list(new(m$class, d, 987654L, no_op),
                   new(m$class, modifyList(d, list(Ns = -5L)), 1L, no_op))) {
      expect_identical(f$num_pars_unconstrained(), ref$num_pars_unconstrained(),
                       label = m$name)
      expect_identical(f$param_dims(), ref$param_dims(), label = m$name)
      expect_identical(f$log_prob(u, TRUE, TRUE), ref$log_prob(u, TRUE, TRUE),
                       label = m$name)
    }
  }
})
