# Time of each property of a random function against the native routine it
# rests on, one thread, at n = 20, 24 and 26 (26 only with about 2 GiB free).
# Also the R heap one call took beyond what it started with: a property
# that made 2^n temporaries in R would show them here (the native scratch is
# C++ heap and does not).
#
#   Rscript bench/properties.R            installs this tree into a temp library
#   VANTRIX_LIB=dir Rscript bench/...     uses the build already in dir
#   VANTRIX_BENCH_N="20 22"               other sizes
source("bench/helper.R")
attach_vantrix()
options(width = 200)
ns <- asNamespace("vantrix")
walsh_routine <- ns$C_walshTransform
mobius_routine <- ns$C_mobiusTransform
degree_routine <- ns$C_degree
autocorrelation_routine <- ns$C_autocorrelation

sizes <- as.integer(strsplit(Sys.getenv("VANTRIX_BENCH_N", "20 24 26"), " +")[[1]])
free_bytes <- available_bytes()

# The least seconds of one call over `reps` timings, each of enough calls
# in a row to last about 0.2 s (a call at n = 22 takes about 5 ms). Also the
# R heap (MiB) one call took above the heap in use when it started.
measure <- function(run, reps) {
  before <- gc(reset = TRUE)[2L, 2L]
  run()
  heap <- gc()[2L, 6L] - before
  c(seconds = best_seconds(run, reps, batch = 0.2), heap = heap)
}

# The properties that read only the spectrum summary, folded in the
# transform's last pass: each is to cost at most 1.1 times the transform.
summary_goal <- c("nonlinearity", "correlation_immunity", "resiliency", "is_bent")

rows <- list()
for (n in sizes) {
  # The table, its spectrum and its ANF, 4 bytes an entry each, plus scratch.
  if (4 * 4 * 2^n > free_bytes) {
    cat(sprintf("n = %d skipped: needs about %.1f GiB\n", n, 4 * 4 * 2^n / 2^30))
    next
  }
  set.seed(n)
  f <- random_boolean_function(n)
  tt <- truth_table(f)
  reps <- if (n >= 26) 3L else 5L
  walsh <- measure(function() .Call(walsh_routine, tt, n), reps)
  mobius <- measure(function() .Call(mobius_routine, tt, n), reps)
  anf_vector <- .Call(mobius_routine, tt, n)
  degree <- measure(function() .Call(degree_routine, anf_vector, n), reps)
  rm(anf_vector)
  autocorrelation <- measure(function() .Call(autocorrelation_routine, ns$fn_n(f), ns$fn_packed(f), NULL, NULL),
                             reps)
  bases <- list(
    walshTransform = walsh,
    "mobiusTransform+degree" = mobius + c(degree[["seconds"]], 0),
    "all three+autocorrelation" = walsh + mobius + autocorrelation + c(degree[["seconds"]], 0)
  )
  cases <- list(
    list("walsh_spectrum", function() walsh_spectrum(f), "walshTransform"),
    list("hamming_weight", function() hamming_weight(f), "walshTransform"),
    list("is_balanced", function() is_balanced(f), "walshTransform"),
    list("nonlinearity", function() nonlinearity(f), "walshTransform"),
    list("correlation_immunity", function() correlation_immunity(f), "walshTransform"),
    list("resiliency", function() resiliency(f), "walshTransform"),
    list("is_bent", function() is_bent(f), "walshTransform"),
    list("algebraic_degree", function() algebraic_degree(f), "mobiusTransform+degree"),
    list("crypto_profile", function() crypto_profile(f), "all three+autocorrelation")
  )
  for (case in cases) {
    m <- measure(case[[2]], reps)
    base <- bases[[case[[3]]]]
    ratio <- m[["seconds"]] / base[["seconds"]]
    goal <- case[[1]] %in% summary_goal
    rows[[length(rows) + 1L]] <- data.frame(
      n = n, property = case[[1]], ms = signif(1000 * m[["seconds"]], 3),
      rests_on = case[[3]], base_ms = signif(1000 * base[["seconds"]], 3),
      ratio = round(ratio, 2), goal = if (goal) "<= 1.1" else "",
      met = if (!goal) "" else if (ratio <= 1.1) "yes" else "NO",
      R_heap_MiB = round(m[["heap"]], 1), table_MiB = 4 * 2^n / 2^20
    )
  }
  rm(f, tt)
  invisible(gc())
}
cat(sprintf("vantrix %s, R %s, one thread; least of 5 timings (3 at n = 26), each of calls in a row lasting about 0.2 s\n",
            utils::packageVersion("vantrix"), getRversion()))
print(do.call(rbind, rows), row.names = FALSE)
cat("crypto_profile leaves algebraic_immunity out (NA) above 16 variables, so at these",
    "sizes it rests on the three routines and the autocorrelation (for its indicators) alone;",
    "bench/immunity.R times the immunity.\n")
