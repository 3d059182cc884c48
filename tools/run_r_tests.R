# Runs tests/testthat against the installed package, prints a summary line
# and exits non-zero when any test fails.
library(testthat)
library(tolvark)
results <- as.data.frame(test_dir("tests/testthat", reporter = "summary",
                                  stop_on_failure = FALSE))
failed <- sum(results$failed > 0 | results$error)
skipped <- sum(results$skipped & !(results$failed > 0 | results$error))
passed <- nrow(results) - failed - skipped
cat(sprintf("R tests: %d passed, %d failed, %d skipped\n", passed, failed,
            skipped))
quit(status = if (failed > 0) 1 else 0)
