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
 * Append the flat names of a model's variables, in the order and with the
 * dims that its `get_param_names` and `get_dims` give, leaving out the last
 * `left_out` of them.
 *
 * @param[in,out] names the list to append to
 * @param model the model
 * @param left_out how many variables, from the last, get no names
 */
template <class M>
void append_model_flat_names(std::vector<std::string>& names, const M& model,
                             std::size_t left_out = 0) {
  std::vector<std::string> vars;
  std::vector<std::vector<std::size_t> > dims;
  model.get_param_names(vars);
  model.get_dims(dims);
  for (std::size_t v = 0; v + left_out < vars.size(); ++v)
    append_flat_names(names, vars[v], dims[v]);
}

}  // namespace tolvark

#endif
