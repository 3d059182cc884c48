// The likelihood kernel on its own: how it cuts the observations into
// chunks, the digits of terms far below one, and thread counts beyond the
// machine's.
#include "models/common/likelihood_kernel.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

tolvark::data_list sizes(int N, int Ntq, int Ntd, int Nsk) {
  tolvark::data_list d;
  d.N = N;
  d.Ntq = Ntq;
  d.Ntd = Ntd;
  d.Nsk = Nsk;
  return d;
}

struct chunk_case {
  int N, Ntq, Ntd, Nsk;
  int rows;  ///< 8192 elements a chunk, at most 256 chunks, at most N rows
};

TEST(LikelihoodChunks, RowsPerChunkFollowTheShapeAndBoundTheChunkCount) {
  const std::vector<chunk_case> cases = {
      {100, 3, 2, 5, 100},               // one chunk: 2500 elements
      {10000, 3, 2, 5, 328},             // ceil(8192 / 25)
      {100000, 3, 2, 5, 391},            // ceil(100000 / 256) chunks capped
      {4000, 10, 0, 1000, 16},           // wide rows: 250 chunks, not 4000
      {INT_MAX, 1, 0, 1, 8388608},       // ceil(INT_MAX / 256), no overflow
      {5, 0, 0, 3, 5}};                  // no outcomes
  for (const chunk_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N=" << c.N << " Nsk=" << c.Nsk);
    const int rows = tolvark::likelihood_chunk_rows(sizes(c.N, c.Ntq, c.Ntd, c.Nsk));
    EXPECT_EQ(rows, c.rows);
    EXPECT_LE((static_cast<std::int64_t>(c.N) + rows - 1) / rows, 256);
  }
}

/** N observations of one dichotomous outcome, all 1, at predictor 0. */
tolvark::data_list all_ones(int N) {
  tolvark::data_list d = sizes(N, 0, 1, 1);
  d.Yd = tolvark::rows_i::Ones(N, 1);
  d.X = tolvark::rows_d::Zero(N, 1);
  return d;
}

TEST(LikelihoodKernel, WellPredictedBernoulliTermsKeepTheirDigits) {
  // -N log1p(exp(-alpha)), or -N exp(-alpha) past the cutoff of 20; the
  // smaller a term, the more a sum of logs of 1 + e would lose of it
  const int N = 20000;
  const tolvark::data_list d = all_ones(N);
  for (double alpha : {-3.0, 2.0, 15.0, 19.5, 20.0, 25.0}) {
    SCOPED_TRACE(alpha);
    const double beta = 0;
    const tolvark::likelihood_values v{&alpha, &beta, nullptr, nullptr};
    tolvark::likelihood_result r;
    tolvark::evaluate_likelihood(d, v, true, true, 1, r);
    ASSERT_FALSE(r.failed);
    const double want = alpha > 20 ? -N * std::exp(-alpha)
                                   : -N * std::log1p(std::exp(-alpha));
    // 20000 sums in a row allow some 1e-13; a log of 1 + e lost 3e-10 here
    EXPECT_NEAR(r.value, want, 1e-12 * std::fabs(want));
    // d/dalpha of each term: exp(-alpha) / (1 + exp(-alpha)), as Stan
    // Math writes it past the cutoff: -exp(-alpha)
    const double e = std::exp(-alpha);
    const double slope = alpha > 20 ? -N * e : N * (e / (e + 1));
    EXPECT_NEAR(r.partials[0], slope, 1e-12 * std::fabs(slope));
  }
}

TEST(LikelihoodKernel, AThreadCountBeyondTheCoresGivesTheOneThreadResult) {
  // several chunks of Student-t and Bernoulli-logit terms
  const int N = 40000;
  tolvark::data_list d = sizes(N, 1, 1, 2);
  d.Yq.resize(N, 1);
  d.Yd.resize(N, 1);
  d.X.resize(N, 2);
  for (int i = 0; i < N; ++i) {
    d.Yq(i, 0) = std::sin(0.37 * i);
    d.Yd(i, 0) = i % 3 == 0;
    d.X(i, 0) = std::cos(0.11 * i);
    d.X(i, 1) = 0.001 * (i % 97) - 0.05;
  }
  const double alpha[] = {0.1, -0.2, 0.3, 0.05}, beta[] = {0.4, 0.2, -0.6, 1.0};
  const double sigma = 1.3, nu = 4.5;
  const tolvark::likelihood_values v{alpha, beta, &sigma, &nu};
  tolvark::likelihood_result one, many;
  tolvark::evaluate_likelihood(d, v, true, false, 1, one);
  tolvark::evaluate_likelihood(d, v, true, false, 100000000, many);
  EXPECT_EQ(many.value, one.value);
  EXPECT_EQ(many.partials, one.partials);
}

}  // namespace
