# The textbook log densities, with every constant term, and the likelihood
# that both models share: outcome t of observation i is scored once per
# predictor k, at location alpha[t, k] + X[i, k] * beta[t, k].

ld_student_t <- function(y, nu, mu, s)
  lgamma((nu + 1) / 2) - lgamma(nu / 2) - 0.5 * log(nu * pi) - log(s) -
    (nu + 1) / 2 * log1p(((y - mu) / s)^2 / nu)
ld_bernoulli_logit <- function(y, eta) -log1p(exp(-(2 * y - 1) * eta))
ld_gamma <- function(x, shape, rate)
  shape * log(rate) - lgamma(shape) + (shape - 1) * log(x) - rate * x
ld_cauchy <- function(x, loc, s) -log(pi * s) - log1p(((x - loc) / s)^2)
ld_normal <- function(x, mu, s) -0.5 * log(2 * pi) - log(s) - 0.5 * ((x - mu) / s)^2

# location matrix (N by Nsk) of outcome t, from alpha and beta as outcomes
# by predictors matrices
location <- function(p, d, t)
  matrix(rep(p$alpha[t, ], each = d$N), d$N, d$Nsk) +
    d$X * matrix(rep(p$beta[t, ], each = d$N), d$N, d$Nsk)

# Student-t for the quantitative outcomes, Bernoulli-logit for the
# dichotomous ones
ld_likelihood <- function(p, d) {
  lp <- 0
  for (q in seq_len(d$Ntq))
    lp <- lp + sum(ld_student_t(d$Yq[, q], p$nu[q], location(p, d, q), p$sigma[q]))
  for (dd in seq_len(d$Ntd))
    lp <- lp + sum(ld_bernoulli_logit(d$Yd[, dd], location(p, d, d$Ntq + dd)))
  lp
}

# deterministic points of the unconstrained space, without touching R's
# random state
point <- function(n, phase) 0.8 * sin(seq_len(n) * 1.7 + phase)

# |x - y| <= rel * max(1, |y|), elementwise worst case
expect_rel_close <- function(x, y, rel, label = NULL) {
  x <- as.vector(x); y <- as.vector(y)
  expect_identical(length(x), length(y), label = label)
  err <- if (length(y)) max(abs(x - y)) / max(1, abs(y)) else 0
  expect(is.finite(err) && err <= rel,
         sprintf("%s: relative difference %g exceeds %g", label, err, rel))
}
