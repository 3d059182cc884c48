#ifndef TOLVARK_MODELS_COMMON_DECLARED_MODEL_HPP
#define TOLVARK_MODELS_COMMON_DECLARED_MODEL_HPP

#include "models/common/constrain.hpp"
#include "models/common/data_list.hpp"
#include "models/common/declaration.hpp"
#include "models/common/declare.hpp"
#include "models/common/eigen_log_prob.hpp"
#include "models/common/err/check_parameter_count.hpp"
#include "models/common/err/check_unconstrained_size.hpp"
#include "models/common/errors_at_line.hpp"
#include "models/common/flat_names.hpp"
#include "models/common/flat_values.hpp"
#include "models/common/init_values.hpp"

#include <stan/io/reader.hpp>
#include <stan/io/var_context.hpp>
#include <stan/io/writer.hpp>
#include <stan/model/prob_grad.hpp>
#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace tolvark {

/**
 * The model shape that the fit driver and the services call, written once
 * over a model's declarations: construction, names and dims, initial
 * values, constrained values and the log density at an Eigen vector.
 * `Model` derives from it and adds its log density, `log_prob` over
 * standard vectors.
 *
 * `D`, the model's declarations, provides:
 * - `name()`, the model's name, as "model_U";
 * - `line()`, the model's statement line, and `reader()`, its program
 *   reader;
 * - `data()`, the lines that declare the data items;
 * - `parameters` and `transformed`, sets declared by TOLVARK_DECLARE, in
 *   the order of the unconstrained vector and of the written values;
 * - with transformed parameters, `transform(p, data, fill)`, their values
 *   at the parameters p.
 */
template <class Model, class D>
class declared_model : public stan::model::prob_grad, protected data_list {
 protected:
  typedef typename D::parameters parameters;
  typedef typename D::transformed transformed;
  typedef std::integral_constant<bool, (transformed::table().size() > 0)>
      has_transformed;
  static_assert(arrays_unbounded(parameters::table()),
                "arrays of vectors are read and written unconstrained");

 public:
  /**
   * Read and check the data and count the unconstrained parameters.
   *
   * @param context__ the data list
   * @param random_seed__ unused
   * @param pstream__ unused
   * @throw std::exception located at the failing statement line
   */
  declared_model(const stan::io::var_context& context__,
                 unsigned int random_seed__, std::ostream* pstream__);

  /** The body of the constructor. */
  void ctor_body(const stan::io::var_context& context__,
                 unsigned int random_seed__, std::ostream* pstream__);

  /** The data as read at construction. */
  const data_list& data() const { return *this; }

  /** The log density at an unconstrained point given as an Eigen vector. */
  template <bool propto, bool jacobian, typename T_>
  T_ log_prob(Eigen::Matrix<T_, Eigen::Dynamic, 1>& params_r,
              std::ostream* pstream = 0) const {
    return eigen_log_prob<propto, jacobian>(static_cast<const Model&>(*this),
                                            params_r, pstream);
  }

  /**
   * The unconstrained point of the initial values in `context__`, the
   * parameters in their order; on failure both output vectors keep their
   * contents.
   *
   * @throw std::runtime_error for a missing, misshaped or out-of-bounds value
   */
  void transform_inits(const stan::io::var_context& context__,
                       std::vector<int>& params_i__,
                       std::vector<double>& params_r__,
                       std::ostream* pstream__ = 0) const;

  /**
   * The constrained values of an unconstrained point, in the order of
   * `constrained_param_names`: the parameters, then, with
   * include_tparams__, the transformed parameters. There are no generated
   * quantities, and the engine is not used.
   *
   * @throw std::runtime_error if params_r__ is shorter than the model reads
   */
  template <typename RNG>
  void write_array(RNG& base_rng__, std::vector<double>& params_r__,
                   std::vector<int>& params_i__, std::vector<double>& vars__,
                   bool include_tparams__ = true, bool include_gqs__ = true,
                   std::ostream* pstream__ = 0) const;

  /** Empty `names__`, then list the parameters and transformed parameters. */
  void get_param_names(std::vector<std::string>& names__) const;

  /** Empty `dimss__`, then list the dims of each name, in the same order. */
  void get_dims(std::vector<std::vector<size_t> >& dimss__) const;

  /** Append the flat names of the written values. */
  void constrained_param_names(std::vector<std::string>& param_names__,
                               bool include_tparams__ = true,
                               bool include_gqs__ = true) const;

  /** Append the same names as constrained_param_names. */
  void unconstrained_param_names(std::vector<std::string>& param_names__,
                                 bool include_tparams__ = true,
                                 bool include_gqs__ = true) const;

 private:
  /**
   * Append the transformed parameters at the parameters `p`; a template,
   * so that a model without them needs no `transform`.
   */
  template <class P>
  void append_transformed(const P& p, std::vector<double>& vars,
                          std::true_type) const;

  /** A model without transformed parameters appends nothing. */
  void append_transformed(const typename parameters::template values<double>&,
                          std::vector<double>&, std::false_type) const {}
};

template <class Model, class D>
declared_model<Model, D>::declared_model(const stan::io::var_context& context__,
                                         unsigned int random_seed__,
                                         std::ostream* pstream__)
    : prob_grad(0) {
  ctor_body(context__, random_seed__, pstream__);
}

template <class Model, class D>
void declared_model<Model, D>::ctor_body(
    const stan::io::var_context& context__, unsigned int /* random_seed__ */,
    std::ostream* /* pstream__ */) {
  int& line = D::line();
  run_located(line, &D::reader, [&] {
    read_data_list(context__, line, D::data(), *this);
    num_params_r__ = 0U;
    param_ranges_i__.clear();
    for (const declaration& d : parameters::table()) {
      line = d.line;
      num_params_r__ += declare(d, *this);
    }
    check_parameter_count(D::name(), num_params_r__);
  });
}

template <class Model, class D>
void declared_model<Model, D>::transform_inits(
    const stan::io::var_context& context__, std::vector<int>& params_i__,
    std::vector<double>& params_r__, std::ostream* /* pstream__ */) const {
  // The writer works on copies, so the caller's vectors change only once
  // every parameter has been unconstrained.
  stan::io::writer<double> writer__(params_r__, params_i__);
  for (const declaration& d : parameters::table())
    unconstrain_init(context__, d, *this, writer__);
  params_r__ = writer__.data_r();
  params_i__ = writer__.data_i();
}

template <class Model, class D>
template <typename RNG>
void declared_model<Model, D>::write_array(
    RNG& /* base_rng__ */, std::vector<double>& params_r__,
    std::vector<int>& params_i__, std::vector<double>& vars__,
    bool include_tparams__, bool /* include_gqs__ */,
    std::ostream* /* pstream__ */) const {
  vars__.clear();
  check_unconstrained_size(D::name(), "write_array", params_r__.size(),
                           num_params_r__);
  stan::io::reader<double> in__(params_r__, params_i__);
  double unused_lp__ = 0;
  const typename parameters::template values<double> p
      = read_values<false, parameters>(in__, *this, unused_lp__);

  vars__.reserve(num_params_r__
                 + (include_tparams__ ? value_count<transformed>(*this) : 0));
  append_values<parameters>(vars__, p, *this);
  if (include_tparams__)
    append_transformed(p, vars__, has_transformed());
}

template <class Model, class D>
template <class P>
void declared_model<Model, D>::append_transformed(const P& p,
                                                  std::vector<double>& vars,
                                                  std::true_type) const {
  run_located(D::line(), &D::reader, [&] {
    const typename transformed::template values<double> tp = D::transform(
        p, data(), std::numeric_limits<double>::quiet_NaN());
    // Each is checked against its constraints at its declaration before any
    // is written; these have none, so the check only stores the line.
    for (const declaration& d : transformed::table())
      D::line() = d.line;
    append_values<transformed>(vars, tp, *this);
  });
}

template <class Model, class D>
void declared_model<Model, D>::get_param_names(
    std::vector<std::string>& names__) const {
  names__.clear();
  for (const declaration& d : parameters::table())
    names__.push_back(d.name);
  for (const declaration& d : transformed::table())
    names__.push_back(d.name);
}

template <class Model, class D>
void declared_model<Model, D>::get_dims(
    std::vector<std::vector<size_t> >& dimss__) const {
  dimss__.clear();
  for (const declaration& d : parameters::table())
    dimss__.push_back(dims(d.size, *this));
  for (const declaration& d : transformed::table())
    dimss__.push_back(dims(d.size, *this));
}

template <class Model, class D>
void declared_model<Model, D>::constrained_param_names(
    std::vector<std::string>& param_names__, bool include_tparams__,
    bool /* include_gqs__ */) const {
  append_model_flat_names(param_names__, *this,
                          include_tparams__ ? 0 : transformed::table().size());
}

template <class Model, class D>
void declared_model<Model, D>::unconstrained_param_names(
    std::vector<std::string>& param_names__, bool include_tparams__,
    bool include_gqs__) const {
  constrained_param_names(param_names__, include_tparams__, include_gqs__);
}

}  // namespace tolvark

#endif
