#ifndef TOLVARK_TESTS_SUPPORT_MODELS_HPP
#define TOLVARK_TESTS_SUPPORT_MODELS_HPP

// Both models as one column of a test table: what construction gives, and
// the statement line each model stores, seen through the same interface.
// Include after "support/data.hpp", which brings in Stan Math before Eigen.

#include "models/model_h/model_H.hpp"
#include "models/model_u/model_U.hpp"

#include <stan/io/var_context.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace tolvark_test {

/** What a model reports once built. */
struct built_model {
  size_t count;
  std::vector<std::string> names;
  std::vector<std::vector<size_t> > dims;
  tolvark::data_list data;
};

template <class Model>
built_model build_model(const stan::io::var_context& context) {
  Model model(context, 0);
  built_model b{model.num_params_r(), {}, {}, model.data()};
  model.get_param_names(b.names);
  model.get_dims(b.dims);
  return b;
}

struct model_column {
  const char* name;  ///< as located errors name it
  int* line;         ///< the model's statement line
  built_model (*build)(const stan::io::var_context&);
};

const model_column model_u{"model_U", &model_U_namespace::current_line,
                           &build_model<model_U_namespace::model_U>};
const model_column model_h{"model_H", &model_H_namespace::current_line,
                           &build_model<model_H_namespace::model_H>};
const model_column both_models[] = {model_u, model_h};

}  // namespace tolvark_test

#endif
