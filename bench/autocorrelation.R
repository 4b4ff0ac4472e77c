# Time of each autocorrelation-family routine against the routine it rests
# on, one thread, on a random function of n = 16 .. 28 variables, with the
# goal each ratio must meet. The routines are called natively on the packed
# table, made once beforehand, so the figures measure the kernels and not
# the conversion into the packed form.
#
#   Rscript bench/autocorrelation.R          installs this tree into a temp library
#   VANTRIX_LIB=dir Rscript bench/...        uses the build already in dir
#   VANTRIX_BENCH_N="16 20"                  other sizes (30 fits in 24 GiB
#                                            but takes minutes)
source("bench/helper.R")
attach_vantrix()
options(width = 200)
ns <- asNamespace("vantrix")

sizes <- as.integer(strsplit(Sys.getenv("VANTRIX_BENCH_N", "16 18 20 22 24 26 28"), " +")[[1]])

rows <- list()
for (n in sizes) {
  set.seed(n)
  f <- random_boolean_function(n)
  tt <- truth_table(f)
  fn <- ns$fn_n(f)
  packed <- ns$fn_packed(f)
  # The batch routine on this one element: the kernels and no conversion.
  spectra <- function(codes) .Call(ns$C_functionSpectra, ns$fn_n(f), ns$fn_packed(f), codes, NULL, NULL)
  reps <- if (n >= 26) 3L else 5L
  walsh <- best_seconds(function() .Call("walshTransform", tt, n, PACKAGE = "vantrix"), reps)
  # nonlinearity() itself: the batch routine's Walsh summary, from the same
  # packed table.
  nonlinearity_call <- best_seconds(function() .Call(ns$C_functionProfile, ns$fn_n(f), ns$fn_packed(f), 6L, NULL, NULL), reps)
  add <- best_seconds(function() .Call("add", tt, tt, n, PACKAGE = "vantrix"), reps)
  figure <- function(name, run, base, base_name, goal) {
    t <- best_seconds(run, reps)
    data.frame(n = n, routine = name, seconds = t, against = base_name, ratio = t / base,
               goal = goal, met = is.finite(t / base) && t / base <= goal)
  }
  rows[[length(rows) + 1L]] <- rbind(
    figure("autocorrelation", function() .Call(ns$C_autocorrelation, fn, packed, NULL, NULL), walsh,
           "walshTransform", 3.5),
    figure("absolute_indicator / propagation_criterion",
           function() spectra(0:1), walsh, "walshTransform", 3.5),
    figure("sum_of_squares_indicator", function() spectra(2L), walsh,
           "walshTransform", 1.2),
    figure("linear_structures", function() .Call(ns$C_linearStructures, fn, packed, NULL, NULL), walsh,
           "walshTransform", 1.2),
    figure("is_plateaued / is_near_bent", function() spectra(4:5), nonlinearity_call,
           "nonlinearity", 1.1),
    figure("derivative", function() .Call(ns$C_derivative, fn, packed, 2^n - 1, NULL, NULL), add, "add", 1)
  )
  print(rows[[length(rows)]], row.names = FALSE, digits = 3)
}
all <- do.call(rbind, rows)
cat(sprintf("\n%d of %d figures meet their goal\n", sum(all$met, na.rm = TRUE), nrow(all)))
