quiet <- function(expr) suppressWarnings(expr)   # rstan's convergence notes

# the inverse metric printed after adaptation, one row per printed line
inverse_metric <- function(fit) {
  info <- strsplit(rstan::get_adaptation_info(fit)[[1]], "\n")[[1]]
  rows <- info[seq(grep("inverse mass matrix", info) + 1, length(info))]
  rows <- rows[grepl(",", rows)]
  do.call(rbind, lapply(strsplit(sub("^# ", "", rows), ", "), as.numeric))
}
