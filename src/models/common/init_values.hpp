#ifndef TOLVARK_MODELS_COMMON_INIT_VALUES_HPP
#define TOLVARK_MODELS_COMMON_INIT_VALUES_HPP

#include "models/common/data_list.hpp"
#include "models/common/declaration.hpp"

#include <stan/io/var_context.hpp>
#include <stan/io/writer.hpp>

namespace tolvark {

/**
 * Append the unconstrained initial value of a declared parameter: present
 * in the context, of its dims ({n}, or {size, n} in column-major order) and
 * with as many values, then log(y - lb) for each element y of a
 * lower-bounded vector, y itself otherwise.
 *
 * @throw std::runtime_error if the value is missing, misshaped or short of
 *   values; prefixed with the parameter if an element is below its bound or
 *   not a number
 */
void unconstrain_init(const stan::io::var_context& context,
                      const declaration& d, const data_list& data,
                      stan::io::writer<double>& writer);

}  // namespace tolvark

#endif
