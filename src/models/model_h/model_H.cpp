/*
 * Holds the statement-line counter that model H's evaluations share, pairs it with the program
 * reader that turns a line into a located error, and instantiates the declared-model skeleton for
 * model H.
 */
#include "models/model_h/model_H.hpp"

#include "models/common/errors_at_line.hpp"

namespace model_H_namespace {

int current_line = 0;

stan::io::program_reader prog_reader__() {
  return tolvark::make_program_reader(declarations::name(), lines::concat_end,
                                      lines::program_end);
}

model_H::model_H(const stan::io::var_context& context__,
                 unsigned int random_seed__, std::ostream* pstream__)
    : model_H_base(context__, random_seed__, pstream__) {}

model_H::~model_H() {}

}  // namespace model_H_namespace

template class tolvark::declared_model<model_H_namespace::model_H,
                                       model_H_namespace::declarations>;
