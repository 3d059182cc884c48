#ifndef TOLVARK_MODELS_COMMON_MESSAGES_HPP
#define TOLVARK_MODELS_COMMON_MESSAGES_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvark {

/**
 * Every message that the models build themselves (the dependencies build
 * their own). Keeping them together keeps their wording consistent.
 */
namespace messages {

/** "variable sigma missing": an initial value that the context lacks. */
std::string missing_variable(const std::string& name);

/** "Error transforming variable sigma: ": prefix of a failed unconstraining. */
std::string transform_prefix(const std::string& name);

/**
 * A declared size that does not fit a 32-bit signed integer, worded like the
 * library's message for a negative size.
 */
std::string size_too_large(const std::string& variable,
                           const std::string& expression, std::int64_t value);

/** A model whose count of unconstrained parameters does not fit in 32 bits. */
std::string too_many_parameters(const std::string& model, std::uint64_t count);

/** Fewer unconstrained values than the model reads. */
std::string too_few_unconstrained(const std::string& function,
                                  std::size_t given, std::size_t needed);

/**
 * An integer item that the context also holds as reals: an R list that
 * names it twice, which the context would read partly from each.
 */
std::string int_variable_also_real(const std::string& stage,
                                   const std::string& name);

/** A context whose values fall short of the dims it reports. */
std::string too_few_values(const std::string& stage, const std::string& name,
                           std::size_t given, std::size_t needed);

}  // namespace messages
}  // namespace tolvark

#endif
