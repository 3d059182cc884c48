# End to end from R: wall time of rstan::sampling (one chain, 1000 warm-up
# and 1000 draws, Ntq = 3, Ntd = 2, Nsk = 5, fixed seeds) and the smallest
# bulk effective sample size per second over alpha and beta, for each run of
# the table below: a model, a number of observations and a thread count
# (STAN_NUM_THREADS, set before sampling as a user sets it). Writes one CSV
# row per run to the file given; a second argument picks runs by number.
suppressPackageStartupMessages(library(tolvark))
args <- commandArgs(trailingOnly = TRUE)
out <- args[[1]]
# (model H at N = 10000 on one thread would take about an hour: some 950000
# gradients of 4 ms)
runs <- data.frame(model = c("U", "H", "U", "U", "H"),
                   N = c(1000, 1000, 10000, 10000, 10000),
                   threads = c(1, 1, 1, 4, 4))
if (length(args) > 1)
  runs <- runs[as.integer(strsplit(args[[2]], ",")[[1]]), ]

data_of <- local({
  cache <- list()
  function(N) {
    key <- as.character(N)
    if (is.null(cache[[key]]))
      cache[[key]] <<- simulate_tolvark(N = N, Ntq = 3, Ntd = 2, Nsk = 5,
                                         model = "H", seed = 11)$data
    cache[[key]]
  }
})

rows <- list()
for (r in seq_len(nrow(runs))) {
  run <- runs[r, ]
  Sys.setenv(STAN_NUM_THREADS = run$threads)
  t0 <- proc.time()[["elapsed"]]
  fit <- suppressWarnings(rstan::sampling(stanmodels[[run$model]],
                                          data = data_of(run$N), chains = 1,
                                          iter = 2000, warmup = 1000,
                                          seed = 20261221, refresh = 0))
  wall <- proc.time()[["elapsed"]] - t0
  Sys.unsetenv("STAN_NUM_THREADS")
  draws <- as.array(fit)
  pars <- grep("^(alpha|beta)\\[", dimnames(draws)[[3]], value = TRUE)
  ess <- vapply(pars, function(p) rstan::ess_bulk(draws[, , p, drop = FALSE][, , 1]),
                numeric(1))
  leapfrog <- sum(rstan::get_sampler_params(fit, inc_warmup = TRUE)[[1]][, "n_leapfrog__"])
  rows[[r]] <- data.frame(model = run$model, N = run$N, threads = run$threads,
                          wall_s = wall, min_bulk_ess = min(ess),
                          min_ess_per_s = min(ess) / wall,
                          gradients = leapfrog,
                          ms_per_gradient = 1000 * wall / leapfrog)
  cat(sprintf("sampling %s N=%d threads=%d: %.1f s, min bulk ESS %.0f, %.2f per s, %d gradients\n",
              run$model, run$N, run$threads, wall, min(ess), min(ess) / wall,
              leapfrog))
}
write.csv(do.call(rbind, rows), out, row.names = FALSE)
