# End to end from R: wall time of rstan::sampling on each model (one chain,
# 1000 warm-up and 1000 draws, N = 1000, Ntq = 3, Ntd = 2, Nsk = 5, fixed
# seed) and the smallest bulk effective sample size per second over alpha
# and beta. Writes one CSV row per model to the file given.
suppressPackageStartupMessages(library(tolvark))
args <- commandArgs(trailingOnly = TRUE)
out <- args[[1]]
models <- if (length(args) > 1) strsplit(args[[2]], ",")[[1]] else c("U", "H")

sim <- simulate_tolvark(N = 1000, Ntq = 3, Ntd = 2, Nsk = 5, model = "H",
                        seed = 11)
rows <- list()
for (name in models) {
  t0 <- proc.time()[["elapsed"]]
  fit <- suppressWarnings(rstan::sampling(stanmodels[[name]], data = sim$data,
                                          chains = 1, iter = 2000,
                                          warmup = 1000, seed = 20261221,
                                          refresh = 0))
  wall <- proc.time()[["elapsed"]] - t0
  draws <- as.array(fit)
  pars <- grep("^(alpha|beta)\\[", dimnames(draws)[[3]], value = TRUE)
  ess <- vapply(pars, function(p) rstan::ess_bulk(draws[, , p, drop = FALSE][, , 1]),
                numeric(1))
  leapfrog <- sum(rstan::get_sampler_params(fit, inc_warmup = TRUE)[[1]][, "n_leapfrog__"])
  rows[[name]] <- data.frame(model = name, wall_s = wall,
                             min_bulk_ess = min(ess),
                             min_ess_per_s = min(ess) / wall,
                             gradients = leapfrog)
  cat(sprintf("sampling %s: %.1f s, min bulk ESS %.0f, %.2f per s, %d gradients\n",
              name, wall, min(ess), min(ess) / wall, leapfrog))
}
write.csv(do.call(rbind, rows), out, row.names = FALSE)
