// Model U's initial values: layout of the unconstrained vector and the
// refusals, which must leave the caller's vectors alone.
// Stan Math (through the data builder) before Eigen, for its autodiff plugins.
#include "support/data.hpp"
#include "support/messages.hpp"
#include "support/short_context.hpp"
#include "support/small_model_u.hpp"
#include "models/model_u/model_U.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using model_U_namespace::model_U;
using tolvark_test::data_builder;
using tolvark_test::make_data;

// Runs model U's transform_inits on hand-built contexts and compares the unconstrained vector, or
// the error text, with expectations written out here. two_by_three supplies a full set of initial
// values, or one lacking chosen variables, to which a case then adds its own version. The fixture
// tests share the sizes behind model_, while the last test builds a model for each case's sizes.
// The output vectors start with known contents wherever a test checks that they are replaced on
// success or kept on refusal.
const double a[6] = {1.5, -2.25, 3.0, -0.5, 0.125, 7.0};
// All twelve values of a and b differ, so an element that lands in the wrong slot fails the
// comparison.
const double b[6] = {-4.0, 0.75, 2.5, -1.0, 9.5, -0.25};

/**
 * Initial values for Ntq = Ntd = 1, Nsk = 3: alpha and beta flat in
 * column-major order of their dims {2, 3}.
 */
data_builder two_by_three(const std::vector<std::string>& skip = {}) {
  auto keep = [&](const std::string& n) {
    for (const auto& s : skip)
      if (s == n)
        return false;
    return true;
  };
  data_builder inits;
  // The outcome index comes first in the dims, so outcome t and predictor k (from 0) sit at flat
  // position t + 2 * k; a[3] belongs to outcome 1, predictor 1. Leaving a variable out lets a case
  // chain its own item of that name, so that the name is given once.
  if (keep("alpha"))
    inits.real_item("alpha", {a[0], a[1], a[2], a[3], a[4], a[5]}, {2, 3});
  if (keep("beta"))
    inits.real_item("beta", {b[0], b[1], b[2], b[3], b[4], b[5]}, {2, 3});
  if (keep("sigma"))
    inits.real_item("sigma", {2.5}, {1});
  if (keep("nu"))
    inits.real_item("nu", {4.0}, {1});
  return inits;
}

// The tests rely on the base's model_ having 14 unconstrained values: 2 * 3 each for alpha and
// beta, then one sigma and one nu.
class ModelUTransformInits : public tolvark_test::SmallModelU {};

// The flat values run outcome-fastest; the unconstrained vector holds each
// outcome's vector in turn, predictor-fastest.
TEST_F(ModelUTransformInits, ArraysAreStoredOneOutcomeVectorAtATime) {
  stan::io::array_var_context inits = two_by_three().context();
  // Leftovers of the wrong length: the call has to replace them, not append to them.
  std::vector<int> params_i = {3, 4};
  std::vector<double> params_r = {9, 9, 9};
  std::stringstream out;
  // current_line belongs to the namespace and not to the model object, so a marker is set just
  // before the call to make the later comparison meaningful.
  model_U_namespace::current_line = 5;
  model_->transform_inits(inits, params_i, params_r, &out);
  EXPECT_EQ(model_U_namespace::current_line, 5);  // stores no line
  // Outcome 0 takes the even positions and outcome 1 the odd ones, and all of alpha comes before
  // beta.
  const std::vector<double> expected_ab = {a[0], a[2], a[4], a[1], a[3], a[5],
                                           b[0], b[2], b[4], b[1], b[3], b[5]};
  ASSERT_EQ(params_r.size(), 14u);
  // alpha and beta have no bounds and are copied, hence the exact comparison; sigma and nu pass
  // through a logarithm and get a tolerance.
  for (size_t n = 0; n < 12; ++n)
    EXPECT_EQ(params_r[n], expected_ab[n]) << n;
  EXPECT_NEAR(params_r[12], std::log(2.5), 1e-15);
  // nu's lower bound of 1 is subtracted before the logarithm: log(4 - 1).
  EXPECT_NEAR(params_r[13], std::log(3.0), 1e-15);
  EXPECT_TRUE(params_i.empty());
  EXPECT_TRUE(out.str().empty());
}

TEST_F(ModelUTransformInits, ValuesOnTheBoundsGiveMinusInfinity) {
  // Both values lie exactly on their lower bounds, which is accepted: log(0 - 0) and log(1 - 1)
  // are minus infinity.
  stan::io::array_var_context inits = two_by_three({"sigma", "nu"})
                                          .real_item("sigma", {0.0}, {1})
                                          .real_item("nu", {1.0}, {1})
                                          .context();
  std::vector<int> params_i;
  std::vector<double> params_r;
  model_->transform_inits(inits, params_i, params_r);
  ASSERT_EQ(params_r.size(), 14u);
  // The difference of two equal infinities is NaN, so these are compared for equality and not
  // within a tolerance.
  EXPECT_EQ(params_r[12], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(params_r[13], -std::numeric_limits<double>::infinity());
}

// Expected text when the number of dims differs. It applies even if the value count fits: six
// values with dims (6) are refused for (2,3).
std::string dims_count(const std::string& name, const std::string& declared,
                       const std::string& found) {
  return "mismatch in number dimensions declared and found in context"
         "; processing stage=initialization; variable name=" +
         name + "; dims declared=" + declared + "; dims found=" + found;
}

// Expected text when the number of dims agrees but a size does not. The position counts from 0 and
// is that of the first size that differs: (2,2) against (2,3) gives 1.
std::string dim_at(const std::string& name, int position,
                   const std::string& declared, const std::string& found) {
  return "mismatch in dimension declared and found in context"
         "; processing stage=initialization; variable name=" +
         name + "; position=" + std::to_string(position) +
         "; dims declared=" + declared + "; dims found=" + found;
}

// Every refusal is a runtime error (never a domain error, which the
// services would retry), and the first failing parameter decides.
TEST_F(ModelUTransformInits, RefusalsLeaveTheCallersVectorsUnchanged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    std::function<data_builder()> inits;
    std::string message;
  } cases[] = {
      {"alpha missing", [] { return two_by_three({"alpha"}); },
       "variable alpha missing"},
      {"beta missing", [] { return two_by_three({"beta"}); },
       "variable beta missing"},
      {"sigma missing", [] { return two_by_three({"sigma"}); },
       "variable sigma missing"},
      {"nu missing", [] { return two_by_three({"nu"}); },
       "variable nu missing"},
      {"negative sigma",
       [] { return two_by_three({"sigma"}).real_item("sigma", {-1}, {1}); },
       "Error transforming variable sigma: lb_free: Lower bounded variable is "
       "-1, but must be greater than or equal to 0"},
      {"NaN sigma",
       [nan] { return two_by_three({"sigma"}).real_item("sigma", {nan}, {1}); },
       "Error transforming variable sigma: lb_free: Lower bounded variable is "
       "nan, but must be greater than or equal to 0"},
      {"nu below 1",
       [] { return two_by_three({"nu"}).real_item("nu", {0.5}, {1}); },
       "Error transforming variable nu: lb_free: Lower bounded variable is "
       "0.5, but must be greater than or equal to 1"},
      {"negative sigma before a missing nu",
       [] {
         // nu is absent as well, so getting sigma's message shows that sigma is transformed before
         // nu is looked up.
         return two_by_three({"sigma", "nu"}).real_item("sigma", {-2}, {1});
       },
       "Error transforming variable sigma: lb_free: Lower bounded variable is "
       "-2, but must be greater than or equal to 0"},
      {"alpha as a plain vector",
       [] {
         return two_by_three({"alpha"}).real_item("alpha", {1, 2, 3, 4, 5, 6},
                                                  {6});
       },
       dims_count("alpha", "(2,3)", "(6)")},
      {"alpha with its dims swapped, before a negative sigma",
       [] {
         // Six values fill {3, 2} just as they fill {2, 3}, so only the check of each size can
         // catch the swap; alpha's error must come ahead of sigma's.
         return two_by_three({"alpha", "sigma"})
             .real_item("alpha", {1, 2, 3, 4, 5, 6}, {3, 2})
             .real_item("sigma", {-1}, {1});
       },
       dim_at("alpha", 0, "(2,3)", "(3,2)")},
      {"beta one predictor short",
       [] {
         return two_by_three({"beta"}).real_item("beta", {1, 2, 3, 4}, {2, 2});
       },
       dim_at("beta", 1, "(2,3)", "(2,2)")},
      {"sigma as a scalar",
       [] { return two_by_three({"sigma"}).real_item("sigma", {1.0}, {}); },
       dims_count("sigma", "(1)", "()")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stan::io::array_var_context inits = c.inits().context();
    std::vector<int> params_i = {7};
    std::vector<double> params_r = {0.5, -0.5};
    try {
      model_->transform_inits(inits, params_i, params_r);
      // Records the failure without leaving the loop body, so the vectors are still compared
      // below.
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      // typeid of a reference to a polymorphic class gives the dynamic type, so a class derived
      // from std::runtime_error fails here, although a catch clause for the base would accept it.
      EXPECT_EQ(std::type_index(typeid(e)),
                std::type_index(typeid(std::runtime_error)));
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(params_r, std::vector<double>({0.5, -0.5}));
    EXPECT_EQ(params_i, std::vector<int>({7}));
  }
}

// dims that promise more values than the context gives must not lead to a
// read past them
TEST_F(ModelUTransformInits, ContextShortOfValuesIsRefused) {
  for (const char* name : {"alpha", "beta", "sigma", "nu"}) {
    SCOPED_TRACE(name);
    // short_context copies the context it is given, so passing a temporary is fine. For alpha it
    // yields five values under dims {2, 3}, for sigma none under {1}.
    tolvark_test::short_context inits(two_by_three().context(), name);
    std::vector<int> params_i;
    std::vector<double> params_r = {1.0};
    try {
      model_->transform_inits(inits, params_i, params_r);
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      // Only the variable's name is required in the message; the rest of the wording is left open.
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(params_r, std::vector<double>({1.0}));
  }
}

// A parameter with a zero dimension adds nothing to the unconstrained vector, yet its name and
// full dims are demanded: with three outcomes and no predictors alpha has to come as {3, 0}.
TEST(ModelUTransformInitsSizes, EmptyBlocksMustStillBeGiven) {
  const struct {
    const char* what;
    int Ntq, Ntd, Nsk;
    std::function<data_builder()> inits;
    std::vector<double> expected;  // empty when a refusal is expected
    // An empty message marks a case that must succeed; the loop chooses its branch by this field.
    std::string message;
  } cases[] = {
      {"no predictors", 2, 1, 0,
       [] {
         return data_builder()
             .real_item("alpha", {}, {3, 0})
             .real_item("beta", {}, {3, 0})
             .real_item("sigma", {1.5, 2.0}, {2})
             .real_item("nu", {3.0, 1.5}, {2});
       },
       {std::log(1.5), std::log(2.0), std::log(2.0), std::log(0.5)}, ""},
      {"no predictors, alpha missing", 2, 1, 0,
       [] {
         return data_builder()
             .real_item("beta", {}, {3, 0})
             .real_item("sigma", {1.5, 2.0}, {2})
             .real_item("nu", {3.0, 1.5}, {2});
       },
       {}, "variable alpha missing"},
      {"no predictors, alpha without its empty dim", 2, 1, 0,
       [] {
         return data_builder()
             .real_item("alpha", {1, 2, 3}, {3})
             .real_item("beta", {}, {3, 0})
             .real_item("sigma", {1.5, 2.0}, {2})
             .real_item("nu", {3.0, 1.5}, {2});
       },
       {}, dims_count("alpha", "(3,0)", "(3)")},
      {"no quantitative outcomes", 0, 2, 1,
       [] {
         // With a single predictor each outcome's vector has one element, so the flat order
         // carries over unchanged. sigma and nu are sized by Ntq alone and have dims {0}.
         return data_builder()
             .real_item("alpha", {0.25, -0.75}, {2, 1})
             .real_item("beta", {1.25, 2.0}, {2, 1})
             .real_item("sigma", {}, {0})
             .real_item("nu", {}, {0});
       },
       {0.25, -0.75, 1.25, 2.0}, ""},
      {"no quantitative outcomes, sigma missing", 0, 2, 1,
       [] {
         return data_builder()
             .real_item("alpha", {0.25, -0.75}, {2, 1})
             .real_item("beta", {1.25, 2.0}, {2, 1})
             .real_item("nu", {}, {0});
       },
       {}, "variable sigma missing"},
      {"Ntq = Ntd = 1, Nsk = 2", 1, 1, 2,
       [] {
         // Outcome 0 holds 1 and 3, outcome 1 holds 2 and 4, and beta follows the same pattern;
         // log(1) and log(2 - 1) give the two closing zeros.
         return data_builder()
             .real_item("alpha", {1, 2, 3, 4}, {2, 2})
             .real_item("beta", {5, 6, 7, 8}, {2, 2})
             .real_item("sigma", {1.0}, {1})
             .real_item("nu", {2.0}, {1});
       },
       {1, 3, 2, 4, 5, 7, 6, 8, 0, 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stan::io::array_var_context data
        = make_data(2, c.Ntq, c.Ntd, c.Nsk).context();
    model_U model(data, 0);
    stan::io::array_var_context inits = c.inits().context();
    std::vector<int> params_i = {1, 2, 3};
    std::vector<double> params_r = {4.0};
    if (c.message.empty()) {
      model.transform_inits(inits, params_i, params_r);
      // A wrong size ends the whole test, later cases included, because the loop below indexes
      // params_r by the expected length.
      ASSERT_EQ(params_r.size(), c.expected.size());
      for (size_t n = 0; n < c.expected.size(); ++n)
        EXPECT_NEAR(params_r[n], c.expected[n], 1e-15) << n;
      EXPECT_EQ(params_r.size(), model.num_params_r());
      EXPECT_TRUE(params_i.empty());
    } else {
      try {
        model.transform_inits(inits, params_i, params_r);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
      EXPECT_EQ(params_r, std::vector<double>({4.0}));
    }
  }
}

}  // namespace
