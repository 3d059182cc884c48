/*
 * Builds the text expected of an error located in a model, and tests strings for a given beginning
 * or end.
 */
#ifndef TOLVARK_TESTS_SUPPORT_MESSAGES_HPP
#define TOLVARK_TESTS_SUPPORT_MESSAGES_HPP

#include <string>

namespace tolvark_test {

/** The message of an error that `model` locates at `line`. */
inline std::string located(const std::string& model, const std::string& message,
                           int line) {
  return "Exception: " + message + "  (in '" + model + "' at line " +
         std::to_string(line) + ")\n";
}

inline bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

inline bool ends_with(const std::string& s, const std::string& suffix) {
  // The size check comes first because the subtraction would wrap around for an `s` shorter than
  // the suffix.
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace tolvark_test

#endif
