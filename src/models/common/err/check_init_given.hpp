#ifndef TOLVARK_MODELS_COMMON_ERR_CHECK_INIT_GIVEN_HPP
#define TOLVARK_MODELS_COMMON_ERR_CHECK_INIT_GIVEN_HPP

#include <stan/io/var_context.hpp>

#include <stdexcept>
#include <string>

namespace tolvark {

/**
 * Refuse initial values that lack a parameter: "variable sigma missing".
 *
 * @param context the initial values
 * @param name the parameter
 * @throw std::runtime_error if the context holds no reals under `name`
 */
inline void check_init_given(const stan::io::var_context& context,
                             const std::string& name) {
  if (!context.contains_r(name))
    throw std::runtime_error("variable " + name + " missing");
}

}  // namespace tolvark

#endif
