#ifndef TOLVARK_TESTS_SUPPORT_SMALL_MODEL_U_HPP
#define TOLVARK_TESTS_SUPPORT_SMALL_MODEL_U_HPP

#include "support/data.hpp"

#include "models/model_u/model_U.hpp"

#include <stan/io/array_var_context.hpp>

#include <gtest/gtest.h>

namespace tolvark_test {

/**
 * A test suite over one model U built once: N = 3, Ntq = Ntd = 1, Nsk = 3,
 * so 14 unconstrained values. A template only so that its static member
 * can be defined in this header.
 */
template <int = 0>
class small_model_u : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    stan::io::array_var_context data = make_data(3, 1, 1, 3).context();
    model_ = new model_U_namespace::model_U(data, 0);
  }
  static void TearDownTestSuite() {
    delete model_;
    model_ = nullptr;
  }
  static model_U_namespace::model_U* model_;
};

template <int I>
model_U_namespace::model_U* small_model_u<I>::model_ = nullptr;

typedef small_model_u<> SmallModelU;

}  // namespace tolvark_test

#endif
