# The main job: fit models U and H to the built-in simulated data set, with
# NUTS, an optimum and ADVI, and compare the estimates with the values that
# generated the data. Writes main-job-intervals.png (or the path given).
suppressPackageStartupMessages(library(tolvark))
args <- commandArgs(trailingOnly = TRUE)
png_file <- if (length(args)) args[[1]] else "main-job-intervals.png"

sim <- simulate_tolvark()
data <- sim$data
cat(sprintf("Built-in data: N = %d, Ntq = %d, Ntd = %d, Nsk = %d\n\n", data$N,
            data$Ntq, data$Ntd, data$Nsk))

# Model H gives every outcome's intercepts and slopes a population of their
# own; with one predictor that population has a single member, and NUTS runs
# into long trajectories. A tree depth of 8 keeps the job short.
settings <- list(U = list(iter = 2000, control = list()),
                 H = list(iter = 1000, control = list(max_treedepth = 8)))

fit_model <- function(name) {
  model <- stanmodels[[name]]
  s <- settings[[name]]
  cat(sprintf("==== Model %s ====\n", name))
  t0 <- proc.time()[["elapsed"]]
  fit <- rstan::sampling(model, data = data, chains = 4, cores = 4,
                         iter = s$iter, control = s$control, seed = 1,
                         refresh = 0)
  t_nuts <- proc.time()[["elapsed"]] - t0
  opt <- rstan::optimizing(model, data = data, seed = 1)
  vb <- rstan::vb(model, data = data, seed = 1, refresh = 0)
  cat(sprintf("NUTS, 4 chains of %d warm-up and %d draws, in parallel: %.1f s\n",
              s$iter / 2, s$iter / 2, t_nuts))
  print(fit, pars = c("alpha", "beta", "sigma", "nu"), digits_summary = 2)
  list(fit = fit, opt = opt, vb = vb)
}

compare <- function(name, res) {
  post <- rstan::summary(res$fit, pars = c("alpha", "beta", "sigma", "nu"),
                         probs = c(0.05, 0.95))$summary
  truth <- c(sim$truth$alpha, sim$truth$beta, sim$truth$sigma, sim$truth$nu)
  vb_mean <- colMeans(as.matrix(res$vb))[rownames(post)]
  table <- data.frame(truth = truth, nuts_mean = post[, "mean"],
                      q05 = post[, "5%"], q95 = post[, "95%"],
                      optimum = res$opt$par[rownames(post)],
                      advi_mean = vb_mean,
                      covered = truth >= post[, "5%"] & truth <= post[, "95%"])
  cat(sprintf("\nModel %s against the generating values (90%% intervals):\n",
              name))
  print(round(table[, 1:6], 3))
  cat(sprintf("%d of %d generating values inside their 90%% interval\n\n",
              sum(table$covered), nrow(table)))
  table
}

results <- list()
tables <- list()
for (name in c("U", "H")) {
  results[[name]] <- fit_model(name)
  tables[[name]] <- compare(name, results[[name]])
}

png(png_file, width = 1100, height = 600, res = 110)
par(mfrow = c(1, 2), mar = c(4, 7, 3, 1))
for (name in names(tables)) {
  tb <- tables[[name]]
  y <- rev(seq_len(nrow(tb)))
  plot(range(tb$q05, tb$q95, tb$truth), range(y), type = "n", yaxt = "n",
       xlab = "value", ylab = "", main = sprintf("Model %s: 90%% intervals", name))
  axis(2, at = y, labels = rownames(tb), las = 1, cex.axis = 0.8)
  segments(tb$q05, y, tb$q95, y, lwd = 3, col = "steelblue")
  points(tb$nuts_mean, y, pch = 19, col = "steelblue")
  points(tb$truth, y, pch = 4, col = "firebrick", cex = 1.3, lwd = 2)
  legend("bottomright", c("posterior mean", "truth"), pch = c(19, 4),
         col = c("steelblue", "firebrick"), bty = "n", cex = 0.8)
}
invisible(dev.off())
cat(sprintf("Posterior intervals against the truth written to %s\n", png_file))
