# Whether a call under a future plan of several workers is worth sending to
# them: a light call must cost about what it costs in this process, a heavy
# call on few functions must spread. Prints each figure beside its goal.
# Run from the package root:
#
#   Rscript bench/parallel.R              installs this tree into a temp library
#   VANTRIX_LIB=dir Rscript bench/...     uses the build already in dir
source("bench/helper.R")
lib <- attach_vantrix()
# Worker processes find this build through the library path.
.libPaths(c(lib, .libPaths()))

row <- function(what, figure, goal, met) {
  cat(sprintf("%-58s %8s  goal %-8s %s\n", what, figure, goal, if (met) "yes" else "NO"))
}
elapsed <- function(code) {
  start <- Sys.time()
  force(code)
  seconds_since(start)
}
# The plan's workers start, and load vantrix, before anything is timed.
warm_up <- function() invisible(future.apply::future_lapply(seq_len(future::nbrOfWorkers()),
                                                              function(i) loadNamespace("vantrix")))

cat(sprintf("vantrix %s, R %s, %d cores\n", packageVersion("vantrix"), getRversion(),
            parallel::detectCores()))
set.seed(1)
light <- random_boolean_function(8, count = 2^20)
alone <- min(replicate(3, elapsed(nonlinearity(light))))
future::plan(future::multisession, workers = 4)
warm_up()
spread <- min(replicate(3, elapsed(nonlinearity(light))))
row("nonlinearity of 2^20 functions of 8 variables, 4 workers", sprintf("%.2fx", spread / alone),
    "<= 1.2x", spread <= 1.2 * alone)

heavy <- random_boolean_function(17, count = 8)
future::plan(future::sequential)
alone <- elapsed(algebraic_immunity(heavy))
future::plan(future::multisession, workers = 8)
warm_up()
spread <- elapsed(algebraic_immunity(heavy))
row("algebraic immunity of 8 functions of 17 variables, 8 workers", sprintf("%.2fx", spread / alone),
    "<= 0.3x", spread <= 0.3 * alone)
cat(sprintf("  (%.1f s alone, %.1f s on the workers)\n", alone, spread))
future::plan(future::sequential)
