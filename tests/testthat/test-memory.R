# Memory use over many fits, in one child R process (helper-child.R): 1000
# fits of models U and H built and dropped with 10 gradients each, the
# process's resident memory (VmRSS) sampled after gc() every 50 fits; then
# large fits held, dropped and built again to see that R's collector frees
# what a dropped fit held.

memory_code <- r"---(
status_kb <- function(field) {
  line <- grep(paste0("^", field, ":"), readLines("/proc/self/status"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line))
}
rss_kb <- function() { gc(); gc(); status_kb("VmRSS") }
classes <- list(U = model_U, H = model_H)
small <- list(U = make_data(N = 6L, Ntq = 2L, Ntd = 1L, Nsk = 2L),
              H = make_data(N = 6L, Ntq = 1L, Ntd = 2L, Nsk = 2L))
n_grad <- 0L
one_fit <- function(i) {
  m <- if (i %% 2 == 1) "U" else "H"
  f <- new(classes[[m]], small[[m]], i, no_op)
  u <- seq(-0.3, 0.3, length.out = f$num_pars_unconstrained())
  s <- 0
  for (k in 1:10) {
    s <- s + sum(f$grad_log_prob(u * k / 10, TRUE))
    n_grad <<- n_grad + 1L
  }
  s
}

# Settle the allocator and the autodiff stack, then use up the free memory
# that the allocator keeps resident, so that later growth shows in VmRSS:
# blocks are added until VmRSS grows by (nearly) what they take.
for (i in 1:200) one_fit(i)
soak <- list()
for (size in c(32768, 1024)) {
  prev <- rss_kb()
  for (k in 1:200) {
    for (j in 1:100) soak[[length(soak) + 1]] <- raw(size)
    now <- rss_kb()
    grown <- now - prev
    prev <- now
    if (grown >= 0.9 * size * 100 / 1024) break
  }
}
n_grad <- 0L

n_fits <- 1000L
every <- 50L
rss <- numeric(n_fits / every + 1)
rss[1] <- rss_kb()
gsum <- 0
for (i in seq_len(n_fits)) {
  gsum <- gsum + one_fit(i)
  if (i %% every == 0) rss[i / every + 1] <- rss_kb()
}

# Large fits: each holds its own copy of 50000 observations (1.4 MB).
big <- make_data(N = 50000L, Ntq = 1L, Ntd = 1L, Nsk = 2L)
base <- rss_kb()
cells_before <- gc()[, 1]
finalized <- 0L
hold <- vector("list", 40)
for (j in 1:40) {
  e <- new.env()
  e$fit <- new(classes[[1 + j %% 2]], big, j, no_op)
  reg.finalizer(e, function(e) finalized <<- finalized + 1L)
  hold[[j]] <- e
}
held <- rss_kb()
rm(hold, e)
dropped <- rss_kb()
cells_after <- gc()[, 1]
hold <- lapply(1:40, function(j) new(classes[[1 + j %% 2]], big, j, no_op))
again <- rss_kb()
rm(hold)
final <- rss_kb()
list(rss = rss, gsum = gsum, n_grad = n_grad, base = base, held = held,
     dropped = dropped, again = again, final = final, finalized = finalized,
     cells_before = cells_before, cells_after = cells_after)
)---"

memory_env <- new.env()
memory_result <- function() {
  if (is.null(memory_env$res)) memory_env$res <- run_child(memory_code)
  memory_env$res
}

test_that("resident memory stops growing over 1000 fits and 10000 gradients", {
  v <- expect_child_ok(memory_result(), "memory child")
  if (is.null(v)) return()
  expect_identical(v$n_grad, 10000L)
  expect_true(is.finite(v$gsum))
  rss <- v$rss
  mid <- (length(rss) + 1) / 2
  first <- rss[mid] - rss[1]
  second <- rss[length(rss)] - rss[mid]
  # A leak of L KB per fit grows each half by about 500 L KB; after the
  # settling above, allocator noise stays far below 256 KB.
  expect(second <= min(512, 0.5 * max(first, 0) + 256),
         sprintf("VmRSS grew by %.0f KB over the first 500 fits and by %.0f KB over the second 500 (samples, KB above the first: %s)",
                 first, second, paste(rss - rss[1], collapse = " ")))
})

test_that("gc() releases the fits dropped from R", {
  v <- expect_child_ok(memory_result(), "memory child")
  if (is.null(v)) return()
  footprint <- v$held - v$base
  # the held fits show: 40 copies of 1.4 MB of data
  expect(footprint >= 0.5 * 40 * 1400,
         sprintf("40 large fits added only %.0f KB", footprint))
  expect_identical(v$finalized, 40L)
  # R objects: back where they were
  expect(all(v$cells_after - v$cells_before <= c(2000, 20000)),
         sprintf("cells in use grew by %s", paste(v$cells_after - v$cells_before,
                                                  collapse = " and ")))
  # 40 new fits reuse the memory of the dropped ones
  expect(v$again - v$held <= 0.1 * footprint,
         sprintf("40 new fits after dropping 40 took VmRSS from %.0f to %.0f KB (the first 40 took it from %.0f)",
                 v$dropped, v$again, v$base))
  expect(v$final <= v$again,
         sprintf("VmRSS rose from %.0f to %.0f KB when the second 40 fits were dropped",
                 v$again, v$final))
})
