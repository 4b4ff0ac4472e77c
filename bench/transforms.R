# Speed of the five routines against a plain copy of the same integer vector
# (an R duplicate, a memcpy into freshly allocated memory), timed in the same
# run, one thread. Prints one table; run from the package root with
#   Rscript bench/transforms.R [lib]        (lib: where vantrix is installed;
#                                            without it, and with vantrix not
#                                            installed, the tree is installed
#                                            into a temporary library first)
#   VANTRIX_BENCH_N="16 20 24" Rscript bench/transforms.R
# Goals: walshTransform and mobiusTransform at most 2x a copy for n >= 24 and
# under 1 ns per entry at n = 16; degree at most 1.2x a copy; add at most
# 1.5x; multiply at most 3x one mobiusTransform.
#
# At the R level every call also pays for its fresh result vector, whose
# pages the system maps on first touch; for tables that fit in the caches
# that costs more than the kernel. So the script also builds
# bench/kernels.cpp with R's compiler and flags and prints the kernels'
# own time on warm buffers at n = 16, under both kernel sets, and then the
# Walsh kernel alone at every n chosen (default 16 to 30) beside a copy of
# a pre-faulted buffer and FFHT's float transform (fht_float, AVX2), built
# from ../shared/peers/ffht when that folder exists. Goals for the kernel
# alone: at most 0.8 ns per entry at n = 24, 1.0 at n = 28, and never
# slower than FFHT. The R-level table stops at n = 28 (it holds five 2^n
# vectors); the kernel table holds two 2^n buffers, 8 GiB at n = 30.
args <- commandArgs(trailingOnly = TRUE)
if (length(args) >= 1) Sys.setenv(VANTRIX_LIB = args[1])
source("tools/tree-library.R")
suppressPackageStartupMessages(library(vantrix, lib.loc = tree_library()))

chosen <- Sys.getenv("VANTRIX_BENCH_N")
sizes <- as.integer(strsplit(if (nzchar(chosen)) chosen else "16 20 24 27 28", " +")[[1]])
kernel_sizes <- if (nzchar(chosen)) sizes else 16:30
sizes <- sizes[sizes <= 28]
vcall <- function(name, ...) .Call(name, ..., PACKAGE = "vantrix")

copy_of <- function(x) {
  y <- x
  y[1L] <- 0L  # forces the duplicate
  y
}

# Median seconds per call: small tables repeat the call inside each sample
# so that the clock's resolution does not matter.
time_median <- function(f, n) {
  inner <- max(1L, as.integer(2^22 / 2^n))
  samples <- if (n >= 27) 5L else if (n >= 24) 7L else 15L
  t <- numeric(samples)
  for (s in seq_len(samples)) {
    invisible(gc(FALSE))
    start <- Sys.time()
    for (i in seq_len(inner)) r <- f()
    t[s] <- as.double(Sys.time() - start, units = "secs") / inner
    rm(r)
  }
  median(t)
}

thp <- "/sys/kernel/mm/transparent_hugepage/enabled"
thp <- if (file.exists(thp)) sub(".*\\[(.*)\\].*", "\\1", readLines(thp, 1)) else "unavailable"
cat(sprintf("vantrix %s, kernels: %s, R %s, transparent huge pages: %s\n", packageVersion("vantrix"),
            vcall("simdPath", ""), getRversion(), thp))
cat("(results of 4 MiB and more ask for huge pages; the copy's result does not)\n")
cat(sprintf("%3s  %-26s %11s %9s  %-28s %s\n", "n", "routine", "median", "ratio", "goal", "met"))
rows <- list()
for (n in sizes) {
  set.seed(n)
  x <- sample(0:1, 2^n, replace = TRUE)
  y <- sample(0:1, 2^n, replace = TRUE)
  odd <- x
  odd[sample(2^n, 16)] <- 7L
  zeros <- integer(2^n)
  copy <- time_median(function() copy_of(x), n)
  walsh <- time_median(function() vcall("walshTransform", x, n), n)
  mobius <- time_median(function() vcall("mobiusTransform", x, n), n)
  mobius_odd <- time_median(function() vcall("mobiusTransform", odd, n), n)
  deg_full <- time_median(function() vcall("degree", zeros, n), n)
  deg_rand <- time_median(function() vcall("degree", x, n), n)
  add <- time_median(function() vcall("add", x, y, n), n)
  mul <- time_median(function() vcall("multiply", x, y, n), n)
  ns <- function(t) t / 2^n * 1e9
  line <- function(routine, t, ratio, goal, met) {
    cat(sprintf("%3d  %-26s %9.3f ms %8.2fx  %-28s %s\n", n, routine, t * 1e3, ratio, goal, met))
  }
  yes <- function(ok) if (is.na(ok)) "-" else if (ok) "yes" else "NO"
  line("copy (R duplicate)", copy, 1, sprintf("%.2f ns/entry", ns(copy)), "-")
  for (r in list(list("walshTransform", walsh), list("mobiusTransform", mobius))) {
    t <- r[[2]]
    if (n >= 24) line(r[[1]], t, t / copy, "<= 2x copy", yes(t / copy <= 2))
    else if (n == 16) line(r[[1]], t, t / copy, sprintf("(%.2f ns/entry; kernel below)", ns(t)), "-")
    else line(r[[1]], t, t / copy, sprintf("(%.2f ns/entry)", ns(t)), "-")
  }
  line("mobiusTransform, odd values", mobius_odd, mobius_odd / copy, "(whole-value int path)", "-")
  line("degree, full scan", deg_full, deg_full / copy, "<= 1.2x copy", yes(deg_full / copy <= 1.2))
  line("degree, random ANF", deg_rand, deg_rand / copy, "(ends early)", "-")
  line("add", add, add / copy, "<= 1.5x copy", yes(add / copy <= 1.5))
  line("multiply", mul, mul / mobius, "<= 3x mobiusTransform", yes(mul / mobius <= 3))
  rm(x, y, odd, zeros)
  invisible(gc(FALSE))
}

# The kernels alone, warm buffers, best of many runs.
config <- function(var) system2(file.path(R.home("bin"), "R"), c("CMD", "config", var), stdout = TRUE)
build_kernels <- function(extra = character()) {
  src <- file.path("bench", "kernels.cpp")
  if (!file.exists(src)) return(NULL)
  exe <- file.path(tempdir(), if (length(extra)) "kernels_ffht" else "kernels")
  cxx <- strsplit(config("CXX17"), " +")[[1]]
  flags <- c(strsplit(config("CXX17STD"), " +")[[1]], strsplit(config("CXX17FLAGS"), " +")[[1]])
  status <- system2(cxx[1], c(cxx[-1], flags, "-o", shQuote(exe), shQuote(src), extra),
                    stdout = FALSE, stderr = FALSE)
  if (status != 0) return(NULL)
  exe
}
parse_out <- function(lines) {
  parts <- strsplit(lines, " ")
  setNames(as.double(vapply(parts, `[`, "", 2)), vapply(parts, `[`, "", 1))
}

kernel_bench <- function(n) {
  exe <- build_kernels()
  if (is.null(exe)) {
    cat("(could not build bench/kernels.cpp)\n")
    return(invisible())
  }
  cat(sprintf("\nkernels alone, warm buffers, n = %d, ns per entry:\n", n))
  cat(sprintf("%-22s %9s %9s\n", "routine", "avx2", "portable"))
  wide <- parse_out(system2(exe, as.character(n), stdout = TRUE))
  portable <- parse_out(system2(exe, c(as.character(n), "portable"), stdout = TRUE))
  for (r in names(wide)) {
    goal <- if (r %in% c("walshTransform", "mobiusTransform")) {
      sprintf("goal < 1 ns/entry: %s", if (wide[[r]] < 1) "yes" else "NO")
    } else ""
    cat(sprintf("%-22s %9.3f %9.3f   %s\n", r, wide[[r]], portable[[r]], goal))
  }
}
if (16 %in% sizes) kernel_bench(16)

# FFHT's objects, built as its authors build them; NULL without the folder
# or a C compiler that takes the flags.
build_ffht <- function() {
  peer <- file.path("..", "shared", "peers", "ffht")
  if (!all(file.exists(file.path(peer, c("fht.c", "fast_copy.c"))))) return(NULL)
  dir <- file.path(tempdir(), "ffht")
  dir.create(dir, showWarnings = FALSE)
  cc <- strsplit(config("CC"), " +")[[1]]
  objects <- file.path(dir, c("fht.o", "fast_copy.o"))
  for (i in 1:2) {
    source <- normalizePath(file.path(peer, c("fht.c", "fast_copy.c")[i]))
    status <- system2(cc[1], c(cc[-1], "-O3", "-mavx2", "-c", shQuote(source), "-o", shQuote(objects[i])),
                      stdout = FALSE, stderr = FALSE)
    if (status != 0) return(NULL)
  }
  objects
}

walsh_bench <- function(sizes) {
  ffht <- build_ffht()
  exe <- if (is.null(ffht)) build_kernels() else build_kernels(c("-DVANTRIX_BENCH_FFHT", shQuote(ffht)))
  if (is.null(exe)) {
    cat("(could not build bench/kernels.cpp)\n")
    return(invisible())
  }
  cat("\nWalsh kernel alone (avx2 set where the processor has it), warm buffers, best of runs,",
      "ns per entry:\n")
  if (is.null(ffht)) cat("(FFHT column skipped: ../shared/peers/ffht is absent or does not build)\n")
  cat(sprintf("%3s %9s %9s %9s %8s  %-26s %s\n", "n", "walsh", "copy", "FFHT", "/copy", "goal", "met"))
  for (n in sizes) {
    free <- tryCatch({
      line <- grep("^MemAvailable:", readLines("/proc/meminfo"), value = TRUE)
      as.numeric(gsub("[^0-9]", "", line)) * 1024
    }, error = function(e) Inf)
    if (2 * 4 * 2^n > free) {
      cat(sprintf("%3d skipped: needs about %.0f GiB\n", n, 2 * 4 * 2^n / 2^30))
      next
    }
    out <- suppressWarnings(system2(exe, c("walsh", as.character(n)), stdout = TRUE))
    r <- parse_out(out)
    if (!all(c("walsh", "copy") %in% names(r))) {
      # Killed, most likely for memory that other processes took meanwhile.
      status <- attr(out, "status")
      cat(sprintf("%3d failed (exit status %s)\n", n, if (is.null(status)) "?" else status))
      next
    }
    limit <- if (n == 24) 0.8 else if (n == 28) 1.0 else NA
    ff <- if ("ffht" %in% names(r)) r[["ffht"]] else NA
    goal <- paste(c(if (!is.na(limit)) sprintf("<= %.1f ns", limit), if (!is.na(ff)) "<= FFHT"),
                  collapse = ", ")
    met <- c(if (!is.na(limit)) r[["walsh"]] <= limit, if (!is.na(ff)) r[["walsh"]] <= ff)
    cat(sprintf("%3d %9.3f %9.3f %9s %7.2fx  %-26s %s\n", n, r[["walsh"]], r[["copy"]],
                if (is.na(ff)) "-" else sprintf("%.3f", ff), r[["walsh"]] / r[["copy"]], goal,
                if (length(met) == 0) "-" else if (all(met)) "yes" else "NO"))
  }
}
walsh_bench(kernel_sizes)
