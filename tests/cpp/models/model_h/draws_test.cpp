// Model H's written values (write_array) and their flat names.
#include "support/data.hpp"
#include "support/messages.hpp"
#include "models/model_h/support.hpp"
#include "models/model_h/model_H.hpp"

#include <boost/random/additive_combine.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using model_H_namespace::current_line;
using model_H_namespace::model_H;
using tolvark_test::make_data;
using tolvark_test::h::constrained;
using tolvark_test::h::layout;
using tolvark_test::h::test_point;
typedef std::vector<std::string> names_t;

struct flags {
  bool tparams, gqs;
};
// The four settings of the two flags, so a test can loop over them and show that gqs changes
// neither names nor values.
const flags all_flags[] = {{false, false}, {false, true}, {true, false},
                           {true, true}};

std::string describe(const flags& f) {
  return std::string("tparams=") + (f.tparams ? "set" : "clear") +
         " gqs=" + (f.gqs ? "set" : "clear");
}

/** Flat name: the variable, then each 1-based index after a full stop. */
std::string flat(const std::string& name, int i) {
  return name + "." + std::to_string(i);
}
std::string flat(const std::string& name, int i, int j) {
  return flat(name, i) + "." + std::to_string(j);
}

/** The written values' names, built here from the declarations. */
names_t expected_names(const layout& l, bool tparams) {
  names_t n;
  // Blocks 0 to 9 are vectors with one index, sigma up to nu_beta; za and zb follow with two. A
  // block of size 0 adds no names.
  for (int b = 0; b < 10; ++b)
    for (int j = 1; j <= l.size(b); ++j)
      n.push_back(flat(tolvark_test::h::param_names[b], j));
  std::vector<std::string> arrays = {"za", "zb"};
  if (tparams) {
    arrays.push_back("alpha");
    arrays.push_back("beta");
  }
  // The outcome index t runs inside the predictor index k, so the first index changes fastest:
  // with two of each, za.1.1, za.2.1, za.1.2, za.2.2. This has to match the order in which
  // write_array puts out the values.
  for (const std::string& a : arrays)
    for (int k = 1; k <= l.Nsk; ++k)
      for (int t = 1; t <= l.T(); ++t)
        n.push_back(flat(a, t, k));
  return n;
}

/** alpha[t][k] as product, then quotient, then sum. */
double ordered(double mu, double scale, double tau, double z) {
  // The steps stay separate because callers compare the result with EXPECT_EQ; dividing scale by
  // the root first can round differently in the last bit.
  const double product = z * scale;
  const double quotient = product / std::sqrt(tau);
  return mu + quotient;
}

/** Model H with Ntq = 1, Ntd = 1, Nsk = 2: 26 unconstrained values. */
class ModelHDraws : public ::testing::Test {
 protected:
  // The sizes in make_data, l_ and test_point must agree: sigma and nu give 1 value each, eight
  // outcome vectors 2 each, za and zb 4 each, so 2 + 16 + 8 = 26.
  ModelHDraws()
      : ctx_(make_data(3, 1, 1, 2).context()),
        model_(ctx_, 0),
        l_{1, 1, 2},
        u_(test_point(26)),
        rng_(20240607u) {}

  // Takes u by value, so a call leaves the caller's vector as it was. It passes the shared rng_,
  // which is what lets EngineIsNotUsed detect a draw.
  std::vector<double> write(std::vector<double> u, bool tparams,
                            bool gqs = false) {
    std::vector<int> pi;
    std::vector<double> out;
    model_.write_array(rng_, u, pi, out, tparams, gqs, 0);
    return out;
  }

  // Members are initialised in the order declared here, so ctx_ has to stand before model_, whose
  // constructor reads it.
  stan::io::array_var_context ctx_;
  model_H model_;
  layout l_;
  std::vector<double> u_;
  boost::ecuyer1988 rng_;
};

TEST_F(ModelHDraws, NamesInOrder) {
  // Written out by hand so that the generator is checked against something other than itself.
  const names_t without = {
      "sigma.1",       "nu.1",          "mu_alpha.1",   "mu_alpha.2",
      "sigma_alpha.1", "sigma_alpha.2", "tau_alpha.1",  "tau_alpha.2",
      "nu_alpha.1",    "nu_alpha.2",    "mu_beta.1",    "mu_beta.2",
      "sigma_beta.1",  "sigma_beta.2",  "tau_beta.1",   "tau_beta.2",
      "nu_beta.1",     "nu_beta.2",     "za.1.1",       "za.2.1",
      "za.1.2",        "za.2.2",        "zb.1.1",       "zb.2.1",
      "zb.1.2",        "zb.2.2"};
  names_t with = without;
  for (const char* n : {"alpha.1.1", "alpha.2.1", "alpha.1.2", "alpha.2.2",
                        "beta.1.1", "beta.2.1", "beta.1.2", "beta.2.2"})
    with.push_back(n);
  ASSERT_EQ(34u, with.size());
  // the hand-written lists and the generator agree, so the generator can
  // serve the other shapes
  EXPECT_EQ(without, expected_names(l_, false));
  EXPECT_EQ(with, expected_names(l_, true));

  for (const flags& f : all_flags) {
    SCOPED_TRACE(describe(f));
    names_t c, u;
    // A line number the model does not use; if it is still there afterwards, the name functions
    // stored no statement line.
    current_line = -7;
    model_.constrained_param_names(c, f.tparams, f.gqs);
    model_.unconstrained_param_names(u, f.tparams, f.gqs);
    EXPECT_EQ(-7, current_line);
    EXPECT_EQ(f.tparams ? with : without, c);
    // Both name functions give the same list because constraining keeps the number of values: a
    // bounded parameter has one unconstrained value for each constrained one.
    EXPECT_EQ(c, u);
  }
}

TEST_F(ModelHDraws, NamesAreAppendedAfterExistingEntries) {
  names_t n = {"lp__", "x"};
  model_.constrained_param_names(n, true, true);
  // Two entries already there plus 34 names with the transformed parameters; below, one entry plus
  // 26 without them.
  ASSERT_EQ(36u, n.size());
  EXPECT_EQ("lp__", n[0]);
  EXPECT_EQ("x", n[1]);
  EXPECT_EQ("sigma.1", n[2]);
  EXPECT_EQ("beta.2.2", n[35]);
  names_t v = {"y"};
  model_.unconstrained_param_names(v, false, false);
  ASSERT_EQ(27u, v.size());
  EXPECT_EQ("y", v[0]);
  EXPECT_EQ("zb.2.2", v[26]);
}

TEST_F(ModelHDraws, ValuesInTheOrderOfTheNames) {
  const std::vector<double> out = write(u_, false);
  ASSERT_EQ(26u, out.size());
  // bounded blocks exp(u) + bound; mu_alpha (3, 4) and mu_beta (11, 12) copied
  const double bound[18] = {0, 1, 0, 0, 0, 0, 0, 0, 1, 1,
                            0, 0, 0, 0, 0, 0, 1, 1};
  for (int j = 0; j < 18; ++j) {
    SCOPED_TRACE("position " + std::to_string(j + 1));
    // The copied values must match exactly, while the others pass through exp and get the few-ulp
    // tolerance of EXPECT_DOUBLE_EQ. In bound, the ones belong to nu, nu_alpha and nu_beta.
    if (j == 2 || j == 3 || j == 10 || j == 11)
      EXPECT_EQ(u_[j], out[j]);
    else
      EXPECT_DOUBLE_EQ(std::exp(u_[j]) + bound[j], out[j]);
  }
  // values 19..26 from positions 19, 21, 20, 22, 23, 25, 24, 26
  const int from[8] = {19, 21, 20, 22, 23, 25, 24, 26};
  // The input holds za outcome by outcome, the output predictor by predictor. Value 20 is za.2.1,
  // which is the first entry of the second outcome and so sits at input position 21.
  for (int j = 0; j < 8; ++j)
    EXPECT_EQ(u_[from[j] - 1], out[18 + j]) << "value " << 19 + j;
}

TEST_F(ModelHDraws, TransformedParametersFollowColumnMajor) {
  const std::vector<double> out = write(u_, true);
  ASSERT_EQ(34u, out.size());
  // constrained inputs as written: mu_alpha 3-4, sigma_alpha 5-6,
  // tau_alpha 7-8, mu_beta 11-12, sigma_beta 13-14, tau_beta 15-16
  for (int k = 0; k < 2; ++k)
    for (int t = 0; t < 2; ++t) {
      SCOPED_TRACE("t=" + std::to_string(t + 1) + " k=" + std::to_string(k + 1));
      const int at = 2 * k + t;  // column-major, outcome fastest
      // Inputs are taken from the written output, so no second exp can add a rounding difference
      // and exact equality holds. For t = 1, k = 0, at is 1: za.2.1 is out[19] and alpha.2.1 is
      // out[27].
      EXPECT_EQ(ordered(out[2 + t], out[4 + t], out[6 + t], out[18 + at]),
                out[26 + at]);
      EXPECT_EQ(ordered(out[10 + t], out[12 + t], out[14 + t], out[22 + at]),
                out[30 + at]);
    }
  // the first 26 are those written without the flag
  const std::vector<double> plain = write(u_, false);
  EXPECT_EQ(plain, std::vector<double>(out.begin(), out.begin() + 26));
}

TEST_F(ModelHDraws, GeneratedQuantitiesFlagHasNoEffect) {
  for (bool tparams : {false, true}) {
    SCOPED_TRACE(tparams ? "tparams set" : "tparams clear");
    EXPECT_EQ(write(u_, tparams, false), write(u_, tparams, true));
    names_t a, b;
    model_.constrained_param_names(a, tparams, false);
    model_.constrained_param_names(b, tparams, true);
    EXPECT_EQ(a, b);
  }
}

TEST_F(ModelHDraws, OutputIsEmptiedFirst) {
  std::vector<int> pi;
  // Longer than the 26 values to be written, so leftover entries would show in the size as well as
  // in the contents.
  std::vector<double> out(50, 3.25);
  model_.write_array(rng_, u_, pi, out, false, false, 0);
  EXPECT_EQ(write(u_, false), out);
}

TEST_F(ModelHDraws, LongerVectorExtraValuesIgnored) {
  std::vector<double> longer = u_;
  longer.push_back(1e300);
  // If this value reached the output the comparison would fail, because NaN is unequal to itself.
  longer.push_back(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(write(u_, true), write(longer, true));
}

TEST_F(ModelHDraws, StatementLineOnlyWithTransformedParameters) {
  // Without the transformed parameters no statement line is stored; with them the last one stored
  // is 31.
  current_line = -7;
  write(u_, false);
  EXPECT_EQ(-7, current_line);
  write(u_, true);
  EXPECT_EQ(31, current_line);
}

TEST_F(ModelHDraws, EngineIsNotUsed) {
  // Moves the engine off its seeded state, so a reset to the seed would be noticed as well as a
  // draw.
  rng_.discard(5);
  const boost::ecuyer1988 before = rng_;
  write(u_, true, true);
  write(u_, false, false);
  EXPECT_TRUE(before == rng_);
  boost::ecuyer1988 copy = before;
  EXPECT_EQ(copy(), rng_());
}

TEST_F(ModelHDraws, ShortVectorIsRefusedUnlocated) {
  // empty; ending inside mu_alpha (positions 3-4); inside za[2]; one short
  for (size_t n : {size_t(0), size_t(3), size_t(21), size_t(25)}) {
    SCOPED_TRACE("length " + std::to_string(n));
    std::vector<double> u(u_.begin(), u_.begin() + n);
    std::vector<int> pi;
    // Starts non-empty to show that the output is cleared before the reading that fails.
    std::vector<double> out = {1, 2, 3};
    current_line = -7;
    try {
      model_.write_array(rng_, u, pi, out, true, true, 0);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(std::string::npos, msg.find("no more scalars to read")) << msg;
      // The reader's error arrives without the prefix and line that log_prob adds to it. The line
      // marker also stays at -7 although tparams is set, so reading fails before the first
      // statement.
      EXPECT_FALSE(tolvark_test::starts_with(msg, "Exception: ")) << msg;
      EXPECT_EQ(std::string::npos, msg.find("(in 'model_H' at line")) << msg;
    }
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(-7, current_line);
  }
}

TEST_F(ModelHDraws, RoundTripThroughTransformInits) {
  const std::vector<double> out = write(u_, false);
  names_t vars;
  std::vector<std::vector<size_t> > dims;
  model_.get_param_names(vars);
  model_.get_dims(dims);
  // cut the values as the random initialisation does, parameter by parameter
  tolvark_test::data_builder b;
  size_t pos = 0;
  // Takes the first twelve names, the parameters themselves; alpha and beta are computed and are
  // not initial values.
  for (size_t v = 0; v < 12; ++v) {
    size_t n = 1;
    // The product of the dimensions is the number of values to cut, 2 * 2 = 4 for za. With no
    // dimensions it stays 1, a scalar.
    for (size_t d : dims[v])
      n *= d;
    b.real_item(vars[v],
                std::vector<double>(out.begin() + pos, out.begin() + pos + n),
                dims[v]);
    pos += n;
  }
  ASSERT_EQ(out.size(), pos);
  stan::io::array_var_context inits = b.context();
  std::vector<int> pi;
  std::vector<double> back;
  model_.transform_inits(inits, pi, back, 0);
  ASSERT_EQ(u_.size(), back.size());
  // A tolerance is needed because the bounded values go through exp and back through log, and nu
  // also has 1 added and subtracted.
  for (size_t j = 0; j < u_.size(); ++j)
    EXPECT_NEAR(u_[j], back[j], 1e-12) << "position " << j + 1;
}

struct shape_case {
  int Ntq, Ntd, Nsk;
};

TEST(ModelHDrawsShapes, EdgeShapes) {
  // In turn: no quantitative outcomes (sigma and nu empty), no predictors (za and zb empty), no
  // outcomes, and no dichotomous outcomes.
  const shape_case cases[] = {{0, 2, 2}, {2, 1, 0}, {0, 0, 3}, {3, 0, 1}};
  for (const shape_case& c : cases) {
    const layout l{c.Ntq, c.Ntd, c.Nsk};
    SCOPED_TRACE("Ntq=" + std::to_string(c.Ntq) + " Ntd=" +
                 std::to_string(c.Ntd) + " Nsk=" + std::to_string(c.Nsk));
    stan::io::array_var_context ctx
        = make_data(2, c.Ntq, c.Ntd, c.Nsk).context();
    model_H m(ctx, 0);
    ASSERT_EQ(size_t(l.count()), m.num_params_r());
    std::vector<double> u = test_point(l.count(), 0.7);
    const constrained p = constrained::from_unconstrained(l, u);
    boost::ecuyer1988 rng(1);
    for (const flags& f : all_flags) {
      SCOPED_TRACE(describe(f));
      names_t names;
      m.constrained_param_names(names, f.tparams, f.gqs);
      EXPECT_EQ(expected_names(l, f.tparams), names);
      std::vector<int> pi;
      std::vector<double> out = {42};
      m.write_array(rng, u, pi, out, f.tparams, f.gqs, 0);
      ASSERT_EQ(names.size(), out.size());
      // first value: sigma[1] if there is one, else mu_alpha[1], else none
      if (c.Ntq > 0)
        EXPECT_DOUBLE_EQ(p.sigma()[0], out[0]);
      else if (c.Ntd > 0)
        EXPECT_EQ(p.mu_alpha()[0], out[0]);
      // the last block, when there are predictors and outcomes
      if (f.tparams && l.T() * l.Nsk > 0) {
        // The last value written is beta for the last outcome and predictor. Blocks 7 and 8 are
        // sigma_beta and tau_beta; their unconstrained offsets also index the output, since each
        // vector value is written at its own position.
        const int t = l.T() - 1, k = l.Nsk - 1;
        EXPECT_EQ(ordered(p.mu_beta()[t], out[l.offset(7) + t],
                          out[l.offset(8) + t], p.zb[t][k]),
                  out.back());
      }
    }
  }
}

TEST(ModelHDrawsShapes, NoOutcomesWritesNothing) {
  stan::io::array_var_context ctx = make_data(2, 0, 0, 3).context();
  model_H m(ctx, 0);
  ASSERT_EQ(0u, m.num_params_r());
  boost::ecuyer1988 rng(1);
  for (const flags& f : all_flags) {
    SCOPED_TRACE(describe(f));
    std::vector<double> u;
    std::vector<int> pi;
    std::vector<double> out = {1, 2};
    m.write_array(rng, u, pi, out, f.tparams, f.gqs, 0);
    EXPECT_TRUE(out.empty());
    // Name functions append while write_array clears, so here the names keep their one entry and
    // the values end up empty.
    names_t names = {"keep"};
    m.constrained_param_names(names, f.tparams, f.gqs);
    m.unconstrained_param_names(names, f.tparams, f.gqs);
    EXPECT_EQ(names_t{"keep"}, names);
  }
}

}  // namespace
