#ifndef TOLVARK_MODELS_COMMON_ERR_CHECK_PARAMETER_COUNT_HPP
#define TOLVARK_MODELS_COMMON_ERR_CHECK_PARAMETER_COUNT_HPP

#include <cstddef>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace tolvark {

/**
 * Refuse a count of unconstrained parameters past 2147483647: the fit
 * driver and R hold that count, and the parameters' positions, as 32-bit
 * integers.
 *
 * @param model the model's name
 * @param count the number of unconstrained parameters
 * @throw std::invalid_argument if count exceeds 2147483647
 */
inline void check_parameter_count(const char* model, std::size_t count) {
  if (count <= static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return;
  std::stringstream msg;
  msg << model << ": the number of unconstrained parameters, " << count
      << ", exceeds 2147483647";
  throw std::invalid_argument(msg.str());
}

}  // namespace tolvark

#endif
