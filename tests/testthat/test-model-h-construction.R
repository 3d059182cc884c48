# Building model H's fit from a data list.

h_names <- c("sigma", "nu", "mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha",
             "mu_beta", "sigma_beta", "tau_beta", "nu_beta", "za", "zb",
             "alpha", "beta")

test_that("model H built from a valid list reports 46 parameters and fourteen names with their dims", {
  f <- new(model_H, make_data(N = 4, Ntq = 2, Ntd = 1, Nsk = 3), 1L, no_op)
  expect_identical(f$num_pars_unconstrained(), 46L)   # 4 + 24 + 18
  expect_identical(f$param_names(), c(h_names, "lp__"))
  expect_identical(f$param_names_oi(), c(h_names, "lp__"))
  dims <- f$param_dims()
  expect_identical(names(dims), c(h_names, "lp__"))
  expect_equal(unname(dims), c(list(2, 2), rep(list(3), 8),
                               rep(list(c(3, 3)), 4), list(numeric(0))))
  expect_identical(f$param_dims_oi(), dims)
})

test_that("the sizes of the data set model H's count and dims", {
  cases <- list(
    list(Ntq = 2, Ntd = 1, Nsk = 3, n = 46),
    list(Ntq = 1, Ntd = 1, Nsk = 2, n = 26),
    list(Ntq = 0, Ntd = 0, Nsk = 2, n = 0),
    list(Ntq = 2, Ntd = 1, Nsk = 0, n = 28),
    list(Ntq = 3, Ntd = 0, Nsk = 2, n = 42),
    list(Ntq = 0, Ntd = 2, Nsk = 1, n = 20),
    list(Ntq = 1, Ntd = 0, Nsk = 5, n = 20))
  for (cs in cases) {
    lab <- sprintf("Ntq=%d Ntd=%d Nsk=%d", cs$Ntq, cs$Ntd, cs$Nsk)
    d <- make_data(N = 3, Ntq = cs$Ntq, Ntd = cs$Ntd, Nsk = cs$Nsk)
    f <- new(model_H, d, 1L, no_op)
    T <- cs$Ntq + cs$Ntd
    expect_identical(f$num_pars_unconstrained(), as.integer(cs$n), label = lab)
    expect_equal(cs$n, h_count(d), label = lab)
    expect_equal(unname(f$param_dims()),
                 c(list(cs$Ntq, cs$Ntq), rep(list(T), 8),
                   rep(list(c(T, cs$Nsk)), 4), list(numeric(0))), label = lab)
    expect_length(f$constrained_param_names(FALSE, FALSE), cs$n)
    expect_length(f$param_fnames_oi(), cs$n + 2 * T * cs$Nsk + 1)
  }
})

test_that("a list without Yd fails with the message located in model_H at line 8", {
  d <- make_data()
  d$Yd <- NULL
  expect_error(new(model_H, d, 1L, no_op),
               "Exception: variable does not exist; processing stage=data initialization; variable name=Yd; base type=int  (in 'model_H' at line 8)",
               fixed = TRUE)
})

# Builds a fit of model H from each data list in a child R process and
# returns, per list, the error message or the parameter count.
construct_h_in_child <- function(lists)
  run_child('
    lapply(input, function(d) tryCatch(
      new(model_H, d, 1L, no_op)$num_pars_unconstrained(),
      error = function(e) conditionMessage(e)))', input = lists)

located_h <- function(msg, line)
  sprintf("Exception: %s  (in 'model_H' at line %d)\n", msg, line)

test_that("bad data lists fail with messages located in model_H at the data lines", {
  d <- make_data()
  stage <- "processing stage=data initialization"
  cases <- list(
    "N missing" = list(d[names(d) != "N"],
      located_h(sprintf("variable does not exist; %s; variable name=N; base type=int", stage), 2)),
    "Ntq as a double" = list(modifyList(d, list(Ntq = 2)),
      located_h(sprintf("int variable contained non-int values; %s; variable name=Ntq; base type=int", stage), 3)),
    "Yq transposed" = list(modifyList(d, list(Yq = t(d$Yq))),
      located_h(sprintf("mismatch in dimension declared and found in context; %s; variable name=Yq; position=0; dims declared=(4,2); dims found=(2,4)", stage), 7)),
    "Yd as a real matrix" = list(modifyList(d, list(Yd = d$Yd + 0)),
      located_h(sprintf("int variable contained non-int values; %s; variable name=Yd; base type=int", stage), 8)),
    "Nsk negative" = list(modifyList(d, list(Nsk = -4L)),
      located_h("Found negative dimension size in variable declaration; variable=X; dimension size expression=Nsk; expression value=-4", 9)),
    "X missing" = list(d[names(d) != "X"],
      located_h(sprintf("variable does not exist; %s; variable name=X; base type=vector_d", stage), 9)),
    "Ns negative" = list(modifyList(d, list(Ns = -3L)), 46L),
    "Yd holding 2" = list({ d2 <- d; d2$Yd[2, 1] <- 2L; d2 }, 46L))
  got <- expect_child_ok(construct_h_in_child(lapply(cases, `[[`, 1)))
  for (nm in names(cases))
    expect_identical(got[[nm]], cases[[nm]][[2]], label = nm)
})

test_that("sizes whose sum or product passes 2^31 - 1 are refused, not wrapped", {
  M <- .Machine$integer.max
  empty <- function(Ntq, Ntd, Nsk)
    list(N = 0L, Ntq = Ntq, Ntd = Ntd, Ns = 1L, Nsk = Nsk,
         Yq = matrix(0, 0, Ntq), Yd = matrix(0L, 0, Ntd), X = matrix(0, 0, Nsk))
  # the last two products wrap to 0 and 2 in 32 bits
  cases <- list(
    "Ntq + Ntd = 2^31" = empty(M, 1L, 1L),
    "Ntq + Ntd = 2^32 - 2" = empty(M, M, 1L),
    "(Ntq + Ntd) * Nsk = 2^31" = empty(1L, 1L, 1073741824L),
    "(Ntq + Ntd) * Nsk = 2^32" = empty(2L, 2L, 1073741824L),
    "(Ntq + Ntd) * Nsk = 2^32 + 2" = empty(1L, 2L, 1431655766L))
  # one process per case, side by side: reading such lists takes a while
  results <- run_children(lapply(cases, function(d) list(
    code = 'tryCatch(new(model_H, input, 1L, no_op)$num_pars_unconstrained(),
                     error = function(e) conditionMessage(e))', input = d)))
  for (i in seq_along(cases)) {
    nm <- names(cases)[i]
    msg <- expect_child_ok(results[[i]], nm)
    expect_type(msg, "character")
    if (!is.character(msg)) next
    expect_match(msg, "^Exception: ", label = nm)
    expect_match(msg, "(Ntq + Ntd)", fixed = TRUE, label = nm)
    expect_match(msg, "  \\(in 'model_H' at line [0-9]+\\)\n$", label = nm)
    expect_no_match(msg, "-[0-9]", label = nm)
  }
})

test_that("neither the seed nor a negative Ns changes model H", {
  d <- make_data()
  u <- seq(-1, 1, length.out = 46)
  ref <- new(model_H, d, 1L, no_op)
  for (f in list(new(model_H, d, 987654L, no_op),
                 new(model_H, modifyList(d, list(Ns = -5L)), 1L, no_op))) {
    expect_identical(f$num_pars_unconstrained(), ref$num_pars_unconstrained())
    expect_identical(f$param_dims(), ref$param_dims())
    expect_identical(f$log_prob(u, TRUE, TRUE), ref$log_prob(u, TRUE, TRUE))
  }
})
