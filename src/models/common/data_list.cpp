/*
 * Fills a data_list from a context: the five scalar sizes first, then the three matrices whose
 * shapes depend on them. Each item passes its checks before its values are used. Since the
 * statement line is stored ahead of them, an exception leaves it at the failing item.
 */
#include "models/common/data_list.hpp"

#include "models/common/err/check_int_only.hpp"
#include "models/common/err/check_value_count.hpp"

#include <stan/math/prim/mat/err/validate_non_negative_index.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace tolvark {
namespace {

const char* const stage = "data initialization";

int read_int(const stan::io::var_context& context, int& line, int at,
             const std::string& name) {
  line = at;
  // Empty dims declare a scalar.
  context.validate_dims(stage, name, "int", std::vector<size_t>());
  check_int_only(context, stage, name);
  std::vector<int> vals = context.vals_i(name);
  // Guards the read of vals[0] below.
  check_value_count(stage, name, vals.size(), 1);
  return vals[0];
}

/**
 * Check the sizes and dims of an N by `cols` item and copy its column-major
 * values into `rows`.
 */
template <typename M, typename V>
void read_rows(const stan::io::var_context& context, int& line, int at,
               const std::string& name, const char* base_type, int N,
               const char* cols_expr, int cols, V (stan::io::var_context::*vals)(
                   const std::string&) const,
               M& rows) {
  line = at;
  // Signs are tested before the casts to size_t, which would turn -1 into a huge dimension.
  stan::math::validate_non_negative_index(name.c_str(), "N", N);
  stan::math::validate_non_negative_index(name.c_str(), cols_expr, cols);
  std::vector<size_t> dims{static_cast<size_t>(N), static_cast<size_t>(cols)};
  context.validate_dims(stage, name, base_type, dims);
  if (std::string(base_type) == "int")
    check_int_only(context, stage, name);
  rows.resize(N, cols);
  // The member pointer selects real or integer values, and so fixes V.
  V flat = (context.*vals)(name);
  check_value_count(stage, name, flat.size(), dims[0] * dims[1]);
  if (N == 0)
    return;  // also when cols is huge: nothing to copy
  // The source is column-major but `rows` is row-major, so values are placed one by one: with N=2
  // and cols=3, flat[2] goes to rows(0, 1).
  size_t pos = 0;
  for (int c = 0; c < cols; ++c)
    for (int i = 0; i < N; ++i)
      rows(i, c) = flat[pos++];
}

}  // namespace

void read_data_list(const stan::io::var_context& context, int& line,
                    const data_lines& lines, data_list& data) {
  // read_int does not test signs; a negative N is refused only when Yq is read, with the line at
  // Yq.
  data.N = read_int(context, line, lines.N, "N");
  data.Ntq = read_int(context, line, lines.Ntq, "Ntq");
  data.Ntd = read_int(context, line, lines.Ntd, "Ntd");
  data.Ns = read_int(context, line, lines.Ns, "Ns");
  data.Nsk = read_int(context, line, lines.Nsk, "Nsk");
  read_rows(context, line, lines.Yq, "Yq", "double", data.N, "Ntq", data.Ntq,
            &stan::io::var_context::vals_r, data.Yq);
  read_rows(context, line, lines.Yd, "Yd", "int", data.N, "Ntd", data.Ntd,
            &stan::io::var_context::vals_i, data.Yd);
  read_rows(context, line, lines.X, "X", "vector_d", data.N, "Nsk", data.Nsk,
            &stan::io::var_context::vals_r, data.X);
}

}  // namespace tolvark
