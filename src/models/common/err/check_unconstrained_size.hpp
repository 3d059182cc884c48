#ifndef TOLVARK_MODELS_COMMON_ERR_CHECK_UNCONSTRAINED_SIZE_HPP
#define TOLVARK_MODELS_COMMON_ERR_CHECK_UNCONSTRAINED_SIZE_HPP

#include <cstddef>
#include <sstream>
#include <stdexcept>

namespace tolvark {

/**
 * Refuse an unconstrained vector shorter than the model reads, so that no
 * read goes past its end (the reader does not test where a vector ends).
 *
 * @param model the model's name
 * @param operation the operation reading the vector, as "log_prob"
 * @param given its length
 * @param needed the model's number of unconstrained parameters
 * @throw std::runtime_error if given < needed
 */
inline void check_unconstrained_size(const char* model, const char* operation,
                                     std::size_t given, std::size_t needed) {
  if (given >= needed)
    return;
  std::stringstream msg;
  msg << model << "::" << operation << ": no more scalars to read; the unconstrained vector has "
      << given << " values, but the model reads " << needed;
  throw std::runtime_error(msg.str());
}

}  // namespace tolvark

#endif
