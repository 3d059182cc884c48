# A valid data list with deterministic values: Yq[i, q] = 0.1 * (i + 2q),
# Yd alternating 0 and 1, X[i, k] = 0.2 * (i - k) + 0.05.
make_data <- function(N = 4L, Ntq = 2L, Ntd = 1L, Nsk = 3L) {
  i <- seq_len(N)
  list(N = as.integer(N), Ntq = as.integer(Ntq), Ntd = as.integer(Ntd),
       Ns = as.integer(Nsk), Nsk = as.integer(Nsk),
       Yq = matrix(outer(i, seq_len(Ntq), function(i, q) 0.1 * (i + 2 * q)),
                   N, Ntq),
       Yd = matrix(as.integer(outer(i, seq_len(Ntd), function(i, d) (i + d) %% 2)),
                   N, Ntd),
       X = matrix(outer(i, seq_len(Nsk), function(i, k) 0.2 * (i - k) + 0.05),
                  N, Nsk))
}

no_op <- function() NULL
