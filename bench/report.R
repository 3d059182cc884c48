# Turns the benchmark outputs in the folder given into one table of figures,
# printed and written to bench/RESULTS.md.
args <- commandArgs(trailingOnly = TRUE)
dir <- args[[1]]
results_md <- args[[2]]

b <- jsonlite::fromJSON(file.path(dir, "density.json"))$benchmarks
# the fastest of the repetitions: on this shared virtual machine the other
# guests only ever add time, so the minimum is the steadiest figure; the
# repetitions are interleaved across benchmarks, so one busy spell cannot
# spoil every repetition of one
if (!is.null(b$run_type)) {
  b <- b[b$run_type == "iteration", ]
  b <- do.call(rbind, lapply(split(b, b$run_name), function(r) r[which.min(r$real_time), ]))
  b$name <- b$run_name
}
parse <- regmatches(b$name, regexec("^BM_(value|gradient)<model_(U|H)_namespace::model_.>/N:([0-9]+)/Nsk:([0-9]+)/threads:([0-9]+)", b$name))
d <- data.frame(kind = sapply(parse, `[`, 2), model = sapply(parse, `[`, 3),
                N = as.integer(sapply(parse, `[`, 4)),
                Nsk = as.integer(sapply(parse, `[`, 5)),
                threads = as.integer(sapply(parse, `[`, 6)),
                us = b$real_time, ns_el = b$ns_per_element * 1e9,
                arena = if (is.null(b$arena_bytes)) NA else b$arena_bytes)
val <- d[d$kind == "value", ]
grd <- d[d$kind == "gradient", ]
m <- merge(val, grd, by = c("model", "N", "Nsk", "threads"), suffixes = c(".v", ".g"))
m <- m[order(m$model != "U", m$threads != 1, m$Nsk, m$N, m$threads), ]
tab <- data.frame(model = m$model, N = m$N, Nsk = m$Nsk, threads = m$threads,
                  elements = format(m$N * 5 * m$Nsk, scientific = FALSE),
                  value_us = round(m$us.v, 1), gradient_us = round(m$us.g, 1),
                  value_ns_per_element = round(m$ns_el.v, 1),
                  gradient_ns_per_element = round(m$ns_el.g, 1),
                  gradient_over_value = round(m$us.g / m$us.v, 2),
                  arena_MB_per_gradient = round(m$arena.g / 1e6, 3))

one <- m[m$threads == 1, ]
scal <- do.call(rbind, lapply(split(one, list(one$model, one$Nsk), drop = TRUE), function(s) {
  a <- s[s$N == 1000, ]; z <- s[s$N == 100000, ]
  if (!nrow(a) || !nrow(z)) return(NULL)
  data.frame(model = s$model[1], Nsk = s$Nsk[1],
             value_scaling = round(z$ns_el.v / a$ns_el.v, 3),
             gradient_scaling = round(z$ns_el.g / a$ns_el.g, 3))
}))

# speed-up of each thread count over one thread at the same size
many <- m[m$threads != 1, ]
speed <- do.call(rbind, lapply(seq_len(nrow(many)), function(r) {
  x <- many[r, ]
  base <- one[one$model == x$model & one$N == x$N & one$Nsk == x$Nsk, ]
  if (!nrow(base)) return(NULL)
  data.frame(model = x$model, N = x$N, Nsk = x$Nsk, threads = x$threads,
             value_speedup = round(base$us.v / x$us.v, 2),
             gradient_speedup = round(base$us.g / x$us.g, 2))
}))

md_table <- function(x) {
  if (is.null(x) || !nrow(x)) return("(not measured in this run)")
  c(paste0("| ", paste(names(x), collapse = " | "), " |"),
    paste0("|", paste(rep("---", ncol(x)), collapse = "|"), "|"),
    apply(x, 1, function(r) paste0("| ", paste(trimws(format(r)), collapse = " | "), " |")))
}

out <- c("# Benchmark results", "",
         sprintf("Run on %s, %s cores (%s), by `bench/run`.", format(Sys.time(), "%Y-%m-%d"),
                 parallel::detectCores(),
                 sub("^model name\\s*:\\s*", "", grep("^model name", readLines("/proc/cpuinfo"), value = TRUE)[1])),
         "", "## Log density and gradient (Ntq = 3, Ntd = 2)", "",
         "Plain-real `log_prob<false, true>` and the autodiff gradient `log_prob_grad<true, true>`, the fastest of 5 interleaved repetitions; an element is one observation of one outcome scored against one predictor, N x (Ntq + Ntd) x Nsk. The arena figure is what the autodiff arena holds after one gradient (its blocks grow geometrically, so it rounds the need up). Timings on this virtual machine vary by up to 15-20% between runs; read the scaling ratios with that in mind.", "",
         md_table(tab), "",
         "## Scaling: per-element cost at N = 100000 over N = 1000 (1.0 is linear)", "",
         md_table(scal), "",
         "## Threads within one evaluation: speed-up over one thread (`STAN_NUM_THREADS`)", "",
         md_table(speed), "")

samp_file <- file.path(dir, "sampling.csv")
if (file.exists(samp_file)) {
  s <- read.csv(samp_file)
  s$wall_s <- round(s$wall_s, 1); s$min_bulk_ess <- round(s$min_bulk_ess)
  s$min_ess_per_s <- round(s$min_ess_per_s, 2)
  out <- c(out, "## Sampling from R", "",
           "`rstan::sampling`, one chain of 1000 warm-up and 1000 draws, Ntq = 3, Ntd = 2, Nsk = 5, data from `simulate_tolvark(model = \"H\", seed = 11)`, `STAN_NUM_THREADS` set to the threads column; smallest bulk ESS over alpha and beta. Before the likelihood kernel, model H at N = 1000 took 713.5 s for a smallest bulk ESS of 573 (0.80 per s) with 322100 gradients.", "",
           md_table(s), "")
}
build_file <- file.path(dir, "build.csv")
if (file.exists(build_file)) {
  bc <- read.csv(build_file)
  bc$peak_MB <- round(bc$peak_kb / 1024)
  bc$peak_kb <- NULL
  out <- c(out, "## Build cost", "",
           sprintf("`R CMD INSTALL` with `tools/Makevars.user`, make -j%d; per translation unit and in total (wall time, peak resident memory).",
                   parallel::detectCores()), "",
           md_table(bc), "")
}
writeLines(out, results_md)
cat(out, sep = "\n")
