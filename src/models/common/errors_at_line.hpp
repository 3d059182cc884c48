#ifndef TOLVARK_MODELS_COMMON_ERRORS_AT_LINE_HPP
#define TOLVARK_MODELS_COMMON_ERRORS_AT_LINE_HPP

#include <stan/io/program_reader.hpp>
#include <stan/lang/rethrow_located.hpp>

#include <exception>
#include <string>

namespace tolvark {

/**
 * A program reader that maps every line of a model program of
 * `program_end` lines onto itself.
 *
 * @param model the model name reported in located messages
 * @param concat_end the end event's line in the concatenated program
 * @param program_end the end event's line in the program
 */
stan::io::program_reader make_program_reader(const std::string& model,
                                             int concat_end, int program_end);

/**
 * Run `body`, and rethrow any standard exception it raises located at the
 * statement line held in `line` when it was raised.
 *
 * @param line the model's statement line, read only on failure
 * @param reader builds the model's program reader
 * @param body the guarded region
 * @return what `body` returns
 */
template <typename F>
inline auto run_located(const int& line, stan::io::program_reader (*reader)(),
                        F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& e) {
    stan::lang::rethrow_located(e, line, reader());
    throw;  // rethrow_located always throws
  }
}

}  // namespace tolvark

#endif
