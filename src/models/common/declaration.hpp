#ifndef TOLVARK_MODELS_COMMON_DECLARATION_HPP
#define TOLVARK_MODELS_COMMON_DECLARATION_HPP

#include "models/common/data_list.hpp"

#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <array>
#include <cstddef>
#include <vector>

namespace tolvark {

/** The sizes of a declared variable, in terms of the data. */
enum class extent {
  quantitative,  ///< `vector[Ntq]`: one value per quantitative outcome
  outcomes,      ///< `vector[Ntq + Ntd]`: one value per outcome
  outcome_array  ///< `vector[Nsk] x[Ntq + Ntd]`: one vector per outcome
};

/** A lower bound, or none. */
struct lower_bound {
  bool present;
  int value;
};

/** No bound. */
constexpr lower_bound unbounded{false, 0};

/** The bound `<lower=value>`. */
constexpr lower_bound lower(int value) { return lower_bound{true, value}; }

/** One declared variable of a model program. */
struct declaration {
  const char* name;   ///< as in the program
  extent size;        ///< its sizes
  lower_bound bound;  ///< its constraint
  int line;           ///< the program line that declares it
};

/** The type that holds a variable of extent `E` with scalars of type T. */
template <extent E, typename T>
struct value_of {
  typedef Eigen::Matrix<T, Eigen::Dynamic, 1> type;
};

/**
 * An array of vectors; an array of empty vectors (no predictors) is held
 * as no vectors at all, so that the outcome count may reach 2147483647 at
 * no cost in values.
 */
template <typename T>
struct value_of<extent::outcome_array, T> {
  typedef std::vector<Eigen::Matrix<T, Eigen::Dynamic, 1> > type;
};

/** The length of a vector extent, or the array size of an array. */
inline int length(extent size, const data_list& data) {
  return size == extent::quantitative ? data.Ntq : data.outcomes();
}

/** The expression of `length` as the program writes it. */
inline const char* length_expression(extent size) {
  return size == extent::quantitative ? "Ntq" : "(Ntq + Ntd)";
}

/** A variable's dims, the array size first. */
inline std::vector<std::size_t> dims(extent size, const data_list& data) {
  std::vector<std::size_t> d{static_cast<std::size_t>(length(size, data))};
  if (size == extent::outcome_array)
    d.push_back(static_cast<std::size_t>(data.Nsk));
  return d;
}

/** Whether no array in `table` has a bound: arrays are read unconstrained. */
template <std::size_t N>
constexpr bool arrays_unbounded(const std::array<declaration, N>& table) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i].size == extent::outcome_array && table[i].bound.present)
      return false;
  return true;
}

}  // namespace tolvark

/**
 * Declare a list of variables, given as `LIST(X)` with one
 * `X(name, extent, bound, line)` per variable in their order, as a struct
 * `set` that holds:
 * - `table()`, the declarations in order;
 * - `values<T>`, one member per variable, named as the variable;
 * - `each(values, f)`, which calls f(declaration, member) in order.
 *
 * The list is then the only place where a variable is named.
 */
#define TOLVARK_DECLARE(set, LIST)                                         \
  struct set {                                                             \
    static constexpr std::array<::tolvark::declaration,                    \
                                0 LIST(TOLVARK_DECLARATION_ONE_)>          \
    table() {                                                              \
      return {{LIST(TOLVARK_DECLARATION_ROW_)}};                           \
    }                                                                      \
    template <typename T>                                                  \
    struct values {                                                        \
      LIST(TOLVARK_DECLARATION_MEMBER_)                                    \
    };                                                                     \
    template <class V, class F>                                            \
    static void each(V& v, F&& f) {                                        \
      (void)v;                                                             \
      (void)f;                                                             \
      LIST(TOLVARK_DECLARATION_VISIT_)                                     \
    }                                                                      \
  }

/** The list of no variables, for TOLVARK_DECLARE. */
#define TOLVARK_NO_VARIABLES(X)

#define TOLVARK_DECLARATION_ONE_(name, size, bound, line) +1
#define TOLVARK_DECLARATION_OF_(name, size, bound, line) \
  ::tolvark::declaration {                               \
    #name, ::tolvark::extent::size, ::tolvark::bound, line \
  }
#define TOLVARK_DECLARATION_ROW_(name, size, bound, line) \
  TOLVARK_DECLARATION_OF_(name, size, bound, line),
#define TOLVARK_DECLARATION_MEMBER_(name, size, bound, line) \
  typename ::tolvark::value_of<::tolvark::extent::size, T>::type name;
#define TOLVARK_DECLARATION_VISIT_(name, size, bound, line) \
  f(TOLVARK_DECLARATION_OF_(name, size, bound, line), v.name);

#endif
