# The model classes as a static library, for the C++ tests and the
# benchmarks: everything in src/models but the R modules.
find_program(RSCRIPT Rscript REQUIRED)
function(r_package_include out package sub)
  execute_process(
    COMMAND ${RSCRIPT} --vanilla -e "cat(system.file(${sub}, package = '${package}'))"
    OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT dir)
    message(FATAL_ERROR "R package ${package} not found")
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()
r_package_include(STANHEADERS_INC StanHeaders "'include'")
r_package_include(STANHEADERS_SRC StanHeaders "'include', 'src'")
r_package_include(EIGEN_INC RcppEigen "'include'")

find_package(Threads REQUIRED)
option(TOLVARK_MODEL_H "Build model H" ON)

set(SRC ${CMAKE_CURRENT_LIST_DIR}/../../src)
# the same model directories that src/Makevars' wildcard reads
file(GLOB MODEL_SOURCES CONFIGURE_DEPENDS
  ${SRC}/models/common/*.cpp
  ${SRC}/models/model_u/*.cpp
  ${SRC}/models/model_h/*.cpp)
# the module files need R and Rcpp
list(FILTER MODEL_SOURCES EXCLUDE REGEX ".*/module\\.cpp$")
if(NOT TOLVARK_MODEL_H)
  list(FILTER MODEL_SOURCES EXCLUDE REGEX ".*/model_h/.*")
endif()

add_library(tolvark_models STATIC ${MODEL_SOURCES})
target_include_directories(tolvark_models SYSTEM PUBLIC
  ${STANHEADERS_INC} ${STANHEADERS_SRC} ${EIGEN_INC})
target_include_directories(tolvark_models PUBLIC ${SRC})
target_compile_definitions(tolvark_models PUBLIC
  EIGEN_NO_DEBUG BOOST_DISABLE_ASSERTS BOOST_PENDING_INTEGER_LOG2_HPP
  STAN_THREADS BOOST_NO_AUTO_PTR _REENTRANT)
target_compile_options(tolvark_models PUBLIC -Wno-ignored-attributes)
target_link_libraries(tolvark_models PUBLIC tbb Threads::Threads)

