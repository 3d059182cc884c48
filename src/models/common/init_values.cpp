#include "models/common/init_values.hpp"

#include "models/common/err/check_init_given.hpp"
#include "models/common/err/check_value_count.hpp"
#include "models/common/vector_array.hpp"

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
  check_init_given(context, name);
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
    throw std::runtime_error("Error transforming variable " + name + ": "
                             + e.what());
  }
}

/** The initial value of a vector of n reals. */
Eigen::VectorXd read_init_vector(const stan::io::var_context& context,
                                 const std::string& name,
                                 const char* length_expr, int n) {
  std::vector<double> flat = read_init(context, name, {length_expr}, {n});
  Eigen::VectorXd value(n);
  for (int j = 0; j < n; ++j)
    value(j) = flat[j];
  return value;
}

/**
 * The initial value of an array of `size` vectors of n reals, given with
 * dims {size, n} in column-major order (array index fastest).
 */
std::vector<Eigen::VectorXd> read_init_array(
    const stan::io::var_context& context, const std::string& name,
    const char* size_expr, int size, const char* length_expr, int n) {
  std::vector<double> flat
      = read_init(context, name, {size_expr, length_expr}, {size, n});
  std::vector<Eigen::VectorXd> value = vector_array<double>(size, n);
  size_t pos = 0;
  for (int j = 0; j < n && !value.empty(); ++j)
    for (int a = 0; a < size; ++a)
      value[a](j) = flat[pos++];
  return value;
}

/** Append an array without constraint, element by element. */
void write_unconstrained(stan::io::writer<double>& writer,
                         const std::string& name,
                         const std::vector<Eigen::VectorXd>& value) {
  unconstrain_as(name, [&] {
    for (const Eigen::VectorXd& v : value)
      writer.vector_unconstrain(v);
  });
}

/** Append a vector without constraint. */
void write_unconstrained(stan::io::writer<double>& writer,
                         const std::string& name, const Eigen::VectorXd& value) {
  unconstrain_as(name, [&] { writer.vector_unconstrain(value); });
}

/** Append log(y - lb) for each element y of a lower-bounded vector. */
void write_lb_unconstrained(stan::io::writer<double>& writer,
                            const std::string& name, double lb,
                            Eigen::VectorXd& value) {
  unconstrain_as(name, [&] { writer.vector_lb_unconstrain(lb, value); });
}

}  // namespace

void unconstrain_init(const stan::io::var_context& context,
                      const declaration& d, const data_list& data,
                      stan::io::writer<double>& writer) {
  const char* length_expr = length_expression(d.size);
  const int n = length(d.size, data);
  if (d.size == extent::outcome_array) {
    write_unconstrained(writer, d.name,
                        read_init_array(context, d.name, length_expr, n,
                                        "Nsk", data.Nsk));
    return;
  }
  Eigen::VectorXd value = read_init_vector(context, d.name, length_expr, n);
  if (d.bound.present)
    write_lb_unconstrained(writer, d.name, d.bound.value, value);
  else
    write_unconstrained(writer, d.name, value);
}

}  // namespace tolvark
