#ifndef TOLVARK_MODELS_COMMON_LIKELIHOOD_HPP
#define TOLVARK_MODELS_COMMON_LIKELIHOOD_HPP

#include <stan/math/rev/mat.hpp>
#include <stan/math/prim/core/init_threadpool_tbb.hpp>

#include "models/common/data_list.hpp"
#include "models/common/likelihood_kernel.hpp"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace tolvark {

namespace internal {

/** The likelihood's value as a plain double. */
inline double likelihood_term(const likelihood_result& r,
                              const std::vector<Eigen::VectorXd>&,
                              const std::vector<Eigen::VectorXd>&,
                              const Eigen::VectorXd&, const Eigen::VectorXd&) {
  return r.value;
}

typedef Eigen::Matrix<stan::math::var, Eigen::Dynamic, 1> vector_v;

/**
 * The likelihood as one autodiff node over the intercepts, slopes, scales
 * and degrees of freedom, whose partials the kernel computed.
 */
inline stan::math::var likelihood_term(const likelihood_result& r,
                                       const std::vector<vector_v>& alpha,
                                       const std::vector<vector_v>& beta,
                                       const vector_v& sigma,
                                       const vector_v& nu) {
  using stan::math::vari;
  const std::size_t n = r.partials.size();
  auto& arena = stan::math::ChainableStack::instance_->memalloc_;
  vari** operands = arena.alloc_array<vari*>(n);
  double* partials = arena.alloc_array<double>(n);
  std::size_t at = 0;
  for (const std::vector<vector_v>* array : {&alpha, &beta})
    for (const vector_v& v : *array)
      for (Eigen::Index k = 0; k < v.size(); ++k)
        operands[at++] = v(k).vi_;
  for (const vector_v* v : {&sigma, &nu})
    for (Eigen::Index q = 0; q < v->size(); ++q)
      operands[at++] = (*v)(q).vi_;
  std::copy(r.partials.begin(), r.partials.end(), partials);
  return stan::math::var(
      new stan::math::precomputed_gradients_vari(r.value, n, operands, partials));
}

}  // namespace internal

/**
 * Every observation's likelihood, each outcome scored once per predictor,
 * as the sum the model's loop would give, with the statement lines it
 * would leave in `line`. With propto, the terms that depend on no
 * parameter are dropped, as Stan Math's densities drop them; over plain
 * doubles that is every term.
 *
 * The number of threads comes from STAN_NUM_THREADS by Stan's convention,
 * read at every evaluation so that a change made between runs is honoured.
 *
 * @throw std::domain_error for the first term, in statement order, whose
 * arguments fail its density's checks, with line set to its statement
 * @throw std::invalid_argument for a STAN_NUM_THREADS that is not a
 * positive integer or -1
 */
template <bool propto, typename T>
T likelihood(const data_list& data,
             const std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> >& alpha,
             const std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> >& beta,
             const Eigen::Matrix<T, Eigen::Dynamic, 1>& sigma,
             const Eigen::Matrix<T, Eigen::Dynamic, 1>& nu, int& line,
             const likelihood_lines& lines) {
  const bool is_var = !std::is_same<T, double>::value;
  line = lines.observations;
  const int threads = stan::math::internal::get_num_threads();
  const int outcomes = data.outcomes();
  // the loop's last statement line; nothing in the loop can fail when there
  // are no terms, and a failure below sets its own
  const int end_line = data.N == 0 ? lines.observations
                       : data.Ntd > 0 ? lines.dichotomous
                                      : lines.dichotomous_loop;
  if (data.N == 0 || data.Nsk == 0 || outcomes == 0) {
    line = end_line;
    return T(0.0);
  }

  const std::size_t n_ab = static_cast<std::size_t>(outcomes) * data.Nsk;
  std::vector<double> a(n_ab), b(n_ab), s(data.Ntq), v(data.Ntq);
  for (int t = 0; t < outcomes; ++t)
    for (int k = 0; k < data.Nsk; ++k) {
      a[static_cast<std::size_t>(t) * data.Nsk + k] = stan::math::value_of(alpha[t](k));
      b[static_cast<std::size_t>(t) * data.Nsk + k] = stan::math::value_of(beta[t](k));
    }
  for (int q = 0; q < data.Ntq; ++q) {
    s[q] = stan::math::value_of(sigma(q));
    v[q] = stan::math::value_of(nu(q));
  }
  const likelihood_values values{a.data(), b.data(), s.data(), v.data()};
  likelihood_result result;
  evaluate_likelihood(data, values, is_var, !propto, threads, result);
  if (result.failed) {
    line = result.outcome < data.Ntq ? lines.quantitative : lines.dichotomous;
    raise_likelihood_error(data, values, result.row, result.outcome);
  }
  line = end_line;
  if (propto && !is_var)
    return T(0.0);
  return internal::likelihood_term(result, alpha, beta, sigma, nu);
}

}  // namespace tolvark

#endif
