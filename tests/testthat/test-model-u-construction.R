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

# Builds a fit from each data list in a child R process and returns, per
# list, either the error message or what the fit answers.
construct_in_child <- function(lists, u = NULL)
  run_child('
    lapply(input$lists, function(d) tryCatch({
      f <- new(model_U, d, 1L, no_op)
      n <- f$num_pars_unconstrained()
      uu <- if (is.null(input$u)) numeric(n) else input$u
      list(n = n, dims = unname(f$param_dims()),
           lp = tryCatch(f$log_prob(uu, TRUE, FALSE),
                         error = function(e) conditionMessage(e)))
    }, error = function(e) conditionMessage(e)))',
    input = list(lists = lists, u = u))

located <- function(msg, line)
  sprintf("Exception: %s  (in 'model_U' at line %d)\n", msg, line)

with_item <- function(d, ...) modifyList(d, list(...))

test_that("data lists of the wrong R types, shapes or signs fail with located messages", {
  d <- make_data()
  d11 <- make_data(N = 1, Ntq = 1)
  dx1 <- make_data(Nsk = 1)
  stage <- "processing stage=data initialization"
  neg <- function(var, expr, value)
    sprintf("Found negative dimension size in variable declaration; variable=%s; dimension size expression=%s; expression value=%s",
            var, expr, value)
  cases <- list(
    "N as a double" = list(with_item(d, N = 4),
      located(sprintf("int variable contained non-int values; %s; variable name=N; base type=int", stage), 2)),
    "N as a double NA" = list(with_item(d, N = NA_real_),
      located(sprintf("int variable contained non-int values; %s; variable name=N; base type=int", stage), 2)),
    "Ntd as a logical" = list(with_item(d, Ntd = TRUE),
      located(sprintf("int variable contained non-int values; %s; variable name=Ntd; base type=int", stage), 4)),
    "Yd as a real matrix" = list(with_item(d, Yd = d$Yd + 0),
      located(sprintf("int variable contained non-int values; %s; variable name=Yd; base type=int", stage), 8)),
    "Yq a plain number" = list(with_item(d11, Yq = 0.3),
      located(sprintf("mismatch in number dimensions declared and found in context; %s; variable name=Yq; dims declared=(1,1); dims found=()", stage), 7)),
    "Yq transposed" = list(with_item(d, Yq = t(d$Yq)),
      located(sprintf("mismatch in dimension declared and found in context; %s; variable name=Yq; position=0; dims declared=(4,2); dims found=(2,4)", stage), 7)),
    "X a plain vector" = list(with_item(dx1, X = as.vector(dx1$X)),
      located(sprintf("mismatch in number dimensions declared and found in context; %s; variable name=X; dims declared=(4,1); dims found=(4)", stage), 9)),
    "X one column short" = list(with_item(d, X = d$X[, 1:2]),
      located(sprintf("mismatch in dimension declared and found in context; %s; variable name=X; position=1; dims declared=(4,3); dims found=(4,2)", stage), 9)),
    "N missing" = list(d[names(d) != "N"],
      located(sprintf("variable does not exist; %s; variable name=N; base type=int", stage), 2)),
    "Yq missing" = list(d[names(d) != "Yq"],
      located(sprintf("variable does not exist; %s; variable name=Yq; base type=double", stage), 7)),
    "Yd missing" = list(d[names(d) != "Yd"],
      located(sprintf("variable does not exist; %s; variable name=Yd; base type=int", stage), 8)),
    "Yd missing, Ntd 0" = list(with_item(make_data(Ntd = 0), Yd = NULL),
      located(sprintf("variable does not exist; %s; variable name=Yd; base type=int", stage), 8)),
    "X missing" = list(d[names(d) != "X"],
      located(sprintf("variable does not exist; %s; variable name=X; base type=vector_d", stage), 9)),
    "N negative" = list(with_item(d, N = -1L), located(neg("Yq", "N", -1), 7)),
    "N negative and Yq missing" = list(with_item(d, N = -2L, Yq = NULL),
                                       located(neg("Yq", "N", -2), 7)),
    "Ntq negative" = list(with_item(d, Ntq = -3L), located(neg("Yq", "Ntq", -3), 7)),
    "Ntd negative" = list(with_item(d, Ntd = -1L), located(neg("Yd", "Ntd", -1), 8)),
    "Nsk negative" = list(with_item(d, Nsk = -4L), located(neg("X", "Nsk", -4), 9)),
    "N NA" = list(with_item(d, N = NA_integer_), located(neg("Yq", "N", -2147483648), 7)),
    "Ntq NA" = list(with_item(d, Ntq = NA_integer_), located(neg("Yq", "Ntq", -2147483648), 7)),
    "Ntd NA" = list(with_item(d, Ntd = NA_integer_), located(neg("Yd", "Ntd", -2147483648), 8)),
    "Nsk NA" = list(with_item(d, Nsk = NA_integer_), located(neg("X", "Nsk", -2147483648), 9)))
  res <- construct_in_child(lapply(cases, `[[`, 1))
  got <- expect_child_ok(res)
  for (nm in names(cases))
    expect_identical(got[[nm]], cases[[nm]][[2]], label = nm)
})

test_that("integer Yq and X, empty rows or columns and an unused Ns are accepted", {
  d <- make_data()
  d$Yq <- matrix(c(1, 0, 2, -1, 3, 1, 0, 2), 4, 2)   # whole numbers
  d$X[] <- round(10 * d$X)
  u <- seq(-1, 1, length.out = 22)
  ints <- function(m) { storage.mode(m) <- "integer"; m }
  d0 <- make_data(N = 0)
  cases <- list(
    "reference" = d,
    "Yq integer" = with_item(d, Yq = ints(d$Yq)),
    "X integer" = with_item(d, X = ints(d$X)),
    "Ns negative" = with_item(d, Ns = -7L),
    "Ns NA" = with_item(d, Ns = NA_integer_),
    "other items" = with_item(d, Z = "ignored", mu = 1:3),
    "N zero" = d0,
    "N zero, other data values" = with_item(d0, Yq = matrix(5, 0, 2)),
    "Ntd and Nsk zero" = make_data(Ntd = 0, Nsk = 0))
  expect_identical(dim(d0$Yq), c(0L, 2L))
  expect_identical(dim(cases[["Ntd and Nsk zero"]]$X), c(4L, 0L))
  got <- expect_child_ok(construct_in_child(cases, u))
  for (nm in names(cases)[1:6]) {
    expect_identical(got[[nm]]$n, 22L, label = nm)
    expect_identical(got[[nm]]$lp, got$reference$lp, label = nm)
  }
  expect_true(is.finite(got$reference$lp))
  expect_identical(got[["N zero"]]$n, 22L)
  expect_identical(got[["N zero, other data values"]]$lp, got[["N zero"]]$lp)
  expect_identical(got[["Ntd and Nsk zero"]]$n, 4L)
  expect_equal(got[["Ntd and Nsk zero"]]$dims, list(c(2, 0), c(2, 0), 2, 2, numeric(0)))
})

test_that("a Yd value of 2 is accepted by construction and refused by the density at line 30", {
  d <- make_data()
  d$Yd[3, 1] <- 2L
  got <- expect_child_ok(construct_in_child(list(d)))
  expect_identical(got[[1]]$n, 22L)
  expect_match(got[[1]]$lp, "^Exception: bernoulli_logit_lpmf: ")
  expect_match(got[[1]]$lp, "is 2, but must be in the interval [0, 1]", fixed = TRUE)
  expect_match(got[[1]]$lp, "  (in 'model_U' at line 30)\n", fixed = TRUE)
})

test_that("sizes whose sum or product passes 2^31 - 1 are refused by name, not wrapped", {
  M <- .Machine$integer.max
  empty <- function(Ntq, Ntd, Nsk)
    list(N = 0L, Ntq = Ntq, Ntd = Ntd, Ns = 1L, Nsk = Nsk,
         Yq = matrix(0, 0, Ntq), Yd = matrix(0L, 0, Ntd), X = matrix(0, 0, Nsk))
  cases <- list(
    list(empty(M, M, 1L), "(Ntq + Ntd)"),
    list(empty(M, 1L, 1L), "(Ntq + Ntd)"),
    list(empty(1L, 1L, 1073741824L), "Nsk"),
    list(empty(3L, 2L, 1073741824L), "Nsk"))
  got <- expect_child_ok(construct_in_child(lapply(cases, `[[`, 1)))
  for (i in seq_along(cases)) {
    msg <- got[[i]]
    expect_type(msg, "character")
    expect_match(msg, cases[[i]][[2]], fixed = TRUE)
    expect_no_match(msg, "-[0-9]")
  }
})
