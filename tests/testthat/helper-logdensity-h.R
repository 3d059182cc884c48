# Model H's log density written out in R from the textbook densities, with
# every constant term, and the tools to move between its unconstrained point
# and its constrained values. The densities and the likelihood are those of
# helper-densities.R.
#
# Layout of the unconstrained point: log(sigma), log(nu - 1), then for
# mu_alpha, sigma_alpha, tau_alpha, nu_alpha, mu_beta, sigma_beta, tau_beta,
# nu_beta one block of Ntq + Ntd values each (identity, log, log, log(x - 1),
# identity, log, log, log(x - 1)), then za[1, 1..Nsk], za[2, 1..Nsk], ...,
# then zb the same way.

h_vectors <- c("mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha",
               "mu_beta", "sigma_beta", "tau_beta", "nu_beta")
h_bounds <- c(sigma = 0, nu = 1, mu_alpha = NA, sigma_alpha = 0, tau_alpha = 0,
              nu_alpha = 1, mu_beta = NA, sigma_beta = 0, tau_beta = 0,
              nu_beta = 1)
h_params <- c("sigma", "nu", h_vectors, "za", "zb")

h_count <- function(d) {
  T <- d$Ntq + d$Ntd
  2 * d$Ntq + 8 * T + 2 * T * d$Nsk
}

# alpha[t, k] = mu[t] + z[t, k] * s[t] / sqrt(tau[t]), in that order of
# operations, for outcomes by predictors matrices
h_transform <- function(mu, z, s, tau) {
  out <- z
  for (t in seq_len(nrow(z))) out[t, ] <- mu[t] + z[t, ] * s[t] / sqrt(tau[t])
  out
}

h_with_transformed <- function(p) {
  p$alpha <- h_transform(p$mu_alpha, p$za, p$sigma_alpha, p$tau_alpha)
  p$beta <- h_transform(p$mu_beta, p$zb, p$sigma_beta, p$tau_beta)
  p
}

# the constrained point (za, zb, alpha, beta as outcomes by predictors
# matrices) of an unconstrained one
h_from_unconstrained <- function(u, d) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk
  len <- c(sigma = d$Ntq, nu = d$Ntq, setNames(rep(T, 8), h_vectors),
           za = T * K, zb = T * K)
  end <- cumsum(len)
  stopifnot(length(u) == end[["zb"]])
  p <- list()
  for (v in names(len)) {
    x <- u[seq_len(len[[v]]) + end[[v]] - len[[v]]]
    lb <- h_bounds[v]
    if (v %in% c("za", "zb")) x <- matrix(x, T, K, byrow = TRUE)
    else if (!is.na(lb)) x <- exp(x) + lb
    p[[v]] <- x
  }
  h_with_transformed(p)
}

h_to_unconstrained <- function(p) {
  free <- function(v) if (is.na(h_bounds[v])) p[[v]] else log(p[[v]] - h_bounds[[v]])
  c(unlist(lapply(c("sigma", "nu", h_vectors), free)),
    as.vector(t(p$za)), as.vector(t(p$zb)))
}

# the values that model H writes for a draw: the twelve parameters, then
# alpha and beta, each array with the outcome index fastest
h_flat <- function(p, transformed = TRUE) {
  vars <- c(h_params, if (transformed) c("alpha", "beta"))
  unname(unlist(lapply(vars, function(v) as.vector(p[[v]]))))
}

# the initial-values list of a constrained point (R arrays for the fit's
# list context: every vector a one-dimensional array)
h_init_list <- function(p)
  lapply(p[h_params], function(x) if (is.matrix(x)) x else array(x, length(x)))

lp_closed_h <- function(u, d, jacobian) {
  p <- h_from_unconstrained(u, d)
  lp <- ld_likelihood(p, d) +
    sum(ld_normal(p$za, 0, 1)) + sum(ld_normal(p$zb, 0, 1)) +
    sum(ld_gamma(p$nu, 2, 0.1)) + sum(ld_cauchy(p$sigma, 0, 5)) +
    sum(ld_student_t(p$mu_beta, 1, 0, 10)) + sum(ld_cauchy(p$sigma_beta, 0, 5)) +
    sum(ld_gamma(p$nu_beta, 2, 0.1)) +
    sum(ld_gamma(p$tau_beta, p$nu_beta / 2, p$nu_beta / 2)) +
    sum(ld_student_t(p$mu_alpha, 1, 0, 100)) + sum(ld_cauchy(p$sigma_alpha, 0, 5)) +
    sum(ld_gamma(p$nu_alpha, 2, 0.1)) +
    sum(ld_gamma(p$tau_alpha, p$nu_alpha / 2, p$nu_alpha / 2))
  if (jacobian) {
    bounded <- names(h_bounds)[!is.na(h_bounds)]
    lp <- lp + sum(unlist(lapply(bounded, function(v) log(p[[v]] - h_bounds[[v]]))))
  }
  lp
}

# gradient of lp_closed_h() by the fourth-order central difference
grad_fd_h <- function(u, d, jacobian, h = 1e-3) {
  vapply(seq_along(u), function(j) {
    f <- function(s) lp_closed_h(replace(u, j, u[j] + s), d, jacobian)
    (8 * (f(h) - f(-h)) - (f(2 * h) - f(-2 * h))) / (12 * h)
  }, 0)
}

# The terms of lp_closed_h() that depend on no parameter: the autodiff
# evaluation leaves these out.
parameter_free_terms_h <- function(d) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk
  half_cauchy <- -lgamma(1 / 2) - 0.5 * log(pi)          # student_t(1, ., .)
  d$N * d$Ntq * K * (-0.5 * log(pi)) +                     # likelihood, t
    2 * T * K * (-0.5 * log(2 * pi)) +                     # za, zb ~ normal(0, 1)
    (d$Ntq + 2 * T) * (2 * log(0.1) - lgamma(2)) +         # nu, nu_beta, nu_alpha
    (d$Ntq + 2 * T) * (-log(5 * pi)) +                     # sigma, sigma_beta, sigma_alpha
    T * (half_cauchy - log(10)) +                          # mu_beta
    T * (half_cauchy - log(100))                           # mu_alpha
}

# a fixed constrained point with distinct values everywhere
fixed_point_h <- function(d) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk; i <- seq_len(T)
  h_with_transformed(list(
    sigma = 0.5 + 0.25 * seq_len(d$Ntq), nu = 3 + 2 * seq_len(d$Ntq),
    mu_alpha = 0.3 * i - 0.4, sigma_alpha = 0.6 + 0.1 * i,
    tau_alpha = 0.7 + 0.2 * i, nu_alpha = 4 + i,
    mu_beta = 0.2 - 0.25 * i, sigma_beta = 0.4 + 0.15 * i,
    tau_beta = 1.2 - 0.1 * i, nu_beta = 6 + 0.5 * i,
    za = matrix(0.1 * seq_len(T * K) - 0.35, T, K),
    zb = matrix(0.45 - 0.08 * seq_len(T * K), T, K)))
}

# the flat names of the values written for a draw: the fit's own, with
# brackets (bracket = TRUE), or the model's, with full stops
h_flat_names <- function(d, transformed = TRUE, bracket = TRUE) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk
  one <- function(v, n) if (bracket) sprintf("%s[%d]", v, seq_len(n)) else
    sprintf("%s.%d", v, seq_len(n))
  two <- function(v) if (bracket) sprintf("%s[%d,%d]", v, rep(seq_len(T), K), rep(seq_len(K), each = T)) else
    sprintf("%s.%d.%d", v, rep(seq_len(T), K), rep(seq_len(K), each = T))
  c(one("sigma", d$Ntq), one("nu", d$Ntq), unlist(lapply(h_vectors, one, T)),
    two("za"), two("zb"), if (transformed) c(two("alpha"), two("beta")))
}

# Every draw (row of m, columns named as the fit names them) keeps the
# bounds, and its alpha and beta are mu + z * scale / sqrt(precision factor)
# of the same draw, to `rel` of the size of the two terms.
expect_draws_consistent <- function(m, d, label, rel = 1e-12) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk
  col <- function(v, ...) m[, sprintf(paste0(v, if (length(list(...)) == 2) "[%d,%d]" else "[%d]"), ...)]
  pos <- c(sprintf("sigma[%d]", seq_len(d$Ntq)),
           sprintf("%s[%d]", rep(c("sigma_alpha", "tau_alpha", "sigma_beta", "tau_beta"), each = T), seq_len(T)))
  one <- c(sprintf("nu[%d]", seq_len(d$Ntq)),
           sprintf("%s[%d]", rep(c("nu_alpha", "nu_beta"), each = T), seq_len(T)))
  expect_true(all(m[, pos] >= 0), label = paste(label, "lower bound 0"))
  expect_true(all(m[, one] >= 1), label = paste(label, "lower bound 1"))
  err <- 0
  for (side in c("alpha", "beta")) for (t in seq_len(T)) for (k in seq_len(K)) {
    z <- paste0("z", substr(side, 1, 1))
    mu <- col(paste0("mu_", side), t)
    term <- col(z, t, k) * col(paste0("sigma_", side), t) / sqrt(col(paste0("tau_", side), t))
    err <- max(err, abs(col(side, t, k) - (mu + term)) / pmax(1, abs(mu) + abs(term)))
  }
  expect(err <= rel, sprintf("%s: alpha or beta differs from its population by %g", label, err))
}
