# Time of each property of a random function against the native routine it
# rests on, one thread, at n = 20, 24 and 26 (26 only with about 2 GiB free).
# Also the most R heap a call took beyond what it started with: a property
# that made 2^n temporaries in R would show them here (the native scratch is
# C++ heap and does not).
#
#   Rscript bench/properties.R            installs this tree into a temp library
#   VANTRIX_LIB=dir Rscript bench/...     uses the build already in dir
#   VANTRIX_BENCH_N="20 22"               other sizes
source("tools/tree-library.R")
lib <- tree_library()
library(vantrix, lib.loc = lib)
options(width = 200)
ns <- asNamespace("vantrix")
walsh_routine <- ns$C_walshTransform
mobius_routine <- ns$C_mobiusTransform
degree_routine <- ns$C_degree

sizes <- as.integer(strsplit(Sys.getenv("VANTRIX_BENCH_N", "20 24 26"), " +")[[1]])
free_bytes <- tryCatch({
  line <- grep("^MemAvailable:", readLines("/proc/meminfo"), value = TRUE)
  as.numeric(gsub("[^0-9]", "", line)) * 1024
}, error = function(e) Inf)

# Median elapsed seconds of `reps` runs, and the most R heap (MiB) any run
# took above the heap in use when it started.
measure <- function(run, reps) {
  seconds <- numeric(reps)
  heap <- numeric(reps)
  for (i in seq_len(reps)) {
    before <- gc(reset = TRUE)[2L, 2L]
    seconds[i] <- system.time(run())[["elapsed"]]
    heap[i] <- gc()[2L, 6L] - before
  }
  c(seconds = stats::median(seconds), heap = max(heap))
}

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
  bases <- list(
    walshTransform = walsh,
    "mobiusTransform+degree" = mobius + c(degree[["seconds"]], 0),
    "all three" = walsh + mobius + c(degree[["seconds"]], 0)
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
    list("crypto_profile", function() crypto_profile(f), "all three")
  )
  for (case in cases) {
    m <- measure(case[[2]], reps)
    base <- bases[[case[[3]]]]
    rows[[length(rows) + 1L]] <- data.frame(
      n = n, property = case[[1]], seconds = round(m[["seconds"]], 3),
      rests_on = case[[3]], base_seconds = round(base[["seconds"]], 3),
      ratio = round(m[["seconds"]] / base[["seconds"]], 2),
      R_heap_MiB = round(m[["heap"]], 1), table_MiB = 4 * 2^n / 2^20
    )
  }
  rm(f, tt)
  invisible(gc())
}
cat(sprintf("vantrix %s, R %s, one thread; median of 5 runs (3 at n = 26)\n",
            utils::packageVersion("vantrix"), getRversion()))
print(do.call(rbind, rows), row.names = FALSE)
cat("crypto_profile leaves algebraic_immunity out (NA) above 16 variables, so at these",
    "sizes it rests on the three routines alone; bench/immunity.R times the immunity.\n")
