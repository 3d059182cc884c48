#include <R.h>
#include <Rinternals.h>
#include <R_ext/Rdynload.h>
#include <R_ext/Visibility.h>

/**
 * Called by R when it loads the library. No routine is registered: R finds
 * the modules' boot functions by their exported names.
 */
extern "C" attribute_visible void R_init_tolvark(DllInfo* dll) {
  static const R_CallMethodDef call_methods[] = {{NULL, NULL, 0}};
  R_registerRoutines(dll, NULL, call_methods, NULL, NULL);
  R_useDynamicSymbols(dll, TRUE);
}
