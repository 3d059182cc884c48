// Runs a fixed number of log density or gradient evaluations of one model,
// for instruction counts under callgrind and profiles under perf:
//   evaluations U|H value|gradient N Nsk repeats
#include <stan/math/rev/mat.hpp>
#include <stan/model/log_prob_grad.hpp>

#include "models/model_h/model_H.hpp"
#include "models/model_u/model_U.hpp"

#include "bench_data.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

template <class Model>
double run(bool gradient, int N, int Nsk, int repeats) {
  Model model(tolvark_bench::make_data(N, Nsk), 0, nullptr);
  std::vector<double> u = tolvark_bench::make_point(model.num_params_r());
  std::vector<int> ui;
  std::vector<double> grad;
  double total = 0;
  for (int r = 0; r < repeats; ++r)
    total += gradient
                 ? stan::model::log_prob_grad<true, true>(model, u, ui, grad, nullptr)
                 : model.template log_prob<false, true>(u, ui, nullptr);
  return total;
}

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: evaluations U|H value|gradient N Nsk repeats\n");
    return 2;
  }
  const bool gradient = std::string(argv[2]) == "gradient";
  const int N = std::atoi(argv[3]), Nsk = std::atoi(argv[4]),
            repeats = std::atoi(argv[5]);
  const double total
      = std::string(argv[1]) == "U"
            ? run<model_U_namespace::model_U>(gradient, N, Nsk, repeats)
            : run<model_H_namespace::model_H>(gradient, N, Nsk, repeats);
  std::printf("%a\n", total);
  return 0;
}
