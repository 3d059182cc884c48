/*
 * Guards that throw, with text built by `messages`, when a size or count breaks its limit, and
 * otherwise let the caller go on.
 */
#include "models/common/checks.hpp"

#include "models/common/messages.hpp"

#include <limits>
#include <stdexcept>

namespace tolvark {

int check_size_fits(const char* variable, const char* expression,
                    std::int64_t value) {
  // Only the upper limit is tested, so a negative size passes and the caller must test the sign.
  if (value > std::numeric_limits<int>::max())
    throw std::invalid_argument(
        messages::size_too_large(variable, expression, value));
  return static_cast<int>(value);
}

void check_parameter_count(const char* model, std::size_t count) {
  if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    throw std::invalid_argument(messages::too_many_parameters(model, count));
}

void check_unconstrained_size(const char* function, std::size_t given,
                              std::size_t needed) {
  // A longer vector is accepted; only a shortfall throws.
  if (given < needed)
    throw std::runtime_error(
        messages::too_few_unconstrained(function, given, needed));
}

void check_value_count(const char* stage, const std::string& name,
                       std::size_t given, std::size_t needed) {
  if (given < needed)
    throw std::runtime_error(
        messages::too_few_values(stage, name, given, needed));
}

}  // namespace tolvark
