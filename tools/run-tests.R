# Runs the whole test suite against an installed vantrix and ends with one
# line "N passed, N failed, N skipped"; exits non-zero when anything failed.
#
#   Rscript tools/run-tests.R            installs the package from this tree
#                                        into a temporary library first
#   VANTRIX_LIB=dir Rscript tools/...    tests the build already in dir
#   VANTRIX_TEST_FILTER=regex            runs only the matching test files
#   VANTRIX_TEST_MAX_N=n                 runs the cases up to n variables
#                                        only; by default here all of them
source("tools/tree-library.R")
if (!nzchar(Sys.getenv("VANTRIX_TEST_MAX_N"))) Sys.setenv(VANTRIX_TEST_MAX_N = "30")
# Not a CRAN check: the snapshots of the error messages are compared here.
if (!nzchar(Sys.getenv("NOT_CRAN"))) Sys.setenv(NOT_CRAN = "true")
lib <- tryCatch(tree_library(), error = function(e) {
  message(conditionMessage(e))
  cat("0 passed, 1 failed\n")
  quit(status = 1)
})
.libPaths(c(lib, .libPaths()))
library(testthat)
testthat::set_max_fails(Inf)
library(vantrix, lib.loc = lib)

filter <- Sys.getenv("VANTRIX_TEST_FILTER")
message(sprintf("Running the tests of %s, functions up to n = %s%s ...", lib, Sys.getenv("VANTRIX_TEST_MAX_N"),
                if (nzchar(filter)) sprintf(", files matching \"%s\"", filter) else ""))
results <- testthat::test_dir(
  "tests/testthat", package = "vantrix", load_package = "installed",
  filter = if (nzchar(filter)) filter else NULL,
  reporter = testthat::ProgressReporter$new(show_praise = FALSE),
  stop_on_failure = FALSE, stop_on_warning = FALSE
)
counts <- as.data.frame(results)
passed <- sum(counts$passed)
failed <- sum(counts$failed) + sum(counts$error)
skipped <- sum(counts$skipped)
cat(sprintf("%d passed, %d failed, %d skipped\n", passed, failed, skipped))
quit(status = if (failed > 0) 1 else 0)
