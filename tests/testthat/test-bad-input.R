# Bad input given to both fit classes, model_U and model_H.
#
# Every case runs inside a child R process (helper-child.R), wrapped in
# tryCatch, so that a crash is reported as a failure naming the case instead
# of ending the test run. The cases go in a few batches, one child per
# batch; when a child dies, the cases of its batch run again one per child,
# and those whose child dies are reported as crashes.
#
# Of every case one of two outcomes is accepted, as each case states: an R
# error with a clear message (not empty, not "c++ exception (unknown
# reason)", naming what is wrong where the case says so), or a correct
# result. After each case the child checks that a fit built before the case
# still answers exactly as before (log density, gradient, constrained values,
# names, dimensions, indexes, initial values) and that a new fit can be built.

# Data of every case: 4 observations, 2 quantitative outcomes, 1 dichotomous
# outcome, 2 predictors (so that alpha is 3 by 2 and can be transposed).
bad_data <- function() make_data(N = 4L, Ntq = 2L, Ntd = 1L, Nsk = 2L)

# A point inside the support of each model, as initial values.
bad_points <- list(
  U = list(alpha = matrix(c(0.1, 0.2, 0.3, 0.4, 0.5, 0.6), 3, 2),
           beta = matrix(-(1:6) / 10, 3, 2),
           sigma = c(1.5, 2), nu = c(3, 4)),
  H = list(sigma = c(1.5, 2), nu = c(3, 4),
           mu_alpha = c(0.1, -0.2, 0.3), sigma_alpha = c(0.5, 1, 2),
           tau_alpha = c(0.8, 1.2, 1), nu_alpha = c(2, 5, 9),
           mu_beta = c(-0.3, 0.2, 0), sigma_beta = c(1, 0.4, 0.7),
           tau_beta = c(1.1, 0.9, 2), nu_beta = c(3, 4, 6),
           za = matrix(seq(-1, 1, length.out = 6), 3, 2),
           zb = matrix(seq(0.5, -0.5, length.out = 6), 3, 2)))

bad_lower_bounds <- list(
  U = c(sigma = 0, nu = 1),
  H = c(sigma = 0, nu = 1, sigma_alpha = 0, tau_alpha = 0, nu_alpha = 1,
        sigma_beta = 0, tau_beta = 0, nu_beta = 1))

# The unconstrained vector of a point, written out in R: parameters in
# declaration order, arrays of vectors with the predictor index fastest,
# log(y - bound) for a lower-bounded value.
ref_unconstrain <- function(model, p) {
  lb <- bad_lower_bounds[[model]]
  unlist(lapply(names(bad_points[[model]]), function(nm) {
    v <- p[[nm]]
    if (is.matrix(v)) return(as.vector(t(v)))
    if (nm %in% names(lb)) log(v - lb[[nm]]) else v
  }), use.names = FALSE)
}

# The constrained values written for an unconstrained vector u, written out
# in R for Ntq = 2, Ntd = 1, Nsk = 2: every block with the outcome index
# fastest; model H appends alpha and beta.
ref_constrain <- function(model, u) {
  Q <- 2; T <- 3; K <- 2
  pos <- 0
  take <- function(n) { v <- u[pos + seq_len(n)]; pos <<- pos + n; v }
  lb <- bad_lower_bounds[[model]]
  out <- list()
  for (nm in names(bad_points[[model]])) {
    shape <- dim(bad_points[[model]][[nm]])
    if (!is.null(shape)) {
      out[[nm]] <- matrix(take(T * K), T, K, byrow = TRUE)
    } else {
      v <- take(length(bad_points[[model]][[nm]]))
      out[[nm]] <- if (nm %in% names(lb)) exp(v) + lb[[nm]] else v
    }
  }
  if (model == "H") {
    side <- function(z, s, tau, mu) mu + (z * s) / sqrt(tau)
    out$alpha <- side(out$za, out$sigma_alpha, out$tau_alpha, out$mu_alpha)
    out$beta <- side(out$zb, out$sigma_beta, out$tau_beta, out$mu_beta)
  }
  unlist(lapply(out, as.vector), use.names = FALSE)
}

# ---------------------------------------------------------------------------
# The child's driver. It sees `input` (cases, points, optional memory cap).

bad_driver <- r"---(
classes <- list(U = model_U, H = model_H)
base <- make_data(N = 4L, Ntq = 2L, Ntd = 1L, Nsk = 2L)
status_kb <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line))
}
if (!is.null(input$cap_mb)) {
  # a memory blow-up becomes an allocation failure instead of taking the machine
  limit <- (status_kb("VmSize") + input$cap_mb * 1024) * 1024
  system2("prlimit", c(paste0("--pid=", Sys.getpid()), sprintf("--as=%.0f", limit)))
}
errmsg <- function(e) paste("error:", conditionMessage(e))
fit_summary <- function(f) {
  n <- f$num_pars_unconstrained()
  u <- seq(-0.5, 0.5, length.out = n) + 0
  list(n = n, dims = f$param_dims(), fnames = f$param_fnames_oi(),
       lp = tryCatch(f$log_prob(u, TRUE, TRUE), error = errmsg),
       cp = tryCatch(f$constrain_pars(u), error = errmsg))
}
fits <- lapply(classes, function(cl) new(cl, base, 1L, no_op))
ref <- lapply(names(fits), function(m) {
  f <- fits[[m]]
  u <- seq(-0.5, 0.5, length.out = f$num_pars_unconstrained())
  list(u = u, lp = f$log_prob(u, TRUE, TRUE), lp0 = f$log_prob(u, FALSE, FALSE),
       glp = f$grad_log_prob(u, TRUE), cp = f$constrain_pars(u),
       fnames = f$param_fnames_oi(), names_oi = f$param_names_oi(),
       dims = f$param_dims_oi(), tidx = f$param_oi_tidx(c("sigma", "nu")),
       unc = f$unconstrain_pars(input$points[[m]]), summary = fit_summary(f))
})
names(ref) <- names(fits)
health <- function(m) {
  f <- fits[[m]]; r <- ref[[m]]
  chk <- function(expr) isTRUE(tryCatch(expr, error = function(e) FALSE))
  c(log_prob = chk(identical(f$log_prob(r$u, TRUE, TRUE), r$lp)),
    log_prob_plain = chk(identical(f$log_prob(r$u, FALSE, FALSE), r$lp0)),
    grad_log_prob = chk(identical(f$grad_log_prob(r$u, TRUE), r$glp)),
    constrain_pars = chk(identical(f$constrain_pars(r$u), r$cp)),
    param_fnames_oi = chk(identical(f$param_fnames_oi(), r$fnames)),
    param_names_oi = chk(identical(f$param_names_oi(), r$names_oi)),
    param_dims_oi = chk(identical(f$param_dims_oi(), r$dims)),
    param_oi_tidx = chk(identical(f$param_oi_tidx(c("sigma", "nu")), r$tidx)),
    unconstrain_pars = chk(identical(f$unconstrain_pars(input$points[[m]]), r$unc)),
    new_fit = chk(identical(fit_summary(new(classes[[m]], base, 1L, no_op)), r$summary)))
}
oi_state <- function(f, m) list(
  names_oi = f$param_names_oi(), fnames = f$param_fnames_oi(),
  dims = f$param_dims_oi(),
  fnames_same = identical(f$param_fnames_oi(), ref[[m]]$fnames),
  constrain_same = identical(f$constrain_pars(ref[[m]]$u), ref[[m]]$cp),
  log_prob_same = identical(f$log_prob(ref[[m]]$u, TRUE, TRUE), ref[[m]]$lp))
act <- function(cs, x) {
  m <- cs$model; f <- fits[[m]]
  switch(cs$op,
    construct = fit_summary(new(classes[[m]], x, 1L, no_op)),
    seed = fit_summary(new(classes[[m]], base, x, no_op)),
    log_prob = f$log_prob(x, TRUE, TRUE),
    log_prob_plain = f$log_prob(x, FALSE, FALSE),
    grad_log_prob = f$grad_log_prob(x, TRUE),
    constrain_pars = f$constrain_pars(x),
    unconstrain_pars = f$unconstrain_pars(x),
    update_param_oi = f$update_param_oi(x),
    param_oi_tidx = f$param_oi_tidx(x),
    stop("unknown op ", cs$op))
}
run_case <- function(cs) {
  rss0 <- status_kb("VmRSS")
  out <- tryCatch(list(ok = TRUE, value = act(cs, cs$arg)),
                  error = function(e) list(ok = FALSE, message = conditionMessage(e)))
  out$peak_growth_kb <- status_kb("VmHWM") - rss0
  if (cs$op == "update_param_oi") {
    f <- fits[[cs$model]]
    out$after <- oi_state(f, cs$model)
    # a normal call afterwards must still work and restore the full output
    out$restore <- tryCatch(f$update_param_oi(f$param_names()), error = errmsg)
  }
  if (!is.null(cs$same))
    out$same <- tryCatch(list(ok = TRUE, value = act(cs, cs$same)),
                         error = function(e) list(ok = FALSE, message = conditionMessage(e)))
  out$health <- health(cs$model)
  out
}
res <- lapply(input$cases, run_case)
names(res) <- vapply(input$cases, `[[`, "", "label")
res
)---"

# Runs batches of cases (each a list with `cases` and optionally `cap_mb`);
# returns one result per case label. A batch whose child dies is run again
# one case per child, eight children at a time.
run_bad_batches <- function(batches) {
  job <- function(b) list(code = bad_driver,
                          input = c(b, list(points = bad_points)))
  res <- run_children(lapply(batches, job))
  out <- list()
  for (j in seq_along(batches)) {
    r <- res[[j]]
    if (identical(r$status, 0L) && !is.null(r$value)) {
      out[names(r$value)] <- r$value
      next
    }
    cases <- batches[[j]]$cases
    for (chunk in split(seq_along(cases), ceiling(seq_along(cases) / 8))) {
      rr <- run_children(lapply(chunk, function(k) {
        b <- batches[[j]]
        b$cases <- list(cases[[k]])
        job(b)
      }))
      for (i in seq_along(chunk)) {
        cs <- cases[[chunk[i]]]
        v <- rr[[i]]
        out[[cs$label]] <- if (identical(v$status, 0L) && !is.null(v$value))
          v$value[[1]] else
          list(crashed = TRUE, status = v$status,
               output = paste(utils::tail(grep("codetools", v$output, invert = TRUE,
                                               value = TRUE, fixed = TRUE), 15),
                              collapse = "\n"))
      }
    }
  }
  out
}

# ---------------------------------------------------------------------------
# Expectations. A case's `expect` has a `kind`:
#   "error"   an error whose message holds every string of `error` and none
#             of `not`, located at `line` of the model when that is given;
#   "same"    a result identical to that of the case's `same` input;
#   "value"   a result equal to `value`;
#   "either"  an error with a clear message, or a result identical to that
#             of the case's `same` input;
#   "number"  an error located in the model, or a log density that is a
#             number (not NaN) with a gradient of the model's length.
# Every error message must be clear: not empty and not "c++ exception
# (unknown reason)".

# The checks below note each problem; each test then makes one expectation
# over its cases, whose failure lists every problem found (one expectation
# per test keeps the output short).
bad_notes <- new.env()
note <- function(ok, msg)
  if (!isTRUE(ok)) bad_notes$problems <- c(bad_notes$problems, msg)

expect_cases_pass <- function(cases, check = check_bad_case) {
  bad_notes$problems <- character(0)
  res <- bad_results()
  for (cs in cases) check(cs, res[[cs$label]])
  p <- bad_notes$problems
  expect(length(cases) > 0 && length(p) == 0,
         sprintf("%d problems in %d cases:\n%s", length(p), length(cases),
                 paste(p, collapse = "\n")))
}

refused <- function(..., line = NULL, not = NULL)
  list(kind = "error", error = c(...), line = line, not = not)
same_result <- list(kind = "same")
either_result <- list(kind = "either")
a_number <- list(kind = "number")
value_of <- function(v) list(kind = "value", value = v)

unclear_message <- function(msg)
  is.null(msg) || !nzchar(trimws(msg)) ||
    grepl("c++ exception (unknown reason)", msg, fixed = TRUE)

located_at <- function(model, line)
  sprintf("  (in 'model_%s' at line %d)", model, line)

is_located <- function(msg, model)
  startsWith(msg, "Exception: ") &&
    grepl(sprintf("  (in 'model_%s' at line ", model), msg, fixed = TRUE)

is_number_result <- function(v, op, n) {
  if (op == "grad_log_prob")
    return(is.numeric(v) && length(v) == n && length(attr(v, "log_prob")) == 1 &&
             !is.nan(attr(v, "log_prob")))
  ok <- is.numeric(v) && length(v) == 1 && !is.nan(v)
  if (op == "log_prob") ok <- ok && length(attr(v, "gradient")) == n
  ok
}

check_health <- function(lab, r) {
  h <- r$health
  note(length(h) > 0 && all(h),
       sprintf("%s: the fit changed after the case: %s", lab,
               paste(names(h)[!h], collapse = ", ")))
}

check_bad_case <- function(cs, r) {
  lab <- cs$label
  if (is.null(r)) {
    note(FALSE, sprintf("%s: no result came back", lab))
    return(invisible())
  }
  if (isTRUE(r$crashed)) {
    note(FALSE, sprintf("%s: the child R process crashed (status %s):\n%s",
               lab, r$status, r$output))
    return(invisible())
  }
  e <- cs$expect
  if (!r$ok) {
    msg <- r$message
    note(!unclear_message(msg),
         sprintf("%s: unclear error message: '%s'", lab, msg))
    note(e$kind %in% c("error", "either", "number"),
         sprintf("%s: expected a result, got the error '%s'", lab, msg))
    for (p in e$error)
      note(grepl(p, msg, fixed = TRUE),
           sprintf("%s: message '%s' lacks '%s'", lab, msg, p))
    for (p in e$not)
      note(!grepl(p, msg, fixed = TRUE),
           sprintf("%s: message '%s' has '%s'", lab, msg, p))
    if (!is.null(e$line))
      note(startsWith(msg, "Exception: ") &&
             grepl(located_at(cs$model, e$line), msg, fixed = TRUE),
           sprintf("%s: message '%s' not located at line %d of model_%s",
                   lab, msg, e$line, cs$model))
    if (e$kind == "number")
      note(is_located(msg, cs$model),
           sprintf("%s: error '%s' is not located in the model", lab, msg))
  } else {
    switch(e$kind,
      error = note(FALSE, sprintf("%s: expected an error with '%s', got a result",
                                  lab, paste(e$error, collapse = "', '"))),
      same = ,
      either = note(isTRUE(r$same$ok) && identical(r$value, r$same$value),
                    sprintf("%s: result differs from that of the equivalent valid input%s",
                            lab, if (!isTRUE(r$same$ok))
                              paste(" (which failed:", r$same$message, ")") else
                              if (is.list(r$value) && !is.null(r$value$lp))
                                sprintf(" (log density %s, not %s)",
                                        format(as.vector(r$value$lp)),
                                        format(as.vector(r$same$value$lp))) else "")),
      value = note(isTRUE(all.equal(as.vector(r$value), e$value, tolerance = 1e-13)),
                   sprintf("%s: gave %s, expected %s", lab,
                           paste(format(as.vector(r$value)), collapse = " "),
                           paste(format(e$value), collapse = " "))),
      number = note(is_number_result(r$value, cs$op, cs$n),
                    sprintf("%s: result is not a number with a gradient of length %d",
                            lab, cs$n)))
  }
  check_health(lab, r)
  invisible()
}

# A function to pass as a bad value; it travels to the child without the
# test environment around it.
bad_fun <- eval(quote(function() NULL), globalenv())

# A case: a label, the model, the operation, its argument, what is expected
# and, for kinds "same" and "either", the equivalent valid input.
bad_case <- function(label, model, op, arg, expect, same = NULL, n = NULL)
  list(label = label, model = model, op = op, arg = arg, expect = expect,
       same = same, n = n)

# ---------------------------------------------------------------------------
# Cases: data lists.

stage <- "processing stage=data initialization"
item_lines <- c(N = 2L, Ntq = 3L, Ntd = 4L, Ns = 5L, Nsk = 6L, Yq = 7L,
                Yd = 8L, X = 9L)
item_base_type <- c(N = "int", Ntq = "int", Ntd = "int", Ns = "int",
                    Nsk = "int", Yq = "double", Yd = "int", X = "vector_d")
item_dims <- c(Yq = "(4,2)", Yd = "(4,1)", X = "(4,2)")

missing_item <- function(item)
  refused(sprintf("variable does not exist; %s; variable name=%s; base type=%s",
                  stage, item, item_base_type[[item]]),
          line = item_lines[[item]])
non_int <- function(item)
  refused(sprintf("int variable contained non-int values; %s; variable name=%s; base type=int",
                  stage, item),
          line = item_lines[[item]])
also_real <- function(item)
  refused(sprintf("int variable also given with non-int values; %s; variable name=%s; base type=int",
                  stage, item),
          line = item_lines[[item]])
n_dims <- function(item, declared, found)
  refused(sprintf("mismatch in number dimensions declared and found in context; %s; variable name=%s; dims declared=%s; dims found=%s",
                  stage, item, declared, found),
          line = item_lines[[item]])
a_dim <- function(item, position, declared, found)
  refused(sprintf("mismatch in dimension declared and found in context; %s; variable name=%s; position=%d; dims declared=%s; dims found=%s",
                  stage, item, position, declared, found),
          line = item_lines[[item]])
negative <- function(var, expr, value)
  refused(sprintf("Found negative dimension size in variable declaration; variable=%s; dimension size expression=%s; expression value=%s",
                  var, expr, value),
          line = item_lines[[var]])

# A bad size shows at the checks of the first array that it sizes.
size_user <- c(N = "Yq", Ntq = "Yq", Ntd = "Yd", Nsk = "X")

replace_item <- function(d, item, value) {
  if (is.null(value)) d[item] <- list(NULL) else d[[item]] <- value
  d
}

scalar_cases <- function(model, item) {
  d <- bad_data()
  v <- d[[item]]
  with <- function(value) replace_item(d, item, value)
  out <- list(
    "a NULL element" = list(with(NULL), missing_item(item)),
    "a string" = list(with(as.character(v)), missing_item(item)),
    "a logical" = list(with(TRUE), non_int(item)),
    "NA_real_" = list(with(NA_real_), non_int(item)),
    "a real" = list(with(v + 0.5), non_int(item)),
    "a whole real" = list(with(as.numeric(v)), non_int(item)),
    "a vector" = list(with(c(v, v)), n_dims(item, "()", "(2)")),
    "an empty integer vector" = list(with(integer(0)), n_dims(item, "()", "(0)")),
    "a list" = list(with(list(v)), missing_item(item)),
    "a factor" = list(with(factor(v)), missing_item(item)),
    "a data frame" = list(with(data.frame(x = v)), missing_item(item)),
    "a 3-d array" = list(with(array(v, c(1, 1, 1))), n_dims(item, "()", "(1,1,1)")),
    "a 1 by 1 matrix" = list(with(matrix(v, 1, 1)), n_dims(item, "()", "(1,1)")),
    "a 0-row real matrix" = list(with(matrix(0, 0, 1)), non_int(item)),
    "a 0-column character matrix" = list(with(matrix("", 1, 0)), missing_item(item)))
  if (item == "Ns") {
    # Ns is checked for type and shape only
    out[["NA_integer_"]] <- list(with(NA_integer_), same_result, d)
  } else {
    # R's NA integer is the smallest int
    out[["NA_integer_"]] <- list(with(NA_integer_),
                                 negative(size_user[[item]], item, "-2147483648"))
  }
  lapply(names(out), function(nm) {
    o <- out[[nm]]
    bad_case(sprintf("%s data: %s as %s", model, item, nm), model, "construct",
             o[[1]], o[[2]], same = if (length(o) > 2) o[[3]])
  })
}

matrix_cases <- function(model, item) {
  d <- bad_data()
  m <- d[[item]]
  decl <- item_dims[[item]]
  with <- function(value) replace_item(d, item, value)
  # a real value that is no matrix: refused by its type for Yd, by its
  # number of dims for Yq and X
  real_scalar <- if (item == "Yd") non_int(item) else n_dims(item, decl, "()")
  out <- list(
    "a NULL element" = list(with(NULL), missing_item(item)),
    "a string" = list(with("1"), missing_item(item)),
    "a character matrix" = list(with(matrix(as.character(m), nrow(m))), missing_item(item)),
    "a logical" = list(with(TRUE), real_scalar),
    "NA_integer_" = list(with(NA_integer_), n_dims(item, decl, "()")),
    "NA_real_" = list(with(NA_real_), real_scalar),
    "the largest integer" = list(with(.Machine$integer.max), n_dims(item, decl, "()")),
    "a negative integer" = list(with(-3L), n_dims(item, decl, "()")),
    "a real" = list(with(0.5), real_scalar),
    "a vector" = list(with(as.vector(m)), n_dims(item, decl, sprintf("(%d)", length(m)))),
    "a list" = list(with(as.list(m)), missing_item(item)),
    "a factor" = list(with(factor(as.vector(m))), missing_item(item)),
    "a data frame" = list(with(as.data.frame(m)), missing_item(item)),
    "a 3-d array" = list(with(array(m, c(dim(m), 1))),
                         n_dims(item, decl, sprintf("(%d,%d,1)", nrow(m), ncol(m)))),
    "a 0-row character matrix" = list(with(matrix("", 0, ncol(m))), missing_item(item)),
    "a 0-column character matrix" = list(with(matrix("", nrow(m), 0)), missing_item(item)))
  if (item == "Yd") {
    out[["a real matrix"]] <- list(with(m + 0), non_int(item))
    out[["a logical matrix"]] <- list(with(m > 0), non_int(item))
    out[["a 0-row real matrix"]] <- list(with(matrix(0, 0, 1)), non_int(item))
    out[["a 0-column real matrix"]] <- list(with(matrix(0, 4, 0)), non_int(item))
  } else {
    # a logical or integer matrix of the right shape is read as reals
    lg <- m > 0.2
    out[["a logical matrix"]] <- list(with(lg), same_result, with(lg + 0))
    mi <- round(m * 10)
    storage.mode(mi) <- "integer"
    out[["an integer matrix"]] <- list(with(mi), same_result, with(mi + 0))
    out[["a 0-column integer matrix"]] <- list(with(matrix(0L, 4, 0)),
                                               a_dim(item, 1L, decl, "(4,0)"))
  }
  lapply(names(out), function(nm) {
    o <- out[[nm]]
    bad_case(sprintf("%s data: %s as %s", model, item, nm), model, "construct",
             o[[1]], o[[2]], same = if (length(o) > 2) o[[3]])
  })
}

whole_list_cases <- function(model) {
  d <- bad_data()
  d_no_x_name <- d
  names(d_no_x_name)[names(d) == "X"] <- ""
  # empty matrices of the wrong type are refused although they hold no values
  d0 <- make_data(N = 0L, Ntq = 2L, Ntd = 1L, Nsk = 2L)
  d_ntd0 <- make_data(N = 4L, Ntq = 2L, Ntd = 0L, Nsk = 2L)
  d_nsk0 <- make_data(N = 4L, Ntq = 2L, Ntd = 1L, Nsk = 0L)
  d_ntq0 <- make_data(N = 4L, Ntq = 0L, Ntd = 1L, Nsk = 2L)
  cases <- list(
    "an unnamed list" = list(unname(d), refused()),
    "a list whose X has no name" = list(d_no_x_name, missing_item("X")),
    "NULL" = list(NULL, missing_item("N")),
    "an empty list" = list(list(), missing_item("N")),
    "a number" = list(42, refused()),
    "a string" = list("data", refused()),
    "a logical" = list(TRUE, refused()),
    "a matrix" = list(matrix(1:4, 2), refused()),
    "a function" = list(bad_fun, refused()),
    "an environment" = list(list2env(d, envir = new.env(parent = emptyenv())), either_result, d),
    "a list with N twice, alike" = list(c(d, d["N"]), same_result, d),
    "a list with N twice, the second 7" = list(c(d, list(N = 7L)), either_result, d),
    "a list with N twice, the first 7" = list(c(list(N = 7L), d), either_result, d),
    "a list with N twice, the first a string" = list(c(list(N = "4"), d), either_result, d),
    "a list with Yq twice, the first a string" = list(c(list(Yq = "x"), d), either_result, d),
    # of two items Yd, the first a real matrix (which alone is refused) and
    # the second the valid integer matrix, a fit would read the first one's
    # values truncated to integers, 1 - Yd, which neither item gives
    "a list with Yd twice, the first a real matrix" =
      list(c(list(Yd = 1 - d$Yd + 0.25), d), also_real("Yd")),
    "a list with extra items" = list(c(d, list(Z = "extra", W = 1:3)), same_result, d),
    "N = 0 and Yd a 0-row real matrix" =
      list(replace_item(d0, "Yd", matrix(0, 0, 1)), non_int("Yd")),
    "N = 0 and Yq a 0-row character matrix" =
      list(replace_item(d0, "Yq", matrix("", 0, 2)), missing_item("Yq")),
    "Ntd = 0 and Yd a 4 by 0 real matrix" =
      list(replace_item(d_ntd0, "Yd", matrix(0, 4, 0)), non_int("Yd")),
    "Nsk = 0 and X a 4 by 0 character matrix" =
      list(replace_item(d_nsk0, "X", matrix("", 4, 0)), missing_item("X")),
    "Ntq = 0 and Yq a 4 by 0 logical matrix" =
      list(replace_item(d_ntq0, "Yq", matrix(TRUE, 4, 0)), same_result, d_ntq0),
    "Yq holding NA" = list(replace_item(d, "Yq", replace(d$Yq, 3, NA)), same_result,
                           replace_item(d, "Yq", replace(d$Yq, 3, NaN))))
  lapply(names(cases), function(nm) {
    o <- cases[[nm]]
    bad_case(sprintf("%s data: %s", model, nm), model, "construct", o[[1]], o[[2]],
             same = if (length(o) > 2) o[[3]])
  })
}

data_cases <- function(model)
  c(unlist(lapply(c("N", "Ntq", "Ntd", "Ns", "Nsk"), scalar_cases, model = model),
           recursive = FALSE),
    unlist(lapply(c("Yq", "Yd", "X"), matrix_cases, model = model), recursive = FALSE),
    whole_list_cases(model))

# ---------------------------------------------------------------------------
# Cases: sizes past 2147483647 with 0-row matrices, and many empty rows.

sized_data <- function(N, Ntq, Ntd, Nsk)
  list(N = as.integer(N), Ntq = as.integer(Ntq), Ntd = as.integer(Ntd),
       Ns = 0L, Nsk = as.integer(Nsk),
       Yq = matrix(numeric(0), N, Ntq), Yd = matrix(integer(0), N, Ntd),
       X = matrix(numeric(0), N, Nsk))

# R hands over 0-row matrices with column counts past 2^31 / 2 and 2^31 / 3;
# which sums and products are refused, and where, is the C++ data-list table's.
size_cases <- function(model) {
  big <- .Machine$integer.max
  # the first declarations sized by (Ntq + Ntd) and by (Ntq + Ntd) * Nsk
  sum_line <- c(U = 14L, H = 16L)[[model]]
  prod_line <- c(U = 14L, H = 24L)[[model]]
  wrapped <- c("negative", "expression value=-", "expression value=0;")
  too_big_sum <- refused("Ntq + Ntd", line = sum_line, not = wrapped)
  too_big_product <- refused("Ntq + Ntd", "Nsk", line = prod_line, not = wrapped)
  cases <- list(
    "Ntq = Ntd = 2147483647" = list(sized_data(0, big, big, 1), too_big_sum),
    "Ntq = Ntd = 1, Nsk = 1.2e9" = list(sized_data(0, 1, 1, 1.2e9), too_big_product))
  lapply(names(cases), function(nm)
    bad_case(sprintf("%s sizes: %s, 0-row matrices", model, nm), model, "construct",
             cases[[nm]][[1]], cases[[nm]][[2]]))
}

# N = 2147483647 with no columns: a fit without parameters, log density 0.
huge_rows_case <- function(model)
  bad_case(sprintf("%s sizes: N = 2147483647, every column count 0", model),
           model, "construct", sized_data(.Machine$integer.max, 0, 0, 0),
           list(kind = "empty fit"))

# Ntd = 2147483647 (the sum just fits) with N = Nsk = 0: model U has no
# parameters and its log density is 0, and log_prob and constrain_pars
# allocate nothing for the 2147483647 empty vectors.
huge_outcomes_case <- function()
  bad_case("U sizes: Ntd = 2147483647, N = Nsk = 0", "U", "construct",
           sized_data(0, 0, .Machine$integer.max, 0), list(kind = "empty fit"))

check_empty_fit <- function(cs, r) {
  lab <- cs$label
  if (is.null(r) || isTRUE(r$crashed)) return(check_bad_case(cs, r))
  note(isTRUE(r$ok), sprintf("%s: construction failed: %s", lab, r$message))
  if (!isTRUE(r$ok)) return(invisible())
  v <- r$value
  note(identical(v$n, 0L),
       sprintf("%s: %s unconstrained parameters, not 0", lab, format(v$n)))
  note(is.numeric(v$lp) && identical(as.vector(v$lp), 0) &&
         identical(attr(v$lp, "gradient"), numeric(0)),
       sprintf("%s: log_prob gave '%s', not 0 with an empty gradient", lab,
               paste(format(v$lp), collapse = " ")))
  note(identical(v$cp, numeric(0)),
       sprintf("%s: constrain_pars gave '%s', not numeric(0)", lab,
               paste(format(v$cp), collapse = " ")))
  # the child's resident memory stays within a few hundred MB of where it was
  note(r$peak_growth_kb < 256 * 1024,
       sprintf("%s: resident memory grew by %.0f MB", lab, r$peak_growth_kb / 1024))
  check_health(lab, r)
}

# ---------------------------------------------------------------------------
# Cases: unconstrained vectors.

vector_cases <- function(model) {
  n <- c(U = 16L, H = 40L)[[model]]
  u <- seq(-0.5, 0.5, length.out = n)
  count <- function(k) refused(sprintf(
    "Number of unconstrained parameters does not match that of the model (%d vs %d).",
    k, n))
  shape_bad <- list(
    "one value short" = list(u[-1], count(n - 1L)),
    "one value long" = list(c(u, 0), count(n + 1L)),
    "empty" = list(numeric(0), count(0L)),
    "character" = list(as.character(u), refused("type=character")),
    "a list" = list(as.list(u), refused("type=list")),
    "NULL" = list(NULL, refused()),
    "a string" = list("1", refused()),
    "a function" = list(bad_fun, refused()))
  # read as reals, like the numeric vector given as `same`
  accepted <- list(
    "logical" = list(rep(c(TRUE, FALSE), length.out = n),
                     as.numeric(rep(c(TRUE, FALSE), length.out = n))),
    "integer" = list(as.integer(round(u * 2)), round(u * 2)),
    "a matrix" = list(matrix(u, 2), u),
    "named" = list(setNames(u, paste0("p", seq_len(n))), u))
  numeric_bad <- list(
    "NaN first" = replace(u, 1, NaN), "NaN last" = replace(u, n, NaN),
    "all NaN" = rep(NaN, n), "NA last" = replace(u, n, NA),
    "Inf first" = replace(u, 1, Inf), "-Inf first" = replace(u, 1, -Inf),
    "Inf last" = replace(u, n, Inf), "-Inf last" = replace(u, n, -Inf),
    "all 1e300" = rep(1e300, n), "1e300 first" = replace(u, 1, 1e300),
    "-1e300 last" = replace(u, n, -1e300))
  out <- list()
  add <- function(...) out[[length(out) + 1]] <<- bad_case(...)
  for (op in c("log_prob", "log_prob_plain", "grad_log_prob", "constrain_pars")) {
    lab <- function(nm) sprintf("%s %s: %s", model, op, nm)
    for (nm in names(shape_bad))
      add(lab(nm), model, op, shape_bad[[nm]][[1]], shape_bad[[nm]][[2]])
    for (nm in names(accepted))
      add(lab(nm), model, op, accepted[[nm]][[1]], same_result,
          same = accepted[[nm]][[2]])
    # constrained values are written out exactly; the log density either
    # refuses the point in the model or gives a number
    for (nm in names(numeric_bad)) {
      x <- numeric_bad[[nm]]
      add(lab(nm), model, op, x,
          if (op == "constrain_pars") value_of(ref_constrain(model, x)) else a_number,
          n = n)
    }
  }
  add(sprintf("%s constrain_pars: a valid point", model), model, "constrain_pars",
      u, value_of(ref_constrain(model, u)))
  out
}

# ---------------------------------------------------------------------------
# Cases: initial values for unconstrain_pars.

init_cases <- function(model) {
  p <- bad_points[[model]]
  lb <- bad_lower_bounds[[model]]
  init_stage <- "processing stage=initialization"
  dims_of <- function(v) if (is.null(dim(v))) sprintf("(%d)", length(v)) else
    sprintf("(%s)", paste(dim(v), collapse = ","))
  lower_msg <- function(nm, value, bound)
    sprintf("Error transforming variable %s: lb_free: Lower bounded variable is %s, but must be greater than or equal to %s",
            nm, value, bound)
  missing_par <- function(nm) refused(sprintf("variable %s missing", nm))
  set <- function(nm, v) {
    q <- p
    if (is.null(v)) q[nm] <- list(NULL) else q[[nm]] <- v
    q
  }
  transformed <- function(q) value_of(ref_unconstrain(model, q))
  cases <- list()
  add <- function(nm, arg, expect)
    cases[[length(cases) + 1]] <<- bad_case(sprintf("%s unconstrain_pars: %s", model, nm),
                                            model, "unconstrain_pars", arg, expect)
  first <- names(p)[1]
  add("a valid point", p, transformed(p))
  add("NULL", NULL, missing_par(first))
  add("an empty list", list(), missing_par(first))
  add("a number", 42, refused())
  add("an unnamed list", unname(p), refused())
  add("extra entries", c(p, list(lp__ = -3, other = "x", more = 1:3)), transformed(p))
  for (nm in names(p)) {
    v <- p[[nm]]
    add(sprintf("%s missing", nm), p[names(p) != nm], missing_par(nm))
    add(sprintf("%s as NULL", nm), set(nm, NULL), missing_par(nm))
    add(sprintf("%s as characters", nm),
        set(nm, structure(as.character(v), dim = dim(v))), missing_par(nm))
    add(sprintf("%s as a list", nm), set(nm, as.list(v)), missing_par(nm))
    if (is.matrix(v)) {
      add(sprintf("%s as a plain vector", nm), set(nm, as.vector(v)),
          refused(sprintf("mismatch in number dimensions declared and found in context; %s; variable name=%s; dims declared=%s; dims found=(%d)",
                          init_stage, nm, dims_of(v), length(v))))
      add(sprintf("%s transposed", nm), set(nm, t(v)),
          refused(sprintf("mismatch in dimension declared and found in context; %s; variable name=%s; position=0; dims declared=%s; dims found=%s",
                          init_stage, nm, dims_of(v), dims_of(t(v)))))
      add(sprintf("%s as a 3-d array", nm), set(nm, array(v, c(dim(v), 1))),
          refused(sprintf("mismatch in number dimensions declared and found in context; %s; variable name=%s; dims declared=%s; dims found=(%s,1)",
                          init_stage, nm, dims_of(v), paste(dim(v), collapse = ","))))
      vi <- round(v * 10)
      storage.mode(vi) <- "integer"
      add(sprintf("%s as an integer matrix", nm), set(nm, vi), transformed(set(nm, vi + 0)))
    } else {
      add(sprintf("%s as a 1-row matrix", nm), set(nm, matrix(v, 1)),
          refused(sprintf("mismatch in number dimensions declared and found in context; %s; variable name=%s; dims declared=%s; dims found=(1,%d)",
                          init_stage, nm, dims_of(v), length(v))))
      add(sprintf("%s one value long", nm), set(nm, c(v, v[1])),
          refused(sprintf("mismatch in dimension declared and found in context; %s; variable name=%s; position=0; dims declared=%s; dims found=(%d)",
                          init_stage, nm, dims_of(v), length(v) + 1)))
      add(sprintf("%s as one number", nm), set(nm, v[1]),
          refused(sprintf("mismatch in number dimensions declared and found in context; %s; variable name=%s; dims declared=%s; dims found=()",
                          init_stage, nm, dims_of(v))))
    }
    if (nm %in% names(lb)) {
      b <- lb[[nm]]
      add(sprintf("%s NaN", nm), set(nm, replace(v, 1, NaN)), refused(lower_msg(nm, "nan", b)))
      add(sprintf("%s NA", nm), set(nm, replace(v, 2, NA)), refused(lower_msg(nm, "nan", b)))
      add(sprintf("%s 1 below its bound", nm), set(nm, replace(v, 1, b - 1)),
          refused(lower_msg(nm, format(b - 1), b)))
      add(sprintf("%s 0.5 below its bound", nm), set(nm, replace(v, 2, b - 0.5)),
          refused(lower_msg(nm, format(b - 0.5), b)))
      add(sprintf("%s -Inf", nm), set(nm, replace(v, 1, -Inf)),
          refused(lower_msg(nm, "-inf", b)))
      # the bound itself gives -Inf, +Inf gives Inf, TRUE is 1
      add(sprintf("%s at its bound", nm), set(nm, replace(v, 1, b)),
          transformed(set(nm, replace(v, 1, b))))
      add(sprintf("%s Inf", nm), set(nm, replace(v, 1, Inf)),
          transformed(set(nm, replace(v, 1, Inf))))
      add(sprintf("%s logical", nm), set(nm, rep(TRUE, length(v))),
          transformed(set(nm, rep(1, length(v)))))
    } else {
      # no bound: NaN, infinities and huge values pass unchanged
      for (bad in c(NaN, Inf, -Inf, -1e300)) {
        q <- set(nm, replace(v, 1, bad))
        add(sprintf("%s holding %s", nm, format(bad)), q, transformed(q))
      }
    }
  }
  # the first failing parameter decides the message
  bounded <- names(p)[names(p) %in% names(lb)]
  a <- bounded[1]
  b <- bounded[length(bounded)]
  q <- set(a, replace(p[[a]], 1, -1))
  add(sprintf("%s negative and %s missing", a, b), q[names(q) != b],
      refused(lower_msg(a, "-1", 0)))
  add(sprintf("%s missing and %s negative", first, b),
      set(b, replace(p[[b]], 1, -1))[-1], missing_par(first))
  add(sprintf("%s as a factor", a), set(a, factor(p[[a]])), missing_par(a))
  cases
}

# ---------------------------------------------------------------------------
# Cases: parameters of interest, and seeds.

oi_cases <- function(model) {
  sigma_at <- c(U = 12, H = 0)[[model]]   # 0-based, among all flat values
  string_vector <- function(type) refused(sprintf("Expecting a string vector: [type=%s", type))
  garbage <- list(
    "NULL" = list(NULL, string_vector("NULL")),
    "numbers" = list(1:3, string_vector("integer")),
    "a real" = list(2.5, string_vector("double")),
    "NA" = list(NA, string_vector("logical")),
    "TRUE" = list(TRUE, string_vector("logical")),
    "a list" = list(list("sigma"), string_vector("list")),
    "a function" = list(bad_fun, refused()))
  # accepted by the fit driver: unknown names are dropped, "lp__" is kept
  narrowing <- list(
    "an unknown name" = list("foo", "lp__", "lp__"),
    "no names" = list(character(0), "lp__", "lp__"),
    "NA_character_" = list(NA_character_, "lp__", "lp__"),
    "an empty name" = list("", "lp__", "lp__"),
    "a flat name" = list("sigma[1]", "lp__", "lp__"),
    "an unknown and a known name" = list(c("foo", "sigma"), c("sigma", "lp__"),
                                         c("sigma[1]", "sigma[2]", "lp__")))
  no_index <- list()
  tidx <- list(
    "an unknown name" = list("foo", no_index),
    "no names" = list(character(0), no_index),
    "NA_character_" = list(NA_character_, no_index),
    "an unknown flat name" = list("sigma[9]", no_index),
    "a flat name" = list("sigma[2]", list("sigma[2]" = sigma_at + 1)),
    "an unknown and a known name" = list(c("foo", "sigma"), list(sigma = sigma_at + 0:1)))
  out <- list()
  add <- function(...) out[[length(out) + 1]] <<- bad_case(...)
  for (nm in names(garbage)) {
    add(sprintf("%s update_param_oi: %s", model, nm), model, "update_param_oi",
        garbage[[nm]][[1]], c(garbage[[nm]][[2]], list(oi = "unchanged")))
    add(sprintf("%s param_oi_tidx: %s", model, nm), model, "param_oi_tidx",
        garbage[[nm]][[1]], garbage[[nm]][[2]])
  }
  for (nm in names(narrowing)) {
    o <- narrowing[[nm]]
    add(sprintf("%s update_param_oi: %s", model, nm), model, "update_param_oi", o[[1]],
        list(kind = "narrowed", names_oi = o[[2]], fnames = o[[3]]))
  }
  for (nm in names(tidx))
    add(sprintf("%s param_oi_tidx: %s", model, nm), model, "param_oi_tidx",
        tidx[[nm]][[1]], list(kind = "index", value = tidx[[nm]][[2]]))
  out
}

check_oi_case <- function(cs, r) {
  lab <- cs$label
  e <- cs$expect
  if (is.null(r) || isTRUE(r$crashed) || e$kind == "error") {
    check_bad_case(cs, r)
  } else if (e$kind == "index") {
    note(isTRUE(r$ok), sprintf("%s: failed: %s", lab, r$message))
    if (isTRUE(r$ok)) {
      same <- if (length(e$value) == 0) is.list(r$value) && length(r$value) == 0 else
        identical(r$value, e$value)
      note(same, sprintf("%s: gave %s", lab, paste(deparse(r$value), collapse = "")))
    }
    check_health(lab, r)
  } else {
    note(isTRUE(r$ok) && identical(r$value, TRUE),
         sprintf("%s: update_param_oi did not accept the names: %s", lab,
                 if (isTRUE(r$ok)) format(r$value) else r$message))
  }
  if (cs$op != "update_param_oi" || is.null(r$after)) return(invisible())
  a <- r$after
  if (identical(e$oi, "unchanged")) {
    note(isTRUE(a$fnames_same),
         sprintf("%s: a refused call changed the output names to %s", lab,
                 paste(a$fnames, collapse = " ")))
  } else {
    note(identical(a$names_oi, e$names_oi),
         sprintf("%s: param_names_oi gave %s", lab, paste(a$names_oi, collapse = " ")))
    note(identical(a$fnames, e$fnames),
         sprintf("%s: param_fnames_oi gave %s", lab, paste(a$fnames, collapse = " ")))
    note(length(a$dims) == length(e$names_oi),
         sprintf("%s: param_dims_oi has %d entries", lab, length(a$dims)))
  }
  # the values do not depend on the output names
  note(isTRUE(a$constrain_same) && isTRUE(a$log_prob_same),
       sprintf("%s: constrain_pars or log_prob changed with the output names", lab))
  # a normal call afterwards works and gives back the full output names,
  # which the health check compares
  note(identical(r$restore, TRUE),
       sprintf("%s: a normal update_param_oi afterwards failed: %s", lab,
               format(r$restore)))
  if (e$kind != "error") check_health(lab, r)
}

seed_cases <- function(model) {
  # the seed changes nothing that the fit computes here
  accepted <- list("NA_integer_" = NA_integer_, "NA_real_" = NA_real_,
                   "-1L" = -1L, "-1" = -1, "0" = 0L,
                   "the largest integer" = .Machine$integer.max,
                   "2^32 + 5" = 2^32 + 5, "1e10" = 1e10, "2.5" = 2.5,
                   "TRUE" = TRUE)
  wrong <- list("a string" = list("1", "character"),
                "a vector" = list(c(1L, 2L), "extent=2"),
                "NULL" = list(NULL, "extent=0"),
                "an empty vector" = list(integer(0), "extent=0"),
                "a list" = list(list(1L), "list"))
  c(lapply(names(accepted), function(nm)
      bad_case(sprintf("%s seed: %s", model, nm), model, "seed", accepted[[nm]],
               either_result, same = 1L)),
    lapply(names(wrong), function(nm)
      bad_case(sprintf("%s seed: %s", model, nm), model, "seed", wrong[[nm]][[1]],
               refused(wrong[[nm]][[2]]))))
}

# ---------------------------------------------------------------------------
# All batches run side by side, once; the tests below read the results.

bad_cases <- local({
  cs <- list()
  for (m in c("U", "H")) {
    cs[[paste0("data_", m)]] <- data_cases(m)
    cs[[paste0("vectors_", m)]] <- vector_cases(m)
    cs[[paste0("inits_", m)]] <- init_cases(m)
    cs[[paste0("oi_", m)]] <- c(oi_cases(m), seed_cases(m))
    cs[[paste0("sizes_", m)]] <- size_cases(m)
    cs[[paste0("rows_", m)]] <- list(huge_rows_case(m))
  }
  cs$outcomes_U <- list(huge_outcomes_case())
  cs
})

bad_results_env <- new.env()
bad_results <- function() {
  if (is.null(bad_results_env$res)) {
    # the batches with huge sizes run under a cap on their address space
    batches <- lapply(names(bad_cases), function(nm)
      list(cases = bad_cases[[nm]],
           cap_mb = if (grepl("^(sizes|rows|outcomes)_", nm)) 3072))
    bad_results_env$res <- run_bad_batches(batches)
  }
  bad_results_env$res
}

test_that("bad data lists for model U are refused with located messages or read correctly", {
  expect_cases_pass(bad_cases$data_U)
})

test_that("bad data lists for model H are refused with located messages or read correctly", {
  expect_cases_pass(bad_cases$data_H)
})

test_that("sizes past 2147483647 are refused naming the size, not wrapped", {
  expect_cases_pass(c(bad_cases$sizes_U, bad_cases$sizes_H))
})

test_that("N = 2147483647 with no columns makes an empty fit without exhausting memory", {
  expect_cases_pass(c(bad_cases$rows_U, bad_cases$rows_H), check_empty_fit)
})

test_that("Ntd = 2147483647 without predictors makes an empty model U fit without exhausting memory", {
  expect_cases_pass(bad_cases$outcomes_U, check_empty_fit)
})

test_that("bad unconstrained vectors are refused or evaluated, and the fit stays intact", {
  expect_cases_pass(c(bad_cases$vectors_U, bad_cases$vectors_H))
})

test_that("bad initial values are refused naming the parameter, good ones transformed", {
  expect_cases_pass(c(bad_cases$inits_U, bad_cases$inits_H))
})

test_that("garbage parameter names are refused or narrow the output, and later calls work", {
  oi <- Filter(function(cs) cs$op != "seed", c(bad_cases$oi_U, bad_cases$oi_H))
  expect_cases_pass(oi, check_oi_case)
})

test_that("bad seeds are refused with a clear message or change nothing", {
  seeds <- Filter(function(cs) cs$op == "seed", c(bad_cases$oi_U, bad_cases$oi_H))
  expect_cases_pass(seeds)
})
