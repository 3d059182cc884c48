# Model U's log density written out in R from the textbook densities of
# helper-densities.R, with every constant term, and its gradient with
# respect to the unconstrained point. Layout of the unconstrained point:
# alpha[1, 1..Nsk], alpha[2, ...], ..., then beta the same way, then
# log(sigma), then log(nu - 1).

# the constrained point, as R matrices (outcomes by predictors) and vectors
to_unconstrained <- function(p)
  c(as.vector(t(p$alpha)), as.vector(t(p$beta)), log(p$sigma), log(p$nu - 1))

from_unconstrained <- function(u, d) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk; n <- T * K
  list(alpha = matrix(u[seq_len(n)], T, K, byrow = TRUE),
       beta = matrix(u[n + seq_len(n)], T, K, byrow = TRUE),
       sigma = exp(u[2 * n + seq_len(d$Ntq)]),
       nu = exp(u[2 * n + d$Ntq + seq_len(d$Ntq)]) + 1)
}

lp_closed <- function(u, d, jacobian) {
  p <- from_unconstrained(u, d)
  lp <- ld_likelihood(p, d) + sum(ld_gamma(p$nu, 2, 0.1)) +
    sum(ld_cauchy(p$sigma, 0, 5)) + sum(ld_student_t(p$beta, 1, 0, 10)) +
    sum(ld_student_t(p$alpha, 1, 0, 100))
  if (jacobian) lp <- lp + sum(log(p$sigma)) + sum(log(p$nu - 1))
  lp
}

grad_closed <- function(u, d, jacobian) {
  p <- from_unconstrained(u, d)
  ga <- -2 * p$alpha / (100^2 + p$alpha^2)
  gb <- -2 * p$beta / (10^2 + p$beta^2)
  gs <- -2 * p$sigma / (5^2 + p$sigma^2)
  gn <- 1 / p$nu - 0.1
  for (q in seq_len(d$Ntq)) {
    s <- p$sigma[q]; nu <- p$nu[q]
    z <- (d$Yq[, q] - location(p, d, q)) / s
    r <- z^2 / nu
    dmu <- (nu + 1) * z / (s * nu * (1 + r))
    ga[q, ] <- ga[q, ] + colSums(dmu)
    gb[q, ] <- gb[q, ] + colSums(dmu * d$X)
    gs[q] <- gs[q] + sum(-1 / s + (nu + 1) * r / (s * (1 + r)))
    gn[q] <- gn[q] + sum(0.5 * digamma((nu + 1) / 2) - 0.5 * digamma(nu / 2) -
                         0.5 / nu - 0.5 * log1p(r) +
                         (nu + 1) * r / (2 * nu * (1 + r)))
  }
  for (dd in seq_len(d$Ntd)) {
    t <- d$Ntq + dd
    deta <- d$Yd[, dd] - 1 / (1 + exp(-location(p, d, t)))
    ga[t, ] <- ga[t, ] + colSums(deta)
    gb[t, ] <- gb[t, ] + colSums(deta * d$X)
  }
  c(as.vector(t(ga)), as.vector(t(gb)),
    gs * p$sigma + jacobian, gn * (p$nu - 1) + jacobian)
}

# The terms of lp_closed() that depend on no parameter: the autodiff
# evaluation leaves these out.
parameter_free_terms <- function(d) {
  T <- d$Ntq + d$Ntd
  d$N * d$Ntq * d$Nsk * (-0.5 * log(pi)) +                 # likelihood, t
    d$Ntq * (2 * log(0.1) - lgamma(2)) +                   # nu ~ gamma(2, 0.1)
    d$Ntq * (-log(5 * pi)) +                               # sigma ~ cauchy(0, 5)
    T * d$Nsk * (-lgamma(1 / 2) - 0.5 * log(pi) - log(10)) +   # beta prior
    T * d$Nsk * (-lgamma(1 / 2) - 0.5 * log(pi) - log(100))    # alpha prior
}

# a fixed constrained point for data of Ntq + Ntd outcomes and Nsk
# predictors, with distinct values everywhere
fixed_point <- function(d) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk
  list(alpha = matrix(0.1 * seq_len(T * K) - 0.3, T, K),
       beta = matrix(0.05 * seq_len(T * K) - 0.2, T, K),
       sigma = 0.5 + 0.25 * seq_len(d$Ntq),
       nu = 3 + 2 * seq_len(d$Ntq))
}

# the values that model U writes for a draw, each array with the outcome
# index fastest
u_flat <- function(p) c(as.vector(p$alpha), as.vector(p$beta), p$sigma, p$nu)

# the flat names of those values as the fit names them, with brackets
u_flat_names <- function(d) {
  T <- d$Ntq + d$Ntd; K <- d$Nsk
  two <- function(v) sprintf("%s[%d,%d]", v, rep(seq_len(T), K), rep(seq_len(K), each = T))
  c(two("alpha"), two("beta"), sprintf("sigma[%d]", seq_len(d$Ntq)),
    sprintf("nu[%d]", seq_len(d$Ntq)))
}

# Every draw (row of m, columns named as the fit names them) keeps the bounds.
expect_draws_in_bounds_u <- function(m, d, label, ...) {
  expect_true(all(m[, sprintf("sigma[%d]", seq_len(d$Ntq))] > 0),
              label = paste(label, "lower bound 0"))
  expect_true(all(m[, sprintf("nu[%d]", seq_len(d$Ntq))] > 1),
              label = paste(label, "lower bound 1"))
}
