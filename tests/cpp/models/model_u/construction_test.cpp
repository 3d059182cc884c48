// Model U's parameter count, names and dims for various data sizes.
// Stan Math (through the data builder) before Eigen, for its autodiff plugins.
#include "support/data.hpp"
#include "models/model_u/model_U.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using model_U_namespace::current_line;
using model_U_namespace::model_U;
using tolvark_test::make_data;

// One inner list of extents per parameter, in the order alpha, beta, sigma, nu: {outcomes,
// predictors} for the first two and a single extent for the others.
typedef std::vector<std::vector<size_t> > dims_t;

// The expected count is 2 * (Ntq + Ntd) * Nsk + 2 * Ntq: alpha and beta have a value per outcome
// and predictor, sigma and nu one per quantitative outcome. For Ntq = 2, Ntd = 1, Nsk = 3 that is
// 18 + 4 = 22. N does not enter it.
TEST(ModelUConstruction, CountAndDimsFollowTheSizes) {
  const struct {
    const char* what;
    int N, Ntq, Ntd, Nsk;
    size_t count;
    dims_t dims;
  } cases[] = {
      {"Ntq = 2, Ntd = 1, Nsk = 3", 4, 2, 1, 3, 22,
       {{3, 3}, {3, 3}, {2}, {2}}},
      {"no outcomes", 4, 0, 0, 2, 0, {{0, 2}, {0, 2}, {0}, {0}}},
      {"no predictors", 4, 2, 1, 0, 4, {{3, 0}, {3, 0}, {2}, {2}}},
      {"no dichotomous outcomes", 4, 2, 0, 3, 16, {{2, 3}, {2, 3}, {2}, {2}}},
      {"no quantitative outcomes", 4, 0, 3, 2, 12, {{3, 2}, {3, 2}, {0}, {0}}},
      {"no observations", 0, 1, 2, 2, 14, {{3, 2}, {3, 2}, {1}, {1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stan::io::array_var_context context
        = make_data(c.N, c.Ntq, c.Ntd, c.Nsk).context();
    // The variable belongs to the namespace, not to a model, so without the reset a 17 left by the
    // previous case could pass for this constructor's.
    current_line = 0;
    model_U model(context, 0);
    EXPECT_EQ(current_line, 17);
    EXPECT_EQ(model.num_params_r(), c.count);
    EXPECT_EQ(model.num_params_i(), 0u);
    dims_t dims;
    model.get_dims(dims);
    EXPECT_EQ(dims, c.dims);
    std::vector<std::string> names;
    model.get_param_names(names);
    EXPECT_EQ(names,
              std::vector<std::string>({"alpha", "beta", "sigma", "nu"}));
  }
}

// Both lists start longer than the four expected entries, so appending to them, or overwriting
// them without shrinking, would fail the comparison.
TEST(ModelUConstruction, NameAndDimListsAreReplacedNotAppended) {
  stan::io::array_var_context context = make_data(3, 1, 1, 2).context();
  model_U model(context, 0);
  std::vector<std::string> names = {"lp__", "x", "y", "z", "w"};
  model.get_param_names(names);
  EXPECT_EQ(names, std::vector<std::string>({"alpha", "beta", "sigma", "nu"}));
  dims_t dims = {{7}, {8, 9}, {}, {1}, {2}, {3}};
  model.get_dims(dims);
  EXPECT_EQ(dims, dims_t({{2, 2}, {2, 2}, {1}, {1}}));
}

// The seed and the stream have no effect on the model.
TEST(ModelUConstruction, SeedAndStreamChangeNothing) {
  stan::io::array_var_context context = make_data(3, 2, 1, 2).context();
  std::stringstream out;
  model_U a(context, 1), b(context, 4294967295u, &out);
  EXPECT_EQ(a.num_params_r(), b.num_params_r());
  dims_t da, db;
  a.get_dims(da);
  b.get_dims(db);
  EXPECT_EQ(da, db);
  std::vector<std::string> na, nb;
  a.constrained_param_names(na);
  b.constrained_param_names(nb);
  EXPECT_EQ(na, nb);
  EXPECT_TRUE(out.str().empty());
}

}  // namespace
