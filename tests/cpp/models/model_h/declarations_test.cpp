// Model H's construction (parameter count, names and dims) and its
// initial values (transform_inits). Its data lists are read as model U's
// are, in models/common/data_list_test.cpp.
#include "support/data.hpp"
#include "models/model_h/support.hpp"
#include "models/model_h/model_H.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using model_H_namespace::current_line;
using model_H_namespace::model_H;
using tolvark_test::data_builder;
using tolvark_test::make_data;
using tolvark_test::h::layout;
using tolvark_test::h::param_names;
typedef std::vector<std::vector<size_t> > dims_t;

// Fourteen names, in reporting order. Only the first twelve are unconstrained parameters: alpha
// and beta are reported as well but add nothing to num_params_r.
const std::vector<std::string> all_names
    = {"sigma",   "nu",         "mu_alpha", "sigma_alpha", "tau_alpha",
       "nu_alpha", "mu_beta",   "sigma_beta", "tau_beta",  "nu_beta",
       "za",      "zb",         "alpha",    "beta"};

/** The dims model H reports, written out from its declarations. */
dims_t expected_dims(size_t Ntq, size_t T, size_t Nsk) {
  // The two entries for sigma and nu. With Ntq = 0 each is the one-element list {0}, not an empty
  // list, so a parameter of size zero still has its entry.
  dims_t d = {{Ntq}, {Ntq}};
  for (int j = 0; j < 8; ++j)
    d.push_back({T});
  // za, zb, alpha and beta share one shape, but the expected counts include only the first two.
  // For sizes 2, 1, 3 that is 2 * 3 * 3 = 18 values, not 36.
  for (int j = 0; j < 4; ++j)
    d.push_back({T, Nsk});
  return d;
}

// ---- construction --------------------------------------------------------

struct size_case {
  int N, Ntq, Ntd, Nsk;
  size_t count;  // 2 Ntq + 8 (Ntq + Ntd) + 2 (Ntq + Ntd) Nsk, by hand
};

TEST(ModelHConstruction, CountNamesAndDimsFollowTheSizes) {
  const size_case cases[] = {
      {2, 2, 1, 3, 46},  // 4 + 24 + 18
      {3, 0, 0, 2, 0},   // no outcomes
      {2, 2, 1, 0, 28},  // no predictors: 4 + 24
      {2, 3, 0, 2, 42},  // no dichotomous outcomes: 6 + 24 + 12
      {0, 0, 2, 1, 20},  // no quantitative outcomes, no observations
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE("N=" + std::to_string(c.N) + " Ntq=" + std::to_string(c.Ntq) +
                 " Ntd=" + std::to_string(c.Ntd) +
                 " Nsk=" + std::to_string(c.Nsk));
    stan::io::array_var_context ctx
        = make_data(c.N, c.Ntq, c.Ntd, c.Nsk).context();
    // current_line outlives each model, so it is reset here. Otherwise the 25 below could be left
    // over from the case before.
    current_line = -1;
    model_H m(ctx, 0);
    // The same line is expected for every size, also where Ntq, Nsk or N is zero.
    EXPECT_EQ(25, current_line);
    EXPECT_EQ(c.count, m.num_params_r());
    EXPECT_EQ(0u, m.num_params_i());

    std::vector<std::string> names;
    m.get_param_names(names);
    EXPECT_EQ(all_names, names);
    dims_t dims;
    m.get_dims(dims);
    EXPECT_EQ(expected_dims(c.Ntq, c.Ntq + c.Ntd, c.Nsk), dims);

    // the data as read
    const tolvark::data_list& d = m.data();
    EXPECT_EQ(c.N, d.N);
    EXPECT_EQ(c.Ntq, d.Ntq);
    EXPECT_EQ(c.Ntd, d.Ntd);
    EXPECT_EQ(c.Nsk, d.Nsk);
    // Fatal checks, because the loops below index Yq and X by these sizes.
    ASSERT_EQ(c.N, d.Yq.rows());
    ASSERT_EQ(c.Ntq, d.Yq.cols());
    ASSERT_EQ(c.N, d.X.rows());
    ASSERT_EQ(c.Nsk, d.X.cols());
    for (int i = 0; i < c.N; ++i) {
      // Row and column weigh differently in the expected values, so a transposed read would show:
      // Yq(0, 1) is -0.1 but Yq(1, 0) is -0.2.
      for (int q = 0; q < c.Ntq; ++q)
        EXPECT_DOUBLE_EQ(0.1 * (i + 2 * q) - 0.3, d.Yq(i, q));
      for (int t = 0; t < c.Ntd; ++t)
        EXPECT_EQ((i + t) % 2, d.Yd(i, t));
      for (int k = 0; k < c.Nsk; ++k)
        EXPECT_DOUBLE_EQ(0.2 * (i - k) + 0.05, d.X(i, k));
    }
  }
}

TEST(ModelHConstruction, SeedMakesNoDifference) {
  stan::io::array_var_context ctx = make_data(2, 2, 1, 3).context();
  // The second seed is the largest 32-bit unsigned value, so the pair covers a small seed and the
  // top of that range.
  model_H a(ctx, 1), b(ctx, 4294967295u);
  EXPECT_EQ(a.num_params_r(), b.num_params_r());
  std::vector<std::string> na, nb;
  a.get_param_names(na);
  b.get_param_names(nb);
  EXPECT_EQ(na, nb);
  dims_t da, db;
  a.get_dims(da);
  b.get_dims(db);
  EXPECT_EQ(da, db);
}

TEST(ModelHConstruction, NamesAndDimsReplaceWhatTheListsHeld) {
  stan::io::array_var_context ctx = make_data(2, 2, 1, 3).context();
  model_H m(ctx, 0);
  // Three stale names are fewer than the fourteen expected, and the twenty stale dims below are
  // more. Appending to a list, or overwriting only its front, would fail the comparison.
  std::vector<std::string> names = {"stale", "x", "y"};
  m.get_param_names(names);
  EXPECT_EQ(all_names, names);
  dims_t dims(20, std::vector<size_t>{7, 7});
  m.get_dims(dims);
  EXPECT_EQ(expected_dims(2, 3, 3), dims);
}

// ---- transform_inits -----------------------------------------------------

/** An initial-values list, entry by entry, in the order given. */
struct inits {
  // Holds the order of insertion, which the map loses because it sorts by name. set and erase keep
  // both members in step: every name here has an entry in items.
  std::vector<std::string> names;
  std::map<std::string, std::pair<std::vector<double>, std::vector<size_t> > >
      items;

  inits& set(const std::string& name, std::vector<double> values,
             std::vector<size_t> dims) {
    // Setting a name again replaces its values and dims but keeps its place in the list, so names
    // never holds duplicates through set.
    if (!items.count(name))
      names.push_back(name);
    items[name] = std::make_pair(values, dims);
    return *this;
  }
  // Erasing at j moves the next name into j, and the loop then steps past it. That misses nothing,
  // because a name occurs at most once. An unknown name is ignored.
  inits& erase(const std::string& name) {
    items.erase(name);
    for (size_t j = 0; j < names.size(); ++j)
      if (names[j] == name)
        names.erase(names.begin() + j);
    return *this;
  }
  // Gives the stored values for editing in place; the dims stay as they were. The name must have
  // been set before: operator[] would create an entry for an unknown one, but context would not
  // write it, as it is not in names.
  std::vector<double>& values(const std::string& name) {
    return items[name].first;
  }
  stan::io::array_var_context context() const {
    data_builder b;
    for (const std::string& n : names)
      b.real_item(n, items.at(n).first, items.at(n).second);
    return b.context();
  }
};

/**
 * Model H with Ntq = 1, Ntd = 1, Nsk = 3 (30 unconstrained values), and a
 * complete list of initial values inside the bounds.
 */
class ModelHInits : public ::testing::Test {
 protected:
  ModelHInits()
      : ctx_(make_data(2, 1, 1, 3).context()), model_(ctx_, 0), l_{1, 1, 3} {
    // sigma, nu; the eight outcome vectors; za and zb column-major
    full_.set("sigma", {0.7}, {1}).set("nu", {4.5}, {1});
    // Row b - 2 belongs to param_names[b]. Row 1, for example, is sigma_alpha = (1.5, 0.25), which
    // is b = 3. All values lie strictly inside their bounds, so each test can spoil one entry and
    // know that the rest pass.
    const double v[8][2] = {{0.3, -1.2}, {1.5, 0.25}, {2.0, 0.8},
                            {3.0, 7.5},  {-0.4, 0.9}, {0.6, 1.1},
                            {1.7, 0.05}, {2.5, 12.0}};
    for (int b = 2; b < 10; ++b)
      full_.set(param_names[b], {v[b - 2][0], v[b - 2][1]}, {2});
    full_.set("za", {10, 20, 30, 40, 50, 60}, {2, 3});
    full_.set("zb", {-1, -2, -3, -4, -5, -6}, {2, 3});
  }

  // Must stay declared before model_: members are initialised in declaration order, and model_ is
  // constructed from this context.
  stan::io::array_var_context ctx_;
  model_H model_;
  layout l_;
  inits full_;
};

// pi and pr start with leftovers, two integers and three reals, so the sizes checked below show
// that the call replaces their contents and does not append. pi ends empty because the model has
// no integer parameters.
TEST_F(ModelHInits, TwelveParametersInOrder) {
  stan::io::array_var_context ctx = full_.context();
  std::vector<int> pi = {3, 4};
  std::vector<double> pr = {9, 9, 9};
  // Unlike construction, transform_inits is expected to leave current_line alone, so this value
  // must survive the call.
  current_line = -3;
  model_.transform_inits(ctx, pi, pr, 0);
  EXPECT_EQ(-3, current_line);
  EXPECT_TRUE(pi.empty());
  ASSERT_EQ(30u, pr.size());
  // The layout helper must agree with the hand count of 30 = 2 + 16 + 12, since later tests find
  // their positions through it.
  ASSERT_EQ(30, l_.count());

  // sigma, nu, then the eight outcome vectors, by hand
  const double expected[18]
      = {std::log(0.7),  std::log(4.5 - 1), 0.3,  -1.2,
         std::log(1.5),  std::log(0.25),    std::log(2.0), std::log(0.8),
         std::log(3.0 - 1), std::log(7.5 - 1), -0.4, 0.9,
         std::log(0.6),  std::log(1.1),     std::log(1.7), std::log(0.05),
         std::log(2.5 - 1), std::log(12.0 - 1)};
  // Unbounded values are copied, a bound of 0 gives log(x) and a bound of 1 gives log(x - 1). The
  // second nu_alpha, 7.5, thus becomes log(6.5) at position 9.
  for (int j = 0; j < 18; ++j)
    EXPECT_DOUBLE_EQ(expected[j], pr[j]) << "position " << j;
  // za[1] = (10, 30, 50), za[2] = (20, 40, 60): vector by vector
  const double za[6] = {10, 30, 50, 20, 40, 60};
  const double zb[6] = {-1, -3, -5, -2, -4, -6};
  // za fills positions 18 to 23 and zb 24 to 29. The 20 that comes second in the column-major list
  // lands at position 21, after the whole of za[1]. Nothing is computed on these values, so they
  // are compared exactly.
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(za[j], pr[18 + j]) << "za stretch " << j;
    EXPECT_EQ(zb[j], pr[24 + j]) << "zb stretch " << j;
  }
}

TEST_F(ModelHInits, FirstMissingParameterIsReported) {
  std::vector<int> pi;
  std::vector<double> pr;
  {
    SCOPED_TRACE("empty list");
    stan::io::array_var_context ctx = inits().context();
    try {
      model_.transform_inits(ctx, pi, pr, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("variable sigma missing", e.what());
    }
  }
  // each parameter missing alone: reached after those before it pass
  for (int b = 0; b < 12; ++b) {
    SCOPED_TRACE(param_names[b]);
    // A fresh copy for each round, so just one parameter is missing at a time.
    inits partial = full_;
    partial.erase(param_names[b]);
    stan::io::array_var_context ctx = partial.context();
    try {
      model_.transform_inits(ctx, pi, pr, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ("variable " + std::string(param_names[b]) + " missing",
                e.what());
    }
  }
}

// sigma and nu exist in both models and fit in size here, so they pass, although they come last in
// this list: the model's order decides what is read first, not the list's. mu_alpha is the third
// parameter and the first one not found.
TEST_F(ModelHInits, ListMadeForModelUFailsAtMuAlpha) {
  inits u;
  u.set("alpha", {1, 2, 3, 4, 5, 6}, {2, 3})
      .set("beta", {1, 2, 3, 4, 5, 6}, {2, 3})
      .set("sigma", {1.0}, {1})
      .set("nu", {3.0}, {1});
  stan::io::array_var_context ctx = u.context();
  std::vector<int> pi;
  std::vector<double> pr;
  try {
    model_.transform_inits(ctx, pi, pr, 0);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("variable mu_alpha missing", e.what());
  }
}

TEST_F(ModelHInits, EntriesUnderOtherNamesAreIgnored) {
  stan::io::array_var_context plain = full_.context();
  inits extra = full_;
  // misshaped on purpose: they must not be looked at
  extra.set("alpha", {1}, {1}).set("beta", {}, {0}).set("lp__", {2}, {});
  stan::io::array_var_context with_extra = extra.context();
  std::vector<int> pi;
  std::vector<double> a, b;
  model_.transform_inits(plain, pi, a, 0);
  model_.transform_inits(with_extra, pi, b, 0);
  EXPECT_EQ(a, b);
}

// Two faults at once: sigma is out of bounds and nu is absent. The error must name sigma, which
// holds only if each parameter is looked up and transformed before the next is looked up. Checking
// for all names first would report nu.
TEST_F(ModelHInits, FirstFailingParameterDecides) {
  inits bad = full_;
  bad.values("sigma")[0] = -1;
  bad.erase("nu");
  stan::io::array_var_context ctx = bad.context();
  std::vector<int> pi;
  std::vector<double> pr;
  try {
    model_.transform_inits(ctx, pi, pr, 0);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    // a runtime error, not a domain error: the services must not retry
    EXPECT_TRUE(dynamic_cast<const std::runtime_error*>(&e) != nullptr);
    // std::domain_error derives from std::logic_error, not std::runtime_error, so the two casts
    // tell the types apart.
    EXPECT_TRUE(dynamic_cast<const std::domain_error*>(&e) == nullptr);
    EXPECT_STREQ(
        "Error transforming variable sigma: lb_free: Lower bounded variable "
        "is -1, but must be greater than or equal to 0",
        e.what());
  }
}

TEST_F(ModelHInits, ValuesBelowTheirBoundAreTransformErrors) {
  for (int b = 0; b < 10; ++b) {
    if (!tolvark_test::h::bounded[b])
      continue;
    SCOPED_TRACE(param_names[b]);
    inits bad = full_;
    const double lb = tolvark_test::h::lower_bound[b];
    // Spoils the last element, so in the two-element vectors a valid value precedes it and a check
    // of the first element alone would not be enough. The value is -0.5 for a bound of 0 and 0.5
    // for a bound of 1.
    bad.values(param_names[b]).back() = lb - 0.5;
    stan::io::array_var_context ctx = bad.context();
    std::vector<int> pi;
    std::vector<double> pr;
    try {
      model_.transform_inits(ctx, pi, pr, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::domain_error& e) {
      ADD_FAILURE() << "domain error: " << e.what();
    } catch (const std::runtime_error& e) {
      // A stream prints 0.5 and 1 in short form, as the message does; std::to_string would give
      // 0.500000.
      std::ostringstream expected;
      expected << "Error transforming variable " << param_names[b]
               << ": lb_free: Lower bounded variable is " << lb - 0.5
               << ", but must be greater than or equal to " << lb;
      EXPECT_EQ(expected.str(), e.what());
    }
  }
}

// The bounds are inclusive: a value on the bound does not throw but becomes log(0), minus
// infinity. An infinite value passes too and stays infinite.
TEST_F(ModelHInits, ValuesOnTheBoundGiveMinusInfinity) {
  inits edge = full_;
  edge.values("sigma_alpha")[1] = 0;
  edge.values("nu_beta")[0] = 1;
  edge.values("tau_beta")[0] = std::numeric_limits<double>::infinity();
  stan::io::array_var_context ctx = edge.context();
  std::vector<int> pi;
  std::vector<double> pr;
  model_.transform_inits(ctx, pi, pr, 0);
  ASSERT_EQ(30u, pr.size());
  const double inf = std::numeric_limits<double>::infinity();
  // Second element of sigma_alpha, position 5. The checks below are the first of nu_beta, 1 - 1 =
  // 0 under the log, at position 16, and the first of tau_beta at 14.
  EXPECT_EQ(-inf, pr[l_.offset(3) + 1]);
  EXPECT_EQ(-inf, pr[l_.offset(9)]);
  EXPECT_EQ(inf, pr[l_.offset(8)]);
  EXPECT_DOUBLE_EQ(std::log(1.5), pr[l_.offset(3)]);  // neighbours untouched
}

// A NaN compares false with any bound. It is refused only if the check asks whether the value is
// at least the bound; asking whether it is below would let it through.
TEST_F(ModelHInits, NotANumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  {
    SCOPED_TRACE("nu, bounded: refused");
    inits bad = full_;
    bad.values("nu")[0] = nan;
    stan::io::array_var_context ctx = bad.context();
    std::vector<int> pi;
    std::vector<double> pr;
    try {
      model_.transform_inits(ctx, pi, pr, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(
          "Error transforming variable nu: lb_free: Lower bounded variable "
          "is nan, but must be greater than or equal to 1",
          std::string(e.what()));
    }
  }
  {
    SCOPED_TRACE("mu_beta and za, unbounded: copied");
    inits odd = full_;
    odd.values("mu_beta")[1] = nan;
    odd.values("za")[3] = nan;  // za[2][2]
    stan::io::array_var_context ctx = odd.context();
    std::vector<int> pi;
    std::vector<double> pr;
    model_.transform_inits(ctx, pi, pr, 0);
    ASSERT_EQ(30u, pr.size());
    // Exactly two positions may be NaN: 11 for the second mu_beta, and 22 for za[2][2], which is
    // index 3 of the column-major list. std::isnan is needed because a NaN does not equal itself.
    for (int j = 0; j < 30; ++j)
      EXPECT_EQ(j == l_.offset(6) + 1 || j == l_.inno(10, 1, 1),
                std::isnan(pr[j]))
          << "position " << j;
  }
}

// A wrong number of dims and a wrong extent have different messages. For extents, position counts
// from zero and names the first mismatch: (3,2) differs from (2,3) in both places and reports 0.
TEST_F(ModelHInits, MisshapedArraysFailTheDimsCheck) {
  struct dims_case {
    const char* name;
    std::vector<size_t> dims;
    const char* message;
  };
  const dims_case cases[] = {
      {"za", {3, 2},
       "mismatch in dimension declared and found in context; processing "
       "stage=initialization; variable name=za; position=0; dims "
       "declared=(2,3); dims found=(3,2)"},
      {"za", {6},
       "mismatch in number dimensions declared and found in context; "
       "processing stage=initialization; variable name=za; dims "
       "declared=(2,3); dims found=(6)"},
      {"zb", {2, 2},
       "mismatch in dimension declared and found in context; processing "
       "stage=initialization; variable name=zb; position=1; dims "
       "declared=(2,3); dims found=(2,2)"},
      {"sigma", {},
       "mismatch in number dimensions declared and found in context; "
       "processing stage=initialization; variable name=sigma; dims "
       "declared=(1); dims found=()"},
  };
  for (const dims_case& c : cases) {
    SCOPED_TRACE(c.message);
    inits bad = full_;
    // Starting from 1 gives empty dims one value, a scalar. The value count therefore always fits
    // the dims given, and only the shape is wrong.
    size_t n = 1;
    for (size_t d : c.dims)
      n *= d;
    bad.set(c.name, std::vector<double>(n, 0.5), c.dims);
    stan::io::array_var_context ctx = bad.context();
    std::vector<int> pi;
    std::vector<double> pr;
    try {
      model_.transform_inits(ctx, pi, pr, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(c.message, e.what());
    }
  }
}

// zb is the last parameter read, so this is the latest point at which a name can be missing. The
// caller's vectors may change only once all twelve parameters have passed.
TEST_F(ModelHInits, CallersVectorsUnchangedOnFailure) {
  inits bad = full_;
  bad.erase("zb");  // after eleven parameters have been unconstrained
  stan::io::array_var_context ctx = bad.context();
  std::vector<int> pi = {5};
  std::vector<double> pr = {1.5, 2.5};
  EXPECT_THROW(model_.transform_inits(ctx, pi, pr, 0), std::runtime_error);
  EXPECT_EQ(std::vector<int>{5}, pi);
  EXPECT_EQ((std::vector<double>{1.5, 2.5}), pr);
}

TEST(ModelHInitsSizes, EmptyBlocksMustStillBePresent) {
  // Nsk = 0: za and zb with dims {Ntq + Ntd, 0}; Ntq = 0: sigma, nu with {0}
  stan::io::array_var_context data = make_data(2, 0, 2, 0).context();
  model_H m(data, 0);
  // 2 * 0 + 8 * 2 + 2 * 2 * 0 = 16: only the eight outcome vectors hold values.
  ASSERT_EQ(16u, m.num_params_r());
  inits full;
  full.set("sigma", {}, {0}).set("nu", {}, {0});
  for (int b = 2; b < 10; ++b)
    full.set(param_names[b], {1.25, 2.5}, {2});
  full.set("za", {}, {2, 0}).set("zb", {}, {2, 0});
  std::vector<int> pi;
  std::vector<double> pr;
  stan::io::array_var_context ctx = full.context();
  m.transform_inits(ctx, pi, pr, 0);
  ASSERT_EQ(16u, pr.size());
  // The empty sigma and nu take up no positions, so the first outcome vector moves to the front.
  EXPECT_EQ(1.25, pr[0]);  // mu_alpha first
  EXPECT_DOUBLE_EQ(std::log(2.5 - 1), pr[15]);  // nu_beta last

  // An entry with no values is not the same as no entry: each of these holds nothing, yet leaving
  // it out is still an error.
  for (const char* gone : {"sigma", "za", "zb"}) {
    SCOPED_TRACE(gone);
    inits partial = full;
    partial.erase(gone);
    stan::io::array_var_context pc = partial.context();
    try {
      m.transform_inits(pc, pi, pr, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ("variable " + std::string(gone) + " missing", e.what());
    }
  }
}

}  // namespace
