# Threads within one evaluation, set from R as a user sets them before
# sampling: the same bits for every thread count, and Stan's own error for a
# count that is neither positive nor -1.
with_threads <- function(value, code) {
  old <- Sys.getenv("STAN_NUM_THREADS", unset = NA)
  on.exit(if (is.na(old)) Sys.unsetenv("STAN_NUM_THREADS")
          else Sys.setenv(STAN_NUM_THREADS = old))
  if (is.na(value)) Sys.unsetenv("STAN_NUM_THREADS")
  else Sys.setenv(STAN_NUM_THREADS = value)
  code
}

# long enough for several chunks of the likelihood
thread_data <- make_data(N = 6000L, Ntq = 2L, Ntd = 1L, Nsk = 2L)

for (model in c("U", "H")) {
  test_that(sprintf("model %s gives the same value and gradient for 1, 3 and every thread", model), {
    fit <- new(get(paste0("model_", model)), thread_data, 1L, function() NULL)
    u <- seq(-0.3, 0.3, length.out = fit$num_pars_unconstrained())
    one <- with_threads(NA, fit$grad_log_prob(u, TRUE))
    for (threads in c("3", "-1")) {
      many <- with_threads(threads, fit$grad_log_prob(u, TRUE))
      expect_identical(many, one, label = paste(threads, "threads"))
    }
    expect_identical(with_threads("3", fit$log_prob(u, FALSE, FALSE)),
                     fit$log_prob(u, FALSE, FALSE))
  })

  test_that(sprintf("model %s refuses a thread count that is neither positive nor -1, and keeps working", model), {
    fit <- new(get(paste0("model_", model)), thread_data, 1L, function() NULL)
    u <- rep(0.1, fit$num_pars_unconstrained())
    for (bad in c("0", "-2", "many")) {
      expect_error(with_threads(bad, fit$log_prob(u, TRUE, FALSE)),
                   "STAN_NUM_THREADS", label = bad)
    }
    expect_true(is.finite(fit$log_prob(u, TRUE, FALSE)))
  })
}
