/*
 * Builds the text of the models' error messages from the names and numbers passed in. Each
 * function returns a new string and tests no condition itself: deciding that an error applies, and
 * raising it, is left to the caller. Messages made of names alone are concatenated; those with
 * numbers go through a string stream.
 */
#include "models/common/messages.hpp"

#include <sstream>

namespace tolvark {
namespace messages {

std::string missing_variable(const std::string& name) {
  return "variable " + name + " missing";
}

std::string transform_prefix(const std::string& name) {
  // Ends in a colon and a space so that the cause can be appended directly.
  return "Error transforming variable " + name + ": ";
}

// The value is 64 bits wide so that a size past the limit, such as 3000000000, prints intact
// instead of wrapping.
std::string size_too_large(const std::string& variable,
                           const std::string& expression, std::int64_t value) {
  std::stringstream msg;
  msg << "Dimension size in variable declaration exceeds 2147483647"
      << "; variable=" << variable << "; dimension size expression="
      << expression << "; expression value=" << value;
  return msg.str();
}

std::string too_many_parameters(const std::string& model, std::uint64_t count) {
  std::stringstream msg;
  msg << model << ": the number of unconstrained parameters, " << count
      << ", exceeds 2147483647";
  return msg.str();
}

std::string too_few_unconstrained(const std::string& function,
                                  std::size_t given, std::size_t needed) {
  std::stringstream msg;
  msg << function << ": no more scalars to read; the unconstrained vector has "
      << given << " values, but the model reads " << needed;
  return msg.str();
}

std::string int_variable_also_real(const std::string& stage,
                                   const std::string& name) {
  // Adding `stage`, a std::string, to the literal first makes every later + a string
  // concatenation.
  return "int variable also given with non-int values; processing stage="
         + stage + "; variable name=" + name + "; base type=int";
}

std::string too_few_values(const std::string& stage, const std::string& name,
                           std::size_t given, std::size_t needed) {
  std::stringstream msg;
  msg << "too few values in context; processing stage=" << stage
      << "; variable name=" << name << "; values found=" << given
      << "; values declared=" << needed;
  return msg.str();
}

}  // namespace messages
}  // namespace tolvark
