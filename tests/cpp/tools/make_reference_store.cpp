// Writes the reference store of both models' log densities, gradients,
// errors and statement lines (tests/cpp/data/reference_store.txt). It was
// run once, on the models before their likelihood kernel; the store is the
// record the kernel is tested against, so rerun it only on purpose.
#include "models/reference/reference_cases.hpp"

#include <iostream>

int main() {
  for (const tolvark_test::reference::record& r :
       tolvark_test::reference::all_records())
    std::cout << tolvark_test::reference::format(r) << '\n';
  return 0;
}
