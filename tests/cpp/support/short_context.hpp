/*
 * Wraps a data context so that one variable's values fall short of its reported sizes. Calls are
 * forwarded to the held context, and only the two value getters change a result, dropping the last
 * element for the chosen name. With dims of {2, 3} and six values inside, a caller receives five.
 */
#ifndef TOLVARK_TESTS_SUPPORT_SHORT_CONTEXT_HPP
#define TOLVARK_TESTS_SUPPORT_SHORT_CONTEXT_HPP

#include <stan/io/array_var_context.hpp>
#include <stan/io/var_context.hpp>

#include <string>
#include <vector>

namespace tolvark_test {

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
    // An empty list is returned as it is, since pop_back on an empty vector is undefined.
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
  // Held by value, so the context passed in need not outlive this one.
  stan::io::array_var_context inner_;
  std::string short_name_;
};

}  // namespace tolvark_test

#endif
