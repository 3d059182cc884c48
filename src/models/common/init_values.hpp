#ifndef TOLVARK_MODELS_COMMON_INIT_VALUES_HPP
#define TOLVARK_MODELS_COMMON_INIT_VALUES_HPP

#include <stan/io/var_context.hpp>
#include <stan/io/writer.hpp>
#include <stan/math/prim/mat/fun/Eigen.hpp>

#include <string>
#include <vector>

namespace tolvark {

/**
 * The initial value of a vector parameter of n reals: present in the
 * context, of dims {n} and with n values.
 *
 * @throw std::runtime_error if it is missing, misshaped or short of values
 */
Eigen::VectorXd read_init_vector(const stan::io::var_context& context,
                                 const std::string& name,
                                 const char* length_expr, int n);

/**
 * The initial value of an array of `size` vectors of n reals, given with
 * dims {size, n} in column-major order (array index fastest); with n = 0,
 * no vectors.
 *
 * @throw std::runtime_error if it is missing, misshaped or short of values
 */
std::vector<Eigen::VectorXd> read_init_array(
    const stan::io::var_context& context, const std::string& name,
    const char* size_expr, int size, const char* length_expr, int n);

/**
 * Append a parameter without constraint, array element by array element.
 * Any failure becomes a std::runtime_error prefixed with the parameter.
 */
void write_unconstrained(stan::io::writer<double>& writer,
                         const std::string& name,
                         const std::vector<Eigen::VectorXd>& value);

/** Append an unconstrained vector parameter, as above. */
void write_unconstrained(stan::io::writer<double>& writer,
                         const std::string& name, const Eigen::VectorXd& value);

/**
 * Append log(y - lb) for each element y of a lower-bounded parameter.
 *
 * @throw std::runtime_error, prefixed with the parameter, for an element
 *   below the bound or not a number
 */
void write_lb_unconstrained(stan::io::writer<double>& writer,
                            const std::string& name, double lb,
                            Eigen::VectorXd& value);

}  // namespace tolvark

#endif
