library(testthat)
library(tolvark)
test_check("tolvark")
