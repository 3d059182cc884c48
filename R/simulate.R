#' Simulate a data list, with the values the models estimate from it
#'
#' Draws `N` observations of `Nsk` independent standard-normal predictors
#' and of `Ntq` quantitative and `Ntd` dichotomous outcomes from one joint
#' regression per outcome: outcome t has the linear predictor
#' \eqn{\eta_t = a_t + \sum_k b_{tk} x_k}{eta_t = a_t + sum_k b[t, k] x_k};
#' quantitative outcome q is \eqn{\eta_q}{eta_q} plus Student-t noise of scale
#' `sigma[q]` and `nu[q]` degrees of freedom, dichotomous outcome d is
#' Bernoulli with probability `plogis(eta[Ntq + d])`.
#'
#' @section The generating values: In model U's story (`model = "U"`) the
#'   intercepts \eqn{a_t}{a_t} and slopes \eqn{b_{tk}}{b[t, k]} are standard
#'   normal. In model H's story each outcome has an intercept and a slope
#'   population, as in model H: a location `mu_*` (standard normal), a scale
#'   `sigma_*` (uniform on 0.3 to 1), degrees of freedom `nu_*` (uniform on 4
#'   to 10), a precision factor `tau_*` drawn from Gamma(`nu_* / 2`,
#'   `nu_* / 2`) and standard-normal innovations `za`, `zb`; slope
#'   \eqn{b_{tk}}{b[t, k]} = `mu_beta[t] + zb[t, k] * sigma_beta[t] /
#'   sqrt(tau_beta[t])`, and the intercept \eqn{a_t}{a_t} is the first
#'   predictor's member of the intercept population. In both stories `sigma`
#'   is uniform on 0.5 to 1.5 and `nu` on 4 to 10. `generating` holds all of
#'   them (`a`, `b` and the rest).
#'
#' @section What the models estimate: The models score each observation of an
#'   outcome once per predictor, against that predictor's own intercept and
#'   slope, so `alpha[t, k]` and `beta[t, k]` are those of the regression of
#'   outcome t on predictor k alone, with the other predictors left in the
#'   noise, and `sigma[q]`, `nu[q]` are shared by the `Nsk` regressions of
#'   outcome q. As `N` grows the posterior concentrates on the values that
#'   bring the scored likelihood closest, in Kullback-Leibler divergence, to
#'   the distribution the data come from. `truth` holds these values:
#'   \describe{
#'   \item{`alpha[q, k]`, `beta[q, k]`, quantitative q}{\eqn{a_q}{a_q} and
#'     \eqn{b_{qk}}{b[q, k]} exactly: the other predictors add noise that is
#'     symmetric and independent of \eqn{x_k}{x_k}, which moves neither.}
#'   \item{`alpha[d, k]`, `beta[d, k]`, dichotomous d}{those of the logistic
#'     regression of the outcome on \eqn{x_k}{x_k} alone. Leaving the other
#'     predictors out makes them smaller in size than \eqn{a_d}{a_d} and
#'     \eqn{b_{dk}}{b[d, k]}; they are found by Gauss-Hermite quadrature to
#'     about 1e-6.}
#'   \item{`sigma[q]`, `nu[q]`}{with one predictor, the generating values;
#'     with several, the noise of each regression is the Student-t noise plus
#'     the normal share of the other predictors, which is no Student-t, and
#'     the pair is the one that fits the `Nsk` noises best together, found by
#'     numerical integration (about 1e-4). `nu[q]` is NA when that best fit
#'     lies at infinitely many degrees of freedom (a normal noise fits better
#'     than any Student-t); `sigma[q]` then is the normal one's scale.}
#'   \item{model H's population parameters and innovations}{NA. The data tell
#'     only the `Nsk` members of each population, however large `N` grows,
#'     so the posterior of these parameters never concentrates on a value.
#'     Their generating values are in `generating`.}
#'   }
#'   With one predictor (the default), `truth` equals the generating values
#'   of `alpha`, `beta`, `sigma` and `nu`.
#'
#'   The posterior of `sigma` and `nu` is narrower than their sampling
#'   spread warrants when `Nsk > 1`, since each observation counts `Nsk`
#'   times; intervals for them cover their truth less often than stated.
#'
#' @param N,Ntq,Ntd,Nsk observations, quantitative outcomes, dichotomous
#'   outcomes and predictors
#' @param model `"U"` or `"H"`: the story the intercepts and slopes come from
#' @param seed seed of the simulation; the caller's random state is kept
#' @return A list with
#'   \item{data}{the data list both models read (see [tolvark])}
#'   \item{truth}{the values the models estimate, as the models shape them:
#'     `alpha` and `beta` as (Ntq + Ntd) by Nsk matrices, `sigma` and `nu`
#'     as vectors, and for `model = "H"` the population parameters and
#'     innovations, all NA (see above)}
#'   \item{truth_flat}{the same values as one named vector, named as the
#'     fit names them (`"alpha[1,2]"`, `"sigma[1]"`), in the order of the
#'     fit of `model`, leaving out the NA ones}
#'   \item{generating}{the values the data were drawn from}
#' @examples
#' sim <- simulate_tolvark(N = 100, Nsk = 3, seed = 2)
#' str(sim$data)
#' sim$truth$beta        # slopes of each outcome (rows) on each predictor
#' head(sim$truth_flat)
#' \donttest{
#' fit <- rstan::sampling(stanmodels$U, data = sim$data, chains = 2,
#'                        iter = 600, refresh = 0, seed = 1)
#' bayesplot::mcmc_recover_intervals(
#'   as.array(fit, pars = names(sim$truth_flat)), sim$truth_flat)
#' }
#' @export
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

  # The draws keep the order and number they have always had, so that a seed
  # gives the same data list as before: a full T x Nsk matrix of intercepts
  # is drawn although the joint regression uses its first column only.
  gen <- list(sigma = stats::runif(Ntq, 0.5, 1.5),
              nu = stats::runif(Ntq, 4, 10))
  if (model == "U") {
    intercepts <- matrix(stats::rnorm(T * Nsk), T, Nsk)
    gen$b <- matrix(stats::rnorm(T * Nsk), T, Nsk)
  } else {
    for (side in c("alpha", "beta")) {
      mu <- stats::rnorm(T)
      scale <- stats::runif(T, 0.3, 1)
      dof <- stats::runif(T, 4, 10)
      tau <- stats::rgamma(T, shape = dof / 2, rate = dof / 2)
      z <- matrix(stats::rnorm(T * Nsk), T, Nsk)
      gen[[paste0("mu_", side)]] <- mu
      gen[[paste0("sigma_", side)]] <- scale
      gen[[paste0("nu_", side)]] <- dof
      gen[[paste0("tau_", side)]] <- tau
      gen[[c(alpha = "za", beta = "zb")[[side]]]] <- z
      members <- mu + z * scale / sqrt(tau)
      if (side == "alpha") intercepts <- members else gen$b <- members
    }
  }
  gen$a <- intercepts[, 1]

  X <- matrix(stats::rnorm(N * Nsk), N, Nsk)
  eta <- function(t) gen$a[t] + X %*% gen$b[t, ]
  Yq <- matrix(0, N, Ntq)
  for (q in seq_len(Ntq))
    Yq[, q] <- eta(q) + gen$sigma[q] * stats::rt(N, gen$nu[q])
  Yd <- matrix(0L, N, Ntd)
  for (d in seq_len(Ntd))
    Yd[, d] <- stats::rbinom(N, 1L, stats::plogis(eta(Ntq + d)))

  truth <- marginal_truth(gen, Ntq, Ntd, Nsk)
  if (model == "H") {
    for (v in c("mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha",
                "mu_beta", "sigma_beta", "tau_beta", "nu_beta"))
      truth[[v]] <- rep(NA_real_, T)
    truth$za <- truth$zb <- matrix(NA_real_, T, Nsk)
  }
  order <- if (model == "U") c("alpha", "beta", "sigma", "nu") else
    c("sigma", "nu", "mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha",
      "mu_beta", "sigma_beta", "tau_beta", "nu_beta", "za", "zb", "alpha",
      "beta")
  flat <- unlist(lapply(order, function(v) flat_values(v, truth[[v]])))

  list(data = list(N = N, Ntq = Ntq, Ntd = Ntd, Ns = Nsk, Nsk = Nsk,
                   Yq = Yq, Yd = Yd, X = X),
       truth = truth[order],
       truth_flat = flat[!is.na(flat)],
       generating = gen)
}

# Values named as a fit names them: "v[i]" for a vector, "v[i,j]" with the
# first index fastest for a matrix.
flat_values <- function(name, x) {
  if (is.matrix(x)) {
    idx <- arrayInd(seq_along(x), dim(x))
    stats::setNames(as.vector(x), sprintf("%s[%d,%d]", name, idx[, 1], idx[, 2]))
  } else {
    stats::setNames(as.vector(x), sprintf("%s[%d]", name, seq_along(x)))
  }
}

# The values the per-predictor scoring concentrates on (see the help page).
marginal_truth <- function(gen, Ntq, Ntd, Nsk) {
  T <- Ntq + Ntd
  alpha <- matrix(gen$a, T, Nsk)
  beta <- gen$b
  sigma <- gen$sigma
  nu <- gen$nu
  if (Nsk > 1) {
    # variance that the other predictors add to each predictor's regression
    rest <- matrix(rowSums(gen$b^2), T, Nsk) - gen$b^2
    for (q in seq_len(Ntq)) {
      best <- student_t_fit(gen$sigma[q], gen$nu[q], rest[q, ])
      sigma[q] <- best[["sigma"]]
      nu[q] <- best[["nu"]]
    }
    for (t in Ntq + seq_len(Ntd)) {
      for (k in seq_len(Nsk)) {
        ab <- logistic_fit(gen$a[t], gen$b[t, k], rest[t, k])
        alpha[t, k] <- ab[[1]]
        beta[t, k] <- ab[[2]]
      }
    }
  }
  list(alpha = alpha, beta = beta, sigma = sigma, nu = nu)
}

# Nodes and weights of Gauss-Hermite quadrature for a standard normal
# (Golub-Welsch), so that sum(w * f(x)) approximates E f(Z).
normal_quadrature <- function(n = 60L) {
  J <- matrix(0, n, n)
  off <- sqrt(seq_len(n - 1))
  J[cbind(1:(n - 1), 2:n)] <- off
  J[cbind(2:n, 1:(n - 1))] <- off
  e <- eigen(J, symmetric = TRUE)
  list(x = e$values, w = e$vectors[1, ]^2)
}

# Intercept and slope of the logistic regression on x ~ N(0, 1) alone, when
# P(y = 1 | x, s) = plogis(a + b x + s) with s ~ N(0, s2) left out.
logistic_fit <- function(a, b, s2) {
  g <- normal_quadrature()
  p <- vapply(g$x, function(x) sum(g$w * stats::plogis(a + b * x + sqrt(s2) * g$x)),
              numeric(1))
  # expected log likelihood of (intercept, slope), concave, and its gradient
  f <- function(th) {
    e <- th[1] + th[2] * g$x
    -sum(g$w * (p * stats::plogis(e, log.p = TRUE) +
                (1 - p) * stats::plogis(-e, log.p = TRUE)))
  }
  df <- function(th) {
    r <- p - stats::plogis(th[1] + th[2] * g$x)
    -c(sum(g$w * r), sum(g$w * r * g$x))
  }
  stats::optim(c(a, b), f, df, method = "BFGS",
               control = list(reltol = 1e-14, maxit = 500))$par
}

# Scale and degrees of freedom of the one Student-t that best fits, summed
# over the predictors k, the noise sigma0 * t(nu0) + N(0, rest[k]): the
# pair that maximises the expected log density. The noise densities are
# convolved on a grid by FFT; what lies beyond 200 sigma0 is left out.
student_t_fit <- function(sigma0, nu0, rest) {
  M <- 2^15
  L <- max(200 * sigma0, 20 * sqrt(max(rest)))
  h <- 2 * L / M
  x <- (seq_len(M) - 1 - M / 2) * h
  noise <- stats::dt(x / sigma0, nu0) / sigma0 * h
  fft_noise <- stats::fft(noise)
  # only the sum of the K noise densities enters the fit
  mass <- numeric(M)
  for (r in rest) {
    kernel <- if (sqrt(r) < h / 10) as.numeric(x == 0) else stats::dnorm(x, 0, sqrt(r))
    kernel <- kernel / sum(kernel)
    # centred on x = 0, as the first element, for a circular convolution
    kernel <- c(kernel[(M / 2 + 1):M], kernel[1:(M / 2)])
    mass <- mass + Re(stats::fft(fft_noise * stats::fft(kernel), inverse = TRUE)) / M
  }
  # points of negligible mass change the fit by far less than its accuracy
  keep <- mass > 1e-15 * max(mass)
  x2 <- x[keep]^2; mass <- mass[keep] / sum(mass[keep])
  # expected log density of t(nu) with scale sigma, over th = (log sigma,
  # log(nu - 1)), and its gradient
  objective <- function(th) {
    nu <- 1 + exp(th[2]); z2 <- x2 / exp(2 * th[1])
    -(lgamma((nu + 1) / 2) - lgamma(nu / 2) - 0.5 * log(nu * pi) - th[1] -
        (nu + 1) / 2 * sum(mass * log1p(z2 / nu)))
  }
  gradient <- function(th) {
    nu <- 1 + exp(th[2]); z2 <- x2 / exp(2 * th[1])
    d_sigma <- -1 + (nu + 1) * sum(mass * z2 / (nu + z2))
    d_nu <- 0.5 * digamma((nu + 1) / 2) - 0.5 * digamma(nu / 2) - 0.5 / nu -
      0.5 * sum(mass * log1p(z2 / nu)) + (nu + 1) / (2 * nu) * sum(mass * z2 / (nu + z2))
    -c(d_sigma, d_nu * (nu - 1))
  }
  start <- c(log(sqrt(sigma0^2 + mean(rest))), log(nu0 - 1))
  fit <- stats::optim(start, objective, gradient, method = "L-BFGS-B",
                      lower = c(-Inf, -5), upper = c(Inf, log(1e4)),
                      control = list(factr = 1, pgtol = 0))
  nu <- 1 + exp(fit$par[2])
  c(sigma = exp(fit$par[1]), nu = if (nu > 0.99e4) NA_real_ else nu)
}

#' The small built-in data set
#'
#' 150 observations of two quantitative outcomes and one dichotomous outcome
#' on one predictor, simulated from model U's story by [simulate_tolvark()]
#' with seed 1.
#'
#' @return The data list (see [tolvark] for its items).
#' @examples
#' d <- tolvark_data()
#' str(d)
#' @export
tolvark_data <- function() simulate_tolvark()$data
