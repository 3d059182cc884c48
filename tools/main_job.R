# The main job: fit model U to the built-in data set and model H to data from
# its own story, with NUTS, an optimum and ADVI; check that NUTS converged;
# compare the estimates with the values the models estimate; draw the
# posterior intervals against them (main-job-intervals.png, or the path
# given). Exits non-zero when a convergence check fails.
suppressPackageStartupMessages({
  library(tolvark)
  library(bayesplot)
  library(ggplot2)
})
args <- commandArgs(trailingOnly = TRUE)
png_file <- if (length(args)) args[[1]] else "main-job-intervals.png"

# Model H needs several predictors: each of its populations has one member
# per predictor (see ?tolvark, "Sampling model H well"). 100 observations on
# 8 predictors sample at rstan's defaults; adapt_delta 0.9 keeps divergences
# rare at little cost.
runs <- list(
  U = list(sim = simulate_tolvark(), control = list()),
  H = list(sim = simulate_tolvark(N = 100, Nsk = 8, model = "H", seed = 1),
           control = list(adapt_delta = 0.9)))
chains <- 4L
iter <- 2000L
limits <- c(rhat = 1.01, ess_bulk = 400, divergent_share = 0.005)

# R-hat and bulk ESS (rank-normalised, as rstan::monitor) of every value
# written, lp__ included, and the divergences after warm-up.
diagnose <- function(fit, max_treedepth) {
  draws <- as.array(fit)
  sp <- rstan::get_sampler_params(fit, inc_warmup = FALSE)
  list(rhat = apply(draws, 3, rstan::Rhat),
       ess_bulk = apply(draws, 3, rstan::ess_bulk),
       divergent = sum(vapply(sp, function(x) sum(x[, "divergent__"]), 0)),
       treedepth_max = sum(vapply(sp, function(x) sum(x[, "treedepth__"] >=
         max_treedepth), 0)),
       transitions = sum(vapply(sp, nrow, 0L)))
}
fit_model <- function(name) {
  run <- runs[[name]]
  d <- run$sim$data
  model <- stanmodels[[name]]
  cat(sprintf("==== Model %s: N = %d, Ntq = %d, Ntd = %d, Nsk = %d ====\n", name,
              d$N, d$Ntq, d$Ntd, d$Nsk))
  t0 <- proc.time()[["elapsed"]]
  fit <- suppressWarnings(rstan::sampling(model, data = d, chains = chains,
                                          cores = chains, iter = iter,
                                          control = run$control, seed = 1,
                                          refresh = 0))
  t_nuts <- proc.time()[["elapsed"]] - t0
  opt <- rstan::optimizing(model, data = d, seed = 1)
  vb <- suppressWarnings(rstan::vb(model, data = d, seed = 1, refresh = 0))
  settings <- if (length(run$control))
    paste(names(run$control), unlist(run$control), sep = " = ", collapse = ", ") else
    "rstan's defaults"
  cat(sprintf("NUTS (%s), %d chains of %d warm-up and %d draws, in parallel: %.1f s\n",
              settings, chains, iter / 2, iter / 2, t_nuts))
  diag <- diagnose(fit, if (is.null(run$control$max_treedepth)) 10 else
    run$control$max_treedepth)
  diag$seconds <- t_nuts
  list(fit = fit, opt = opt, vb = vb, diag = diag)
}

report_convergence <- function(name, diag) {
  worst_rhat <- which.max(diag$rhat)
  worst_ess <- which.min(diag$ess_bulk)
  share <- diag$divergent / diag$transitions
  ok <- c(rhat = diag$rhat[[worst_rhat]] <= limits[["rhat"]],
          ess = diag$ess_bulk[[worst_ess]] >= limits[["ess_bulk"]],
          divergent = share <= limits[["divergent_share"]])
  mark <- ifelse(ok, "ok", "FAILED")
  cat(sprintf("Convergence of model %s over all %d values written:\n", name,
              length(diag$rhat)))
  cat(sprintf("  largest R-hat  %.4f (%s), limit %.2f: %s\n", diag$rhat[[worst_rhat]],
              names(diag$rhat)[worst_rhat], limits[["rhat"]], mark[["rhat"]]))
  cat(sprintf("  smallest bulk ESS  %.0f (%s), limit %.0f: %s\n",
              diag$ess_bulk[[worst_ess]], names(diag$ess_bulk)[worst_ess],
              limits[["ess_bulk"]], mark[["ess"]]))
  cat(sprintf("  divergent transitions  %d of %d (%.2f%%), limit %.1f%%: %s\n",
              diag$divergent, diag$transitions, 100 * share,
              100 * limits[["divergent_share"]], mark[["divergent"]]))
  cat(sprintf("  transitions at the maximum tree depth  %d\n", diag$treedepth_max))
  all(ok)
}

compare <- function(name, res, truth) {
  post <- rstan::summary(res$fit, pars = names(truth),
                         probs = c(0.05, 0.95))$summary
  vb_mean <- colMeans(as.matrix(res$vb))[rownames(post)]
  table <- data.frame(truth = truth, nuts_mean = post[, "mean"],
                      q05 = post[, "5%"], q95 = post[, "95%"],
                      optimum = res$opt$par[rownames(post)],
                      advi_mean = vb_mean)
  covered <- truth >= table$q05 & truth <= table$q95
  cat(sprintf("Model %s against the values it estimates (90%% intervals):\n", name))
  print(round(table, 3))
  cat(sprintf("%d of %d inside their 90%% interval\n\n", sum(covered), length(truth)))
}

results <- list()
converged <- logical(0)
for (name in names(runs)) {
  results[[name]] <- fit_model(name)
  converged[[name]] <- report_convergence(name, results[[name]]$diag)
  compare(name, results[[name]], runs[[name]]$sim$truth_flat)
}

# One panel per parameter group, each on its own scale, intervals listed by
# outcome and then predictor; the legend in the figure's title, not over the
# data.
group_plot <- function(fit, truth, pars, title) {
  idx <- do.call(rbind, lapply(regmatches(pars, gregexpr("[0-9]+", pars)), as.numeric))
  pars <- pars[do.call(order, as.data.frame(idx))]
  mcmc_recover_intervals(as.array(fit, pars = pars), truth[pars],
                         prob = 0.5, prob_outer = 0.9) +
    ggtitle(title) + labs(subtitle = NULL) + legend_none() + xlab(NULL) +
    theme(plot.title = element_text(size = 11),
          axis.text.x = element_text(angle = 90, hjust = 1, vjust = 0.5, size = 7),
          axis.text.y = element_text(size = 7))
}
in_group <- function(truth, groups) names(truth)[sub("\\[.*", "", names(truth)) %in% groups]
named <- function(values, name) stats::setNames(values, sprintf("%s[%d]", name, seq_along(values)))
# Model H's population parameters have no value the posterior concentrates
# on (see ?simulate_tolvark). The slopes' populations generated the slopes,
# so their generating values are drawn; of the intercepts' populations only
# one member reached the data, so theirs are left out.
gen <- runs$H$sim$generating
population <- c(unlist(lapply(c("mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha"),
                              function(v) named(rep(NA_real_, length(gen[[v]])), v))),
                unlist(lapply(c("mu_beta", "sigma_beta", "tau_beta", "nu_beta"),
                              function(v) named(gen[[v]], v))))
fu <- results$U$fit; tu <- runs$U$sim$truth_flat
fh <- results$H$fit; th <- runs$H$sim$truth_flat
panels <- c(
  lapply(c("alpha", "beta", "sigma", "nu"), function(g)
    group_plot(fu, tu, in_group(tu, g), paste("U:", g))),
  lapply(c("alpha", "beta"), function(g)
    group_plot(fh, th, in_group(th, g), sprintf("H: %s[outcome, predictor]", g))),
  lapply(c("sigma", "nu"), function(g) group_plot(fh, th, in_group(th, g), paste("H:", g))),
  lapply(c("mu", "sigma", "tau", "nu"), function(kind) {
    groups <- paste0(kind, c("_alpha", "_beta"))
    group_plot(fh, population, in_group(population, groups),
               sprintf("H: %s, %s", groups[1], groups[2]))
  }))
title <- grid::textGrob(paste(
  "Posterior 50% (thick) and 90% (thin) intervals and median (dot) against the value each model estimates (triangle).",
  "Model U: the built-in data (N = 150, Nsk = 1). Model H: N = 100, Nsk = 8, from its own story; its population",
  "parameters against the values the slopes were drawn from (the intercepts' have none: one member reached the data).",
  sep = "\n"), gp = grid::gpar(fontsize = 11))
png(png_file, width = 1600, height = 2300, res = 120)
# bayesplot notes each missing triangle of the intercepts' populations
suppressWarnings(grid::grid.draw(gridExtra::arrangeGrob(
  grobs = panels, top = title, heights = c(1, 1.1, 1.1, 1, 1),
  layout_matrix = rbind(1:4, 5, 6, 7:10, c(11, 11, 12, 12)))))
invisible(dev.off())
cat(sprintf("Posterior intervals against the truth written to %s\n", png_file))

if (!all(converged)) {
  cat("main job: FAILED, NUTS did not converge for model",
      paste(names(converged)[!converged], collapse = " and "), "\n")
  quit(status = 1)
}
cat("main job: both models converged\n")
