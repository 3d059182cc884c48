// Prints, in hexadecimal floating point, each model's plain-real log
// density (with and without the Jacobian), autodiff log density and
// gradient at fixed points: a change meant to speed the models up must
// leave every line of this output as it was (bench/fingerprint.txt).
#include <stan/math/rev/mat.hpp>
#include <stan/model/log_prob_grad.hpp>

#include "models/model_h/model_H.hpp"
#include "models/model_u/model_U.hpp"

#include "bench_data.hpp"

#include <cstdio>
#include <vector>

template <class Model>
void print_fingerprint(const char* name, int N, int Nsk) {
  Model model(tolvark_bench::make_data(N, Nsk), 0, nullptr);
  std::vector<double> u = tolvark_bench::make_point(model.num_params_r());
  std::vector<int> ui;
  std::vector<double> grad;
  double plain = model.template log_prob<false, false>(u, ui, nullptr);
  double plain_jac = model.template log_prob<false, true>(u, ui, nullptr);
  double ad = stan::model::log_prob_grad<true, true>(model, u, ui, grad, nullptr);
  std::printf("%s N=%d Nsk=%d plain=%a plain_jacobian=%a autodiff=%a\n", name,
              N, Nsk, plain, plain_jac, ad);
  std::printf("%s N=%d Nsk=%d gradient=", name, N, Nsk);
  for (double g : grad)
    std::printf("%a ", g);
  std::printf("\n");
}

int main() {
  for (int N : {10, 1000})
    for (int Nsk : {1, 5}) {
      print_fingerprint<model_U_namespace::model_U>("U", N, Nsk);
      print_fingerprint<model_H_namespace::model_H>("H", N, Nsk);
    }
  return 0;
}
