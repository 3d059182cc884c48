#ifndef TOLVARK_MODELS_MODEL_U_DECLARATIONS_HPP
#define TOLVARK_MODELS_MODEL_U_DECLARATIONS_HPP

#include "models/common/declaration.hpp"
#include "models/model_u/lines.hpp"

#include <stan/io/program_reader.hpp>

namespace model_U_namespace {

/** Line of the model statement begun last, shared by every model U. */
extern int current_line;

/** Maps model U's statement lines onto "model_U" for located errors. */
stan::io::program_reader prog_reader__();

/**
 * Model U's parameters in the order of the unconstrained vector: name,
 * sizes, bound and the line of U.stan that declares each.
 */
#define TOLVARK_MODEL_U_PARAMETERS(X)        \
  X(alpha, outcome_array, unbounded, 14)     \
  X(beta, outcome_array, unbounded, 15)      \
  X(sigma, quantitative, lower(0), 16)       \
  X(nu, quantitative, lower(1), 17)

TOLVARK_DECLARE(parameters, TOLVARK_MODEL_U_PARAMETERS);
TOLVARK_DECLARE(transformed, TOLVARK_NO_VARIABLES);

/** What the shared model skeleton reads of model U. */
struct declarations {
  typedef model_U_namespace::parameters parameters;
  typedef model_U_namespace::transformed transformed;
  static const char* name() { return "model_U"; }
  static int& line() { return current_line; }
  static stan::io::program_reader reader() { return prog_reader__(); }
  static tolvark::data_lines data() { return lines::data; }
};

}  // namespace model_U_namespace

#endif
