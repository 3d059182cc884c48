# Each model as a row of the tests' tables: its fit class and Stan model,
# the facts read off its declarations, and what R works out for it without
# the model (helper-logdensity-u.R, helper-logdensity-h.R).

model_rows <- list(
  U = list(
    name = "U", class = model_U, stan = function() stanmodels$U,
    names = c("alpha", "beta", "sigma", "nu"),
    dims = function(Ntq, T, Nsk) list(c(T, Nsk), c(T, Nsk), Ntq, Ntq),
    # values written per draw beyond the unconstrained count
    extra_written = function(T, Nsk) 0,
    lp = lp_closed, grad = grad_closed, free = parameter_free_terms,
    from_unconstrained = from_unconstrained, to_unconstrained = to_unconstrained,
    fixed_point = fixed_point, init_list = identity, flat = u_flat,
    flat_names = u_flat_names, check_draws = expect_draws_in_bounds_u,
    # the statement that refuses a Yd value other than 0 and 1
    bernoulli_line = 30L),
  H = list(
    name = "H", class = model_H, stan = function() stanmodels$H,
    names = c("sigma", "nu", "mu_alpha", "sigma_alpha", "tau_alpha", "nu_alpha",
              "mu_beta", "sigma_beta", "tau_beta", "nu_beta", "za", "zb",
              "alpha", "beta"),
    dims = function(Ntq, T, Nsk)
      c(list(Ntq, Ntq), rep(list(T), 8), rep(list(c(T, Nsk)), 4)),
    extra_written = function(T, Nsk) 2 * T * Nsk,   # alpha and beta
    lp = lp_closed_h, grad = grad_fd_h, free = parameter_free_terms_h,
    from_unconstrained = h_from_unconstrained, to_unconstrained = h_to_unconstrained,
    fixed_point = fixed_point_h, init_list = h_init_list, flat = h_flat,
    flat_names = h_flat_names, check_draws = expect_draws_consistent,
    bernoulli_line = 49L))
