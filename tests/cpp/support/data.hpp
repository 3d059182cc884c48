#ifndef TOLVARK_TESTS_SUPPORT_DATA_HPP
#define TOLVARK_TESTS_SUPPORT_DATA_HPP

#include <stan/io/array_var_context.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace tolvark_test {

/**
 * A data list built item by item, as an R list would hold it: integer
 * scalars, and matrices with column-major values.
 */
struct data_builder {
  std::vector<std::string> names_r, names_i;
  std::vector<double> vals_r;
  std::vector<int> vals_i;
  std::vector<std::vector<size_t> > dims_r, dims_i;

  data_builder& int_item(const std::string& name, std::vector<int> values,
                         std::vector<size_t> dims = {}) {
    names_i.push_back(name);
    vals_i.insert(vals_i.end(), values.begin(), values.end());
    dims_i.push_back(dims);
    return *this;
  }
  data_builder& real_item(const std::string& name, std::vector<double> values,
                          std::vector<size_t> dims) {
    names_r.push_back(name);
    vals_r.insert(vals_r.end(), values.begin(), values.end());
    dims_r.push_back(dims);
    return *this;
  }
  stan::io::array_var_context context() const {
    return stan::io::array_var_context(names_r, vals_r, dims_r, names_i,
                                       vals_i, dims_i);
  }
};

/**
 * A data list from observed data held row by row ([i][q], [i][d], [i][k]),
 * the matrices flattened column-major as R stores them.
 */
inline data_builder rows_data(int N, int Ntq, int Ntd, int Nsk, int Ns,
                              const std::vector<std::vector<double> >& Yq,
                              const std::vector<std::vector<int> >& Yd,
                              const std::vector<std::vector<double> >& X) {
  data_builder b;
  b.int_item("N", {N}).int_item("Ntq", {Ntq}).int_item("Ntd", {Ntd});
  b.int_item("Ns", {Ns}).int_item("Nsk", {Nsk});
  std::vector<double> yq, x;
  std::vector<int> yd;
  for (int q = 0; q < Ntq; ++q)
    for (int i = 0; i < N; ++i)
      yq.push_back(Yq[i][q]);
  for (int d = 0; d < Ntd; ++d)
    for (int i = 0; i < N; ++i)
      yd.push_back(Yd[i][d]);
  for (int k = 0; k < Nsk; ++k)
    for (int i = 0; i < N; ++i)
      x.push_back(X[i][k]);
  const size_t n = N;
  b.real_item("Yq", yq, {n, size_t(Ntq)});
  b.int_item("Yd", yd, {n, size_t(Ntd)});
  b.real_item("X", x, {n, size_t(Nsk)});
  return b;
}

/**
 * A valid data list: N observations, Ntq quantitative and Ntd dichotomous
 * outcomes, Nsk predictors. Values are deterministic: Yq[i][q] = 0.1 * (i +
 * 2q) - 0.3, Yd alternates 0 and 1, X[i][k] = 0.2 * (i - k) + 0.05.
 * Any item named in `skip` is left out.
 */
inline data_builder make_data(int N, int Ntq, int Ntd, int Nsk,
                              const std::vector<std::string>& skip = {}) {
  auto keep = [&](const std::string& n) {
    for (const auto& s : skip)
      if (s == n)
        return false;
    return true;
  };
  data_builder b;
  for (auto item : {std::make_pair("N", N), std::make_pair("Ntq", Ntq),
                    std::make_pair("Ntd", Ntd), std::make_pair("Ns", Nsk),
                    std::make_pair("Nsk", Nsk)})
    if (keep(item.first))
      b.int_item(item.first, {item.second});
  std::vector<double> yq, x;
  std::vector<int> yd;
  for (int q = 0; q < Ntq; ++q)
    for (int i = 0; i < N; ++i)
      yq.push_back(0.1 * (i + 2 * q) - 0.3);
  for (int d = 0; d < Ntd; ++d)
    for (int i = 0; i < N; ++i)
      yd.push_back((i + d) % 2);
  for (int k = 0; k < Nsk; ++k)
    for (int i = 0; i < N; ++i)
      x.push_back(0.2 * (i - k) + 0.05);
  auto sz = [](int v) { return static_cast<size_t>(v < 0 ? 0 : v); };
  if (keep("Yq"))
    b.real_item("Yq", yq, {sz(N), sz(Ntq)});
  if (keep("Yd"))
    b.int_item("Yd", yd, {sz(N), sz(Ntd)});
  if (keep("X"))
    b.real_item("X", x, {sz(N), sz(Nsk)});
  return b;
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
  data_builder builder(int Ns = 3) const {
    return rows_data(N, Ntq, Ntd, Nsk, Ns, Yq, Yd, X);
  }

  /** Varied values: reals of both signs, a mix of 0 and 1 outcomes. */
  static observed varied(int N, int Ntq, int Ntd, int Nsk) {
    observed o{N, Ntq, Ntd, Nsk, {}, {}, {}};
    for (int i = 0; i < N; ++i) {
      std::vector<double> yq, x;
      std::vector<int> yd;
      for (int q = 0; q < Ntq; ++q)
        yq.push_back(1.3 * std::cos(1.7 * i + 0.9 * q) + 0.2 * q);
      for (int d = 0; d < Ntd; ++d)
        yd.push_back((i * 3 + d) % 2);
      for (int k = 0; k < Nsk; ++k)
        x.push_back(0.8 * std::sin(1.1 * i - 0.6 * k + 0.3));
      o.Yq.push_back(yq);
      o.Yd.push_back(yd);
      o.X.push_back(x);
    }
    return o;
  }
};

/** A data list without observations, so that large sizes cost nothing. */
inline data_builder sizes_only(int Ntq, int Ntd, int Nsk, int Ns = 1) {
  data_builder b;
  b.int_item("N", {0}).int_item("Ntq", {Ntq}).int_item("Ntd", {Ntd});
  b.int_item("Ns", {Ns}).int_item("Nsk", {Nsk});
  b.real_item("Yq", {}, {0, size_t(Ntq)});
  b.int_item("Yd", {}, {0, size_t(Ntd)});
  b.real_item("X", {}, {0, size_t(Nsk)});
  return b;
}

}  // namespace tolvark_test

#endif
