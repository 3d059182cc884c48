// With no outcomes a predictor count near 2^31 is within the size limit and
// both models hold nothing: every operation must answer without a buffer of
// Nsk values, which is checked under a memory limit far below one.
#include "support/data.hpp"

#include "models/model_h/model_H.hpp"
#include "models/model_u/model_U.hpp"

#include <stan/io/array_var_context.hpp>
#include <stan/math/rev/mat.hpp>
#include <stan/model/log_prob_grad.hpp>

#include <boost/random/additive_combine.hpp>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kNsk = 2147483647;

stan::io::array_var_context no_outcomes() {
  tolvark_test::data_builder b;
  b.int_item("N", {0}).int_item("Ntq", {0}).int_item("Ntd", {0});
  b.int_item("Ns", {1}).int_item("Nsk", {kNsk});
  b.real_item("Yq", {}, {0, 0});
  b.int_item("Yd", {}, {0, 0});
  b.real_item("X", {}, {0, size_t(kNsk)});
  return b.context();
}

/** Initial values of the model's names, each with no values. */
template <class Model>
stan::io::array_var_context empty_inits(const Model& model) {
  std::vector<std::string> names;
  std::vector<std::vector<size_t> > dims;
  model.get_param_names(names);
  model.get_dims(dims);
  return stan::io::array_var_context(names, std::vector<double>(), dims);
}

/** Every operation the services and rstan call, each with empty results. */
template <class Model>
int exercise() {
  // far below the 8 to 16 GB a buffer of Nsk values takes
  const rlim_t limit = rlim_t(2) << 30;
  struct rlimit rl = {limit, limit};
  if (setrlimit(RLIMIT_AS, &rl) != 0)
    return 3;
  Model model(no_outcomes(), 0, nullptr);
  if (model.num_params_r() != 0)
    return 4;
  std::vector<double> u;
  std::vector<int> ui;
  std::vector<double> grad;
  if (model.template log_prob<false, false>(u, ui, nullptr) != 0
      || model.template log_prob<false, true>(u, ui, nullptr) != 0
      || stan::model::log_prob_grad<true, true>(model, u, ui, grad, nullptr) != 0
      || stan::model::log_prob_grad<true, false>(model, u, ui, grad, nullptr) != 0
      || !grad.empty())
    return 5;
  boost::ecuyer1988 rng(1);
  std::vector<double> vars;
  model.write_array(rng, u, ui, vars, true, true, nullptr);
  if (!vars.empty())
    return 6;
  std::vector<double> inits;
  std::vector<int> inits_i;
  model.transform_inits(empty_inits(model), inits_i, inits, nullptr);
  if (!inits.empty())
    return 7;
  return 0;
}

class NoOutcomes : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

TEST_F(NoOutcomes, ModelUAnswersEveryCallWithinTheMemoryLimit) {
  EXPECT_EXIT(std::exit(exercise<model_U_namespace::model_U>()),
              ::testing::ExitedWithCode(0), "");
}

TEST_F(NoOutcomes, ModelHAnswersEveryCallWithinTheMemoryLimit) {
  EXPECT_EXIT(std::exit(exercise<model_H_namespace::model_H>()),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
