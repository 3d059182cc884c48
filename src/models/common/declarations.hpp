#ifndef TOLVARK_MODELS_COMMON_DECLARATIONS_HPP
#define TOLVARK_MODELS_COMMON_DECLARATIONS_HPP

namespace tolvark {

/**
 * Check the sizes of a parameter declared as one vector per outcome,
 * `vector[Ntq + Ntd]`, and return its number of unconstrained values.
 *
 * @throw std::invalid_argument if a size is negative or exceeds 2147483647
 */
int declare_outcome_vector(const char* name, int Ntq, int Ntd);

/**
 * Check the sizes of a parameter declared as `vector[Nsk] name[Ntq + Ntd]`
 * (the vector length first, then the array size) and return its number of
 * unconstrained values, (Ntq + Ntd) * Nsk.
 *
 * @throw std::invalid_argument if a size is negative or exceeds 2147483647
 */
int declare_outcome_array(const char* name, int Ntq, int Ntd, int Nsk);

}  // namespace tolvark

#endif
