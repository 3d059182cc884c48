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

  /** The layout of a model built from `o`. */
  static layout of(const observed& o) { return layout{o.Ntq, o.Ntd, o.Nsk}; }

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

}  // namespace h
}  // namespace tolvark_test

#endif
