/*
 * Builds a line map from a start and an end event alone; with no include between them, lines keep
 * their numbers.
 */
#include "models/common/errors_at_line.hpp"

namespace tolvark {

stan::io::program_reader make_program_reader(const std::string& model,
                                             int concat_end, int program_end) {
  stan::io::program_reader reader;
  reader.add_event(0, 0, "start", model);
  reader.add_event(concat_end, program_end, "end", model);
  return reader;
}

}  // namespace tolvark
