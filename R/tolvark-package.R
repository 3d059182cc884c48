#' tolvark: Bayesian regressions of several quantitative and dichotomous
#' outcomes
#'
#' Two models, U and H, for `Ntq` quantitative and `Ntd` dichotomous
#' outcomes observed on `N` units, each unit with `Nsk` predictor values.
#' They are compiled with the package and used through [stanmodels] (with
#' rstan's sampling, optimizing and vb) or through the fit classes
#' [model_U] and [model_H].
#'
#' @section Per-predictor scoring: Outcomes are numbered 1 to
#'   `Ntq + Ntd`, quantitative first. For every outcome t and predictor k the
#'   models have an intercept `alpha[t, k]` and a slope `beta[t, k]`. Each
#'   observation of an outcome is scored once per predictor, against that
#'   predictor's own intercept and slope: observation i of quantitative
#'   outcome q contributes, for each k,
#'   \deqn{\log t_{\nu_q}(y_{iq} \mid \alpha_{qk} + \beta_{qk} x_{ik}, \sigma_q),}{log Student-t(y[i, q] | nu[q], alpha[q, k] + beta[q, k] x[i, k], sigma[q]),}
#'   and observation i of dichotomous outcome d (outcome `Ntq + d`)
#'   contributes, for each k, the Bernoulli log likelihood with logit
#'   \eqn{\alpha_{tk} + \beta_{tk} x_{ik}}{alpha[t, k] + beta[t, k] x[i, k]}.
#'   The predictors are never combined in one linear predictor: `alpha[t, k]`
#'   and `beta[t, k]` are the intercept and slope of outcome t's regression on
#'   predictor k alone, and the scale `sigma[q]` and degrees of freedom
#'   `nu[q]` of the Student-t noise are shared by outcome q's `Nsk`
#'   regressions. With one predictor this is an ordinary robust (Student-t)
#'   or logistic regression per outcome. With several, each observation
#'   counts `Nsk` times, so the posterior is narrower than a joint model's
#'   would be, most of all for `sigma` and `nu`; [simulate_tolvark()] says
#'   what the models then estimate.
#'
#' @section Model U: Fixed, wide priors: `alpha[t, k]` Cauchy(0, 100),
#'   `beta[t, k]` Cauchy(0, 10), `sigma[q]` half-Cauchy(0, 5) and `nu[q]`
#'   Gamma(2, 0.1) (shape, rate) restricted to `nu[q] >= 1`.
#'   Outcomes and predictors share nothing but `sigma` and `nu`.
#'
#' @section Model H: Hierarchical over the predictors: for each outcome t, the
#'   `Nsk` intercepts are a sample from a Student-t population with location
#'   `mu_alpha[t]`, scale `sigma_alpha[t]` and `nu_alpha[t]` degrees of
#'   freedom, written as a scale mixture of normals,
#'   \deqn{\alpha_{tk} = \mu^\alpha_t + z^a_{tk} \sigma^\alpha_t / \sqrt{\tau^\alpha_t},}{alpha[t, k] = mu_alpha[t] + za[t, k] * sigma_alpha[t] / sqrt(tau_alpha[t]),}
#'   with standard-normal innovations `za[t, k]` and a precision factor
#'   `tau_alpha[t]` ~ Gamma(`nu_alpha[t] / 2`, `nu_alpha[t] / 2`); the slopes
#'   likewise from `mu_beta`, `sigma_beta`, `tau_beta`, `nu_beta` and `zb`.
#'   Priors: `mu_alpha` Cauchy(0, 100), `mu_beta` Cauchy(0, 10), the scales
#'   half-Cauchy(0, 5), the degrees of freedom Gamma(2, 0.1) on `nu >= 1`,
#'   and `sigma`, `nu` as in model U. Note that one precision factor serves
#'   all `Nsk` members of a population, so the members are not independent
#'   Student-t draws, and that only `sigma_alpha / sqrt(tau_alpha)` is told by
#'   the members; the two apart, and `nu_alpha`, rest on their priors. `alpha`
#'   and `beta` are written with every draw, after the parameters.
#'
#' @section The data list: A named list, as [tolvark_data()] and
#'   [simulate_tolvark()] return it:
#'   \describe{
#'   \item{`N`, `Ntq`, `Ntd`, `Ns`, `Nsk`}{R integers (`3L`, not `3`): the
#'     number of observations, of quantitative and of dichotomous outcomes,
#'     and of predictors. `Ns` is read and checked for type and shape, but
#'     not used.}
#'   \item{`Yq`}{an `N` by `Ntq` numeric matrix of the quantitative outcomes.}
#'   \item{`Yd`}{an `N` by `Ntd` integer matrix of 0 and 1.}
#'   \item{`X`}{an `N` by `Nsk` numeric matrix of the predictor values.}
#'   }
#'   Every array must be a matrix, also with 0 or 1 rows or columns.
#'
#' @section Sampling model H well: The data shape matters more than the
#'   sampler's settings. Each population has `Nsk` members, so with one
#'   predictor the population of an outcome's intercepts has one member:
#'   its location and scale are told apart by the priors alone, and the
#'   Cauchy and half-Cauchy priors leave NUTS long trajectories through their
#'   tails. With several predictors the populations are told by their
#'   members, and H samples well at rstan's defaults. Measured with 4 chains
#'   of 1000 warm-up and 1000 draws, in parallel, on data from
#'   `simulate_tolvark(N, Ntq = 2, Ntd = 1, Nsk, model = "H", seed = 1)`;
#'   R-hat and bulk ESS (rank-normalised) over every value written,
#'   `lp__` included; the times were taken while other runs shared the
#'   15-core machine, so they compare only roughly:
#'   \tabular{lllll}{
#'   data \tab settings \tab R-hat max \tab bulk ESS min \tab divergences, time \cr
#'   N = 150, Nsk = 1 \tab adapt_delta 0.8, max_treedepth 8 (500 + 500 draws) \tab 1.47 \tab 8 \tab 26 of 2000, 1726 at the maximum depth; 58 s \cr
#'   N = 150, Nsk = 1 \tab adapt_delta 0.95, max_treedepth 10 \tab 1.18 \tab 15 \tab 1 of 4000, 3938 at the maximum depth; 511 s \cr
#'   N = 100, Nsk = 2 \tab adapt_delta 0.9 \tab 1.010 \tab 586 \tab 53 of 4000 (1.3 percent); 169 s \cr
#'   N = 100, Nsk = 4 \tab adapt_delta 0.9 \tab 1.011 \tab 497 \tab 17 of 4000 (0.43 percent); 30 s \cr
#'   N = 100, Nsk = 8 (seed 2) \tab adapt_delta 0.8 (default) \tab 1.004 \tab 1106 \tab 0 of 4000; 28 s \cr
#'   N = 100, Nsk = 8 \tab adapt_delta 0.9 \tab 1.004 \tab 1107 \tab 1 of 4000; 24 s \cr
#'   N = 100, Nsk = 8 \tab adapt_delta 0.99 \tab 1.004 \tab 870 \tab 0 of 4000; 62 s \cr
#'   N = 400, Nsk = 8 \tab adapt_delta 0.9 \tab 1.006 \tab 710 \tab 0 of 4000; 283 s \cr
#'   }
#'   So: give H several predictors (8 here converge at every setting tried;
#'   4 fall just short, at R-hat 1.011); keep `adapt_delta` at 0.8 to 0.9,
#'   since a higher one lengthens the
#'   trajectories for no better ESS; more observations make each gradient
#'   dearer and the trajectories longer, for the same ESS. With one
#'   predictor no setting tried converges, and a larger `max_treedepth` buys
#'   time, not convergence: such data are better served by model U. The
#'   main job (`tools/run-main`) runs H at N = 100, Nsk = 8, adapt_delta 0.9.
#'
#' @useDynLib tolvark
#' @import methods
#' @import Rcpp
#' @importFrom rstan sampling
#' @keywords internal
"_PACKAGE"
