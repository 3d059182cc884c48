// With no predictors, alpha and beta are arrays of empty vectors: however
// many outcomes there are, every operation must cost nothing per outcome.
#include "support/data.hpp"
#include "support/messages.hpp"

#include "models/model_u/model_U.hpp"

#include <boost/random/additive_combine.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

using model_U_namespace::current_line;
using model_U_namespace::model_U;

TEST(ModelUEmptyArrays, LargestOutcomeCountWithoutPredictorsCostsNothing) {
  const int max = std::numeric_limits<int>::max();
  stan::io::array_var_context data
      = tolvark_test::sizes_only(0, max, 0).context();
  model_U model(data, 0);
  ASSERT_EQ(model.num_params_r(), 0U);

  std::vector<double> u;
  std::vector<int> ui;
  EXPECT_EQ((model.log_prob<false, true>(u, ui)), 0.0);
  // the per-outcome priors leave the line where their passes would
  EXPECT_EQ(current_line, 39);

  boost::ecuyer1988 rng(1);
  std::vector<double> out{1.0};
  model.write_array(rng, u, ui, out);
  EXPECT_TRUE(out.empty());

  std::vector<size_t> empty_array{size_t(max), 0}, none{0};
  stan::io::array_var_context inits({"alpha", "beta", "sigma", "nu"},
                                    std::vector<double>(),
                                    {empty_array, empty_array, none, none});
  std::vector<double> r{1.0};
  model.transform_inits(inits, ui, r);
  EXPECT_TRUE(r.empty());
}
