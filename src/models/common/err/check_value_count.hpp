#ifndef TOLVARK_MODELS_COMMON_ERR_CHECK_VALUE_COUNT_HPP
#define TOLVARK_MODELS_COMMON_ERR_CHECK_VALUE_COUNT_HPP

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tolvark {

/**
 * Refuse a context whose values fall short of the dims it reported.
 *
 * @param stage the processing stage, for the message
 * @param name the variable
 * @param given the number of values found
 * @param needed the product of the dims
 * @throw std::runtime_error if given < needed
 */
inline void check_value_count(const char* stage, const std::string& name,
                              std::size_t given, std::size_t needed) {
  if (given >= needed)
    return;
  std::stringstream msg;
  msg << "too few values in context; processing stage=" << stage
      << "; variable name=" << name << "; values found=" << given
      << "; values declared=" << needed;
  throw std::runtime_error(msg.str());
}

}  // namespace tolvark

#endif
