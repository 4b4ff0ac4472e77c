# Where the test runner and the benchmarks find the vantrix they exercise:
# the library named by VANTRIX_LIB, or else this tree installed into a fresh
# temporary library, so that a copy installed elsewhere is never measured or
# tested by mistake. The install starts from a clean build (--preclean), so
# objects left in src/ by an earlier build never stand in for the sources.
# Source it from the package root.
tree_library <- function() {
  lib <- Sys.getenv("VANTRIX_LIB")
  if (nzchar(lib)) return(lib)
  lib <- file.path(tempdir(), "lib")
  dir.create(lib, showWarnings = FALSE)
  log <- file.path(tempdir(), "install.log")
  # The compile takes minutes with nothing to show: say so first.
  message(sprintf("Installing vantrix from %s into a temporary library (%s jobs; under a minute) ...",
                  normalizePath("."), if (nzchar(Sys.getenv("MAKEFLAGS"))) Sys.getenv("MAKEFLAGS") else "1"))
  started <- Sys.time()
  status <- system2(file.path(R.home("bin"), "R"),
                    c("CMD", "INSTALL", "--preclean", "--no-test-load",
                      paste0("--library=", shQuote(lib)), "."),
                    stdout = log, stderr = log)
  if (status != 0) {
    writeLines(readLines(log))
    stop("installing vantrix from this tree failed", call. = FALSE)
  }
  message(sprintf("Installed in %.0f s.", as.double(difftime(Sys.time(), started, units = "secs"))))
  Sys.setenv(VANTRIX_LIB = lib)
  lib
}
