/*
 * Builds the inputs that the benchmark programs share: a data context of chosen size and an
 * unconstrained point. Each function seeds its own engine, so neither result depends on call
 * order.
 */
#ifndef TOLVARK_BENCH_BENCH_DATA_HPP
#define TOLVARK_BENCH_BENCH_DATA_HPP

#include <stan/io/array_var_context.hpp>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>

#include <vector>

namespace tolvark_bench {

const int kNtq = 3;
const int kNtd = 2;

/** Simulated data of the given size; the same for every run. */
inline stan::io::array_var_context make_data(int N, int Nsk) {
  boost::random::mt19937 rng(20261221);
  boost::random::normal_distribution<double> normal;
  std::vector<double> yq, x;
  std::vector<int> yd;
  // X, Yq and Yd draw in turn from one engine, so reordering these loops changes the data. The row
  // index runs fastest, giving the column-major order that read_rows expects.
  for (int k = 0; k < Nsk; ++k)
    for (int i = 0; i < N; ++i)
      x.push_back(normal(rng));
  for (int q = 0; q < kNtq; ++q)
    for (int i = 0; i < N; ++i)
      yq.push_back(normal(rng));
  for (int d = 0; d < kNtd; ++d)
    for (int i = 0; i < N; ++i)
      yd.push_back(normal(rng) > 0 ? 1 : 0);
  std::vector<size_t> n_ntq{size_t(N), size_t(kNtq)},
      n_ntd{size_t(N), size_t(kNtd)}, n_nsk{size_t(N), size_t(Nsk)};
  // Values are laid end to end in the order of the names: with N=10 and Nsk=5, Yq takes the first
  // 30 and X the next 50.
  std::vector<double> vals_r(yq);
  vals_r.insert(vals_r.end(), x.begin(), x.end());
  std::vector<int> vals_i{N, kNtq, kNtd, Nsk, Nsk};
  vals_i.insert(vals_i.end(), yd.begin(), yd.end());
  return stan::io::array_var_context(
      {"Yq", "X"}, vals_r, {n_ntq, n_nsk},
      {"N", "Ntq", "Ntd", "Ns", "Nsk", "Yd"}, vals_i, {{}, {}, {}, {}, {}, n_ntd});
}

/** A point near the centre of the posterior's support. */
inline std::vector<double> make_point(size_t n) {
  boost::random::mt19937 rng(7);
  boost::random::normal_distribution<double> normal(0, 0.3);
  std::vector<double> u(n);
  for (double& v : u)
    v = normal(rng);
  return u;
}

}  // namespace tolvark_bench

#endif
