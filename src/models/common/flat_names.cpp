/*
 * Steps a zero-based index through the dims like an odometer, naming each element.
 */
#include "models/common/flat_names.hpp"

namespace tolvark {

void append_flat_names(std::vector<std::string>& names, const std::string& name,
                       const std::vector<std::size_t>& dims) {
  // Stays 1 without dims, so a scalar gets its bare name.
  std::size_t total = 1;
  for (std::size_t d : dims)
    total *= d;
  std::vector<std::size_t> index(dims.size(), 0);
  for (std::size_t n = 0; n < total; ++n) {
    std::string flat = name;
    for (std::size_t i : index)
      flat += "." + std::to_string(i + 1);
    names.push_back(flat);
    // With dims {2, 3}, {1, 0} carries to {0, 1}: x.2.1, then x.1.2.
    for (std::size_t d = 0; d < index.size(); ++d) {
      if (++index[d] < dims[d])
        break;
      index[d] = 0;
    }
  }
}

}  // namespace tolvark
