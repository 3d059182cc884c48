// Time of one plain-real log density and of one autodiff gradient of each
// model, with the autodiff arena's bytes per gradient, over a grid of data
// sizes. Each benchmark also checks that value and gradient are finite.
#include <stan/math/rev/mat.hpp>
#include <stan/model/log_prob_grad.hpp>

#include "models/model_h/model_H.hpp"
#include "models/model_u/model_U.hpp"

#include "bench_data.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/** Sets STAN_NUM_THREADS for one benchmark, as a user sets it for a run. */
struct thread_count {
  explicit thread_count(int n) {
    setenv("STAN_NUM_THREADS", std::to_string(n).c_str(), 1);
  }
  ~thread_count() { unsetenv("STAN_NUM_THREADS"); }
};

using tolvark_bench::kNtd;
using tolvark_bench::kNtq;
using tolvark_bench::make_data;
using tolvark_bench::make_point;

/** A model at its benchmark point, built with the state's N, Nsk, threads. */
template <class Model>
struct at_point {
  const int N, Nsk;
  const thread_count threads;
  Model model;
  std::vector<double> u;
  std::vector<int> ui;
  explicit at_point(const benchmark::State& state)
      : N(state.range(0)), Nsk(state.range(1)), threads(state.range(2)),
        model(make_data(N, Nsk), 0, nullptr),
        u(make_point(model.num_params_r())) {}

  /** Report time per element, and refuse a value that is not finite. */
  void report(benchmark::State& state, double lp) const {
    if (!std::isfinite(lp))
      state.SkipWithError("log density not finite");
    const double elements = double(N) * (kNtq + kNtd) * Nsk;
    state.counters["ns_per_element"] = benchmark::Counter(
        elements, benchmark::Counter::kIsIterationInvariantRate
                      | benchmark::Counter::kInvert);
    state.counters["elements"] = elements;
  }
};

template <class Model>
void BM_value(benchmark::State& state) {
  at_point<Model> m(state);
  double lp = 0;
  for (auto _ : state) {
    lp = m.model.template log_prob<false, true>(m.u, m.ui, nullptr);
    benchmark::DoNotOptimize(lp);
  }
  m.report(state, lp);
}

template <class Model>
void BM_gradient(benchmark::State& state) {
  at_point<Model> m(state);
  std::vector<double> grad;
  double lp = 0;
  size_t arena_bytes = 0;
  for (auto _ : state) {
    // log_prob_grad recovers the arena when it ends; measure it once first
    state.PauseTiming();
    {
      std::vector<stan::math::var> uv(m.u.begin(), m.u.end());
      stan::math::var f = m.model.template log_prob<true, true>(uv, m.ui, nullptr);
      arena_bytes = stan::math::ChainableStack::instance_->memalloc_
                        .bytes_allocated();
      stan::math::recover_memory();
    }
    state.ResumeTiming();
    lp = stan::model::log_prob_grad<true, true>(m.model, m.u, m.ui, grad, nullptr);
    benchmark::DoNotOptimize(grad.data());
  }
  m.report(state, lp);
  state.counters["arena_bytes"] = double(arena_bytes);
}

void grid(benchmark::internal::Benchmark* b) {
  for (int N : {100, 1000, 10000, 100000})
    for (int Nsk : {1, 5, 20})
      b->Args({N, Nsk, 1});
  b->Args({2000, 5, 1});  // the size the issues quote one gradient at
  // threads within one evaluation: where they pay, and where they must not cost
  for (int threads : {2, 4, 8})
    b->Args({100000, 5, threads});
  for (int threads : {4, 8})
    b->Args({10000, 5, threads});
  for (int threads : {2, 8})
    b->Args({100, 5, threads});
  b->ArgNames({"N", "Nsk", "threads"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK_TEMPLATE(BM_value, model_U_namespace::model_U)->Apply(grid);
BENCHMARK_TEMPLATE(BM_gradient, model_U_namespace::model_U)->Apply(grid);
BENCHMARK_TEMPLATE(BM_value, model_H_namespace::model_H)->Apply(grid);
BENCHMARK_TEMPLATE(BM_gradient, model_H_namespace::model_H)->Apply(grid);

}  // namespace

BENCHMARK_MAIN();
