#ifndef TOLVARK_TESTS_MODELS_MODEL_U_SUPPORT_HPP
#define TOLVARK_TESTS_MODELS_MODEL_U_SUPPORT_HPP

#include "support/data.hpp"

#include <stan/io/array_var_context.hpp>
#include <stan/io/var_context.hpp>

#include <string>
#include <vector>

namespace tolvark_test {

/** The message of an error that model U locates at `line`. */
inline std::string located_u(const std::string& message, int line) {
  return "Exception: " + message + "  (in 'model_U' at line " +
         std::to_string(line) + ")\n";
}

inline bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

inline bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/**
 * Observed data held row by row, [i][q], [i][d] and [i][k], so that tests
 * can compute densities from it without going through the model.
 */
struct observed {
  int N, Ntq, Ntd, Nsk;
  std::vector<std::vector<double> > Yq;
  std::vector<std::vector<int> > Yd;
  std::vector<std::vector<double> > X;

  /** The data list, matrices flattened column-major as R stores them. */
  data_builder builder(int Ns = 4) const {
    return rows_data(N, Ntq, Ntd, Nsk, Ns, Yq, Yd, X);
  }
};

/**
 * A data list of the given sizes without observations (N = 0), so that
 * huge outcome and predictor counts cost nothing.
 */
inline data_builder sizes_only(int Ntq, int Ntd, int Nsk) {
  data_builder b;
  b.int_item("N", {0}).int_item("Ntq", {Ntq}).int_item("Ntd", {Ntd});
  b.int_item("Ns", {1}).int_item("Nsk", {Nsk});
  b.real_item("Yq", {}, {0, size_t(Ntq)});
  b.int_item("Yd", {}, {0, size_t(Ntd)});
  b.real_item("X", {}, {0, size_t(Nsk)});
  return b;
}

/**
 * A context that reports the dims of its inner context but gives one value
 * fewer than they promise for the variable `short_name`.
 */
class short_context : public stan::io::var_context {
 public:
  short_context(const stan::io::array_var_context& inner,
                const std::string& short_name)
      : inner_(inner), short_name_(short_name) {}

  bool contains_r(const std::string& name) const override {
    return inner_.contains_r(name);
  }
  std::vector<double> vals_r(const std::string& name) const override {
    std::vector<double> v = inner_.vals_r(name);
    if (name == short_name_ && !v.empty())
      v.pop_back();
    return v;
  }
  std::vector<size_t> dims_r(const std::string& name) const override {
    return inner_.dims_r(name);
  }
  bool contains_i(const std::string& name) const override {
    return inner_.contains_i(name);
  }
  std::vector<int> vals_i(const std::string& name) const override {
    std::vector<int> v = inner_.vals_i(name);
    if (name == short_name_ && !v.empty())
      v.pop_back();
    return v;
  }
  std::vector<size_t> dims_i(const std::string& name) const override {
    return inner_.dims_i(name);
  }
  void names_r(std::vector<std::string>& names) const override {
    inner_.names_r(names);
  }
  void names_i(std::vector<std::string>& names) const override {
    inner_.names_i(names);
  }

 private:
  stan::io::array_var_context inner_;
  std::string short_name_;
};

}  // namespace tolvark_test

#endif
