#ifndef TOLVARK_MODELS_COMMON_ERR_CHECK_INT_ONLY_HPP
#define TOLVARK_MODELS_COMMON_ERR_CHECK_INT_ONLY_HPP

#include <stan/io/var_context.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvark {

/**
 * Refuse an integer item that the context also lists among its reals: an
 * R list naming the item twice, once with reals, would have its type taken
 * from one entry and its values, truncated, from the other.
 *
 * @param context the data
 * @param stage the processing stage, for the message
 * @param name the integer item
 * @throw std::runtime_error if the context also holds `name` as reals
 */
inline void check_int_only(const stan::io::var_context& context,
                           const char* stage, const std::string& name) {
  std::vector<std::string> reals;
  context.names_r(reals);
  if (std::find(reals.begin(), reals.end(), name) == reals.end())
    return;
  throw std::runtime_error(
      "int variable also given with non-int values; processing stage="
      + std::string(stage) + "; variable name=" + name + "; base type=int");
}

}  // namespace tolvark

#endif
