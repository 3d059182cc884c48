#ifndef TOLVARK_MODELS_COMMON_CHECKS_HPP
#define TOLVARK_MODELS_COMMON_CHECKS_HPP

#include <cstddef>
#include <cstdint>
#include <string>

namespace tolvark {

/**
 * Return a declared size as a 32-bit value, refusing one that does not fit.
 *
 * @param variable the variable being declared
 * @param expression the size expression, as written in the model
 * @param value the size, formed without overflow
 * @return the size
 * @throw std::invalid_argument if the size exceeds 2147483647
 */
int check_size_fits(const char* variable, const char* expression,
                    std::int64_t value);

/**
 * Refuse a count of unconstrained parameters past 2147483647: the fit
 * driver and R hold that count, and the parameters' positions, as 32-bit
 * integers.
 *
 * @param model the model's name
 * @param count the number of unconstrained parameters
 * @throw std::invalid_argument if count exceeds 2147483647
 */
void check_parameter_count(const char* model, std::size_t count);

/**
 * Refuse an unconstrained vector shorter than the model reads, so that no
 * read goes past its end.
 *
 * @param function the operation reading the vector
 * @param given its length
 * @param needed the model's number of unconstrained parameters
 * @throw std::runtime_error if given < needed
 */
void check_unconstrained_size(const char* function, std::size_t given,
                              std::size_t needed);

/**
 * Refuse a context whose values fall short of the dims it reported.
 *
 * @param stage the processing stage, for the message
 * @param name the variable
 * @param given the number of values found
 * @param needed the product of the dims
 * @throw std::runtime_error if given < needed
 */
void check_value_count(const char* stage, const std::string& name,
                       std::size_t given, std::size_t needed);

}  // namespace tolvark

#endif
