#ifndef TOLVARK_TESTS_MODELS_REFERENCE_REFERENCE_CASES_HPP
#define TOLVARK_TESTS_MODELS_REFERENCE_REFERENCE_CASES_HPP

// The grid of data, points and bad values over which both models' log
// densities and gradients were recorded (reference_store.txt), and the
// evaluation that writes one record. The recorder and the test share it, so
// the test rebuilds exactly the inputs the store was made from.

#include "support/data.hpp"

#include "models/model_h/model_H.hpp"
#include "models/model_u/model_U.hpp"

#include <stan/math/rev/mat.hpp>
#include <stan/model/log_prob_grad.hpp>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/normal_distribution.hpp>
#include <boost/random/uniform_01.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvark_test {
namespace reference {

/** The sizes of one simulated data set. */
struct data_shape {
  int N, Ntq, Ntd, Nsk;
};

/** Data shapes of the store: the edges, small, and several chunks long. */
inline std::vector<data_shape> shapes() {
  return {{0, 3, 2, 2},  {1, 1, 0, 1},    {1, 0, 1, 1},   {3, 2, 1, 0},
          {7, 3, 2, 1},  {7, 3, 2, 5},    {100, 3, 2, 3}, {1000, 3, 2, 5},
          {3000, 2, 2, 4}, {20000, 1, 1, 1}};
}

/** Observations held row by row, [i][q], [i][d] and [i][k]. */
struct rows {
  std::vector<std::vector<double> > Yq, X;
  std::vector<std::vector<int> > Yd;
};

/**
 * Simulated rows of a shape: normal predictors; with `outliers`,
 * quantitative outcomes with an occasional far outlier and dichotomous
 * outcomes from a uniform draw, else plain normal ones and their signs.
 */
inline rows draw_rows(const data_shape& s, unsigned seed, bool outliers) {
  boost::random::mt19937 rng(seed);
  boost::random::normal_distribution<double> normal;
  boost::random::uniform_01<double> unif;
  rows r;
  r.Yq.resize(s.N);
  r.X.resize(s.N);
  r.Yd.resize(s.N);
  for (int i = 0; i < s.N; ++i) {
    for (int k = 0; k < s.Nsk; ++k)
      r.X[i].push_back(normal(rng));
    for (int q = 0; q < s.Ntq; ++q)
      r.Yq[i].push_back(outliers ? normal(rng) * (unif(rng) < 0.02 ? 40.0 : 1.0) + 0.5 * q
                                 : normal(rng));
    for (int d = 0; d < s.Ntd; ++d)
      r.Yd[i].push_back(outliers ? (unif(rng) < 0.3 + 0.2 * d ? 1 : 0)
                                 : (normal(rng) > 0 ? 1 : 0));
  }
  return r;
}

inline data_builder data_of(const data_shape& s, const rows& r) {
  return rows_data(s.N, s.Ntq, s.Ntd, s.Nsk, 2, r.Yq, r.Yd, r.X);
}

/** Simulated data of a shape, with outliers. */
inline data_builder simulate(const data_shape& s, unsigned seed) {
  return data_of(s, draw_rows(s, seed, true));
}

/** Normal draws of the given scale: points near and far from the centre. */
inline std::vector<double> point(size_t n, double scale, unsigned seed) {
  boost::random::mt19937 rng(seed);
  boost::random::normal_distribution<double> normal(0, scale);
  std::vector<double> u(n);
  for (double& v : u)
    v = normal(rng);
  return u;
}

/** The point scales recorded for every data shape. */
inline std::vector<double> scales() { return {0.3, 2.0, 8.0}; }

inline std::string hex(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

/** One evaluation: values and gradient, or the error it raised. */
struct record {
  std::string key;       ///< which model, data, point and instance
  bool failed = false;
  std::string error;     ///< the exception's type and message
  int line = 0;          ///< the model's current_line after the evaluation
  std::vector<double> values;  ///< the value, then the gradient if any
};

inline std::string escape(const std::string& s) {
  std::string out;
  for (char c : s)
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

inline std::string type_name(const std::exception& e) {
  if (dynamic_cast<const std::domain_error*>(&e))
    return "domain_error";
  if (dynamic_cast<const std::invalid_argument*>(&e))
    return "invalid_argument";
  if (dynamic_cast<const std::out_of_range*>(&e))
    return "out_of_range";
  if (dynamic_cast<const std::runtime_error*>(&e))
    return "runtime_error";
  return "exception";
}

/** The four instances, by the names the store uses. */
inline std::vector<std::string> instances() {
  return {"plain", "plain_jacobian", "autodiff", "autodiff_jacobian"};
}

/**
 * Evaluate one instance of `model` at `u`; `line` is the model's
 * current_line, read after the evaluation.
 */
template <class Model>
record evaluate(const Model& model, const std::string& instance,
                std::vector<double> u, const int& line) {
  record r;
  std::vector<int> ui;
  try {
    if (instance == "plain") {
      r.values.push_back(model.template log_prob<false, false>(u, ui, nullptr));
    } else if (instance == "plain_jacobian") {
      r.values.push_back(model.template log_prob<false, true>(u, ui, nullptr));
    } else {
      std::vector<double> grad;
      double lp = instance == "autodiff"
                      ? stan::model::log_prob_grad<true, false>(model, u, ui,
                                                                grad, nullptr)
                      : stan::model::log_prob_grad<true, true>(model, u, ui,
                                                               grad, nullptr);
      r.values.push_back(lp);
      r.values.insert(r.values.end(), grad.begin(), grad.end());
    }
  } catch (const std::exception& e) {
    stan::math::recover_memory();
    r.failed = true;
    r.error = type_name(e) + " " + escape(e.what());
  }
  r.line = line;
  return r;
}

/** A record as one line of the store. */
inline std::string format(const record& r) {
  std::ostringstream out;
  out << r.key << " line=" << r.line;
  if (r.failed) {
    out << " error " << r.error;
  } else {
    out << " values";
    for (double v : r.values)
      out << ' ' << hex(v);
  }
  return out.str();
}

/** A bad value put into one unconstrained element, or two at once. */
struct bad_case {
  const char* model;  ///< "U" or "H"
  std::string name;   ///< what the case sets, for the key
  std::vector<size_t> at;      ///< unconstrained indices set
  std::vector<double> values;  ///< their values
};

/** The small data of the bad-value cases: N = 3, Ntq = 2, Ntd = 1, Nsk = 2. */
inline data_shape bad_shape() { return {3, 2, 1, 2}; }

/**
 * Each parameter kind of each model set to NaN, +Inf, -Inf and 1e300 in
 * one element, and pairs of bad values, at the data of bad_shape(). Model
 * U's unconstrained layout there is alpha[0..5], beta[6..11], log sigma
 * [12, 13], log(nu - 1) [14, 15]; model H's is sigma [0, 1], nu [2, 3], then
 * mu_alpha, sigma_alpha, tau_alpha, nu_alpha, mu_beta, sigma_beta,
 * tau_beta, nu_beta (3 each, from 4), za [28..33], zb [34..39].
 */
inline std::vector<bad_case> bad_cases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct kind {
    const char* model;
    const char* name;
    size_t at;
  };
  const std::vector<kind> kinds = {
      {"U", "alpha_q", 3},        {"U", "alpha_d", 5},
      {"U", "beta_q", 7},         {"U", "beta_d", 11},
      {"U", "sigma", 13},         {"U", "nu", 14},
      {"H", "sigma", 1},          {"H", "nu", 2},
      {"H", "mu_alpha", 5},       {"H", "sigma_alpha", 7},
      {"H", "tau_alpha", 10},     {"H", "nu_alpha", 13},
      {"H", "mu_beta", 16},       {"H", "sigma_beta", 20},
      {"H", "tau_beta", 22},      {"H", "nu_beta", 27},
      {"H", "za", 30},            {"H", "zb", 39}};
  std::vector<bad_case> cases;
  const std::vector<std::pair<const char*, double> > values
      = {{"nan", nan}, {"inf", inf}, {"-inf", -inf}, {"1e300", 1e300}};
  for (const kind& k : kinds)
    for (const auto& v : values)
      cases.push_back({k.model, std::string(k.name) + "=" + v.first, {k.at}, {v.second}});
  // two bad values at once: which one is reported depends on statement order
  cases.push_back({"U", "nu=nan,sigma=nan", {14, 12}, {nan, nan}});
  cases.push_back({"U", "alpha_d=nan,beta_q=inf", {4, 6}, {nan, inf}});
  cases.push_back({"U", "sigma=-inf,alpha_q=nan", {13, 0}, {-inf, nan}});
  cases.push_back({"H", "nu=inf,sigma=-inf", {3, 0}, {inf, -inf}});
  cases.push_back({"H", "za=nan,zb=inf", {33, 28}, {nan, inf}});
  cases.push_back({"H", "tau_alpha=-inf,nu_beta=nan", {9, 25}, {-inf, nan}});
  cases.push_back({"H", "mu_beta=1e300,sigma=nan", {18, 1}, {1e300, nan}});
  return cases;
}

/** Data with one bad or extreme value planted, and where it was planted. */
struct bad_data {
  const char* name;
  data_shape shape;
  int row, column;     ///< observation and outcome or predictor (0-based)
  const char* item;    ///< "Yq", "Yd" or "X"
  double value;
  int row2 = -1, column2 = -1;  ///< a second planted value, or none
  const char* item2 = nullptr;
  double value2 = 0;
};

/**
 * Bad data items, including one far into a long data set (several
 * chunks), and two at once where the earlier in statement order must win.
 */
inline std::vector<bad_data> bad_data_cases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  return {
      {"Yq=nan", {3, 2, 1, 2}, 1, 1, "Yq", nan},
      {"Yd=2", {3, 2, 1, 2}, 2, 0, "Yd", 2},
      {"Yd=-1", {3, 2, 1, 2}, 0, 0, "Yd", -1},
      {"X=inf", {3, 2, 1, 2}, 1, 1, "X", inf},
      {"X=1e300", {3, 2, 1, 2}, 2, 0, "X", 1e300},
      {"X=nan", {3, 2, 1, 2}, 0, 1, "X", nan},
      {"long:Yq=nan@15000,Yd=2@12000", {20000, 1, 1, 1}, 15000, 0, "Yq", nan,
       12000, 0, "Yd", 2},
      {"long:Yd=2@9000,Yq=nan@9000", {20000, 2, 1, 3}, 9000, 0, "Yd", 2, 9000,
       1, "Yq", nan},
      {"long:X=1e300@19999", {20000, 2, 2, 2}, 19999, 1, "X", 1e300},
  };
}

/** Rows of simulated data with the planted values, as a data list. */
inline data_builder plant(const bad_data& b, unsigned seed) {
  rows r = draw_rows(b.shape, seed, false);
  auto set = [&](const char* item, int row, int column, double value) {
    const std::string name(item);
    if (name == "Yq")
      r.Yq[row][column] = value;
    else if (name == "Yd")
      r.Yd[row][column] = static_cast<int>(value);
    else
      r.X[row][column] = value;
  };
  set(b.item, b.row, b.column, b.value);
  if (b.item2)
    set(b.item2, b.row2, b.column2, b.value2);
  return data_of(b.shape, r);
}

/** The records of every instance of `model` at `u`, keyed `key` + instance. */
template <class Model>
void add_records(std::vector<record>& out, const Model& model,
                 const std::string& key, const std::vector<double>& u,
                 const int& line) {
  for (const std::string& inst : instances()) {
    record r = evaluate(model, inst, u, line);
    r.key = key + inst;
    out.push_back(r);
  }
}

/**
 * The records of a model built from planted data, or the error that its
 * construction raised.
 */
template <class Model>
void add_planted_records(std::vector<record>& out, const stan::io::var_context& data,
                         const std::string& key, const int& line) {
  try {
    Model model(data, 0, nullptr);
    add_records(out, model, key, point(model.num_params_r(), 0.3, 9), line);
  } catch (const std::exception& e) {
    record r;
    r.key = key + "construction";
    r.failed = true;
    r.error = type_name(e) + " " + escape(e.what());
    r.line = line;
    out.push_back(r);
  }
}

/** Every record of the store, in its order, made by the current models. */
inline std::vector<record> all_records() {
  using model_H_namespace::model_H;
  using model_U_namespace::model_U;
  const int& u_line = model_U_namespace::current_line;
  const int& h_line = model_H_namespace::current_line;
  std::vector<record> out;
  const std::vector<data_shape> grid = shapes();
  for (size_t s = 0; s < grid.size(); ++s) {
    const data_shape& shape = grid[s];
    stan::io::array_var_context data = simulate(shape, 1000 + s).context();
    model_U u_model(data, 0, nullptr);
    model_H h_model(data, 0, nullptr);
    std::ostringstream prefix;
    prefix << "N=" << shape.N << ",Ntq=" << shape.Ntq << ",Ntd=" << shape.Ntd
           << ",Nsk=" << shape.Nsk;
    const std::vector<double> sc = scales();
    for (size_t p = 0; p < sc.size(); ++p) {
      const std::string key = prefix.str() + " scale=" + hex(sc[p]) + " ";
      // the store lists U and H alternately, instance by instance
      for (const std::string& inst : instances()) {
        record r = evaluate(u_model, inst,
                            point(u_model.num_params_r(), sc[p], 7 + p), u_line);
        r.key = "U " + key + inst;
        out.push_back(r);
        record h = evaluate(h_model, inst,
                            point(h_model.num_params_r(), sc[p], 7 + p), h_line);
        h.key = "H " + key + inst;
        out.push_back(h);
      }
    }
  }
  stan::io::array_var_context data = simulate(bad_shape(), 77).context();
  model_U u_model(data, 0, nullptr);
  model_H h_model(data, 0, nullptr);
  const std::vector<bad_case> cases = bad_cases();
  for (size_t c = 0; c < cases.size(); ++c) {
    const bad_case& bc = cases[c];
    const bool is_u = std::string(bc.model) == "U";
    std::vector<double> u = point(
        is_u ? u_model.num_params_r() : h_model.num_params_r(), 0.3, 5);
    for (size_t j = 0; j < bc.at.size(); ++j)
      u[bc.at[j]] = bc.values[j];
    const std::string key = std::string(bc.model) + " bad " + bc.name + " ";
    if (is_u)
      add_records(out, u_model, key, u, u_line);
    else
      add_records(out, h_model, key, u, h_line);
  }
  const std::vector<bad_data> planted = bad_data_cases();
  for (size_t c = 0; c < planted.size(); ++c) {
    stan::io::array_var_context data = plant(planted[c], 300 + c).context();
    const std::string key = std::string(" data ") + planted[c].name + " ";
    add_planted_records<model_U>(out, data, "U" + key, u_line);
    add_planted_records<model_H>(out, data, "H" + key, h_line);
  }
  return out;
}

}  // namespace reference
}  // namespace tolvark_test

#endif
