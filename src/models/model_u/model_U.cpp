/*
 * Holds the statement-line counter shared by model U's evaluations and the program reader that
 * locates its errors.
 */
#include "models/model_u/model_U.hpp"

#include "models/common/errors_at_line.hpp"

namespace model_U_namespace {

int current_line = 0;

stan::io::program_reader prog_reader__() {
  return tolvark::make_program_reader(declarations::name(), lines::concat_end,
                                      lines::program_end);
}

model_U::model_U(const stan::io::var_context& context__,
                 unsigned int random_seed__, std::ostream* pstream__)
    : model_U_base(context__, random_seed__, pstream__) {}

model_U::~model_U() {}

}  // namespace model_U_namespace

// The header declares this instance extern, so other files that include it link to the members
// emitted here.
template class tolvark::declared_model<model_U_namespace::model_U,
                                       model_U_namespace::declarations>;
