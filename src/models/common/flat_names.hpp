#ifndef TOLVARK_MODELS_COMMON_FLAT_NAMES_HPP
#define TOLVARK_MODELS_COMMON_FLAT_NAMES_HPP

#include <cstddef>
#include <string>
#include <vector>

namespace tolvark {

/**
 * Append one flat name per element of a variable: the name, then each
 * 1-based index after a full stop ("alpha.2.1"), the first index varying
 * fastest, as the values of the variable are written.
 *
 * @param[in,out] names the list to append to; its entries stay in front
 * @param name the variable's name
 * @param dims the variable's dims; none for a scalar
 */
void append_flat_names(std::vector<std::string>& names, const std::string& name,
                       const std::vector<std::size_t>& dims);

/**
 * Append the flat names of the first `count` variables of a model.
 *
 * @param[in,out] names the list to append to
 * @param vars the model's variable names, as `get_param_names` gives them
 * @param dims their dims, as `get_dims` gives them
 * @param count how many variables to name, from the first
 */
void append_flat_names(std::vector<std::string>& names,
                       const std::vector<std::string>& vars,
                       const std::vector<std::vector<std::size_t> >& dims,
                       std::size_t count);

}  // namespace tolvark

#endif
