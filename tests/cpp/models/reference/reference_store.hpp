#ifndef TOLVARK_TESTS_MODELS_REFERENCE_REFERENCE_STORE_HPP
#define TOLVARK_TESTS_MODELS_REFERENCE_REFERENCE_STORE_HPP

// Reading the reference store and comparing the current models with it;
// the C++ tests and bench/run both check through this.

#include "models/reference/reference_cases.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tolvark_test {
namespace reference {

/** A stored line split into its key, line, and error or values. */
struct stored {
  std::string key, line, error;
  bool failed = false;
  std::vector<double> values;
};

inline stored parse(const std::string& text) {
  stored s;
  const std::size_t at = text.find(" line=");
  s.key = text.substr(0, at);
  std::istringstream in(at == std::string::npos ? "" : text.substr(at + 1));
  std::string kind;
  in >> s.line >> kind;
  if (kind == "error") {
    s.failed = true;
    std::getline(in, s.error);
    s.error = s.error.substr(s.error.empty() ? 0 : 1);
  } else {
    std::string v;
    while (in >> v)
      s.values.push_back(std::strtod(v.c_str(), nullptr));
  }
  return s;
}

/**
 * Equal within 1e-12 relative to `scale`; NaN matches NaN, infinities
 * themselves.
 */
inline bool close(double got, double want, double scale) {
  if (std::isnan(want))
    return std::isnan(got);
  if (std::isinf(want))
    return got == want;
  return std::fabs(got - want) <= 1e-12 * scale;
}

/**
 * The scale each stored value is compared on: a log density on itself; a
 * gradient element on the gradient's largest finite element, since an
 * element far smaller than that is what is left of terms that cancel, and
 * its last digits are set by the order of the sum.
 */
inline std::vector<double> scales_of(const std::vector<double>& values) {
  std::vector<double> scale(values.size());
  double largest = 0;
  for (std::size_t v = 1; v < values.size(); ++v)
    if (std::isfinite(values[v]))
      largest = std::max(largest, std::fabs(values[v]));
  for (std::size_t v = 0; v < values.size(); ++v)
    scale[v] = v == 0 ? std::fabs(values[0]) : std::max(largest, std::fabs(values[v]));
  return scale;
}

/**
 * Where the records differ from the store at `path`, one description per
 * difference (empty when they agree).
 */
inline std::vector<std::string> differences(const std::vector<record>& now,
                                            const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  if (lines.size() != now.size()) {
    out.push_back("the store " + path + " has " + std::to_string(lines.size())
                  + " records, the models give " + std::to_string(now.size()));
    return out;
  }
  for (std::size_t n = 0; n < now.size(); ++n) {
    const stored want = parse(lines[n]);
    const stored got = parse(format(now[n]));
    if (got.key != want.key || got.line != want.line
        || got.failed != want.failed || got.error != want.error
        || got.values.size() != want.values.size()) {
      out.push_back("stored:  " + lines[n].substr(0, 300) + "\nnow:     "
                    + format(now[n]).substr(0, 300));
      continue;
    }
    const std::vector<double> scale = scales_of(want.values);
    for (std::size_t v = 0; v < want.values.size(); ++v)
      if (!close(got.values[v], want.values[v], scale[v]))
        out.push_back(want.key + ": value " + std::to_string(v) + " stored "
                      + hex(want.values[v]) + ", now " + hex(got.values[v]));
  }
  return out;
}

}  // namespace reference
}  // namespace tolvark_test

#endif
