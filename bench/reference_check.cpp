// Checks that both models still give every value, gradient, error and
// statement line of the reference store (tests/cpp/data), within 1e-12
// relative, before anything is timed; prints what differs.
#include "models/reference/reference_store.hpp"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reference_check STORE\n");
    return 2;
  }
  const std::vector<std::string> diff = tolvark_test::reference::differences(
      tolvark_test::reference::all_records(), argv[1]);
  for (const std::string& d : diff)
    std::printf("%s\n", d.c_str());
  return diff.empty() ? 0 : 1;
}
