// Reading and checking the data list, the same for both models: every
// refusal is located at the statement line of the item that failed, in the
// model that read it. Each bad data list lives here, once, run over both.
// Stan Math (through the data builder) before Eigen, for its autodiff plugins.
#include "support/data.hpp"
#include "support/messages.hpp"
#include "support/models.hpp"
#include "support/short_context.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using tolvark_test::built_model;
using tolvark_test::data_builder;
using tolvark_test::located;
using tolvark_test::make_data;
using tolvark_test::model_column;
using tolvark_test::sizes_only;

typedef std::vector<std::vector<size_t> > dims_t;

/** Each model, with the line its constructor leaves when it succeeds. */
const struct model_row {
  // Tests that index their expectations by model rely on the order of this table: model U first,
  // model H second.
  model_column model;
  // For model U this is the line that declares nu, its last parameter; for model H it is the line
  // after za's.
  int constructed_at;
} models[] = {{tolvark_test::model_u, 17}, {tolvark_test::model_h, 25}};

const int max_int = std::numeric_limits<int>::max();

/** "(in 'model_X' at line n)" as the model's errors end. */
std::string at_line(const model_column& model, int line) {
  // The two leading spaces and the closing newline belong to the match, so a message with anything
  // after its location fails the ends_with checks.
  return "  (in '" + std::string(model.name) + "' at line " +
         std::to_string(line) + ")\n";
}


// Shared middle part of the messages about items of the context; the helpers below put the problem
// before it and the item's name after it.
const std::string stage = "; processing stage=data initialization";

// Message for an item the context lacks. The type is the declared base type, so X reports vector_d
// although its values are given as plain reals.
std::string missing(const std::string& name, const std::string& type) {
  return "variable does not exist" + stage + "; variable name=" + name +
         "; base type=" + type;
}

// Message for an integer item supplied as reals. It depends on the storage type and not on the
// values: N given as the real 2 is refused as well.
std::string not_int(const std::string& name) {
  return "int variable contained non-int values" + stage +
         "; variable name=" + name + "; base type=int";
}

// Message for a wrong number of dimensions. Both shapes are written as tuples without spaces, such
// as (3,1) declared against (3) found, and a scalar is ().
std::string dims_count(const std::string& name, const std::string& declared,
                       const std::string& found) {
  return "mismatch in number dimensions declared and found in context" +
         stage + "; variable name=" + name + "; dims declared=" + declared +
         "; dims found=" + found;
}

// Message for a single dimension that disagrees. The position counts from 0, so 0 means rows and 1
// columns for a matrix, while both shapes are printed whole.
std::string dim_at(const std::string& name, int position,
                   const std::string& declared, const std::string& found) {
  return "mismatch in dimension declared and found in context" + stage +
         "; variable name=" + name + "; position=" + std::to_string(position) +
         "; dims declared=" + declared + "; dims found=" + found;
}

// Message for a negative size. It names the array being declared and, as the expression, the size
// that is negative: N = -1 is reported against Yq, the first array N sizes.
std::string negative(const std::string& name, const std::string& expr,
                     int value) {
  return "Found negative dimension size in variable declaration; variable=" +
         name + "; dimension size expression=" + expr +
         "; expression value=" + std::to_string(value);
}

// One refused data list with everything its error must show. The list is kept as a function so
// that each model gets a freshly built one.
struct failure_case {
  const char* what;
  std::function<data_builder()> data;
  std::type_index type;
  std::string message;
  int line;
};

// These two types are unrelated below std::exception: invalid_argument is a logic_error, so a test
// for one cannot be met by the other. Bad contents of the context give the first, bad sizes the
// second.
const std::type_index runtime(typeid(std::runtime_error));
const std::type_index invalid(typeid(std::invalid_argument));

TEST(DataList, RefusalsCarryTypeMessageAndLineInBothModels) {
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
         // The values are whole numbers and the shape is right, so storage as reals is the one
         // reason left for the refusal.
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
         // With Nsk = 1 a plain vector of three has the same number of values as the 3 by 1 matrix
         // declared, yet it must be refused.
         return make_data(3, 1, 1, 1, {"X"}).real_item("X", {1, 2, 3}, {3});
       },
       runtime, dims_count("X", "(3,1)", "(3)"), 9},
      {"Yq transposed",
       [] {
         // Both shapes hold six values, so a check of the value count alone would miss the swap;
         // the rows, position 0, are the first to disagree.
         return make_data(2, 3, 1, 1, {"Yq"})
             .real_item("Yq", {1, 2, 3, 4, 5, 6}, {3, 2});
       },
       runtime, dim_at("Yq", 0, "(2,3)", "(3,2)"), 7},
      {"Yd with one column too many",
       [] {
         // The row counts agree here, which moves the reported position on to 1.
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
      {"X transposed",
       [] {
         return make_data(2, 1, 1, 3, {"X"})
             .real_item("X", {1, 2, 3, 4, 5, 6}, {3, 2});
       },
       runtime, dim_at("X", 0, "(2,3)", "(3,2)"), 9},
      // the largest integer as a size: the dims of the first array it sizes
      // disagree with the values given
      {"N the largest integer",
       [] { return make_data(4, 2, 1, 2, {"N"}).int_item("N", {max_int}); },
       runtime, dim_at("Yq", 0, "(2147483647,2)", "(4,2)"), 7},
      {"Ntq the largest integer",
       [] { return make_data(4, 2, 1, 2, {"Ntq"}).int_item("Ntq", {max_int}); },
       runtime, dim_at("Yq", 1, "(4,2147483647)", "(4,2)"), 7},
      {"Ntd the largest integer",
       [] { return make_data(4, 2, 1, 2, {"Ntd"}).int_item("Ntd", {max_int}); },
       runtime, dim_at("Yd", 1, "(4,2147483647)", "(4,1)"), 8},
      {"Nsk the largest integer",
       [] { return make_data(4, 2, 1, 2, {"Nsk"}).int_item("Nsk", {max_int}); },
       runtime, dim_at("X", 1, "(4,2147483647)", "(4,2)"), 9},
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
  for (const model_row& m : models)
    for (const failure_case& c : cases) {
      SCOPED_TRACE(std::string(m.model.name) + ": " + c.what);
      stan::io::array_var_context context = c.data().context();
      *m.model.line = 0;
      // The line counter is set to 0 just before, so a line left behind by the previous case
      // cannot satisfy the check after the catch.
      try {
        m.model.build(context);
        ADD_FAILURE() << "construction succeeded";
      } catch (const std::exception& e) {
        // Applied to a reference, typeid gives the dynamic type, so an exception of a derived
        // class fails the comparison too.
        EXPECT_EQ(std::type_index(typeid(e)), c.type);
        // The whole text is compared, prefix and location included; a change of wording in any
        // part shows up here.
        EXPECT_EQ(std::string(e.what()),
                  located(m.model.name, c.message, c.line));
      }
      // Checked outside the catch, because the shared counter itself must stop at the failing
      // statement, not just the text of the message.
      EXPECT_EQ(*m.model.line, c.line);
    }
}

// A context may report dims that its values do not fill; the reader must
// refuse it rather than read past the values.
TEST(DataList, ContextShortOfValuesIsRefusedAtItsLine) {
  const struct {
    const char* name;
    int line;
  } cases[] = {{"Yq", 7}, {"Yd", 8}, {"X", 9}};
  for (const model_row& m : models)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(m.model.name) + ": " + c.name);
      // The sizes give Yq, Yd and X six values each, and one of the three is made short by name.
      tolvark_test::short_context context(make_data(3, 2, 2, 2).context(),
                                          c.name);
      *m.model.line = 0;
      try {
        m.model.build(context);
        ADD_FAILURE() << "construction succeeded";
      } catch (const std::runtime_error& e) {
        // The exact wording is left open; the prefix, the item's name and the location at the end
        // are what must be there.
        const std::string what = e.what();
        EXPECT_TRUE(tolvark_test::starts_with(what, "Exception: ")) << what;
        EXPECT_NE(what.find(c.name), std::string::npos) << what;
        EXPECT_TRUE(tolvark_test::ends_with(what, at_line(m.model, c.line)))
            << what;
      }
      EXPECT_EQ(*m.model.line, c.line);
    }
}

// Matrices arrive column-major; the models hold one row per observation.
TEST(DataList, ColumnMajorValuesBecomeRows) {
  // Built by hand instead of with make_data, so that the positions of the values are known. Two
  // rows by three columns also makes a transposed read show up in the shape.
  data_builder b;
  b.int_item("N", {2}).int_item("Ntq", {3}).int_item("Ntd", {3});
  b.int_item("Ns", {1}).int_item("Nsk", {3});
  b.real_item("Yq", {1, 2, 3, 4, 5, 6}, {2, 3});
  b.int_item("Yd", {0, 1, 1, 1, 0, 0}, {2, 3});
  b.real_item("X", {-1, -2, -3, -4, -5, -6}, {2, 3});
  // Column-major order fills the columns (1,2), (3,4), (5,6), so the first row reads 1, 3, 5 and
  // the second 2, 4, 6.
  const double yq[2][3] = {{1, 3, 5}, {2, 4, 6}};
  const int yd[2][3] = {{0, 1, 0}, {1, 1, 0}};
  const double x[2][3] = {{-1, -3, -5}, {-2, -4, -6}};
  for (const model_row& m : models) {
    SCOPED_TRACE(m.model.name);
    stan::io::array_var_context context = b.context();
    const tolvark::data_list d = m.model.build(context).data;
    // The shapes use ASSERT, which ends the test on failure, so the loop below does not index
    // outside a matrix of the wrong size.
    ASSERT_EQ(d.Yq.rows(), 2);
    ASSERT_EQ(d.Yq.cols(), 3);
    ASSERT_EQ(d.Yd.rows(), 2);
    ASSERT_EQ(d.Yd.cols(), 3);
    ASSERT_EQ(d.X.rows(), 2);
    ASSERT_EQ(d.X.cols(), 3);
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
    EXPECT_EQ(*m.model.line, m.constructed_at);
  }
}

// Lists the reader accepts even though they look odd: nothing is checked
// beyond type and shape at construction.
TEST(DataList, UnusualButValidListsAreAccepted) {
  // The expected counts depend on Ntq, Ntd and Nsk alone. For N = 0, Ntq = 2, Ntd = 1, Nsk = 3
  // there are T = 3 outcomes, which gives 18 + 4 = 22 for model U and 4 + 24 + 18 = 46 for model
  // H.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    std::function<data_builder()> data;
    // by hand: 2 T Nsk + 2 Ntq for model U and 2 Ntq + 8 T + 2 T Nsk for
    // model H, with T = Ntq + Ntd
    size_t count[2];
  } cases[] = {
      {"N = 0 with empty matrices", [] { return make_data(0, 2, 1, 3); },
       {22, 46}},
      {"Ntd = 0 with Yd of N rows and no column",
       [] { return make_data(3, 2, 0, 2); }, {12, 28}},
      {"negative Ns",
       [] { return make_data(3, 1, 1, 2, {"Ns"}).int_item("Ns", {-7}); },
       {10, 26}},
      {"Ns the largest integer",
       [] { return make_data(3, 1, 1, 2, {"Ns"}).int_item("Ns", {max_int}); },
       {10, 26}},
      {"Yd holding 2",
       [] {
         // A dichotomous outcome of 2 passes construction, as the range of the values is not part
         // of the shape and type checks.
         return make_data(2, 1, 1, 1, {"Yd"}).int_item("Yd", {2, 0}, {2, 1});
       },
       {6, 22}},
      {"Yq holding NaN and X infinity",
       [nan, inf] {
         return make_data(2, 1, 1, 1, {"Yq", "X"})
             .real_item("Yq", {nan, 1}, {2, 1})
             .real_item("X", {inf, -inf}, {2, 1});
       },
       {6, 22}},
      {"other names",
       [] {
         // Items the models do not declare are ignored, and the counts stay those of the plain 3,
         // 1, 1, 2 list.
         return make_data(3, 1, 1, 2)
             .real_item("extra", {1, 2}, {2})
             .int_item("more", {3});
       },
       {10, 26}},
  };
  // The index selects both the model and its expected count, hence a loop over positions rather
  // than over the rows themselves.
  for (size_t j = 0; j < 2; ++j)
    for (const auto& c : cases) {
      const model_row& m = models[j];
      SCOPED_TRACE(std::string(m.model.name) + ": " + c.what);
      stan::io::array_var_context context = c.data().context();
      *m.model.line = 0;
      EXPECT_EQ(m.model.build(context).count, c.count[j]);
      EXPECT_EQ(*m.model.line, m.constructed_at);
    }
}

// Covers two ways of holding no values: no observations, which leaves all three matrices without
// rows, and no dichotomous outcomes, which empties Yd alone.
TEST(DataList, EmptyAndZeroWidthMatricesHoldNothing) {
  for (const model_row& m : models) {
    SCOPED_TRACE(m.model.name);
    stan::io::array_var_context none = make_data(0, 2, 1, 3).context();
    const tolvark::data_list empty = m.model.build(none).data;
    EXPECT_EQ(empty.Yq.rows(), 0);
    EXPECT_EQ(empty.Yd.rows(), 0);
    EXPECT_EQ(empty.X.rows(), 0);

    stan::io::array_var_context no_d = make_data(3, 2, 0, 2).context();
    const tolvark::data_list quantitative = m.model.build(no_d).data;
    // The product is compared and not each dimension, so any shape without elements is accepted
    // for Yd, whereas Yq must keep its three rows.
    EXPECT_EQ(quantitative.Yd.rows() * quantitative.Yd.cols(), 0);
    EXPECT_EQ(quantitative.Yq.rows(), 3);
  }
}

// Integer matrices can stand for real ones; their values are converted.
TEST(DataList, IntegerMatricesAreReadAsReals) {
  for (const model_row& m : models) {
    SCOPED_TRACE(m.model.name);
    // The real versions of Yq and X are left out and integer items of the same names and shapes
    // take their place.
    stan::io::array_var_context context
        = make_data(2, 1, 1, 2, {"Yq", "X"})
              .int_item("Yq", {4, -5}, {2, 1})
              .int_item("X", {1, 2, 3, 4}, {2, 2})
              .context();
    const tolvark::data_list d = m.model.build(context).data;
    EXPECT_EQ(d.Yq(0, 0), 4.0);
    EXPECT_EQ(d.Yq(1, 0), -5.0);
    // Column-major 1, 2, 3, 4 in two rows puts 3 at the top of the second column and 2 at the
    // bottom of the first, so the layout is checked along with the conversion.
    EXPECT_EQ(d.X(0, 1), 3.0);
    EXPECT_EQ(d.X(1, 0), 2.0);
  }
}

// Ns is stored as given but sizes nothing: the parameter count, dims and names must agree between
// the two builds.
TEST(DataList, NegativeNsChangesNothing) {
  for (const model_row& m : models) {
    SCOPED_TRACE(m.model.name);
    stan::io::array_var_context pos = make_data(3, 2, 1, 2).context();
    stan::io::array_var_context neg
        = make_data(3, 2, 1, 2, {"Ns"}).int_item("Ns", {-1}).context();
    const built_model a = m.model.build(pos), b = m.model.build(neg);
    EXPECT_EQ(b.data.Ns, -1);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.dims, b.dims);
    EXPECT_EQ(a.names, b.names);
  }
}

/** Whether `s` holds a minus sign before a digit: a size wrapped negative. */
bool has_negative_number(const std::string& s) {
  // Writing the bound as j + 1 < size keeps an empty string from wrapping the unsigned size, and
  // makes s[j + 1] a valid index. A string such as "x=-5" matches, "a-b" does not.
  for (size_t j = 0; j + 1 < s.size(); ++j)
    if (s[j] == '-' && s[j + 1] >= '0' && s[j + 1] <= '9')
      return true;
  return false;
}

// Sizes are 32-bit: an outcome count or parameter block past 2147483647
// must be refused at the first declaration it sizes, naming the size as it
// is, not wrapped. Model U's first such declaration is alpha, sized by both
// the sum and the product; model H's are mu_alpha (the sum) and za (the
// product).
TEST(DataList, SizesPast32BitsAreRefusedAtTheirDeclaration) {
  const struct {
    const char* what;
    int Ntq, Ntd, Nsk;
    const char* value;
    int line[2];
    const char* variable[2];
  } cases[] = {
      {"Ntq + Ntd = 2 * 2147483647", max_int, max_int, 1, "4294967294",
       {14, 16}, {"alpha", "mu_alpha"}},
      {"Ntq + Ntd = 2147483647 + 1", max_int, 1, 0, "2147483648", {14, 16},
       {"alpha", "mu_alpha"}},
      {"Ntq + Ntd = 1 + 2147483647", 1, max_int, 0, "2147483648", {14, 16},
       {"alpha", "mu_alpha"}},
      {"Ntq + Ntd = 2^30 + 2^30", 1 << 30, 1 << 30, 0, "2147483648", {14, 16},
       {"alpha", "mu_alpha"}},
      {"(Ntq + Ntd) * Nsk = 2^31", 65536, 0, 32768, "2147483648", {14, 24},
       {"alpha", "za"}},
      {"(Ntq + Ntd) * Nsk = 2 * 2^30", 1, 1, 1 << 30, "2147483648", {14, 24},
       {"alpha", "za"}},
      // in 32 bits these wrap to a negative value, to 0 and to 2
      {"(Ntq + Ntd) * Nsk = 3 * 2^30", 0, 3, 1 << 30, "3221225472", {14, 24},
       {"alpha", "za"}},
      {"(Ntq + Ntd) * Nsk = 2^32", 1, 65535, 65536, "4294967296", {14, 24},
       {"alpha", "za"}},
      {"(Ntq + Ntd) * Nsk = 4 * 2^30", 2, 2, 1 << 30, "4294967296", {14, 24},
       {"alpha", "za"}},
      {"(Ntq + Ntd) * Nsk = 2^32 + 2", 1, 2, 1431655766, "4294967298",
       {14, 24}, {"alpha", "za"}},
  };
  for (size_t j = 0; j < 2; ++j)
    for (const auto& c : cases) {
      const model_row& m = models[j];
      SCOPED_TRACE(std::string(m.model.name) + ": " + c.what);
      stan::io::array_var_context context
          = sizes_only(c.Ntq, c.Ntd, c.Nsk).context();
      *m.model.line = 0;
      try {
        m.model.build(context);
        ADD_FAILURE() << "construction succeeded";
      } catch (const std::exception& e) {
        // Compared by exact type: a size past the limit counts as a bad argument, like a negative
        // size, and not as a bad item of the context.
        EXPECT_EQ(std::type_index(typeid(e)), invalid);
        const std::string what = e.what();
        EXPECT_TRUE(tolvark_test::starts_with(what, "Exception: ")) << what;
        EXPECT_NE(what.find("variable=" + std::string(c.variable[j]) + ";"),
                  std::string::npos)
            << what;
        EXPECT_NE(what.find("Ntq + Ntd"), std::string::npos) << what;
        // The value must appear unwrapped. This catches what a sign test cannot: 2^32 would wrap
        // to 0 and 2^32 + 2 to 2, neither of them negative.
        EXPECT_NE(what.find(c.value), std::string::npos) << what;
        // Catches wraps to a negative number, such as 3 * 2^30 turning into -1073741824 in 32
        // bits.
        EXPECT_FALSE(has_negative_number(what)) << what;
        EXPECT_TRUE(tolvark_test::ends_with(what, at_line(m.model, c.line[j])))
            << what;
      }
      EXPECT_EQ(*m.model.line, c.line[j]);
    }
}

// Every block fits in 32 bits, but the fit driver holds the total count of
// unconstrained parameters in 32 bits too, so a larger total is refused
// where construction ends.
TEST(DataList, ParameterCountPast32BitsIsRefused) {
  // In the first row T is 2147483647 with one predictor, so model U needs 2T + 2T = 8589934588
  // values and model H 2T + 8T + 2T = 25769803764. Neither the outcome count nor outcomes times
  // Nsk passes the limit in these rows, so the total is what gets refused.
  const struct {
    int Ntq, Ntd, Nsk;
    // widened before summing, by hand: 2 T Nsk + 2 Ntq for model U and
    // 2 Ntq + 8 T + 2 T Nsk for model H, with T = Ntq + Ntd
    const char* count[2];
  } cases[] = {{max_int, 0, 1, {"8589934588", "25769803764"}},
               {max_int - 1, 1, 0, {"4294967292", "21474836468"}},
               // 2147483647 is prime: one outcome with that many predictors
               {0, 1, max_int, {"4294967294", "4294967302"}}};
  for (size_t j = 0; j < 2; ++j)
    for (const auto& c : cases) {
      const model_row& m = models[j];
      SCOPED_TRACE(std::string(m.model.name) + ": " + c.count[j]);
      stan::io::array_var_context context
          = sizes_only(c.Ntq, c.Ntd, c.Nsk).context();
      *m.model.line = 0;
      try {
        m.model.build(context);
        ADD_FAILURE() << "construction succeeded";
      } catch (const std::invalid_argument& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(c.count[j]), std::string::npos) << what;
        // The total is known once the last parameter has been counted, so the error carries the
        // same line that a successful construction leaves.
        EXPECT_TRUE(
            tolvark_test::ends_with(what, at_line(m.model, m.constructed_at)))
            << what;
      }
      EXPECT_EQ(*m.model.line, m.constructed_at);
    }
}

// The accepting side of the limits tested above, so that a check that is too strict by one fails
// here.
TEST(DataList, LargestCountsThatFitAreAccepted) {
  // model U: an outcome count of exactly 2147483647, with no parameter values
  const size_t u_outcomes = size_t(max_int);
  stan::io::array_var_context u_sizes = sizes_only(0, max_int, 0).context();
  const built_model u = tolvark_test::model_u.build(u_sizes);
  EXPECT_EQ(u.count, 0U);
  // The outcome count still shows in the dims of alpha and beta although they hold no values;
  // sigma and nu have length 0 because Ntq is 0.
  EXPECT_EQ(u.dims, dims_t({{u_outcomes, 0}, {u_outcomes, 0}, {0}, {0}}));
  EXPECT_EQ(model_U_namespace::current_line, 17);
  // model H: 8 (Ntq + Ntd) values with Ntq = Nsk = 0, just within 32 bits
  const size_t h = size_t(max_int / 8);
  stan::io::array_var_context h_sizes
      = sizes_only(0, max_int / 8, 0).context();
  const built_model b = tolvark_test::model_h.build(h_sizes);
  EXPECT_EQ(b.count, 8 * h);
  // In order: sigma and nu are empty, the eight vectors with one value per outcome follow, then
  // za, zb, alpha and beta with no predictors.
  EXPECT_EQ(b.dims, dims_t({{0}, {0}, {h}, {h}, {h}, {h}, {h}, {h}, {h}, {h},
                            {h, 0}, {h, 0}, {h, 0}, {h, 0}}));
  EXPECT_EQ(model_H_namespace::current_line, 25);
}

}  // namespace
