// Reading and checking the data list, through model U: every refusal is
// located at the statement line of the item that failed.
// Stan Math (through the data builder) before Eigen, for its autodiff plugins.
#include "support/data.hpp"
#include "support/messages.hpp"
#include "support/short_context.hpp"
#include "models/model_u/model_U.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using model_U_namespace::current_line;
using model_U_namespace::model_U;
using tolvark_test::data_builder;
using tolvark_test::located;
using tolvark_test::make_data;

const std::string stage = "; processing stage=data initialization";

std::string missing(const std::string& name, const std::string& type) {
  return "variable does not exist" + stage + "; variable name=" + name +
         "; base type=" + type;
}

std::string not_int(const std::string& name) {
  return "int variable contained non-int values" + stage +
         "; variable name=" + name + "; base type=int";
}

std::string dims_count(const std::string& name, const std::string& declared,
                       const std::string& found) {
  return "mismatch in number dimensions declared and found in context" +
         stage + "; variable name=" + name + "; dims declared=" + declared +
         "; dims found=" + found;
}

std::string dim_at(const std::string& name, int position,
                   const std::string& declared, const std::string& found) {
  return "mismatch in dimension declared and found in context" + stage +
         "; variable name=" + name + "; position=" + std::to_string(position) +
         "; dims declared=" + declared + "; dims found=" + found;
}

std::string negative(const std::string& name, const std::string& expr,
                     int value) {
  return "Found negative dimension size in variable declaration; variable=" +
         name + "; dimension size expression=" + expr +
         "; expression value=" + std::to_string(value);
}

struct failure_case {
  const char* what;
  std::function<data_builder()> data;
  std::type_index type;
  std::string message;
  int line;
};

const std::type_index runtime(typeid(std::runtime_error));
const std::type_index invalid(typeid(std::invalid_argument));

TEST(DataList, RefusalsCarryTypeMessageAndLine) {
  const std::vector<failure_case> cases = {
      {"missing N", [] { return make_data(2, 1, 1, 1, {"N"}); }, runtime,
       missing("N", "int"), 2},
      {"missing Ntq", [] { return make_data(2, 1, 1, 1, {"Ntq"}); }, runtime,
       missing("Ntq", "int"), 3},
      {"missing Ntd", [] { return make_data(2, 1, 1, 1, {"Ntd"}); }, runtime,
       missing("Ntd", "int"), 4},
      {"missing Ns", [] { return make_data(2, 1, 1, 1, {"Ns"}); }, runtime,
       missing("Ns", "int"), 5},
      {"missing Nsk", [] { return make_data(2, 1, 1, 1, {"Nsk"}); }, runtime,
       missing("Nsk", "int"), 6},
      {"missing Yq", [] { return make_data(2, 1, 1, 1, {"Yq"}); }, runtime,
       missing("Yq", "double"), 7},
      {"missing Yd", [] { return make_data(2, 1, 1, 1, {"Yd"}); }, runtime,
       missing("Yd", "int"), 8},
      {"missing Yd with Ntd = 0",
       [] { return make_data(2, 1, 0, 1, {"Yd"}); }, runtime,
       missing("Yd", "int"), 8},
      {"missing X", [] { return make_data(2, 1, 1, 1, {"X"}); }, runtime,
       missing("X", "vector_d"), 9},
      {"N given as a real",
       [] { return make_data(2, 1, 1, 1, {"N"}).real_item("N", {2}, {}); },
       runtime, not_int("N"), 2},
      {"Nsk given as a real",
       [] { return make_data(2, 1, 1, 1, {"Nsk"}).real_item("Nsk", {1}, {}); },
       runtime, not_int("Nsk"), 6},
      {"Yd given as a real matrix",
       [] {
         return make_data(2, 1, 1, 1, {"Yd"}).real_item("Yd", {0, 1}, {2, 1});
       },
       runtime, not_int("Yd"), 8},
      {"N given with one dim",
       [] { return make_data(1, 1, 1, 1, {"N"}).int_item("N", {1}, {1}); },
       runtime, dims_count("N", "()", "(1)"), 2},
      {"Yq given as a plain number",
       [] { return make_data(1, 1, 1, 1, {"Yq"}).real_item("Yq", {0.5}, {}); },
       runtime, dims_count("Yq", "(1,1)", "()"), 7},
      {"X given as a vector",
       [] {
         return make_data(3, 1, 1, 1, {"X"}).real_item("X", {1, 2, 3}, {3});
       },
       runtime, dims_count("X", "(3,1)", "(3)"), 9},
      {"Yq transposed",
       [] {
         return make_data(2, 3, 1, 1, {"Yq"})
             .real_item("Yq", {1, 2, 3, 4, 5, 6}, {3, 2});
       },
       runtime, dim_at("Yq", 0, "(2,3)", "(3,2)"), 7},
      {"Yd with one column too many",
       [] {
         return make_data(2, 1, 1, 1, {"Yd"})
             .int_item("Yd", {0, 1, 1, 0}, {2, 2});
       },
       runtime, dim_at("Yd", 1, "(2,1)", "(2,2)"), 8},
      {"X with one column too many",
       [] {
         return make_data(2, 1, 1, 2, {"X"})
             .real_item("X", {1, 2, 3, 4, 5, 6}, {2, 3});
       },
       runtime, dim_at("X", 1, "(2,2)", "(2,3)"), 9},
      {"negative N", [] { return make_data(-1, 1, 1, 1); }, invalid,
       negative("Yq", "N", -1), 7},
      {"negative N with Yq missing",
       [] { return make_data(-3, 1, 1, 1, {"Yq"}); }, invalid,
       negative("Yq", "N", -3), 7},
      {"negative Ntq", [] { return make_data(2, -2, 1, 1); }, invalid,
       negative("Yq", "Ntq", -2), 7},
      {"negative Ntd", [] { return make_data(2, 1, -1, 1); }, invalid,
       negative("Yd", "Ntd", -1), 8},
      {"negative Nsk", [] { return make_data(2, 1, 1, -4); }, invalid,
       negative("X", "Nsk", -4), 9},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    stan::io::array_var_context context = c.data().context();
    current_line = 0;
    try {
      model_U model(context, 0);
      ADD_FAILURE() << "construction succeeded";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::type_index(typeid(e)), c.type);
      EXPECT_EQ(std::string(e.what()), located("model_U", c.message, c.line));
    }
    EXPECT_EQ(current_line, c.line);
  }
}

// A context may report dims that its values do not fill; the reader must
// refuse it rather than read past the values.
TEST(DataList, ContextShortOfValuesIsRefusedAtItsLine) {
  const struct {
    const char* name;
    int line;
  } cases[] = {{"Yq", 7}, {"Yd", 8}, {"X", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tolvark_test::short_context context(make_data(3, 2, 2, 2).context(),
                                        c.name);
    current_line = 0;
    try {
      model_U model(context, 0);
      ADD_FAILURE() << "construction succeeded";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_TRUE(tolvark_test::starts_with(what, "Exception: ")) << what;
      EXPECT_NE(what.find(c.name), std::string::npos) << what;
      EXPECT_TRUE(tolvark_test::ends_with(
          what, "  (in 'model_U' at line " + std::to_string(c.line) + ")\n"))
          << what;
    }
    EXPECT_EQ(current_line, c.line);
  }
}

// Matrices arrive column-major; the model holds one row per observation.
TEST(DataList, ColumnMajorValuesBecomeRows) {
  data_builder b;
  b.int_item("N", {2}).int_item("Ntq", {3}).int_item("Ntd", {3});
  b.int_item("Ns", {1}).int_item("Nsk", {3});
  b.real_item("Yq", {1, 2, 3, 4, 5, 6}, {2, 3});
  b.int_item("Yd", {0, 1, 1, 1, 0, 0}, {2, 3});
  b.real_item("X", {-1, -2, -3, -4, -5, -6}, {2, 3});
  stan::io::array_var_context context = b.context();
  model_U model(context, 0);
  const tolvark::data_list& d = model.data();
  ASSERT_EQ(d.Yq.rows(), 2);
  ASSERT_EQ(d.Yq.cols(), 3);
  ASSERT_EQ(d.Yd.rows(), 2);
  ASSERT_EQ(d.Yd.cols(), 3);
  ASSERT_EQ(d.X.rows(), 2);
  ASSERT_EQ(d.X.cols(), 3);
  const double yq[2][3] = {{1, 3, 5}, {2, 4, 6}};
  const int yd[2][3] = {{0, 1, 0}, {1, 1, 0}};
  const double x[2][3] = {{-1, -3, -5}, {-2, -4, -6}};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(d.Yq(i, j), yq[i][j]) << i << "," << j;
      EXPECT_EQ(d.Yd(i, j), yd[i][j]) << i << "," << j;
      EXPECT_EQ(d.X(i, j), x[i][j]) << i << "," << j;
    }
  EXPECT_EQ(d.N, 2);
  EXPECT_EQ(d.Ntq, 3);
  EXPECT_EQ(d.Ntd, 3);
  EXPECT_EQ(d.Ns, 1);
  EXPECT_EQ(d.Nsk, 3);
  EXPECT_EQ(current_line, 17);
}

// Lists the reader accepts even though they look odd: nothing is checked
// beyond type and shape at construction.
TEST(DataList, UnusualButValidListsAreAccepted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::function<data_builder()> data;
    size_t count;  // 2 (Ntq + Ntd) Nsk + 2 Ntq
  } cases[] = {
      {"N = 0 with empty matrices", [] { return make_data(0, 2, 1, 3); }, 22},
      {"Ntd = 0 with Yd of N rows and no column",
       [] { return make_data(3, 2, 0, 2); }, 12},
      {"negative Ns",
       [] { return make_data(3, 1, 1, 2, {"Ns"}).int_item("Ns", {-7}); }, 10},
      {"Yd holding 2",
       [] {
         return make_data(2, 1, 1, 1, {"Yd"}).int_item("Yd", {2, 0}, {2, 1});
       },
       6},
      {"Yq holding NaN and X infinity",
       [nan, inf] {
         return make_data(2, 1, 1, 1, {"Yq", "X"})
             .real_item("Yq", {nan, 1}, {2, 1})
             .real_item("X", {inf, -inf}, {2, 1});
       },
       6},
      {"other names",
       [] {
         return make_data(3, 1, 1, 2)
             .real_item("extra", {1, 2}, {2})
             .int_item("more", {3});
       },
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stan::io::array_var_context context = c.data().context();
    current_line = 0;
    model_U model(context, 0);
    EXPECT_EQ(model.num_params_r(), c.count);
    EXPECT_EQ(current_line, 17);
  }
}

TEST(DataList, EmptyAndZeroWidthMatricesHoldNothing) {
  stan::io::array_var_context none = make_data(0, 2, 1, 3).context();
  model_U empty(none, 0);
  EXPECT_EQ(empty.data().Yq.rows(), 0);
  EXPECT_EQ(empty.data().Yd.rows(), 0);
  EXPECT_EQ(empty.data().X.rows(), 0);

  stan::io::array_var_context no_d = make_data(3, 2, 0, 2).context();
  model_U quantitative(no_d, 0);
  EXPECT_EQ(quantitative.data().Yd.rows() * quantitative.data().Yd.cols(), 0);
  EXPECT_EQ(quantitative.data().Yq.rows(), 3);
}

// Integer matrices can stand for real ones; their values are converted.
TEST(DataList, IntegerMatricesAreReadAsReals) {
  stan::io::array_var_context context = make_data(2, 1, 1, 2, {"Yq", "X"})
                                            .int_item("Yq", {4, -5}, {2, 1})
                                            .int_item("X", {1, 2, 3, 4}, {2, 2})
                                            .context();
  model_U model(context, 0);
  EXPECT_EQ(model.data().Yq(0, 0), 4.0);
  EXPECT_EQ(model.data().Yq(1, 0), -5.0);
  EXPECT_EQ(model.data().X(0, 1), 3.0);
  EXPECT_EQ(model.data().X(1, 0), 2.0);
}

TEST(DataList, NegativeNsChangesNothing) {
  stan::io::array_var_context pos = make_data(3, 2, 1, 2).context();
  stan::io::array_var_context neg
      = make_data(3, 2, 1, 2, {"Ns"}).int_item("Ns", {-1}).context();
  model_U a(pos, 0), b(neg, 0);
  EXPECT_EQ(b.data().Ns, -1);
  EXPECT_EQ(a.num_params_r(), b.num_params_r());
  std::vector<std::vector<size_t> > da, db;
  a.get_dims(da);
  b.get_dims(db);
  EXPECT_EQ(da, db);
  std::vector<std::string> na, nb;
  a.constrained_param_names(na);
  b.constrained_param_names(nb);
  EXPECT_EQ(na, nb);
}

// Sizes are 32-bit: an outcome count or parameter block past 2147483647
// must be refused, not wrapped.
TEST(DataList, SizesPast32BitsAreRefusedAtAlpha) {
  const int max = std::numeric_limits<int>::max();
  const struct {
    const char* what;
    int Ntq, Ntd, Nsk;
    std::string value;
  } cases[] = {
      {"Ntq + Ntd = 2 * 2147483647", max, max, 1, "4294967294"},
      {"Ntq + Ntd = 2147483648", max, 1, 0, "2147483648"},
      {"(Ntq + Ntd) * Nsk = 2^31", 65536, 0, 32768, "2147483648"},
      {"(Ntq + Ntd) * Nsk = 2^32", 1, 65535, 65536, "4294967296"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stan::io::array_var_context context
        = tolvark_test::sizes_only(c.Ntq, c.Ntd, c.Nsk).context();
    current_line = 0;
    try {
      model_U model(context, 0);
      ADD_FAILURE() << "construction succeeded";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::type_index(typeid(e)), invalid);
      const std::string what = e.what();
      EXPECT_TRUE(tolvark_test::starts_with(what, "Exception: ")) << what;
      EXPECT_NE(what.find("alpha"), std::string::npos) << what;
      EXPECT_NE(what.find(c.value), std::string::npos) << what;
      EXPECT_TRUE(
          tolvark_test::ends_with(what, "  (in 'model_U' at line 14)\n"))
          << what;
    }
    EXPECT_EQ(current_line, 14);
  }
}

TEST(DataList, SizesAtThe32BitLimitAreAccepted) {
  const int max = std::numeric_limits<int>::max();
  // an outcome count of exactly 2147483647, with no parameter values
  stan::io::array_var_context context
      = tolvark_test::sizes_only(0, max, 0).context();
  model_U model(context, 0);
  EXPECT_EQ(model.num_params_r(), 0U);
  std::vector<std::vector<size_t> > dims;
  model.get_dims(dims);
  const size_t m = size_t(max);
  const std::vector<std::vector<size_t> > expected
      = {{m, 0}, {m, 0}, {0}, {0}};
  EXPECT_EQ(dims, expected);
  EXPECT_EQ(current_line, 17);
}

// Every block fits, but the fit driver holds the total count in 32 bits.
TEST(DataList, ParameterCountPast32BitsIsRefused) {
  const int max = std::numeric_limits<int>::max();
  stan::io::array_var_context context
      = tolvark_test::sizes_only(max, 0, 1).context();
  current_line = 0;
  try {
    model_U model(context, 0);
    ADD_FAILURE() << "construction succeeded";
  } catch (const std::invalid_argument& e) {
    const std::string what = e.what();
    // widened before summing: 2 * max * 1 + 2 * max
    EXPECT_NE(what.find("8589934588"), std::string::npos) << what;
    EXPECT_TRUE(tolvark_test::ends_with(what, "  (in 'model_U' at line 17)\n"))
        << what;
  }
  EXPECT_EQ(current_line, 17);
}

}  // namespace
