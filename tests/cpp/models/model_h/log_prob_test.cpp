// Model H's log density in its five instances and its transformed
// parameters, checked against densities written out here from their
// closed forms and against finite differences.
#include "support/data.hpp"
#include "support/messages.hpp"
#include "models/model_h/support.hpp"
#include "models/model_h/model_H.hpp"

#include <stan/math/rev/core.hpp>

#include <boost/random/additive_combine.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using model_H_namespace::current_line;
using model_H_namespace::model_H;
using stan::math::var;
using tolvark_test::h::bounded_sum;
using tolvark_test::h::constrained;
using tolvark_test::ends_with;
using tolvark_test::h::layout;
using tolvark_test::observed;
using tolvark_test::starts_with;
using tolvark_test::h::test_point;

const double pi = 3.14159265358979323846;
const double nan_ = std::numeric_limits<double>::quiet_NaN();

// ---- closed-form log densities ---------------------------------------------

double log_student_t(double y, double nu, double mu, double sigma) {
  // Location-scale form with all constants. With nu = 1, sigma = 1 and y = mu it gives -log(pi),
  // the peak of the Cauchy density.
  const double z = (y - mu) / sigma;
  return std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2) -
         0.5 * std::log(nu * pi) - std::log(sigma) -
         (nu + 1) / 2 * std::log(1 + z * z / nu);
}

// The second parameter is a rate, not a scale: gamma(2, 0.1) has mean 20, and at y = 10 the log
// density is -log(10) - 1, about -3.303.
double log_gamma_density(double y, double shape, double rate) {
  return shape * std::log(rate) - std::lgamma(shape) +
         (shape - 1) * std::log(y) - rate * y;
}

double log_std_normal(double z) { return -0.5 * std::log(2 * pi) - 0.5 * z * z; }

// The full Cauchy density around 0. No log(2) is added when it serves as prior for a positive
// scale, so the reference does not renormalise for the bound.
double log_cauchy0(double y, double scale) {
  const double z = y / scale;
  return -std::log(pi) - std::log(scale) - std::log(1 + z * z);
}

// Expects n to be 0 or 1; another value would be treated as 0. At theta = 0 both outcomes give
// -log(2).
double log_bernoulli_logit(int n, double theta) {
  // log of 1 / (1 + exp(-theta)) for n = 1, of 1 / (1 + exp(theta)) for 0
  return -std::log1p(std::exp(n == 1 ? -theta : theta));
}

/** alpha[t][k] as product, then quotient, then sum. */
double ordered(double mu, double scale, double tau, double z) {
  // Keeps the order of operations fixed, since BitIdenticalOnEveryPath compares the result to the
  // last bit.
  const double product = z * scale;
  const double quotient = product / std::sqrt(tau);
  return mu + quotient;
}

/** Model H's log density with every constant term. */
double reference_log_prob(const observed& o, const std::vector<double>& u,
                          bool jacobian) {
  const layout l = layout::of(o);
  const constrained p = constrained::from_unconstrained(l, u);
  const int T = l.T();
  std::vector<std::vector<double> > alpha(T), beta(T);
  for (int t = 0; t < T; ++t)
    for (int k = 0; k < o.Nsk; ++k) {
      // Row t holds one value per predictor, so alpha[t] and beta[t] stay empty when Nsk is 0.
      alpha[t].push_back(ordered(p.mu_alpha()[t], p.sigma_alpha()[t],
                                 p.tau_alpha()[t], p.za[t][k]));
      beta[t].push_back(ordered(p.mu_beta()[t], p.sigma_beta()[t],
                                p.tau_beta()[t], p.zb[t][k]));
    }
  double lp = 0;
  // Each observation is counted once for each pair of predictor and outcome, since every predictor
  // has its own intercept and slope. With N = 0 or Nsk = 0 the likelihood adds nothing.
  for (int i = 0; i < o.N; ++i)
    for (int k = 0; k < o.Nsk; ++k) {
      for (int q = 0; q < o.Ntq; ++q)
        lp += log_student_t(o.Yq[i][q], p.nu()[q],
                            alpha[q][k] + o.X[i][k] * beta[q][k],
                            p.sigma()[q]);
      for (int d = 0; d < o.Ntd; ++d) {
        // Dichotomous outcomes follow the quantitative ones in the shared outcome index: with Ntq
        // = 2, the first of them has t = 2.
        const int t = o.Ntq + d;
        lp += log_bernoulli_logit(o.Yd[i][d],
                                  alpha[t][k] + o.X[i][k] * beta[t][k]);
      }
    }
  for (int t = 0; t < T; ++t)
    for (int k = 0; k < o.Nsk; ++k)
      lp += log_std_normal(p.za[t][k]) + log_std_normal(p.zb[t][k]);
  for (int q = 0; q < o.Ntq; ++q)
    lp += log_gamma_density(p.nu()[q], 2, 0.1) + log_cauchy0(p.sigma()[q], 5);
  for (int t = 0; t < T; ++t) {
    // tau has a gamma(nu / 2, nu / 2) prior with mean 1. Dividing a standard normal z by sqrt(tau)
    // then makes alpha and beta Student-t with nu degrees of freedom around mu.
    const double hb = p.nu_beta()[t] / 2, ha = p.nu_alpha()[t] / 2;
    lp += log_student_t(p.mu_beta()[t], 1, 0, 10) +
          log_cauchy0(p.sigma_beta()[t], 5) +
          log_gamma_density(p.nu_beta()[t], 2, 0.1) +
          log_gamma_density(p.tau_beta()[t], hb, hb) +
          log_student_t(p.mu_alpha()[t], 1, 0, 100) +
          log_cauchy0(p.sigma_alpha()[t], 5) +
          log_gamma_density(p.nu_alpha()[t], 2, 0.1) +
          log_gamma_density(p.tau_alpha()[t], ha, ha);
  }
  // For x = exp(u) + bound the derivative is exp(u), whose log is u itself, so the adjustment is
  // the sum of the unconstrained values in the bounded blocks.
  if (jacobian)
    lp += bounded_sum(l, u);
  return lp;
}

/**
 * The terms that the autodiff instances leave out, none of which depends
 * on the parameters: the normal and Student-t constants, the constant
 * parts of the gamma(2, 0.1), Cauchy(0, 5) and Student-t priors.
 */
double dropped_constants(const observed& o) {
  const double T = o.Ntq + o.Ntd, Ntq = o.Ntq;
  // The Student-t priors have fixed nu = 1, so their gamma function terms are constant too. The
  // value is -log(pi), about -1.1447, before the scale is taken off.
  const double fixed_student_t
      = -0.5 * std::log(pi) + std::lgamma(1.0) - std::lgamma(0.5);
  // Here the likelihood loses just -0.5 * log(pi) per term, since its other normalising parts
  // depend on nu or sigma. The gamma priors of tau lose nothing, as nu sets their shape and rate.
  // With N = 3, Ntq = 2, Ntd = 1, Nsk = 2 there are 12 likelihood terms, 12 normal ones, 8 gamma,
  // 8 Cauchy and 3 of each Student-t prior.
  return o.N * Ntq * o.Nsk * (-0.5 * std::log(pi)) +
         2 * T * o.Nsk * (-0.5 * std::log(2 * pi)) +
         (Ntq + 2 * T) * (2 * std::log(0.1) - std::lgamma(2.0)) +
         (Ntq + 2 * T) * (-std::log(pi) - std::log(5.0)) +
         T * (fixed_student_t - std::log(10.0)) +
         T * (fixed_student_t - std::log(100.0));
}

// The first template argument, false, keeps the constant terms; the second switches the Jacobian
// adjustment. u is a copy, so the caller's point is left alone.
template <bool jacobian>
double plain(const model_H& m, std::vector<double> u) {
  std::vector<int> pi;
  return m.log_prob<false, jacobian>(u, pi, 0);
}

/** The autodiff instance's value, and its gradient if asked. */
template <bool jacobian>
double autodiff(const model_H& m, const std::vector<double>& u,
                std::vector<double>* grad = 0) {
  std::vector<var> v(u.begin(), u.end());
  std::vector<int> pi;
  double value;
  try {
    // With the first argument true, terms that do not depend on the parameters are left out, so
    // this value differs from plain by dropped_constants.
    var lp = m.log_prob<true, jacobian>(v, pi, 0);
    value = lp.val();
    if (grad) {
      // The adjoints live in the autodiff memory, so they have to be copied into grad before
      // recover_memory frees it.
      lp.grad();
      grad->clear();
      for (const var& x : v)
        grad->push_back(x.adj());
    }
  } catch (...) {
    // A throwing evaluation leaves its nodes behind; they are freed here so that the next
    // evaluation starts from an empty stack.
    stan::math::recover_memory();
    throw;
  }
  stan::math::recover_memory();
  return value;
}

// Relative for large values and absolute below 1: expected -250 with rel 1e-10 allows 2.5e-8,
// expected 0 allows 1e-10.
void expect_rel_near(double expected, double actual, double rel) {
  EXPECT_NEAR(expected, actual, rel * std::max(1.0, std::fabs(expected)));
}

// ---- the value over sizes --------------------------------------------------

struct size_case {
  const char* name;
  int N, Ntq, Ntd, Nsk;
  bool yd_two;  // set one Yd value to 2
};

// Lets GoogleTest print the case by name when a test fails, instead of dumping the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const size_case& c) {
  return os << c.name;
}

class ModelHLogProbSizes : public ::testing::TestWithParam<size_case> {
 protected:
  void SetUp() override {
    const size_case& c = GetParam();
    obs_ = observed::varied(c.N, c.Ntq, c.Ntd, c.Nsk);
    // Needs at least two observations and one dichotomous outcome. The 2 goes unnoticed just
    // because this case has no predictors, so no Bernoulli term is evaluated.
    if (c.yd_two)
      obs_.Yd[1][0] = 2;
    ctx_.reset(new stan::io::array_var_context(obs_.builder().context()));
    model_.reset(new model_H(*ctx_, 0));
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
    // test_point having the right length.
    ASSERT_EQ(size_t(layout::of(obs_).count()), model_->num_params_r());
  }
  // Frees autodiff memory even when an assertion has ended the test early.
  void TearDown() override { stan::math::recover_memory(); }

  observed obs_;
  // Declared before model_, so the context is destroyed after the model built from it.
  std::unique_ptr<stan::io::array_var_context> ctx_;
  std::unique_ptr<model_H> model_;
};

TEST_P(ModelHLogProbSizes, PlainInstancesMatchTheClosedForm) {
  const int n = layout::of(obs_).count();
  for (double seed : {1.0, 2.3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<double> u = test_point(n, seed);
    current_line = -1;
    const double off = plain<false>(*model_, u);
    // 68 is the last statement of the model block. It is reached for each shape, including those
    // where some blocks are empty.
    EXPECT_EQ(68, current_line);
    const double on = plain<true>(*model_, u);
    expect_rel_near(reference_log_prob(obs_, u, false), off, 1e-10);
    expect_rel_near(reference_log_prob(obs_, u, true), on, 1e-10);
    // the Jacobian adds the unconstrained values of the bounded blocks
    expect_rel_near(bounded_sum(layout::of(obs_), u), on - off, 1e-12);
  }
}

TEST_P(ModelHLogProbSizes, EigenFormReturnsTheVectorFormsValue) {
  const std::vector<double> u = test_point(layout::of(obs_).count(), 1.7);
  Eigen::VectorXd e(u.size());
  for (size_t j = 0; j < u.size(); ++j)
    e(j) = u[j];
  // The extra parentheses are needed: without them the preprocessor would split the macro argument
  // at the comma between the template arguments.
  EXPECT_EQ(plain<true>(*model_, u), (model_->log_prob<false, true>(e, 0)));
}

TEST_P(ModelHLogProbSizes, AutodiffLeavesOutOnlyConstants) {
  const int n = layout::of(obs_).count();
  const double c = dropped_constants(obs_);
  double first = 0;
  for (double seed : {1.0, 2.3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<double> u = test_point(n, seed);
    current_line = -1;
    const double on = autodiff<true>(*model_, u);
    EXPECT_EQ(68, current_line);
    const double off = autodiff<false>(*model_, u);
    // Plain minus autodiff is what was left out. The constants are the same with and without the
    // Jacobian, so c serves for both comparisons.
    const double diff = plain<true>(*model_, u) - on;
    expect_rel_near(c, diff, 1e-10);
    expect_rel_near(c, plain<false>(*model_, u) - off, 1e-10);
    // Keeps the difference at the first point; the second point must give the same one, which
    // shows that it does not depend on the parameters.
    if (seed == 1.0)
      first = diff;
    else
      expect_rel_near(first, diff, 1e-10);
  }
}

TEST_P(ModelHLogProbSizes, GradientMatchesCentralDifferences) {
  const std::vector<double> u = test_point(layout::of(obs_).count(), 1.3);
  // The error of a central difference shrinks with h squared, while rounding grows as h gets
  // smaller; this step suits the relative tolerance of 1e-6 below.
  const double h = 1e-6;
  for (bool jac : {true, false}) {
    SCOPED_TRACE(jac ? "Jacobian on" : "Jacobian off");
    std::vector<double> grad;
    if (jac)
      autodiff<true>(*model_, u, &grad);
    else
      autodiff<false>(*model_, u, &grad);
    ASSERT_EQ(u.size(), grad.size());
    for (size_t j = 0; j < u.size(); ++j) {
      std::vector<double> up = u, down = u;
      up[j] += h;
      down[j] -= h;
      // The plain value can stand in for the autodiff one because its additional constants cancel
      // in the difference.
      const double fd
          = jac ? (plain<true>(*model_, up) - plain<true>(*model_, down)) /
                      (2 * h)
                : (plain<false>(*model_, up) - plain<false>(*model_, down)) /
                      (2 * h);
      EXPECT_NEAR(fd, grad[j], 1e-6 * std::max(1.0, std::fabs(fd)))
          << "position " << j;
    }
  }
}

TEST_P(ModelHLogProbSizes, ExtraValuesAreIgnored) {
  std::vector<double> u = test_point(layout::of(obs_).count(), 0.9);
  const double exact = plain<true>(*model_, u);
  const double ad = autodiff<true>(*model_, u);
  // Appended after the two reference values are taken. A NaN that entered the sum would make the
  // result unequal to them.
  u.push_back(nan_);
  u.push_back(1e300);
  EXPECT_EQ(exact, plain<true>(*model_, u));
  EXPECT_EQ(ad, autodiff<true>(*model_, u));
}

// NoObservations leaves just the priors, and NoPredictorsYdTwo has neither likelihood terms nor za
// and zb. The first shape has 2 * 2 + 8 * 3 + 2 * 3 * 2 = 40 unconstrained values.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ModelHLogProbSizes,
    ::testing::Values(size_case{"N3_Ntq2_Ntd1_Nsk2", 3, 2, 1, 2, false},
                      size_case{"NoObservations", 0, 2, 1, 2, false},
                      size_case{"NoQuantitative", 3, 0, 2, 2, false},
                      size_case{"NoDichotomous", 3, 2, 0, 2, false},
                      size_case{"NoPredictorsYdTwo", 3, 1, 1, 0, true}),
    [](const ::testing::TestParamInfo<size_case>& info) {
      // The names become part of the test names, so they must be unique and made of letters,
      // digits and underscores.
      return std::string(info.param.name);
    });

TEST(ModelHLogProb, NoOutcomesGivesExactlyZero) {
  const observed o = observed::varied(3, 0, 0, 2);
  stan::io::array_var_context ctx = o.builder().context();
  model_H m(ctx, 0);
  ASSERT_EQ(0u, m.num_params_r());
  const std::vector<double> none;
  current_line = -1;
  EXPECT_EQ(0.0, plain<false>(m, none));
  EXPECT_EQ(68, current_line);
  EXPECT_EQ(0.0, plain<true>(m, none));
  EXPECT_EQ(0.0, autodiff<true>(m, none));
  EXPECT_EQ(0.0, autodiff<false>(m, none));
}

// ---- located errors --------------------------------------------------------

/** Run an instance expecting a domain error located at `line`. */
template <typename F>
void expect_domain_error_at(F&& run, int line, const std::string& begins = "") {
  try {
    run();
    ADD_FAILURE() << "no error";
  } catch (const std::domain_error& e) {
    const std::string msg = e.what();
    // The message is the prefix, the original text and then the location, so both ends are checked
    // and the middle is left free. With the default empty begins, just the prefix is required.
    EXPECT_TRUE(starts_with(msg, "Exception: " + begins)) << msg;
    EXPECT_TRUE(ends_with(msg, "  (in 'model_H' at line " +
                                   std::to_string(line) + ")\n"))
        << msg;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not a domain error: " << e.what();
  }
  // The line is stored before its statement runs, so after the error it still names the one that
  // failed.
  EXPECT_EQ(line, current_line);
  stan::math::recover_memory();
}

TEST(ModelHLogProbErrors, DichotomousValueTwoFailsAtLine49) {
  observed o = observed::varied(3, 1, 1, 2);
  o.Yd[2][0] = 2;
  stan::io::array_var_context ctx = o.builder().context();
  model_H m(ctx, 0);  // accepted at construction
  const std::vector<double> u = test_point(layout::of(o).count());
  const std::string begins = "bernoulli_logit_lpmf: n is 2";
  // The data check does not depend on the parameters, so it must fail in the instances that drop
  // constants too.
  expect_domain_error_at([&] { plain<false>(m, u); }, 49, begins);
  expect_domain_error_at([&] { plain<true>(m, u); }, 49, begins);
  expect_domain_error_at([&] { autodiff<true>(m, u); }, 49, begins);
  expect_domain_error_at([&] { autodiff<false>(m, u); }, 49, begins);
}

struct nan_case {
  int block, j;  // the j-th value of the block, 0-based
  int line;
};

void expect_nan_failures(const observed& o, const nan_case* cases, size_t n) {
  stan::io::array_var_context ctx = o.builder().context();
  model_H m(ctx, 0);
  const layout l = layout::of(o);
  for (size_t c = 0; c < n; ++c) {
    SCOPED_TRACE(std::string(tolvark_test::h::param_names[cases[c].block]) +
                 " value " + std::to_string(cases[c].j));
    std::vector<double> u = test_point(l.count());
    // A fresh point gets one NaN per case. j counts in the unconstrained order, where za runs
    // outcome by outcome: with Nsk = 2, j = 5 is the third outcome's second predictor.
    u[l.offset(cases[c].block) + cases[c].j] = nan_;
    expect_domain_error_at([&] { plain<true>(m, u); }, cases[c].line);
    expect_domain_error_at([&] { autodiff<true>(m, u); }, cases[c].line);
  }
}

TEST(ModelHLogProbErrors, NotANumberFailsWhereFirstTested) {
  // Ntq = 2, Ntd = 1, Nsk = 2: outcome 3 is the dichotomous one
  const nan_case with_data[] = {
      {0, 0, 44},  // sigma[1]
      {1, 1, 44},  // nu[2]
      {2, 2, 49},  // mu_alpha[3]
      {4, 1, 44},  // tau_alpha[2]
      {7, 2, 49},  // sigma_beta[3]
      {10, 5, 49},  // za[3][2]
      {11, 0, 44},  // zb[1][1]
      {5, 0, 67},  // nu_alpha[1]: enters only its priors
      {9, 1, 62},  // nu_beta[2]
  };
  expect_nan_failures(observed::varied(3, 2, 1, 2), with_data,
                      sizeof(with_data) / sizeof(with_data[0]));
  // without observations every parameter is first tested by its prior
  const nan_case priors_only[] = {
      {0, 1, 59}, {1, 0, 58}, {2, 0, 65}, {3, 2, 66},  {4, 1, 68}, {5, 0, 67},
      {6, 1, 60}, {7, 0, 61}, {8, 2, 63}, {9, 1, 62}, {10, 3, 55}, {11, 4, 56},
  };
  // The same parameters as above now fail at other lines: sigma[1] moves from the likelihood at 44
  // to its prior at 59, for example.
  expect_nan_failures(observed::varied(0, 2, 1, 2), priors_only,
                      sizeof(priors_only) / sizeof(priors_only[0]));
}

TEST(ModelHLogProbErrors, ShortVectorIsLocatedAtTheLineStoredLast) {
  const observed o = observed::varied(2, 1, 1, 2);
  stan::io::array_var_context ctx = o.builder().context();
  const std::vector<double> full = test_point(layout::of(o).count());
  for (size_t n : {size_t(0), size_t(3), full.size() - 1}) {
    SCOPED_TRACE("length " + std::to_string(n));
    const std::vector<double> u(full.begin(), full.begin() + n);
    for (int path = 0; path < 4; ++path) {
      SCOPED_TRACE("path " + std::to_string(path));
      // A new model for each path, because its constructor leaves current_line at 25 and the
      // earlier path ended with 68.
      model_H m(ctx, 0);
      // right after construction, then after a full evaluation
      for (int line : {25, 68}) {
        // Reading the parameters stores no line of its own, so the error reports whatever was
        // stored before: 25 after construction, 68 after a complete evaluation.
        if (line == 68)
          plain<false>(m, full);
        ASSERT_EQ(line, current_line);
        try {
          if (path == 0)
            plain<false>(m, u);
          else if (path == 1)
            plain<true>(m, u);
          else if (path == 2)
            autodiff<true>(m, u);
          else
            autodiff<false>(m, u);
          ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
          const std::string msg = e.what();
          EXPECT_TRUE(starts_with(msg, "Exception: ")) << msg;
          EXPECT_NE(std::string::npos, msg.find("no more scalars to read"))
              << msg;
          EXPECT_TRUE(ends_with(msg, "  (in 'model_H' at line " +
                                         std::to_string(line) + ")\n"))
              << msg;
        }
        // The failed read must leave the stored line alone, or the next pass would start from a
        // different state.
        EXPECT_EQ(line, current_line);
      }
    }
  }
}

// ---- transformed parameters ------------------------------------------------

std::vector<double> write_with_tparams(const model_H& m, std::vector<double> u) {
  // The seed has no influence on the result, since write_array does not draw from the engine.
  boost::ecuyer1988 rng(7);
  std::vector<int> pi;
  std::vector<double> out;
  m.write_array(rng, u, pi, out, true, false, 0);
  return out;
}

/**
 * One dichotomous outcome, one predictor, one observation with Yd = 1 and
 * X = 1 (10 unconstrained values: eight outcome vectors, za, zb).
 */
observed single_outcome() {
  // With X = 1 the linear predictor is simply alpha + beta, which lets a test make either of them
  // visible in the log density.
  observed o = observed::varied(1, 0, 1, 1);
  o.Yd[0][0] = 1;
  o.X[0][0] = 1.0;
  return o;
}

TEST(ModelHTransformedParameters, ClosedForm) {
  // one dichotomous outcome, two predictors: za at 8-9, zb at 10-11;
  // written: eight vectors, za, zb, alpha at 12-13, beta at 14-15
  const observed o = observed::varied(2, 0, 1, 2);
  stan::io::array_var_context ctx = o.builder().context();
  model_H m(ctx, 0);
  const double inf = std::numeric_limits<double>::infinity();
  struct tp_case {
    const char* what;
    double mu, log_sigma, log_tau, z1, z2;
    double alpha1, alpha2;
  };
  // The first row gives 1 + 0.5 * 2 / sqrt(4) = 1.5 and 1 - 1 * 2 / 2 = 0; the second gives 0.5 +
  // 2 * 3 = 6.5 and 0.5 - 0.25 * 3 = -0.25.
  const tp_case cases[] = {
      {"mu 1, sigma 2, tau 4", 1, std::log(2.0), std::log(4.0), 0.5, -1, 1.5, 0},
      {"tau 1", 0.5, std::log(3.0), 0, 2, -0.25, 6.5, -0.25},
      {"sigma 0", -0.75, -inf, 0.3, 12.5, -3, -0.75, -0.75},
  };
  for (const tp_case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side == 0 ? "alpha" : "beta");
      std::vector<double> u = test_point(12);
      // With one outcome each vector block holds a single value, so mu, sigma, tau and nu of alpha
      // are at 0 to 3 and those of beta at 4 to 7.
      const int base = side == 0 ? 0 : 4;  // mu_alpha or mu_beta
      u[base] = c.mu;
      u[base + 1] = c.log_sigma;
      u[base + 2] = c.log_tau;
      u[8 + 2 * side] = c.z1;
      u[9 + 2 * side] = c.z2;
      const std::vector<double> out = write_with_tparams(m, u);
      ASSERT_EQ(16u, out.size());
      EXPECT_NEAR(c.alpha1, out[12 + 2 * side], 1e-14);
      EXPECT_NEAR(c.alpha2, out[13 + 2 * side], 1e-14);
      // exp(-inf) is exactly 0, so the product vanishes whatever z is and the location must come
      // back without rounding.
      if (c.log_sigma == -inf) {
        EXPECT_EQ(c.mu, out[12 + 2 * side]);
        EXPECT_EQ(c.mu, out[13 + 2 * side]);
      }
    }
  }
}

TEST(ModelHTransformedParameters, BitIdenticalOnEveryPath) {
  // With a very negative location and Yd = 1 the Bernoulli-logit term is
  // the location itself, and every other term is far below its last bit:
  // each log density instance then returns the location's exact bits.
  const observed o = single_outcome();
  stan::io::array_var_context ctx = o.builder().context();
  model_H m(ctx, 0);
  ASSERT_EQ(10u, m.num_params_r());
  struct bits_case {
    bool slope;  // make beta visible (alpha = 0) instead of alpha
    double log_scale, log_tau, z;
  };
  const bits_case cases[] = {
      {false, 0.3, -601.5, -1.3}, {false, 0.7, -600, -1.3},
      {false, 1.1, -601.5, -0.7}, {false, -0.4, -650.25, -1.9},
      {true, 1.1, -601.5, -1.9},  {true, 0.3, -650.25, -2.1},
      {true, 0.7, -601.5, -0.7},  {true, 1.1, -600, -0.7},
  };
  // Indexed by slope, 0 for alpha and 1 for beta. They count the points at which another order of
  // operations gives different bits.
  int regrouped_differs[2] = {0, 0}, reciprocal_differs[2] = {0, 0};
  for (const bits_case& c : cases) {
    SCOPED_TRACE(std::string(c.slope ? "beta" : "alpha") + " z=" +
                 std::to_string(c.z) + " log tau=" + std::to_string(c.log_tau));
    // mu_alpha, sigma_alpha, tau_alpha, nu_alpha, mu_beta, sigma_beta,
    // tau_beta, nu_beta, za, zb
    std::vector<double> u = {0.25, 0.1, 0.2, 0.4, 0.3, 0.0, 0.0, 0.6, 0.2, 0.2};
    // In the alpha cases beta stays near 0.3 + 0.2 * 1 / 1 = 0.5, which is lost entirely when
    // added to a location around -1e130.
    const int base = c.slope ? 4 : 0;
    u[base + 1] = c.log_scale;
    u[base + 2] = c.log_tau;
    u[c.slope ? 9 : 8] = c.z;
    // For the slope, alpha has to be exactly 0, so that alpha + 1 * beta has the bits of beta.
    if (c.slope) {
      u[0] = 0;  // mu_alpha
      u[8] = 0;  // za: alpha is exactly 0
    }
    const std::vector<double> out = write_with_tparams(m, u);
    ASSERT_EQ(12u, out.size());
    const double mu = out[base], scale = out[base + 1], tau = out[base + 2];
    const double z = out[c.slope ? 9 : 8];
    const double expected = ordered(mu, scale, tau, z);
    const double visible = out[c.slope ? 11 : 10];
    EXPECT_EQ(expected, visible);
    if (c.slope)
      EXPECT_EQ(0.0, out[10]);
    // Guards the premise of the comparisons below: at this size neighbouring doubles are about
    // 1e84 apart or more, so priors, constants and Jacobian cannot change the sum.
    ASSERT_LT(visible, -1e100);

    // These exact matches tie the log density to the written alpha or beta: both must be computed
    // in the same order, with double and with autodiff scalars.
    EXPECT_EQ(visible, plain<false>(m, u));
    EXPECT_EQ(visible, plain<true>(m, u));
    EXPECT_EQ(visible, autodiff<false>(m, u));
    EXPECT_EQ(visible, autodiff<true>(m, u));

    if (z * (scale / std::sqrt(tau)) + mu != visible)
      ++regrouped_differs[c.slope];
    if (z * scale * (1 / std::sqrt(tau)) + mu != visible)
      ++reciprocal_differs[c.slope];
  }
  // the points tell the orders apart
  for (int side = 0; side < 2; ++side) {
    // Without at least one differing point per side, the equalities above would also hold for a
    // regrouped formula and prove nothing about the order.
    EXPECT_GT(regrouped_differs[side], 0) << "side " << side;
    EXPECT_GT(reciprocal_differs[side], 0) << "side " << side;
  }
}

TEST(ModelHTransformedParameters, ZeroPrecisionFactorGivesInfiniteSlope) {
  const observed o = observed::varied(2, 0, 1, 2);
  stan::io::array_var_context ctx = o.builder().context();
  model_H m(ctx, 0);
  std::vector<double> u = test_point(12);
  // The smallest positive double is near exp(-745), so the root is 0 and the quotient takes the
  // sign of zb: +inf for 0.5, -inf for -0.5.
  u[6] = -800;  // tau_beta = exp(-800) underflows to 0
  u[10] = 0.5;  // zb = (0.5, -0.5)
  u[11] = -0.5;
  std::vector<double> out;
  current_line = -1;
  // Writing the values does not test them for being finite, so infinite slopes are put out as they
  // are and the statement line still reaches 31.
  ASSERT_NO_THROW(out = write_with_tparams(m, u));
  EXPECT_EQ(31, current_line);
  ASSERT_EQ(16u, out.size());
  EXPECT_EQ(0.0, out[6]);
  EXPECT_EQ(std::numeric_limits<double>::infinity(), out[14]);
  EXPECT_EQ(-std::numeric_limits<double>::infinity(), out[15]);
  // alpha has its own tau and stays finite; the zero affects beta alone.
  EXPECT_TRUE(std::isfinite(out[12]) && std::isfinite(out[13]));
  // a zero product over a zero root
  u[11] = 0;
  // With zb = 0 the quotient is 0 / 0, which gives NaN and again no error.
  ASSERT_NO_THROW(out = write_with_tparams(m, u));
  EXPECT_TRUE(std::isnan(out[15]));
}

}  // namespace
