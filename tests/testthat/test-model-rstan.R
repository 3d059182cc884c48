# Both models through rstan's services, one table over the models, on data
# with Ntq = 2, Ntd = 1 and Nsk = 3 simulated from each model's own story.
# Few iterations, and for model H a small tree depth, since only the service
# itself is under test here.

service_data <- lapply(c(U = "U", H = "H"), function(model)
  simulate_tolvark(N = 60, Ntq = 2L, Ntd = 1L, Nsk = 3L, model = model, seed = 4)$data)
service <- list(U = list(iter = 300, max_treedepth = 10),
                H = list(iter = 200, max_treedepth = 6))

run_sampler <- function(m, ..., iter = service[[m$name]]$iter, chains = 1, seed = 2,
                        control = list())
  quiet(rstan::sampling(m$stan(), data = service_data[[m$name]], iter = iter,
                        chains = chains, seed = seed, refresh = 0,
                        control = modifyList(list(max_treedepth = service[[m$name]]$max_treedepth),
                                             control), ...))

# what each fit writes per draw, as it names them
drawn_names <- function(m) c(m$flat_names(service_data[[m$name]]), "lp__")

test_that("NUTS with a diagonal metric draws every value named with brackets and adapts one positive scale per unconstrained parameter", {
  for (m in model_rows) {
    d <- service_data[[m$name]]
    n <- length(m$to_unconstrained(m$fixed_point(d)))
    fit <- run_sampler(m, control = list(metric = "diag_e"))
    expect_identical(fit@mode, 0L, label = m$name)
    a <- as.array(fit)
    expect_identical(dim(a), c(as.integer(service[[m$name]]$iter / 2), 1L, length(drawn_names(m))),
                     label = m$name)
    expect_identical(dimnames(a)$parameters, drawn_names(m), label = m$name)
    expect_true(all(is.finite(a)), label = m$name)
    draws <- as.matrix(fit)
    expect_gt(min(apply(draws[, seq_len(n)], 2, function(x) length(unique(x)))), 50)
    m$check_draws(draws, d, paste(m$name, "diag_e draws"))
    metric <- inverse_metric(fit)
    expect_identical(dim(metric), c(1L, as.integer(n)), label = m$name)
    expect_true(all(metric > 0), label = m$name)
    sp <- rstan::get_sampler_params(fit)[[1]]
    expect_identical(colnames(sp),
                     c("accept_stat__", "stepsize__", "treedepth__",
                       "n_leapfrog__", "divergent__", "energy__"), label = m$name)
    expect_true(all(sp[, "treedepth__"] <= service[[m$name]]$max_treedepth), label = m$name)
  }
})

test_that("NUTS with a dense metric adapts a full symmetric inverse metric", {
  for (m in model_rows) {
    n <- length(m$to_unconstrained(m$fixed_point(service_data[[m$name]])))
    fit <- run_sampler(m, control = list(metric = "dense_e"), iter = 300)   # warmup long enough to adapt
    expect_identical(fit@mode, 0L, label = m$name)
    expect_identical(dimnames(as.array(fit))$parameters, drawn_names(m), label = m$name)
    metric <- inverse_metric(fit)
    expect_identical(dim(metric), c(n, n), label = m$name)
    expect_equal(metric, t(metric), label = m$name)
    expect_true(all(eigen(metric, symmetric = TRUE, only.values = TRUE)$values > 0),
                label = m$name)
    expect_true(any(metric[upper.tri(metric)] != 0), label = m$name)
    m$check_draws(as.matrix(fit), service_data[[m$name]], paste(m$name, "dense_e draws"))
  }
})

test_that("static HMC draws with integration times instead of tree depths", {
  for (m in model_rows) {
    fit <- run_sampler(m, algorithm = "HMC", iter = 100)
    expect_identical(fit@mode, 0L, label = m$name)
    expect_identical(dimnames(as.array(fit))$parameters, drawn_names(m), label = m$name)
    expect_identical(colnames(rstan::get_sampler_params(fit)[[1]]),
                     c("accept_stat__", "stepsize__", "int_time__", "energy__"),
                     label = m$name)
    expect_true(all(is.finite(as.matrix(fit))), label = m$name)
    m$check_draws(as.matrix(fit), service_data[[m$name]], paste(m$name, "HMC draws"))
  }
})

test_that("Fixed_param repeats the given initial point, with what it writes, in every draw", {
  for (m in model_rows) {
    p <- m$fixed_point(service_data[[m$name]])
    fit <- run_sampler(m, algorithm = "Fixed_param", init = list(m$init_list(p)), iter = 20)
    draws <- as.matrix(fit)
    expect_identical(colnames(draws), drawn_names(m), label = m$name)
    expected <- m$flat(p)
    expect_identical(ncol(draws), length(expected) + 1L, label = m$name)
    for (r in seq_len(nrow(draws)))
      expect_equal(unname(draws[r, seq_along(expected)]), expected, tolerance = 1e-12,
                   label = m$name)
  }
})

test_that("user initial values given as a list start each chain where given", {
  # a second point, far from the first
  other <- list(
    U = function(p) modifyList(p, list(alpha = -p$alpha, sigma = c(2, 0.3), nu = c(1.5, 30))),
    H = function(p) h_with_transformed(modifyList(p, list(
      mu_alpha = -p$mu_alpha, sigma = c(2, 0.3), nu = c(1.5, 30), tau_beta = c(3, 0.2, 1),
      zb = -p$zb))))
  for (m in model_rows) {
    p1 <- m$fixed_point(service_data[[m$name]])
    p2 <- other[[m$name]](p1)
    fit <- run_sampler(m, init = list(m$init_list(p1), m$init_list(p2)), chains = 2, iter = 40)
    expect_identical(fit@mode, 0L, label = m$name)
    inits <- rstan::get_inits(fit)
    for (ch in 1:2) {
      given <- list(p1, p2)[[ch]]
      expect_identical(names(inits[[ch]]), m$names, label = m$name)
      for (v in m$names)
        expect_equal(as.vector(inits[[ch]][[v]]), as.vector(given[[v]]),
                     tolerance = 1e-12, label = sprintf("%s chain %d %s", m$name, ch, v))
    }
  }
})

test_that("cores = 2 gives the same draws as cores = 1 for the same seed", {
  for (m in model_rows) {
    one <- run_sampler(m, chains = 2, iter = 100, seed = 9, cores = 1)
    two <- run_sampler(m, chains = 2, iter = 100, seed = 9, cores = 2)
    expect_identical(as.array(two), as.array(one), label = m$name)
    expect_false(identical(as.array(one)[, 1, ], as.array(one)[, 2, ]), label = m$name)
  }
})

test_that("the gradient test passes with tight tolerances at a given point", {
  for (m in model_rows) {
    d <- service_data[[m$name]]
    out <- capture.output(
      fit <- rstan::sampling(m$stan(), data = d, test_grad = TRUE, seed = 3, chains = 1,
                             init = list(m$init_list(m$fixed_point(d))),
                             control = list(epsilon = 1e-6, error = 1e-6)))
    expect_identical(fit@mode, 1L, label = m$name)
    expect_identical(fit@sim$num_failed, 0L, label = m$name)
    expect_true(any(grepl(sprintf("TESTING GRADIENT FOR MODEL '%s'", m$name), out,
                          fixed = TRUE)), label = m$name)
  }
})

test_that("the stanfit's parameter-space methods and log density agree with R's arithmetic", {
  for (m in model_rows) {
    d <- service_data[[m$name]]
    fit <- run_sampler(m, algorithm = "Fixed_param", iter = 2)
    p <- m$fixed_point(d)
    n <- length(m$to_unconstrained(p))
    expect_identical(rstan::get_num_upars(fit), as.integer(n), label = m$name)
    u <- rstan::unconstrain_pars(fit, m$init_list(p))
    expect_equal(u, m$to_unconstrained(p), tolerance = 1e-14, label = m$name)
    back <- rstan::constrain_pars(fit, u)
    expect_identical(names(back), m$names, label = m$name)
    for (v in names(back))
      expect_equal(as.vector(back[[v]]), as.vector(p[[v]]), tolerance = 1e-13,
                   label = paste(m$name, v))
    expect_identical(dim(back$alpha), c(3L, 3L), label = m$name)
    u1 <- point(n, 0.1); u2 <- point(n, 1.1)
    for (jac in c(FALSE, TRUE)) {
      lab <- sprintf("%s, jacobian %s", m$name, jac)
      lp1 <- rstan::log_prob(fit, u1, adjust_transform = jac, gradient = TRUE)
      lp2 <- rstan::log_prob(fit, u2, adjust_transform = jac)
      expect_rel_close(lp1 - lp2, m$lp(u1, d, jac) - m$lp(u2, d, jac), 1e-8,
                       label = paste(lab, "difference"))
      expect_rel_close(attr(lp1, "gradient"), m$grad(u1, d, jac), 1e-8,
                       label = paste(lab, "log_prob gradient"))
      glp <- rstan::grad_log_prob(fit, u1, adjust_transform = jac)
      expect_rel_close(glp, m$grad(u1, d, jac), 1e-8, label = paste(lab, "grad_log_prob"))
      expect_rel_close(attr(glp, "log_prob"), lp1, 1e-14,
                       label = paste(lab, "grad_log_prob value"))
    }
  }
})

test_that("print and summary list every drawn value with the draws' mean and sd", {
  for (m in model_rows) {
    fit <- run_sampler(m, iter = 100)
    names <- drawn_names(m)
    printed <- capture.output(print(fit))
    for (nm in names)
      expect_true(any(startsWith(trimws(printed), nm)), label = paste(m$name, nm))
    s <- rstan::summary(fit)$summary
    expect_setequal(rownames(s), names)   # rstan lists them row by row
    draws <- as.matrix(fit)
    expect_equal(s[names, "mean"], colMeans(draws), tolerance = 1e-12, label = m$name)
    expect_equal(s[names, "sd"], apply(draws, 2, sd), tolerance = 1e-12, label = m$name)
  }
})

test_that("an initial value outside its bound ends the run without draws or crash", {
  bad <- list(
    U = list(set = function(p) modifyList(p, list(sigma = c(-1, 1))),
             message = "Error transforming variable sigma: lb_free: Lower bounded variable is -1, but must be greater than or equal to 0"),
    H = list(set = function(p) { p$tau_alpha[2] <- -0.5; p },
             message = "Error transforming variable tau_alpha: lb_free: Lower bounded variable is -0.5, but must be greater than or equal to 0"))
  for (m in model_rows) {
    d <- service_data[[m$name]]
    b <- bad[[m$name]]
    init <- list(b$set(m$init_list(m$fixed_point(d))))
    res <- run_child(sprintf('
      out <- capture.output(fit <- rstan::sampling(stanmodels$%s, data = input$data,
        init = input$init, chains = 1, iter = 40, refresh = 10, seed = 1))
      list(out = out, mode = fit@mode, n = length(fit@sim))', m$name),
      input = list(data = d, init = init))
    v <- expect_child_ok(res, m$name)
    if (is.null(v)) next
    expect_true(any(grepl("Unrecoverable error evaluating the log probability at the initial value.",
                          v$out, fixed = TRUE)), label = m$name)
    expect_true(any(grepl(b$message, v$out, fixed = TRUE)), label = m$name)
    expect_false(any(grepl("Rejecting initial value", v$out, fixed = TRUE)), label = m$name)
    expect_false(identical(v$mode, 0L), label = m$name)
    expect_identical(v$n, 0L, label = m$name)
  }
})

# rstan reads ADVI's draws back from a text file of six significant digits
test_that("ADVI mean-field and full-rank give named draws within the bounds and a mean that fits the model", {
  mean_fits <- list(
    # near the mode
    U = function(fit, d) {
      mode <- to_unconstrained(rstan::optimizing(stanmodels$U, data = d, seed = 1,
                                                 as_vector = FALSE)$par)
      est <- to_unconstrained(fit@sim$est)
      expect_lt(max(abs(est[1:18] - mode[1:18])), 0.5)
    },
    # alpha and beta from the population
    H = function(fit, d) {
      est <- fit@sim$est
      expect_equal(est$alpha, h_transform(est$mu_alpha, est$za, est$sigma_alpha, est$tau_alpha),
                   tolerance = 1e-4)
      expect_equal(est$beta, h_transform(est$mu_beta, est$zb, est$sigma_beta, est$tau_beta),
                   tolerance = 1e-4)
    })
  for (m in model_rows) for (alg in c("meanfield", "fullrank")) {
    d <- service_data[[m$name]]
    lab <- paste(m$name, alg)
    fit <- quiet(rstan::vb(m$stan(), data = d, algorithm = alg, seed = 1, refresh = 0,
                           output_samples = 200))
    expect_identical(fit@mode, 0L, label = lab)
    expect_identical(fit@stan_args[[1]]$algorithm, alg)
    draws <- as.matrix(fit)
    expect_identical(dim(draws), c(200L, length(drawn_names(m))), label = lab)
    expect_identical(colnames(draws), drawn_names(m), label = lab)
    expect_true(all(is.finite(draws)), label = lab)
    m$check_draws(draws, d, paste(lab, "draws"), rel = 1e-4)
    mean_fits[[m$name]](fit, d)
  }
})
