#include "models/common/likelihood_kernel.hpp"

#include <stan/math/prim/mat.hpp>

#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace tolvark {

namespace {

// about 60 to 120 microseconds of work on one core
const std::int64_t kChunkElements = 8192;
// at most this many chunks: plenty for the threads of one machine
const std::int64_t kMaxChunks = 256;

// Bernoulli-logit's switch to its tail forms, as in Stan Math
const double kLogitCutoff = 20.0;

// Inside these bounds the rearranged Student-t arithmetic below can neither
// overflow nor divide by zero, so it agrees with Stan Math's to a few ulps;
// outside them each element takes Stan Math's own expressions, so that
// infinities and NaNs come out as they do there.
const double kSafeLow = 1e-50;
const double kSafeHigh = 1e50;

// A sum of log1p(x) over many elements is taken as one log1p of
// q = prod(1 + x) - 1, kept in that form (q += x + q * x) so that its
// rounding is relative to q, not to 1, and small terms keep their digits:
// one std::log1p per kFold elements instead of one per element (which took
// three quarters of the time). Each fold's relative error is at most about
// kFold ulps. The arguments stay below kFactorMax and q is folded once it
// passes kFactorMax, so q * x stays below 1e200.
const double kFactorMax = 1e100;
const int kFold = 256;

/**
 * A sum of log1p(x), x >= 0, as the log1p of products folded in blocks.
 * Four products take the elements in turn, so that each waits on the one
 * before it only every fourth element.
 */
struct log1p_sum {
  double sum = 0;
  double q0 = 0, q1 = 0, q2 = 0, q3 = 0;
  int count = 0;
  void add(double x) {
    const double q = q0 + (x + q0 * x);
    q0 = q1;
    q1 = q2;
    q2 = q3;
    q3 = q;
    if (++count == kFold || q > kFactorMax)
      fold();
  }
  void fold() {
    sum += (std::log1p(q0) + std::log1p(q1)) + (std::log1p(q2) + std::log1p(q3));
    q0 = q1 = q2 = q3 = 0;
    count = 0;
  }
  double total() const {
    return sum + ((std::log1p(q0) + std::log1p(q1)) + (std::log1p(q2) + std::log1p(q3)));
  }
};

bool positive_finite(double v) { return v > 0 && std::isfinite(v); }

/**
 * One chunk's sums for one outcome: the value, then (with partials) the
 * derivatives by sigma, nu, alpha[0..Nsk) and beta[0..Nsk). Student-t terms
 * that are the same for every element are left to the caller.
 */
struct slot {
  double* sums;
  int* first_bad;  ///< first failing row, or N when none
};

/** Per-outcome Student-t quantities that do not vary by element. */
struct student_outcome {
  double nu, sigma, half_nu_plus_half, inv_nu, inv_sigma, dmu_factor;
  bool safe;
  explicit student_outcome(double nu_, double sigma_)
      : nu(nu_), sigma(sigma_), half_nu_plus_half(0.5 * nu_ + 0.5),
        inv_nu(1.0 / nu_), inv_sigma(1.0 / sigma_),
        dmu_factor((nu_ + 1.0) / (sigma_ * sigma_ * nu_)),
        safe(sigma_ > kSafeLow && sigma_ < kSafeHigh && nu_ > kSafeLow
             && nu_ < kSafeHigh) {}
};

/**
 * One outcome's Student-t terms over rows [begin, end). K is the number of
 * predictors when fixed at compile time (1), else 0. An element whose
 * location is far from its observation, or whose outcome's scale or degrees
 * of freedom are extreme, takes Stan Math's expressions; so do the failing
 * ones, which this also finds.
 */
template <bool partials, int K>
void student_rows(const data_list& data, int q, const double* a,
                  const double* b, const student_outcome& o, int begin,
                  int end, slot out) {
  const int Nsk = K > 0 ? K : data.Nsk, Ntq = data.Ntq;
  const double* X = data.X.data();
  const double* Y = data.Yq.data();
  const double hn5 = o.half_nu_plus_half, nu = o.nu, sigma = o.sigma,
               inv_nu = o.inv_nu, inv_sigma = o.inv_sigma,
               dmu_factor = o.dmu_factor, nu_plus_one = o.nu + 1.0;
  // every element takes Stan Math's expressions when the outcome's are extreme
  const double diff_max = o.safe ? kSafeHigh : 0.0;
  // The partials by location gather diff / (1 + s) and are scaled by
  // dmu_factor once at the end; an element taken term for term adds its
  // own partial divided by that factor (1 for an extreme outcome, where
  // every element is).
  const double scale = o.safe ? dmu_factor : 1.0;
  const double inv_scale = 1.0 / scale;
  // lp, d_nu and d_sigma gather the elements taken term for term; logs and
  // ratios (the sum of s / (1 + s)), the rest
  double lp = 0, d_sigma = 0, d_nu = 0, ratios = 0;
  log1p_sum logs;
  // with one predictor the partials stay in registers
  double local[2] = {0, 0};
  double* d_alpha = K == 1 ? local : out.sums + 3;
  double* d_beta = K == 1 ? local + 1 : d_alpha + Nsk;
  for (int i = begin; i < end; ++i) {
    const double y = Y[static_cast<std::size_t>(i) * Ntq + q];
    const double* x = X + static_cast<std::size_t>(i) * Nsk;
    for (int k = 0; k < Nsk; ++k) {
      const double mu = a[k] + x[k] * b[k];
      const double diff = y - mu;
      const double z = diff * inv_sigma;
      const double s = z * z * inv_nu;
      // false for a NaN or infinite y or mu as well
      if (std::fabs(diff) < diff_max && s < kFactorMax) {
        logs.add(s);
        if (partials) {
          const double r = 1.0 / (1.0 + s);
          const double g = diff * r;
          d_alpha[k] += g;
          d_beta[k] += g * x[k];
          ratios += s * r;
        }
        continue;
      }
      if (std::isnan(y) || !std::isfinite(mu)) {
        *out.first_bad = i;
        goto finish;
      }
      // Stan Math's expressions, term for term
      const double t = (diff / sigma) * (diff / sigma) / nu;
      const double l = std::log1p(t);
      lp -= hn5 * l;
      if (partials) {
        const double d_mu
            = -(hn5 / (1.0 + t) * (2.0 * (mu - y) / (sigma * sigma * nu)));
        d_alpha[k] += d_mu * inv_scale;
        d_beta[k] += d_mu * x[k] * inv_scale;
        d_nu += -0.5 * l + hn5 * (1.0 / (1.0 + t) * t * inv_nu);
        d_sigma += nu_plus_one / (1.0 + t) * (t * inv_sigma);
      }
    }
  }
finish:
  const double l_sum = logs.total();
  out.sums[0] = lp - hn5 * l_sum;
  if (partials) {
    out.sums[1] = d_sigma + nu_plus_one * inv_sigma * ratios;
    out.sums[2] = d_nu + hn5 * inv_nu * ratios - 0.5 * l_sum;
    if (K == 1) {
      out.sums[3] = local[0];
      out.sums[4] = local[1];
    }
    for (int k = 0; k < 2 * Nsk; ++k)
      out.sums[3 + k] *= scale;
  }
}

/**
 * One outcome's Bernoulli-logit terms over rows [begin, end), with Stan
 * Math's arithmetic; K as for student_rows.
 */
template <bool partials, int K>
void bernoulli_rows(const data_list& data, int d, const double* a,
                    const double* b, int begin, int end, slot out) {
  const int Nsk = K > 0 ? K : data.Nsk, Ntd = data.Ntd;
  const double* X = data.X.data();
  const int* Y = data.Yd.data();
  double lp = 0;
  log1p_sum logs;  // of exp(-ntheta) between the cutoffs
  double local[2] = {0, 0};
  double* d_alpha = K == 1 ? local : out.sums + 3;
  double* d_beta = K == 1 ? local + 1 : d_alpha + Nsk;
  for (int i = begin; i < end; ++i) {
    const int n = Y[static_cast<std::size_t>(i) * Ntd + d];
    if (n != 0 && n != 1) {
      *out.first_bad = i;
      goto finish;
    }
    const double* x = X + static_cast<std::size_t>(i) * Nsk;
    const double sign = 2 * n - 1;
    for (int k = 0; k < Nsk; ++k) {
      const double theta = a[k] + x[k] * b[k];
      const double ntheta = sign * theta;
      double d_theta;
      // false for a NaN as well
      if (ntheta >= -kLogitCutoff && ntheta <= kLogitCutoff) {
        const double e = std::exp(-ntheta);
        logs.add(e);
        d_theta = sign * e / (e + 1);
      } else if (ntheta > kLogitCutoff) {
        const double e = std::exp(-ntheta);
        lp -= e;
        d_theta = -e;
      } else if (ntheta < -kLogitCutoff) {
        lp += ntheta;
        d_theta = sign;
      } else {
        *out.first_bad = i;
        goto finish;
      }
      if (partials) {
        d_alpha[k] += d_theta;
        d_beta[k] += d_theta * x[k];
      }
    }
  }
finish:
  out.sums[0] = lp - logs.total();
  if (partials && K == 1) {
    out.sums[3] = local[0];
    out.sums[4] = local[1];
  }
}

/** One outcome's terms over rows [begin, end), by its kind and Nsk. */
template <bool partials>
void outcome_rows(const data_list& data, int t, const double* a,
                  const double* b, const std::vector<student_outcome>& student,
                  int begin, int end, slot out) {
  const bool one = data.Nsk == 1;
  if (t < data.Ntq) {
    if (one)
      student_rows<partials, 1>(data, t, a, b, student[t], begin, end, out);
    else
      student_rows<partials, 0>(data, t, a, b, student[t], begin, end, out);
  } else if (one) {
    bernoulli_rows<partials, 1>(data, t - data.Ntq, a, b, begin, end, out);
  } else {
    bernoulli_rows<partials, 0>(data, t - data.Ntq, a, b, begin, end, out);
  }
}

/** A task arena of `threads` threads, kept for the calling thread's use. */
tbb::task_arena& arena_of(int threads) {
  thread_local std::unique_ptr<tbb::task_arena> arena;
  thread_local int size = 0;
  if (!arena || size != threads) {
    arena.reset(new tbb::task_arena(threads));
    size = threads;
  }
  return *arena;
}

}  // namespace

int likelihood_chunk_rows(const data_list& data) {
  const std::int64_t N = std::max(data.N, 1);
  const std::int64_t per_row = static_cast<std::int64_t>(data.outcomes()) * data.Nsk;
  if (per_row == 0)
    return static_cast<int>(N);
  // enough elements per chunk, and few enough chunks that their sums (of
  // 2 Nsk + 3 values per outcome) stay small beside the data
  const std::int64_t rows = std::max((kChunkElements + per_row - 1) / per_row,
                                     (N + kMaxChunks - 1) / kMaxChunks);
  return static_cast<int>(std::min(rows, N));
}

void evaluate_likelihood(const data_list& data, const likelihood_values& values,
                         bool partials, bool constants, int threads,
                         likelihood_result& result) {
  const int N = data.N, Ntq = data.Ntq, Nsk = data.Nsk;
  const int outcomes = data.outcomes();
  const int rows = likelihood_chunk_rows(data);
  // in 64 bits: N may be 2147483647
  const int chunks = static_cast<int>((static_cast<std::int64_t>(N) + rows - 1) / rows);
  const std::size_t stride = partials ? 3 + 2 * static_cast<std::size_t>(Nsk) : 1;
  // a cache line (8 doubles) of space between chunks, so that threads
  // summing neighbouring chunks never write to one line
  const std::size_t chunk_stride = outcomes * stride + 8;

  std::vector<student_outcome> student;
  student.reserve(Ntq);
  std::vector<int> first_bad(static_cast<std::size_t>(chunks) * outcomes, N);
  std::vector<char> skip(outcomes, 0);
  for (int q = 0; q < Ntq; ++q) {
    student.emplace_back(values.nu[q], values.sigma[q]);
    // fails at its first term; nothing later in the outcome matters
    if (!positive_finite(values.nu[q]) || !positive_finite(values.sigma[q])) {
      skip[q] = 1;
      first_bad[q] = 0;
    }
  }

  thread_local std::vector<double> scratch;
  scratch.assign(static_cast<std::size_t>(chunks) * chunk_stride, 0.0);
  double* sums = scratch.data();

  auto run_chunk = [&](int c) {
    const int begin = static_cast<int>(static_cast<std::int64_t>(c) * rows);
    const int end = static_cast<int>(
        std::min<std::int64_t>(N, static_cast<std::int64_t>(begin) + rows));
    for (int t = 0; t < outcomes; ++t) {
      if (skip[t])
        continue;
      const std::size_t at = static_cast<std::size_t>(c) * outcomes + t;
      slot out{sums + c * chunk_stride + t * stride, &first_bad[at]};
      const double* a = values.alpha + static_cast<std::size_t>(t) * Nsk;
      const double* b = values.beta + static_cast<std::size_t>(t) * Nsk;
      if (partials)
        outcome_rows<true>(data, t, a, b, student, begin, end, out);
      else
        outcome_rows<false>(data, t, a, b, student, begin, end, out);
    }
  };
  // Stan's reader takes any positive count; TBB cannot make an arena of,
  // say, 1e8 threads, and more threads than cores only cost
  if (threads > 1 && chunks > 1)
    threads = std::min(threads, tbb::info::default_concurrency());
  if (threads <= 1 || chunks <= 1) {
    for (int c = 0; c < chunks; ++c)
      run_chunk(c);
  } else {
    arena_of(threads).execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<int>(0, chunks, 1),
          [&](const tbb::blocked_range<int>& r) {
            for (int c = r.begin(); c < r.end(); ++c)
              run_chunk(c);
          },
          tbb::simple_partitioner());
    });
  }

  // the first failure in statement order: the earliest row, then outcome
  result.failed = false;
  int bad_row = N, bad_outcome = 0;
  for (int t = 0; t < outcomes; ++t)
    for (int c = 0; c < chunks; ++c) {
      const int row = first_bad[static_cast<std::size_t>(c) * outcomes + t];
      if (row < bad_row) {
        bad_row = row;
        bad_outcome = t;
      }
      if (row < N)
        break;  // later chunks hold later rows
    }
  if (bad_row < N) {
    result.failed = true;
    result.row = bad_row;
    result.outcome = bad_outcome;
    return;
  }

  const double elements = static_cast<double>(N) * Nsk;
  const std::size_t n_ab = static_cast<std::size_t>(outcomes) * Nsk;
  if (partials)
    result.partials.assign(2 * n_ab + 2 * static_cast<std::size_t>(Ntq), 0.0);
  double total = 0;
  for (int t = 0; t < outcomes; ++t) {
    double lp = 0, d_sigma = 0, d_nu = 0;
    double* d_alpha = partials ? &result.partials[t * static_cast<std::size_t>(Nsk)] : nullptr;
    double* d_beta = partials ? d_alpha + n_ab : nullptr;
    for (int c = 0; c < chunks; ++c) {
      const double* s = sums + c * chunk_stride + t * stride;
      lp += s[0];
      if (partials) {
        d_sigma += s[1];
        d_nu += s[2];
        for (int k = 0; k < Nsk; ++k) {
          d_alpha[k] += s[3 + k];
          d_beta[k] += s[3 + Nsk + k];
        }
      }
    }
    if (t < Ntq) {
      // the terms every element of the outcome shares, once for them all
      const double nu = values.nu[t], sigma = values.sigma[t];
      const double half_nu = 0.5 * nu;
      double shared = stan::math::lgamma(half_nu + 0.5)
                      - stan::math::lgamma(half_nu) - 0.5 * std::log(nu)
                      - std::log(sigma);
      if (constants)
        shared += stan::math::NEG_LOG_SQRT_PI;
      lp += elements * shared;
      if (partials) {
        d_nu += elements
                * (0.5 * stan::math::digamma(half_nu + 0.5)
                   - 0.5 * stan::math::digamma(half_nu) - 0.5 / nu);
        d_sigma -= elements / sigma;
        result.partials[2 * n_ab + t] = d_sigma;
        result.partials[2 * n_ab + Ntq + t] = d_nu;
      }
    }
    total += lp;
  }
  result.value = total;
}

void raise_likelihood_error(const data_list& data, const likelihood_values& values,
                            int row, int outcome) {
  const int Nsk = data.Nsk;
  Eigen::VectorXd loc(Nsk);
  const double* a = values.alpha + static_cast<std::size_t>(outcome) * Nsk;
  const double* b = values.beta + static_cast<std::size_t>(outcome) * Nsk;
  const double* x = data.X.data() + static_cast<std::size_t>(row) * Nsk;
  for (int k = 0; k < Nsk; ++k)
    loc(k) = a[k] + x[k] * b[k];
  // the density itself raises its own message for the failing term
  if (outcome < data.Ntq)
    stan::math::student_t_lpdf<false>(data.Yq(row, outcome), values.nu[outcome],
                                      loc, values.sigma[outcome]);
  else
    stan::math::bernoulli_logit_lpmf<false>(data.Yd(row, outcome - data.Ntq), loc);
  throw std::logic_error("likelihood: a term failed no check of its density");
}

}  // namespace tolvark
