// Model U's log density in its five instances, checked against densities
// and gradients written out here from their closed forms.
// Stan Math (through the data builder) before Eigen, for its autodiff plugins.
#include "support/data.hpp"
#include "support/messages.hpp"
#include "models/model_u/model_U.hpp"

#include <stan/math/rev/core.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using model_U_namespace::current_line;
using model_U_namespace::model_U;
using stan::math::var;
using tolvark_test::observed;

// Used in the Student-t and Cauchy normalising constants, so the expected values do not depend on
// a constant taken from Stan Math.
const double pi = 3.14159265358979323846;

// ---- closed-form log densities and derivatives ---------------------------

double log_student_t(double y, double nu, double mu, double sigma) {
  const double z = (y - mu) / sigma;
  // The term -log(sigma) comes from the change of variable from y to z. log1p keeps its digits
  // when z * z / nu is tiny, where adding 1 first would round them away.
  return std::lgamma((nu + 1) / 2) - std::lgamma(nu / 2) -
         0.5 * std::log(nu * pi) - std::log(sigma) -
         (nu + 1) / 2 * std::log1p(z * z / nu);
}

// Expects y to be 0 or 1 and does not check it. y = 1 gives eta - log(1 + exp(eta)), the log
// probability of a success, and y = 0 leaves just the second term.
double log_bernoulli_logit(int y, double eta) {
  return y * eta - std::log1p(std::exp(eta));
}

// The third argument is a rate, not a scale: shape 2 with rate 0.1, as used for nu, has mean 20. x
// must be positive, which holds for nu because it is above 1.
double log_gamma_density(double x, double shape, double rate) {
  return shape * std::log(rate) - std::lgamma(shape) +
         (shape - 1) * std::log(x) - rate * x;
}

// A Cauchy over the whole real line. It is applied to sigma, which is positive, without adding
// log(2) for the half line, and the model is expected to leave that constant out as well.
double log_cauchy(double x, double mu, double scale) {
  const double z = (x - mu) / scale;
  return -std::log(pi) - std::log(scale) - std::log1p(z * z);
}

// Recurrence up to x >= 10, then the asymptotic series.
double digamma(double x) {
  // Each step uses digamma(x) = digamma(x + 1) - 1 / x and collects the -1 / x parts. x = 0.5
  // takes ten steps and ends at 10.5. x must be positive; the callers pass v / 2 and (v + 1) / 2
  // with v above 1.
  double shift = 0;
  while (x < 10) {
    shift -= 1 / x;
    x += 1;
  }
  // With x at least 10, f is at most 0.01. The first term left out of the series is about 0.021 *
  // f^6, near 2e-14, far below the 1e-8 allowed for gradients.
  const double f = 1 / (x * x);
  return shift + std::log(x) - 0.5 / x -
         f * (1.0 / 12 - f * (1.0 / 120 - f * (1.0 / 252 -
                                               f * (1.0 / 240 - f / 132))));
}

/** Model U's log density and gradient at an unconstrained point. */
struct reference {
  double lp = 0;
  // Derivatives with respect to the unconstrained values, so the chain rule factors of the exp
  // transforms are already included.
  std::vector<double> grad;
};

// Adds each density term to lp and, next to it, its hand-derived derivative to grad. u holds
// alpha, beta, log sigma and log(nu - 1), in that order, and must have at least 2 * T * K + 2 *
// Ntq values, since the indexing is unchecked. All normalising constants are kept.
reference reference_density(const observed& d, const std::vector<double>& u,
                            bool jacobian) {
  const int T = d.Ntq + d.Ntd, K = d.Nsk;
  // Quantitative outcomes take t from 0 and dichotomous ones follow from Ntq. With T = 3, K = 2
  // and Ntq = 2, alpha sits at 0 to 5, beta at 6 to 11, log sigma at 12 and 13, and log(nu - 1) at
  // 14 and 15.
  auto ia = [&](int t, int k) { return t * K + k; };
  auto ib = [&](int t, int k) { return T * K + t * K + k; };
  auto is = [&](int q) { return 2 * T * K + q; };
  auto in = [&](int q) { return 2 * T * K + d.Ntq + q; };
  reference r;
  r.grad.assign(u.size(), 0.0);
  std::vector<double> sigma(d.Ntq), nu(d.Ntq);
  for (int q = 0; q < d.Ntq; ++q) {
    sigma[q] = std::exp(u[is(q)]);
    // The bound 1 is added after the exp, so the derivative of nu by its unconstrained value is nu
    // - 1. For sigma, whose bound is 0, it is sigma itself. These are the factors multiplied into
    // the gradient below.
    nu[q] = 1 + std::exp(u[in(q)]);
  }
  for (int i = 0; i < d.N; ++i) {
    // Each predictor gives the same y a likelihood term of its own; the means are not summed over
    // predictors. With K = 0 there are no terms, so Yq is not looked at.
    for (int q = 0; q < d.Ntq; ++q)
      for (int k = 0; k < K; ++k) {
        const double mu = u[ia(q, k)] + d.X[i][k] * u[ib(q, k)];
        const double y = d.Yq[i][q], s = sigma[q], v = nu[q];
        // den is the derivative's denominator after multiplying through by v * s * s, which lets
        // dmu and dsigma share it.
        const double e = y - mu, den = v * s * s + e * e;
        r.lp += log_student_t(y, v, mu, s);
        const double dmu = (v + 1) * e / den;
        r.grad[ia(q, k)] += dmu;
        r.grad[ib(q, k)] += d.X[i][k] * dmu;
        // The -1 / s comes from -log(sigma), the rest from the log1p term, whose z shrinks as s
        // grows.
        const double dsigma = -1 / s + (v + 1) * e * e / (s * den);
        r.grad[is(q)] += dsigma * s;
        const double z2 = e * e / (s * s), ratio = z2 / v;
        // Follows log_student_t term by term: the digammas from the two lgammas, -0.5 / v from
        // log(nu * pi), and the last two from the product rule, because nu is both in the factor
        // (nu + 1) / 2 and inside the log1p.
        const double dnu = 0.5 * digamma((v + 1) / 2) - 0.5 * digamma(v / 2) -
                           0.5 / v - 0.5 * std::log1p(ratio) +
                           (v + 1) * ratio / (2 * v * (1 + ratio));
        r.grad[in(q)] += dnu * (v - 1);
      }
    for (int dd = 0; dd < d.Ntd; ++dd)
      for (int k = 0; k < K; ++k) {
        const int t = d.Ntq + dd;
        const double eta = u[ia(t, k)] + d.X[i][k] * u[ib(t, k)];
        r.lp += log_bernoulli_logit(d.Yd[i][dd], eta);
        // Observed value minus predicted probability: y = 1 at eta = 0 gives 1 - 0.5 = 0.5.
        const double deta = d.Yd[i][dd] - 1 / (1 + std::exp(-eta));
        r.grad[ia(t, k)] += deta;
        r.grad[ib(t, k)] += d.X[i][k] * deta;
      }
  }
  // The priors stand outside the loop over observations, so they count once per parameter and
  // remain when N is 0.
  for (int q = 0; q < d.Ntq; ++q) {
    r.lp += log_gamma_density(nu[q], 2, 0.1);
    r.grad[in(q)] += (1 / nu[q] - 0.1) * (nu[q] - 1);
    r.lp += log_cauchy(sigma[q], 0, 5);
    // The 25 is the squared scale 5, and the trailing sigma[q] is the chain rule factor.
    r.grad[is(q)] += -2 * sigma[q] / (25 + sigma[q] * sigma[q]) * sigma[q];
  }
  for (int t = 0; t < T; ++t)
    for (int k = 0; k < K; ++k) {
      const double b = u[ib(t, k)], a = u[ia(t, k)];
      // A Student-t with one degree of freedom is a Cauchy, so the derivative shrinks to -2 * b /
      // (scale^2 + b^2), with 100 for the scale 10 here and 10000 for the scale 100 of alpha.
      r.lp += log_student_t(b, 1, 0, 10);
      r.grad[ib(t, k)] += -2 * b / (100 + b * b);
      r.lp += log_student_t(a, 1, 0, 100);
      r.grad[ia(t, k)] += -2 * a / (10000 + a * a);
    }
  // The log of the derivative of exp(u) is u itself, for nu too because its added 1 drops out.
  // Hence u goes into lp and 1 into the gradient.
  if (jacobian)
    for (int q = 0; q < d.Ntq; ++q) {
      r.lp += u[is(q)] + u[in(q)];
      r.grad[is(q)] += 1;
      r.grad[in(q)] += 1;
    }
  return r;
}

/**
 * The terms that the autodiff instances leave out because they do not
 * depend on the parameters: the normalising constants of each density.
 */
double dropped_constant(const observed& d) {
  // In the likelihood sigma and nu are parameters, so just the -0.5 * log(pi) of each Student-t
  // term is constant, and the Bernoulli terms have no constant. In the priors the degrees, shapes
  // and scales are fixed numbers, so their lgamma and log terms drop out too.
  const int T = d.Ntq + d.Ntd;
  return d.N * d.Ntq * d.Nsk * (-0.5 * std::log(pi)) +
         d.Ntq * (2 * std::log(0.1) - std::lgamma(2.0)) +
         d.Ntq * (-std::log(pi) - std::log(5.0)) +
         T * d.Nsk * (std::lgamma(1.0) - std::lgamma(0.5) - std::log(pi) / 2 -
                      std::log(10.0)) +
         T * d.Nsk * (std::lgamma(1.0) - std::lgamma(0.5) - std::log(pi) / 2 -
                      std::log(100.0));
}

// ---- calling the model ---------------------------------------------------

template <bool jacobian>
double plain(const model_U& m, std::vector<double> u) {
  // The model has no integer parameters, so this list stays empty. Passing false as the first
  // template argument keeps the normalising constants.
  std::vector<int> i;
  return m.log_prob<false, jacobian>(u, i, 0);
}

/** Value and gradient of an autodiff instance; frees the autodiff stack. */
template <bool jacobian>
double autodiff(const model_U& m, const std::vector<double>& u,
                std::vector<double>& grad) {
  std::vector<var> x(u.begin(), u.end());
  std::vector<int> i;
  double value;
  try {
    var lp = m.log_prob<true, jacobian>(x, i, 0);
    // Value and gradient are copied out as plain doubles before recover_memory, after which lp and
    // x refer to released stack memory.
    value = lp.val();
    lp.grad(x, grad);
  } catch (...) {
    // A throw leaves a half-built expression on the autodiff stack; without this call it would
    // stay there during later evaluations.
    stan::math::recover_memory();
    throw;
  }
  stan::math::recover_memory();
  return value;
}

// For callers that need just the value or the exception.
template <bool jacobian>
double autodiff(const model_U& m, const std::vector<double>& u) {
  std::vector<double> grad;
  return autodiff<jacobian>(m, u, grad);
}

/** Central differences of a plain instance. */
template <bool jacobian>
std::vector<double> finite_diff(const model_U& m, const std::vector<double>& u) {
  // The truncation error goes with h * h = 1e-10 and the rounding error with about 1e-16 * |lp| /
  // h. Both stay well under the 1e-6 the gradient test allows.
  const double h = 1e-5;
  std::vector<double> g(u.size());
  for (size_t n = 0; n < u.size(); ++n) {
    std::vector<double> up = u, down = u;
    up[n] += h;
    down[n] -= h;
    g[n] = (plain<jacobian>(m, up) - plain<jacobian>(m, down)) / (2 * h);
  }
  return g;
}

// Relative for expected values above 1 in size, absolute below: with tol 1e-10, an expected -50
// allows 5e-9 and an expected 0 still allows 1e-10, where a purely relative bound would demand
// equality.
void expect_relative(double actual, double expected, double tol) {
  EXPECT_NEAR(actual, expected, tol * std::max(1.0, std::fabs(expected)));
}

// ---- the fixture ---------------------------------------------------------

// Three observations of two quantitative and one dichotomous outcome on two
// predictors: 16 unconstrained values.
observed small_data() {
  // The sizes are N, Ntq, Ntd, Nsk. The rows set below must agree with them: N rows each, of Ntq,
  // Ntd and Nsk values.
  observed d{3, 2, 1, 2, {}, {}, {}};
  d.Yq = {{0.7, -1.2}, {2.5, 0.3}, {-0.4, 1.9}};
  d.Yd = {{1}, {0}, {1}};
  d.X = {{0.5, -1.0}, {1.5, 0.2}, {-0.8, 2.0}};
  return d;
}

// alpha[1..3][1..2], beta[1..3][1..2], log sigma[1..2], log(nu[1..2] - 1)
const std::vector<double> point_a = {0.3,  -0.2, 1.1, 0.4,  -0.5, 0.25,
                                     0.6,  -0.9, 0.2, 0.35, -0.7, 1.2,
                                     0.2,  -0.4, 1.3, 0.5};
// Same order as point_a. The last value gives nu = 1 + exp(2.4), about 12, against about 2.6 in
// point_a, so light and heavy tails are both covered.
const std::vector<double> point_b = {-1.4, 0.8,  0.05, -0.6, 2.1,  -0.3,
                                     0.15, 0.45, -1.1, 0.9,  0.33, -0.25,
                                     -0.7, 0.9,  -0.2, 2.4};

// One data set and one model serve the whole suite. The tests evaluate the model without modifying
// it, but current_line is shared by all models, so a test that checks it must first reset it or
// run a full evaluation.
class ModelULogProb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new observed(small_data());
    stan::io::array_var_context context = data_->builder().context();
    model_ = new model_U(context, 0);
  }
  static void TearDownTestSuite() {
    delete model_;
    delete data_;
  }
  static observed* data_;
  static model_U* model_;
};
observed* ModelULogProb::data_ = nullptr;
model_U* ModelULogProb::model_ = nullptr;

// 3 * 2 values each for alpha and beta plus 2 each for sigma and nu. The tests below index
// positions 12 to 15 on the strength of this.
TEST_F(ModelULogProb, FixtureHasSixteenParameters) {
  ASSERT_EQ(model_->num_params_r(), point_a.size());
}

TEST_F(ModelULogProb, PlainInstancesMatchTheClosedForm) {
  for (const auto* u : {&point_a, &point_b}) {
    SCOPED_TRACE(u == &point_a ? "point a" : "point b");
    expect_relative(plain<false>(*model_, *u),
                    reference_density(*data_, *u, false).lp, 1e-10);
    expect_relative(plain<true>(*model_, *u),
                    reference_density(*data_, *u, true).lp, 1e-10);
  }
}

// Positions 12 to 15 are log sigma and log(nu - 1). For point_a the sum is 0.2 - 0.4 + 1.3 + 0.5 =
// 1.6.
TEST_F(ModelULogProb, JacobianAddsTheUnconstrainedScalesAndDegrees) {
  for (const auto* u : {&point_a, &point_b}) {
    const double sum = (*u)[12] + (*u)[13] + (*u)[14] + (*u)[15];
    EXPECT_NEAR(plain<true>(*model_, *u) - plain<false>(*model_, *u), sum,
                1e-12);
  }
}

TEST_F(ModelULogProb, EigenOverloadReturnsTheVectorInstance) {
  for (const auto* u : {&point_a, &point_b}) {
    Eigen::VectorXd v(u->size());
    for (size_t n = 0; n < u->size(); ++n)
      v(n) = (*u)[n];
    // Compared for equality, not within a tolerance: both overloads must do the same arithmetic
    // down to the rounding.
    const double eigen = model_->log_prob<false, true>(v, 0);
    EXPECT_EQ(eigen, plain<true>(*model_, *u));
  }
}

// Propto drops exactly the normalising constants, so the difference is the
// same everywhere.
TEST_F(ModelULogProb, AutodiffValuesDifferByTheNormalisingConstants) {
  const double c = dropped_constant(*data_);
  for (const auto* u : {&point_a, &point_b}) {
    SCOPED_TRACE(u == &point_a ? "point a" : "point b");
    EXPECT_NEAR(plain<false>(*model_, *u) - autodiff<false>(*model_, *u), c,
                1e-9);
    EXPECT_NEAR(plain<true>(*model_, *u) - autodiff<true>(*model_, *u), c,
                1e-9);
  }
  // Comparing the two differences with each other needs no dropped_constant, so it shows on its
  // own that no dropped term depends on the parameters.
  const double da = plain<true>(*model_, point_a) - autodiff<true>(*model_, point_a);
  const double db = plain<true>(*model_, point_b) - autodiff<true>(*model_, point_b);
  EXPECT_NEAR(da, db, 1e-10);
}

// Two independent checks: the closed form at a tight tolerance, and finite differences of the
// model's own plain instances at a looser one. A failure of just the first points to the
// reference, a failure of both to the autodiff gradient.
TEST_F(ModelULogProb, AutodiffGradientsMatchClosedFormAndFiniteDifferences) {
  for (const auto* u : {&point_a, &point_b}) {
    SCOPED_TRACE(u == &point_a ? "point a" : "point b");
    std::vector<double> g_jac, g_nojac;
    autodiff<true>(*model_, *u, g_jac);
    autodiff<false>(*model_, *u, g_nojac);
    ASSERT_EQ(g_jac.size(), u->size());
    ASSERT_EQ(g_nojac.size(), u->size());
    const std::vector<double> exact_jac = reference_density(*data_, *u, true).grad;
    const std::vector<double> exact_nojac
        = reference_density(*data_, *u, false).grad;
    const std::vector<double> fd_jac = finite_diff<true>(*model_, *u);
    const std::vector<double> fd_nojac = finite_diff<false>(*model_, *u);
    for (size_t n = 0; n < u->size(); ++n) {
      SCOPED_TRACE("parameter " + std::to_string(n));
      expect_relative(g_jac[n], exact_jac[n], 1e-8);
      expect_relative(g_nojac[n], exact_nojac[n], 1e-8);
      EXPECT_NEAR(g_jac[n], fd_jac[n], 1e-6);
      EXPECT_NEAR(g_nojac[n], fd_nojac[n], 1e-6);
    }
  }
}

TEST_F(ModelULogProb, EveryInstanceEndsAtTheLastPrior) {
  std::vector<double> grad;
  // All four instances end at the same line, so without a reset before each one a stale 39 would
  // hide an instance that stored nothing.
  current_line = 0;
  plain<false>(*model_, point_a);
  EXPECT_EQ(current_line, 39);
  current_line = 0;
  plain<true>(*model_, point_a);
  EXPECT_EQ(current_line, 39);
  current_line = 0;
  autodiff<false>(*model_, point_a, grad);
  EXPECT_EQ(current_line, 39);
  current_line = 0;
  autodiff<true>(*model_, point_a, grad);
  EXPECT_EQ(current_line, 39);
}

// The parameters are read before any line is stored, so a vector that runs
// out is reported at the line stored last.
TEST_F(ModelULogProb, ShortVectorIsLocatedAtTheLineStoredLast) {
  std::vector<double> one_short(point_a.begin(), point_a.end() - 1);
  // Leaves 39 in current_line. The short call then fails before storing a line of its own, so the
  // message must name 39.
  plain<true>(*model_, point_a);
  ASSERT_EQ(current_line, 39);
  try {
    plain<true>(*model_, one_short);
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    // typeid of the reference gives the dynamic type, so an exception class merely derived from
    // std::runtime_error would not pass.
    EXPECT_EQ(std::type_index(typeid(e)),
              std::type_index(typeid(std::runtime_error)));
    const std::string what = e.what();
    EXPECT_TRUE(tolvark_test::starts_with(what, "Exception: ")) << what;
    EXPECT_NE(what.find("no more scalars to read"), std::string::npos) << what;
    EXPECT_TRUE(tolvark_test::ends_with(what, "  (in 'model_U' at line 39)\n"))
        << what;
  }
  EXPECT_EQ(current_line, 39);
}

TEST_F(ModelULogProb, ValuesPastTheCountAreNotRead) {
  std::vector<double> longer = point_a;
  // A NaN that entered the sum would make it NaN, which is unequal even to itself, so the
  // comparisons below would fail if it were read.
  longer.push_back(std::numeric_limits<double>::quiet_NaN());
  longer.push_back(-1e300);
  EXPECT_EQ(plain<true>(*model_, longer), plain<true>(*model_, point_a));
  EXPECT_EQ(plain<false>(*model_, longer), plain<false>(*model_, point_a));
  std::vector<double> grad;
  EXPECT_EQ(autodiff<true>(*model_, longer, grad),
            autodiff<true>(*model_, point_a));
  // The gradient has an entry for each value passed in, 18 here, and the two unread ones must have
  // derivative 0.
  ASSERT_EQ(grad.size(), longer.size());
  EXPECT_EQ(grad[16], 0.0);
  EXPECT_EQ(grad[17], 0.0);
}

// ---- errors raised by the statements --------------------------------------

TEST(ModelULogProbErrors, AreLocatedAtTheFailingStatement) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> low_sigma = point_a;
  low_sigma[12] = -800;  // exp underflows: a scale of 0
  struct error_case {
    const char* what;
    observed data;
    std::vector<double> u;
    std::type_index type;
    // Text the message must contain: the name of the density that throws, or the reader's own
    // message for the empty vector.
    std::string function;
    int line;
  };
  // The bad values must get through construction, which happens outside the try block, and be
  // rejected during the density evaluation.
  observed yd2 = small_data();
  yd2.Yd[1][0] = 2;
  observed yq_nan = small_data();
  yq_nan.Yq[2][1] = nan;
  const std::vector<error_case> cases = {
      {"Yd of 2", yd2, point_a, typeid(std::domain_error),
       "bernoulli_logit_lpmf", 30},
      {"NaN Yq", yq_nan, point_a, typeid(std::domain_error), "student_t_lpdf",
       25},
      {"sigma underflowing to 0", small_data(), low_sigma,
       typeid(std::domain_error), "student_t_lpdf", 25},
      {"empty vector right after construction", small_data(), {},
       typeid(std::runtime_error), "no more scalars to read", 17},
  };
  for (const error_case& c : cases) {
    SCOPED_TRACE(c.what);
    stan::io::array_var_context context = c.data.builder().context();
    // every instance: build a fresh model so that the line stored last is
    // the constructor's
    for (int instance = 0; instance < 4; ++instance) {
      SCOPED_TRACE("instance " + std::to_string(instance));
      model_U model(context, 0);
      try {
        // The flags are template arguments, so the loop counter has to be mapped to them by hand.
        switch (instance) {
          case 0: plain<false>(model, c.u); break;
          case 1: plain<true>(model, c.u); break;
          case 2: autodiff<false>(model, c.u); break;
          default: autodiff<true>(model, c.u); break;
        }
        ADD_FAILURE() << "no exception";
      } catch (const std::exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), c.type);
        const std::string what = e.what();
        EXPECT_TRUE(tolvark_test::starts_with(what, "Exception: ")) << what;
        EXPECT_NE(what.find(c.function), std::string::npos) << what;
        EXPECT_TRUE(tolvark_test::ends_with(
            what,
            "  (in 'model_U' at line " + std::to_string(c.line) + ")\n"))
            << what;
      }
      EXPECT_EQ(current_line, c.line);
    }
  }
}

// ---- edge sizes ------------------------------------------------------------

observed with_sizes(int N, int Ntq, int Ntd, int Nsk) {
  // Every list gets N rows even when a size is 0; with Ntq = 0, for instance, Yq has N empty rows.
  // Yd alternates between 0 and 1, the values the Bernoulli density accepts.
  observed d{N, Ntq, Ntd, Nsk, {}, {}, {}};
  for (int i = 0; i < N; ++i) {
    std::vector<double> yq, x;
    std::vector<int> yd;
    for (int q = 0; q < Ntq; ++q)
      yq.push_back(0.4 * i - 0.9 * q + 0.1);
    for (int dd = 0; dd < Ntd; ++dd)
      yd.push_back((i + dd) % 2);
    for (int k = 0; k < Nsk; ++k)
      x.push_back(0.3 * k - 0.25 * i + 0.2);
    d.Yq.push_back(yq);
    d.Yd.push_back(yd);
    d.X.push_back(x);
  }
  return d;
}

// Values lie between -0.27 and 0.47, which keeps sigma between about 0.76 and 1.6, well away from
// underflow and overflow.
std::vector<double> some_point(size_t n) {
  std::vector<double> u(n);
  for (size_t j = 0; j < n; ++j)
    u[j] = 0.37 * std::sin(1.7 * j + 0.4) + 0.1;
  return u;
}

TEST(ModelULogProbSizes, EdgeSizesMatchTheClosedForm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  observed no_predictors = with_sizes(3, 2, 1, 0);
  no_predictors.Yd[0][0] = 2;    // never examined without predictors
  no_predictors.Yq[1][1] = nan;  // likewise
  const struct {
    const char* what;
    observed data;
    size_t count;
    // The line stored at the end: 39 as soon as there is an outcome, even without predictors, and
    // 37 when there is none.
    int last_line;
  } cases[] = {
      {"no observations", with_sizes(0, 2, 1, 2), 16, 39},
      {"no quantitative outcomes", with_sizes(3, 0, 2, 2), 8, 39},
      {"no dichotomous outcomes", with_sizes(3, 2, 0, 2), 12, 39},
      {"no predictors, Yd of 2 and NaN Yq", no_predictors, 4, 39},
      {"no outcomes", with_sizes(3, 0, 0, 2), 0, 37},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stan::io::array_var_context context = c.data.builder().context();
    model_U model(context, 0);
    ASSERT_EQ(model.num_params_r(), c.count);
    const std::vector<double> u = some_point(c.count);
    // The reference also reaches the outcome values just inside its loops over predictors, so the
    // NaN and the 2 do not spoil the expected result.
    const reference exact = reference_density(c.data, u, true);
    current_line = 0;
    expect_relative(plain<true>(model, u), exact.lp, 1e-10);
    EXPECT_EQ(current_line, c.last_line);
    expect_relative(plain<false>(model, u),
                    reference_density(c.data, u, false).lp, 1e-10);
    std::vector<double> grad;
    current_line = 0;
    const double ad = autodiff<true>(model, u, grad);
    EXPECT_EQ(current_line, c.last_line);
    EXPECT_NEAR(plain<true>(model, u) - ad, dropped_constant(c.data), 1e-9);
    ASSERT_EQ(grad.size(), c.count);
    for (size_t n = 0; n < c.count; ++n)
      expect_relative(grad[n], exact.grad[n], 1e-8);
  }
}

// A sum without terms is exactly 0, hence no tolerance. The autodiff instances must also manage a
// gradient call on a result that depends on no variable.
TEST(ModelULogProbSizes, NoOutcomesGivesZeroInEveryInstance) {
  stan::io::array_var_context context = with_sizes(2, 0, 0, 3).builder().context();
  model_U model(context, 0);
  const std::vector<double> empty;
  EXPECT_EQ(plain<false>(model, empty), 0.0);
  EXPECT_EQ(plain<true>(model, empty), 0.0);
  EXPECT_EQ(autodiff<false>(model, empty), 0.0);
  EXPECT_EQ(autodiff<true>(model, empty), 0.0);
  EXPECT_EQ(current_line, 37);
}

}  // namespace
