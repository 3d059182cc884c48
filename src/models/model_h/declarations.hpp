#ifndef TOLVARK_MODELS_MODEL_H_DECLARATIONS_HPP
#define TOLVARK_MODELS_MODEL_H_DECLARATIONS_HPP

#include "models/common/declaration.hpp"
#include "models/model_h/lines.hpp"

#include <stan/io/program_reader.hpp>

namespace model_H_namespace {

/** Line of the model statement begun last, shared by every model H. */
extern int current_line;

/** Maps model H's statement lines onto "model_H" for located errors. */
stan::io::program_reader prog_reader__();

/**
 * Model H's parameters in the order of the unconstrained vector: name,
 * sizes, bound and the line of H.stan that declares each.
 */
#define TOLVARK_MODEL_H_PARAMETERS(X)          \
  X(sigma, quantitative, lower(0), 14)         \
  X(nu, quantitative, lower(1), 15)            \
  X(mu_alpha, outcomes, unbounded, 16)         \
  X(sigma_alpha, outcomes, lower(0), 17)       \
  X(tau_alpha, outcomes, lower(0), 18)         \
  X(nu_alpha, outcomes, lower(1), 19)          \
  X(mu_beta, outcomes, unbounded, 20)          \
  X(sigma_beta, outcomes, lower(0), 21)        \
  X(tau_beta, outcomes, lower(0), 22)          \
  X(nu_beta, outcomes, lower(1), 23)           \
  X(za, outcome_array, unbounded, 24)          \
  X(zb, outcome_array, unbounded, 25)

/** Model H's transformed parameters, written after the parameters. */
#define TOLVARK_MODEL_H_TRANSFORMED(X)         \
  X(alpha, outcome_array, unbounded, 30)       \
  X(beta, outcome_array, unbounded, 31)

TOLVARK_DECLARE(parameters, TOLVARK_MODEL_H_PARAMETERS);
TOLVARK_DECLARE(transformed, TOLVARK_MODEL_H_TRANSFORMED);

/** What the shared model skeleton reads of model H. */
struct declarations {
  typedef model_H_namespace::parameters parameters;
  typedef model_H_namespace::transformed transformed;
  static const char* name() { return "model_H"; }
  static int& line() { return current_line; }
  static stan::io::program_reader reader() { return prog_reader__(); }
  static tolvark::data_lines data() { return lines::data; }

  /** The transformed parameters at `p` (transformed_parameters.hpp). */
  template <typename T>
  static transformed::values<T> transform(const parameters::values<T>& p,
                                          const tolvark::data_list& data,
                                          const T& fill);
};

}  // namespace model_H_namespace

#endif
