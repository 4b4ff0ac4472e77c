# Peak memory of making, showing and writing out large vectors of functions,
# each case in a fresh R process, beside its goal: the call's peak (the
# process's high-water mark above the resident size just before the call)
# is to stay within the result plus one chunk of work (option
# `vantrix.chunk_size` functions, 32768 by default, or for the cases over a
# few large functions the words of one of them). What exists before the
# call (the vector shown, the table packed) is not counted: it is the data.
# Each call is made once on a small input first, so that what R loads on
# first use (the parallel package, for the draws' streams) is not counted
# either.
#   format      format() of 20 functions of 28 variables (640 MiB of tables):
#               it shows 16 digits of each, so it reads only those words
#   double      boolean_function() of a double table of 2^28 entries (2 GiB)
#   random      random_boolean_function(4, count = 1e7)
#   to_hex      to_hex() of 10^7 random functions of 8 variables
#
#   Rscript bench/memory.R [lib]     (lib: where vantrix is installed; without
#                                     it the tree is installed into a
#                                     temporary library first)
#   Rscript bench/memory.R CASE lib  one case in this process
args <- commandArgs(trailingOnly = TRUE)
cases <- c("format", "double", "random", "to_hex")
source("bench/helper.R")

chunk <- 32768
mib <- function(bytes) bytes / 2^20

# The bytes of the result as R holds it, and the allowance beside it.
run_case <- function(case) {
  setup <- switch(case,
    format = {
      set.seed(28)
      x <- random_boolean_function(28, count = 20)
      list(run = function() format(x), warm = function() format(x[1]),
           slack = 2^28 / 8)  # at most one function's words
    },
    double = {
      x <- rep(c(0, 1, 1, 0), 2^26)
      list(run = function() boolean_function(x), warm = function() boolean_function(c(0, 1, 1, 0)),
           slack = 2^28 / 8)
    },
    random = {
      set.seed(4)
      # One chunk's small tables, n and list slots: 16 bytes a function.
      list(run = function() random_boolean_function(4, count = 1e7),
           warm = function() random_boolean_function(4, count = 2), slack = 16 * chunk)
    },
    to_hex = {
      set.seed(8)
      x <- random_boolean_function(8, count = 1e7)
      # One chunk's strings (a 64-digit string is a 176-byte node and its
      # slot); and every string is an entry of R's global cache of strings,
      # whose table of 8-byte slots doubles as it fills: up to 16 bytes a
      # string that object.size() does not count.
      list(run = function() to_hex(x), warm = function() to_hex(x[1:2]),
           slack = 184 * chunk + 16 * length(x))
    })
  setup$warm()
  measured <- peak_of(setup$run)
  result <- as.numeric(utils::object.size(measured$value))
  call <- (measured$peak_kib - measured$before_kib) * 1024
  goal <- result + setup$slack
  cat(sprintf("%-7s %6.1f s  call peak %8.1f MiB  result %8.1f MiB  goal <= %8.1f MiB  %s  (process peak %7.1f MiB)\n",
              case, measured$seconds, mib(call), mib(result), mib(goal),
              if (call <= goal) "met" else "OVER", measured$peak_kib / 1024))
}

if (length(args) >= 1 && args[1] %in% cases) {
  suppressPackageStartupMessages(library(vantrix, lib.loc = args[2]))
  run_case(args[1])
} else {
  if (length(args) >= 1) Sys.setenv(VANTRIX_LIB = args[1])
  lib <- tree_library()
  cat(sprintf("peak memory of one call each, each in a fresh R process (%s)\n",
              format(Sys.time(), tz = "UTC", usetz = TRUE)))
  for (case in cases)
    system2(file.path(R.home("bin"), "Rscript"), c(shQuote(this_script()), case, shQuote(lib)))
}
