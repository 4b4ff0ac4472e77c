# How soon a long call gives way to a time limit (and so to an interrupt,
# which the same poll serves). Not part of the tests. Run from the package
# root:
#
#   Rscript bench/stops.R                installs this tree into a temp library
#   VANTRIX_LIB=dir Rscript bench/...    uses the build already in dir
#
# Each call, many seconds of work when left alone, is stopped by an elapsed
# time limit at several points in its work; the figure is the longest time
# from the limit to the call's return, against the goal: every routine
# polls at least every 0.5 s of work.
source("bench/helper.R")
attach_vantrix()

limits <- c(0.3, 0.7, 1.1, 1.5, 1.9)
goal <- 0.5

# Seconds from a limit of `after` seconds to the return of call(), or NA
# when the call finished first.
late_by <- function(call, after) {
  start <- Sys.time()
  stopped <- local({
    setTimeLimit(elapsed = after, transient = TRUE)
    tryCatch({ call(); FALSE }, error = function(e) grepl("time limit", conditionMessage(e)))
  })
  setTimeLimit()
  if (stopped) seconds_since(start) - after else NA_real_
}

set.seed(20)
many_14 <- random_boolean_function(14, count = 400)
many_16 <- random_boolean_function(16, count = 100)
one_18 <- random_boolean_function(18)
small_many <- random_boolean_function(8, count = 2e5)
calls <- list(
  "algebraic_immunity, 400 functions of 14 variables" = function() algebraic_immunity(many_14),
  "algebraic_immunity, 100 functions of 16 variables" = function() algebraic_immunity(many_16),
  "algebraic_immunity, dense, 18 variables" = function() {
    old <- options(vantrix.immunity_method = "dense")
    on.exit(options(old))
    algebraic_immunity(one_18)
  },
  "crypto_census(14, count = 1e4)" = function() crypto_census(14, count = 1e4),
  "fast_algebraic_immunity, 18 variables" = function() fast_algebraic_immunity(one_18),
  "fast_algebraic_immunity, 2e5 functions of 8 variables" = function() fast_algebraic_immunity(small_many)
)

cat(sprintf("%-55s %12s %8s\n", "call", "latest (s)", "goal (s)"))
for (label in names(calls)) {
  late <- vapply(limits, function(after) late_by(calls[[label]], after), 0)
  cat(sprintf("%-55s %12s %8.1f\n", label,
              if (all(is.na(late))) "finished" else sprintf("%.3f", max(late, na.rm = TRUE)), goal))
}
