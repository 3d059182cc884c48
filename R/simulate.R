#' Simulate a data list with known generating values
#'
#' Draws N observations of Nsk standard-normal predictors, the intercepts
#' `alpha` and slopes `beta` of every outcome (directly for model U; for
#' model H from its hierarchical story, intercept = location + innovation *
#' scale / sqrt(precision factor)), and the outcomes: quantitative outcome q
#' is `alpha[q, 1] + sum_k beta[q, k] * X[, k]` plus Student-t noise of scale
#' `sigma[q]` and `nu[q]` degrees of freedom; dichotomous outcome d is
#' Bernoulli with that linear predictor on the logit scale.
#'
#' The models score each observation once per predictor, against that
#' predictor's own intercept and slope, so with one predictor (the default)
#' the generating values are exactly what they estimate; with several, each
#' predictor's intercept and slope are those of its own marginal regression.
#'
#' @param N,Ntq,Ntd,Nsk observations, quantitative outcomes, dichotomous
#'   outcomes and predictors
#' @param model "U" or "H": the story the intercepts and slopes come from
#' @param seed seed of the simulation; the caller's random state is kept
#' @return a list with `data` (the data list both models read) and `truth`
#'   (the generating values, alpha and beta as (Ntq + Ntd) by Nsk matrices)
simulate_tolvark <- function(N = 150L, Ntq = 2L, Ntd = 1L, Nsk = 1L,
                             model = c("U", "H"), seed = 1L) {
  model <- match.arg(model)
  if (exists(".Random.seed", envir = globalenv())) {
    old_seed <- get(".Random.seed", envir = globalenv())
    on.exit(assign(".Random.seed", old_seed, envir = globalenv()))
  } else {
    on.exit(rm(".Random.seed", envir = globalenv()))
  }
  set.seed(seed)
  N <- as.integer(N); Ntq <- as.integer(Ntq); Ntd <- as.integer(Ntd)
  Nsk <- as.integer(Nsk)
  T <- Ntq + Ntd

  truth <- list(sigma = stats::runif(Ntq, 0.5, 1.5),
                nu = stats::runif(Ntq, 4, 10))
  if (model == "U") {
    truth$alpha <- matrix(stats::rnorm(T * Nsk), T, Nsk)
    truth$beta <- matrix(stats::rnorm(T * Nsk), T, Nsk)
  } else {
    for (side in c("alpha", "beta")) {
      mu <- stats::rnorm(T)
      scale <- stats::runif(T, 0.3, 1)
      dof <- stats::runif(T, 4, 10)
      tau <- stats::rgamma(T, shape = dof / 2, rate = dof / 2)
      z <- matrix(stats::rnorm(T * Nsk), T, Nsk)
      truth[[paste0("mu_", side)]] <- mu
      truth[[paste0("sigma_", side)]] <- scale
      truth[[paste0("nu_", side)]] <- dof
      truth[[paste0("tau_", side)]] <- tau
      truth[[c(alpha = "za", beta = "zb")[[side]]]] <- z
      truth[[side]] <- mu + z * scale / sqrt(tau)
    }
  }

  X <- matrix(stats::rnorm(N * Nsk), N, Nsk)
  eta <- function(t) truth$alpha[t, 1] + X %*% truth$beta[t, ]
  Yq <- matrix(0, N, Ntq)
  for (q in seq_len(Ntq))
    Yq[, q] <- eta(q) + truth$sigma[q] * stats::rt(N, truth$nu[q])
  Yd <- matrix(0L, N, Ntd)
  for (d in seq_len(Ntd))
    Yd[, d] <- stats::rbinom(N, 1L, stats::plogis(eta(Ntq + d)))

  list(data = list(N = N, Ntq = Ntq, Ntd = Ntd, Ns = Nsk, Nsk = Nsk,
                   Yq = Yq, Yd = Yd, X = X),
       truth = truth)
}

#' The small built-in data set
#'
#' 150 observations of two quantitative outcomes and one dichotomous outcome
#' on one predictor, simulated by [simulate_tolvark()] with seed 1.
#'
#' @return the data list
tolvark_data <- function() simulate_tolvark()$data
