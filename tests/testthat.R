library(testthat)
library(vantrix)

test_check("vantrix")
