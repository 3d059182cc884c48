#include "models/common/init_values.hpp"

#include "models/common/checks.hpp"
#include "models/common/messages.hpp"

#include <stan/math/prim/mat/err/validate_non_negative_index.hpp>

#include <exception>
#include <stdexcept>

namespace tolvark {
namespace {

const char* const stage = "initialization";

/** Presence, sizes, dims and count of an initial value; its flat values. */
std::vector<double> read_init(const stan::io::var_context& context,
                              const std::string& name,
                              const std::vector<const char*>& exprs,
                              const std::vector<int>& sizes) {
  if (!context.contains_r(name))
    throw std::runtime_error(messages::missing_variable(name));
  std::vector<double> flat = context.vals_r(name);
  std::vector<size_t> dims;
  size_t count = 1;
  for (size_t i = 0; i < sizes.size(); ++i) {
    stan::math::validate_non_negative_index(name.c_str(), exprs[i], sizes[i]);
    dims.push_back(static_cast<size_t>(sizes[i]));
    count *= dims.back();
  }
  context.validate_dims(stage, name, "vector_d", dims);
  check_value_count(stage, name, flat.size(), count);
  return flat;
}

/** Run one unconstraining step, naming the parameter in any failure. */
template <typename F>
void unconstrain_as(const std::string& name, F&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    throw std::runtime_error(messages::transform_prefix(name) + e.what());
  }
}

}  // namespace

Eigen::VectorXd read_init_vector(const stan::io::var_context& context,
                                 const std::string& name,
                                 const char* length_expr, int n) {
  std::vector<double> flat = read_init(context, name, {length_expr}, {n});
  Eigen::VectorXd value(n);
  for (int j = 0; j < n; ++j)
    value(j) = flat[j];
  return value;
}

std::vector<Eigen::VectorXd> read_init_array(
    const stan::io::var_context& context, const std::string& name,
    const char* size_expr, int size, const char* length_expr, int n) {
  std::vector<double> flat
      = read_init(context, name, {size_expr, length_expr}, {size, n});
  // an array of empty vectors is held as no vectors, as the readers hold it;
  // nor is a vector of n made for an array of none
  std::vector<Eigen::VectorXd> value(n > 0 ? size : 0);
  for (Eigen::VectorXd& v : value)
    v.resize(n);
  size_t pos = 0;
  for (int j = 0; j < n && !value.empty(); ++j)
    for (int a = 0; a < size; ++a)
      value[a](j) = flat[pos++];
  return value;
}

void write_unconstrained(stan::io::writer<double>& writer,
                         const std::string& name,
                         const std::vector<Eigen::VectorXd>& value) {
  unconstrain_as(name, [&] {
    for (const Eigen::VectorXd& v : value)
      writer.vector_unconstrain(v);
  });
}

void write_unconstrained(stan::io::writer<double>& writer,
                         const std::string& name, const Eigen::VectorXd& value) {
  unconstrain_as(name, [&] { writer.vector_unconstrain(value); });
}

void write_lb_unconstrained(stan::io::writer<double>& writer,
                            const std::string& name, double lb,
                            Eigen::VectorXd& value) {
  unconstrain_as(name, [&] { writer.vector_lb_unconstrain(lb, value); });
}

}  // namespace tolvark
