# Runs R code in fresh R processes, so that a crash of the package shows up
# as a failed expectation instead of ending the test run.

child_rscript <- file.path(R.home("bin"), "Rscript")

# `jobs` is a list of jobs, each a list with `code` (R source text) and
# optionally `input` (any R object). In its process a job's code sees the
# object as `input`, has tolvark attached and make_data() and no_op defined,
# and the value of its last expression comes back as `value`. The jobs run
# side by side; each result holds the exit `status` (0 for a clean exit,
# NA when the guard time ran out), the lines the process printed (`output`)
# and `value` (NULL when the process did not get to the end). With
# attach = FALSE the processes neither load nor attach tolvark (the job's
# code may load its library itself).
run_children <- function(jobs, guard_seconds = 240, attach = TRUE) {
  dir <- tempfile("tolvark-child")
  dir.create(dir)
  on.exit(unlink(dir, recursive = TRUE), add = TRUE)
  helper <- normalizePath(test_path("helper-data.R"))
  libs <- paste(.libPaths(), collapse = .Platform$path.sep)
  path <- function(j, ext) file.path(dir, paste0("job", j, ext))
  for (j in seq_along(jobs)) {
    saveRDS(jobs[[j]]$input, path(j, ".in.rds"))
    writeLines(c(
      if (attach) "suppressPackageStartupMessages(library(tolvark))",
      sprintf("source(%s)", deparse(helper)),
      sprintf("input <- readRDS(%s)", deparse(path(j, ".in.rds"))),
      "result <- local({",
      jobs[[j]]$code,
      "})",
      sprintf("saveRDS(result, %s)", deparse(path(j, ".out.rds")))),
      path(j, ".R"))
    cmd <- sprintf("R_LIBS=%s %s --vanilla %s > %s 2>&1; echo $? > %s",
                   shQuote(libs), shQuote(child_rscript),
                   shQuote(path(j, ".R")), shQuote(path(j, ".log")),
                   shQuote(path(j, ".tmp")))
    # the status file appears whole: written aside, then renamed
    cmd <- sprintf("%s; mv %s %s", cmd, shQuote(path(j, ".tmp")),
                   shQuote(path(j, ".status")))
    system2("sh", c("-c", shQuote(cmd)), wait = FALSE)
  }
  done <- function() all(file.exists(path(seq_along(jobs), ".status")))
  deadline <- Sys.time() + guard_seconds
  while (!done() && Sys.time() < deadline) Sys.sleep(0.1)
  lapply(seq_along(jobs), function(j) {
    status <- if (file.exists(path(j, ".status")))
      as.integer(readLines(path(j, ".status"))[1]) else NA_integer_
    list(status = status,
         output = if (file.exists(path(j, ".log"))) readLines(path(j, ".log")),
         value = if (file.exists(path(j, ".out.rds"))) readRDS(path(j, ".out.rds")))
  })
}

run_child <- function(code, input = NULL, attach = TRUE)
  run_children(list(list(code = code, input = input)), attach = attach)[[1]]

# The child exited cleanly; otherwise its last lines go into the failure.
expect_child_ok <- function(res, label = "child R process") {
  expect(identical(res$status, 0L) && !is.null(res$value),
         sprintf("%s ended with status %s:\n%s", label, res$status,
                 paste(utils::tail(res$output, 25), collapse = "\n")))
  invisible(res$value)
}
