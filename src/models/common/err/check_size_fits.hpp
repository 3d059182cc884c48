#ifndef TOLVARK_MODELS_COMMON_ERR_CHECK_SIZE_FITS_HPP
#define TOLVARK_MODELS_COMMON_ERR_CHECK_SIZE_FITS_HPP

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace tolvark {

/**
 * Return a declared size as a 32-bit value, refusing one that does not fit
 * with a message worded like the library's for a negative size.
 *
 * @param variable the variable being declared
 * @param expression the size expression, as written in the model
 * @param value the size, formed without overflow
 * @return the size
 * @throw std::invalid_argument if the size exceeds 2147483647
 */
inline int check_size_fits(const char* variable, const char* expression,
                           std::int64_t value) {
  if (value <= std::numeric_limits<int>::max())
    return static_cast<int>(value);
  std::stringstream msg;
  msg << "Dimension size in variable declaration exceeds 2147483647"
      << "; variable=" << variable << "; dimension size expression="
      << expression << "; expression value=" << value;
  throw std::invalid_argument(msg.str());
}

}  // namespace tolvark

#endif
