// Model U's written values and their flat names, and the round trip back
// through the initial values.
// Stan Math (through the data builder) before Eigen, for its autodiff plugins.
#include "support/data.hpp"
#include "support/messages.hpp"
#include "support/small_model_u.hpp"
#include "models/model_u/model_U.hpp"

#include <boost/random/additive_combine.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using model_U_namespace::model_U;
using tolvark_test::make_data;

// Evaluates model U's write_array at made-up unconstrained points and checks the constrained
// values, their order and the names that go with them. The unconstrained vector holds one
// outcome's coefficients after another, whereas the written values run over the outcomes first, so
// most expectations here are about that reordering. The helpers make the points, the calls and the
// expected names, and several tests compare two calls with each other. The last test sends written
// values back through transform_inits and expects the starting point again.
typedef boost::random::ecuyer1988 rng_t;
typedef std::vector<std::string> names_t;

// Returns what write_array leaves in vars. Each call seeds its own engine alike, so two calls at
// the same point differ only in their flags.
std::vector<double> write(const model_U& m, std::vector<double> u,
                          bool tparams = true, bool gqs = true) {
  rng_t rng(7);
  std::vector<int> params_i;
  std::vector<double> vars = {-1, -2, -3};  // discarded by the call
  m.write_array(rng, u, params_i, vars, tparams, gqs);
  return vars;
}

// Evenly spaced, distinct values starting at -1.3. A longer ramp begins with exactly the values of
// a shorter one, which the test with surplus values relies on.
std::vector<double> ramp(size_t n) {
  std::vector<double> u(n);
  for (size_t j = 0; j < n; ++j)
    u[j] = 0.25 * j - 1.3;
  return u;
}

// The expected names, spelled out element by element.
names_t expected_names(int outcomes, int Nsk, int Ntq) {
  // The outcome index is written first but runs fastest, being the inner loop: for two outcomes
  // the list starts alpha.1.1, alpha.2.1, alpha.1.2.
  names_t names;
  for (const char* v : {"alpha", "beta"})
    for (int k = 1; k <= Nsk; ++k)
      for (int t = 1; t <= outcomes; ++t)
        names.push_back(std::string(v) + "." + std::to_string(t) + "." +
                        std::to_string(k));
  for (const char* v : {"sigma", "nu"})
    for (int q = 1; q <= Ntq; ++q)
      names.push_back(std::string(v) + "." + std::to_string(q));
  return names;
}

// Ntq = Ntd = 1, Nsk = 3: 14 unconstrained values
class ModelUWriteArray : public tolvark_test::SmallModelU {};

TEST_F(ModelUWriteArray, ValuesRunOutcomeFastestAndAreConstrained) {
  ASSERT_EQ(model_->num_params_r(), 14u);
  const std::vector<double> u = ramp(14);
  const std::vector<double> vars = write(*model_, u);
  // Outcome t and predictor k (from 0) of alpha come from u[3 * t + k], and beta's start six
  // further on, so the second written value is u[3]. sigma is exp(u), and nu is exp(u) + 1 because
  // of its lower bound of 1.
  const std::vector<double> expected
      = {u[0], u[3], u[1], u[4],  u[2], u[5],  u[6],
         u[9], u[7], u[10], u[8], u[11], std::exp(u[12]),
         std::exp(u[13]) + 1};
  ASSERT_EQ(vars.size(), expected.size());
  for (size_t n = 0; n < 12; ++n)
    EXPECT_EQ(vars[n], expected[n]) << n;
  EXPECT_NEAR(vars[12], expected[12], 1e-15);
  EXPECT_NEAR(vars[13], expected[13], 1e-15);

  names_t names;
  // Spelled out as literals, so that the order is also pinned without the expected_names helper.
  model_->constrained_param_names(names);
  EXPECT_EQ(names, names_t({"alpha.1.1", "alpha.2.1", "alpha.1.2", "alpha.2.2",
                            "alpha.1.3", "alpha.2.3", "beta.1.1", "beta.2.1",
                            "beta.1.2", "beta.2.2", "beta.1.3", "beta.2.3",
                            "sigma.1", "nu.1"}));
}

TEST_F(ModelUWriteArray, FlagsChangeNeitherValuesNorNames) {
  const std::vector<double> u = ramp(14);
  const std::vector<double> reference = write(*model_, u, false, false);
  const names_t expected = expected_names(2, 3, 1);
  for (bool tparams : {false, true})
    for (bool gqs : {false, true}) {
      SCOPED_TRACE(std::to_string(tparams) + std::to_string(gqs));
      EXPECT_EQ(write(*model_, u, tparams, gqs), reference);
      // Declared afresh for each combination, since the name functions append to what they are
      // given.
      names_t constrained, unconstrained;
      model_->constrained_param_names(constrained, tparams, gqs);
      model_->unconstrained_param_names(unconstrained, tparams, gqs);
      EXPECT_EQ(constrained, expected);
      // The unconstrained names keep the written order too, so a name's position is not an index
      // into u: name 1 is alpha.2.1, while u[1] belongs to alpha.1.2.
      EXPECT_EQ(unconstrained, expected);
    }
}

TEST_F(ModelUWriteArray, NamesFollowExistingEntries) {
  names_t constrained = {"lp__", "x"}, unconstrained = {"y"};
  model_->constrained_param_names(constrained);
  model_->unconstrained_param_names(unconstrained);
  names_t expected = {"lp__", "x"};
  for (const std::string& n : expected_names(2, 3, 1))
    expected.push_back(n);
  EXPECT_EQ(constrained, expected);
  expected.erase(expected.begin(), expected.begin() + 2);
  expected.insert(expected.begin(), "y");
  EXPECT_EQ(unconstrained, expected);
}

// The engine and the stream are taken but not used, and no line is stored.
TEST_F(ModelUWriteArray, EngineAndStreamAreLeftAlone) {
  std::vector<double> u = ramp(14);
  // untouched has rng's seed and shows whether a draw advanced the state; other has a different
  // seed and shows whether the values depend on the engine.
  rng_t rng(12345), untouched(12345), other(99);
  std::vector<int> params_i;
  std::vector<double> with_rng, with_other;
  std::stringstream out;
  model_U_namespace::current_line = 5;
  model_->write_array(rng, u, params_i, with_rng, true, true, &out);
  EXPECT_EQ(model_U_namespace::current_line, 5);  // stores no line
  model_->write_array(other, u, params_i, with_other, true, true, &out);
  EXPECT_TRUE(rng == untouched);
  EXPECT_EQ(with_rng, with_other);
  EXPECT_TRUE(out.str().empty());
}

TEST_F(ModelUWriteArray, ShortVectorIsRefusedAndWritesNothing) {
  // 13 lacks only nu, 2 stops inside alpha's first outcome, and 0 supplies nothing.
  for (size_t length : {13, 2, 0}) {
    SCOPED_TRACE(length);
    std::vector<double> u = ramp(length);
    rng_t rng(1);
    std::vector<int> params_i;
    std::vector<double> vars = {5.0, 6.0};
    EXPECT_THROW(model_->write_array(rng, u, params_i, vars),
                 std::runtime_error);
    // The old contents are gone although the call failed, unlike transform_inits, which keeps the
    // caller's vectors on a refusal.
    EXPECT_TRUE(vars.empty());
  }
}

TEST_F(ModelUWriteArray, ValuesPastTheCountAreNotRead) {
  // Three more values than the model needs are accepted and must not influence the result.
  std::vector<double> longer = ramp(17);
  EXPECT_EQ(write(*model_, longer), write(*model_, ramp(14)));
}

TEST(ModelUWriteArraySizes, ScaleAndDegreesAtZeroAndUnderflow) {
  stan::io::array_var_context data = make_data(2, 2, 0, 1).context();
  model_U model(data, 0);
  // alpha[1..2], beta[1..2], then sigma and nu
  const std::vector<double> vars
      = write(model, {0.5, 0.6, 0.7, 0.8, 0.0, -800.0, 0.0, -800.0});
  ASSERT_EQ(vars.size(), 8u);
  EXPECT_EQ(vars[4], 1.0);
  // exp(-800) is too small for a double and becomes 0, so sigma lands on its bound; nu likewise
  // becomes 0 + 1 = 1. Neither is refused.
  EXPECT_EQ(vars[5], 0.0);
  EXPECT_EQ(vars[6], 2.0);
  EXPECT_EQ(vars[7], 1.0);
}

TEST(ModelUWriteArraySizes, EmptyBlocksAddNoValuesAndNoNames) {
  {
    SCOPED_TRACE("no predictors");
    stan::io::array_var_context data = make_data(2, 2, 1, 0).context();
    model_U model(data, 0);
    // Without predictors alpha and beta vanish, and the vector starts directly with the two
    // sigmas, followed by the two nus.
    const std::vector<double> u = {0.3, -0.4, 1.2, 0.1};
    const std::vector<double> vars = write(model, u);
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_NEAR(vars[0], std::exp(0.3), 1e-15);
    EXPECT_NEAR(vars[1], std::exp(-0.4), 1e-15);
    EXPECT_NEAR(vars[2], std::exp(1.2) + 1, 1e-15);
    EXPECT_NEAR(vars[3], std::exp(0.1) + 1, 1e-15);
    names_t names;
    model.constrained_param_names(names);
    EXPECT_EQ(names, names_t({"sigma.1", "sigma.2", "nu.1", "nu.2"}));
  }
  {
    SCOPED_TRACE("no predictors and no quantitative outcomes");
    stan::io::array_var_context data = make_data(2, 0, 2, 0).context();
    model_U model(data, 0);
    // Empty output also means that the leftovers write puts in vars were cleared, even with
    // nothing to store.
    EXPECT_TRUE(write(model, {}).empty());
    names_t constrained = {"kept"}, unconstrained = {"kept"};
    model.constrained_param_names(constrained);
    model.unconstrained_param_names(unconstrained);
    EXPECT_EQ(constrained, names_t({"kept"}));
    EXPECT_EQ(unconstrained, names_t({"kept"}));
  }
}

TEST(ModelUWriteArraySizes, IndicesHaveNoLeadingZeros) {
  stan::io::array_var_context data = make_data(2, 5, 7, 2).context();
  model_U model(data, 0);
  names_t names;
  model.constrained_param_names(names);
  // Two coefficient arrays of 5 + 7 = 12 outcomes by 2 predictors, plus five sigmas and five nus:
  // 58 names.
  ASSERT_EQ(names.size(), 2u * 12 * 2 + 2 * 5);
  EXPECT_EQ(names[0], "alpha.1.1");
  EXPECT_EQ(names[8], "alpha.9.1");
  EXPECT_EQ(names[9], "alpha.10.1");
  EXPECT_EQ(names[11], "alpha.12.1");
  EXPECT_EQ(names[12], "alpha.1.2");
  EXPECT_EQ(names, expected_names(12, 2, 5));
  names_t unconstrained;
  model.unconstrained_param_names(unconstrained);
  EXPECT_EQ(unconstrained, names);
}

// The written values, cut by get_dims, are initial values for the same
// point.
TEST(ModelUWriteArraySizes, WrittenValuesReadBackAsTheSamePoint) {
  const struct {
    int N, Ntq, Ntd, Nsk;
  } sizes[] = {{3, 2, 1, 3}, {2, 1, 1, 3}, {2, 2, 1, 0}, {2, 0, 2, 2}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.Ntq) + " " + std::to_string(s.Ntd) + " " +
                 std::to_string(s.Nsk));
    stan::io::array_var_context data
        = make_data(s.N, s.Ntq, s.Ntd, s.Nsk).context();
    model_U model(data, 0);
    std::vector<double> u(model.num_params_r());
    // With at most 22 values the size stays within 1 + 0.1 * 21 = 3.1, so adding 1 to exp(u) for
    // nu and subtracting it again loses few digits, well inside the final tolerance.
    for (size_t j = 0; j < u.size(); ++j)
      u[j] = std::cos(0.9 * j + 0.2) * (1 + 0.1 * j);
    const std::vector<double> vars = write(model, u);

    names_t params;
    std::vector<std::vector<size_t> > dims;
    model.get_param_names(params);
    model.get_dims(dims);
    ASSERT_EQ(params.size(), dims.size());
    tolvark_test::data_builder inits;
    size_t pos = 0;
    for (size_t p = 0; p < params.size(); ++p) {
      // The product of the dims is the block's length. A zero dim gives an empty range, but the
      // item is still added under its name, as transform_inits demands.
      size_t n = 1;
      for (size_t d : dims[p])
        n *= d;
      // Checked before the iterators are formed, which must not go past the end of vars.
      ASSERT_LE(pos + n, vars.size());
      // The slice needs no reordering: outcome-fastest is the column-major order of the dims, and
      // transform_inits turns it back into one vector per outcome.
      inits.real_item(params[p], std::vector<double>(vars.begin() + pos,
                                                     vars.begin() + pos + n),
                      dims[p]);
      pos += n;
    }
    // The dims must account for all written values, with none left over.
    EXPECT_EQ(pos, vars.size());

    stan::io::array_var_context context = inits.context();
    std::vector<int> params_i;
    std::vector<double> back;
    model.transform_inits(context, params_i, back);
    ASSERT_EQ(back.size(), u.size());
    for (size_t j = 0; j < u.size(); ++j)
      EXPECT_NEAR(back[j], u[j], 1e-12) << j;
  }
}

}  // namespace
