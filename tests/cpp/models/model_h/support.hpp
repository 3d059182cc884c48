#ifndef TOLVARK_TESTS_MODELS_MODEL_H_SUPPORT_HPP
#define TOLVARK_TESTS_MODELS_MODEL_H_SUPPORT_HPP

// Helpers for the model H tests: data lists, the unconstrained layout and
// the constrained values of a point, all worked out here without the model.
// Include after "support/data.hpp", which brings in Stan Math before Eigen.

#include "support/data.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace tolvark_test {
namespace h {

/** The message of an error that model H locates at `line`. */
inline std::string located(const std::string& message, int line) {
  return "Exception: " + message + "  (in 'model_H' at line " +
         std::to_string(line) + ")\n";
}

inline bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

inline bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/** The twelve parameters, in the order of the unconstrained vector. */
const char* const param_names[12]
    = {"sigma",   "nu",         "mu_alpha", "sigma_alpha",
       "tau_alpha", "nu_alpha", "mu_beta",  "sigma_beta",
       "tau_beta",  "nu_beta",  "za",       "zb"};

/** Whether each of the twelve has a lower bound, and which. */
const bool bounded[12]
    = {true, true, false, true, true, true, false, true, true, true, false,
       false};
const double lower_bound[12] = {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0};

/** Where each parameter's values sit in the unconstrained vector. */
struct layout {
  int Ntq, Ntd, Nsk;

  int T() const { return Ntq + Ntd; }
  int size(int block) const {
    return block < 2 ? Ntq : block < 10 ? T() : T() * Nsk;
  }
  /** First position (0-based) of block 0..11. */
  int offset(int block) const {
    int pos = 0;
    for (int b = 0; b < block; ++b)
      pos += size(b);
    return pos;
  }
  int count() const { return offset(12); }
  /** Position of za[t][k] (block 10) or zb[t][k] (block 11), 0-based t, k. */
  int inno(int block, int t, int k) const {
    return offset(block) + t * Nsk + k;
  }
};

/** Constrained values of a point; za and zb indexed [t][k]. */
struct constrained {
  std::vector<double> vec[10];  // sigma .. nu_beta, in order
  std::vector<std::vector<double> > za, zb;

  const std::vector<double>& sigma() const { return vec[0]; }
  const std::vector<double>& nu() const { return vec[1]; }
  const std::vector<double>& mu_alpha() const { return vec[2]; }
  const std::vector<double>& sigma_alpha() const { return vec[3]; }
  const std::vector<double>& tau_alpha() const { return vec[4]; }
  const std::vector<double>& nu_alpha() const { return vec[5]; }
  const std::vector<double>& mu_beta() const { return vec[6]; }
  const std::vector<double>& sigma_beta() const { return vec[7]; }
  const std::vector<double>& tau_beta() const { return vec[8]; }
  const std::vector<double>& nu_beta() const { return vec[9]; }

  /** exp(u) + bound for the bounded blocks, u itself for the others. */
  static constrained from_unconstrained(const layout& l,
                                        const std::vector<double>& u) {
    constrained c;
    for (int b = 0; b < 10; ++b)
      for (int j = 0; j < l.size(b); ++j) {
        const double x = u[l.offset(b) + j];
        c.vec[b].push_back(bounded[b] ? std::exp(x) + lower_bound[b] : x);
      }
    c.za.assign(l.T(), std::vector<double>(l.Nsk));
    c.zb.assign(l.T(), std::vector<double>(l.Nsk));
    for (int t = 0; t < l.T(); ++t)
      for (int k = 0; k < l.Nsk; ++k) {
        c.za[t][k] = u[l.inno(10, t, k)];
        c.zb[t][k] = u[l.inno(11, t, k)];
      }
    return c;
  }
};

/** A deterministic unconstrained point of n moderate values. */
inline std::vector<double> test_point(int n, double seed = 1.0) {
  std::vector<double> u(n);
  for (int j = 0; j < n; ++j)
    u[j] = 0.9 * std::sin(0.37 * (j + 1) * seed + 0.11);
  return u;
}

/** Sum of the unconstrained values of the eight lower-bounded blocks. */
inline double bounded_sum(const layout& l, const std::vector<double>& u) {
  double s = 0;
  for (int b = 0; b < 10; ++b)
    if (bounded[b])
      for (int j = 0; j < l.size(b); ++j)
        s += u[l.offset(b) + j];
  return s;
}

/** Observed data held row by row, [i][q], [i][d] and [i][k]. */
struct observed {
  int N, Ntq, Ntd, Nsk;
  std::vector<std::vector<double> > Yq;
  std::vector<std::vector<int> > Yd;
  std::vector<std::vector<double> > X;

  layout shape() const { return layout{Ntq, Ntd, Nsk}; }

  /** The data list, matrices flattened column-major as R stores them. */
  data_builder builder(int Ns = 3) const {
    return rows_data(N, Ntq, Ntd, Nsk, Ns, Yq, Yd, X);
  }

  /** Varied values: reals of both signs, a mix of 0 and 1 outcomes. */
  static observed varied(int N, int Ntq, int Ntd, int Nsk) {
    observed o{N, Ntq, Ntd, Nsk, {}, {}, {}};
    for (int i = 0; i < N; ++i) {
      std::vector<double> yq, x;
      std::vector<int> yd;
      for (int q = 0; q < Ntq; ++q)
        yq.push_back(1.3 * std::cos(1.7 * i + 0.9 * q) + 0.2 * q);
      for (int d = 0; d < Ntd; ++d)
        yd.push_back((i * 3 + d) % 2);
      for (int k = 0; k < Nsk; ++k)
        x.push_back(0.8 * std::sin(1.1 * i - 0.6 * k + 0.3));
      o.Yq.push_back(yq);
      o.Yd.push_back(yd);
      o.X.push_back(x);
    }
    return o;
  }
};

/** A data list without observations, so that large sizes cost nothing. */
inline data_builder sizes_only(int Ntq, int Ntd, int Nsk, int Ns = 1) {
  data_builder b;
  b.int_item("N", {0}).int_item("Ntq", {Ntq}).int_item("Ntd", {Ntd});
  b.int_item("Ns", {Ns}).int_item("Nsk", {Nsk});
  b.real_item("Yq", {}, {0, size_t(Ntq)});
  b.int_item("Yd", {}, {0, size_t(Ntd)});
  b.real_item("X", {}, {0, size_t(Nsk)});
  return b;
}

}  // namespace h
}  // namespace tolvark_test

#endif
