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
# that costs more than the kernel, and the R duplicate pays it too (several
# times a warm memcpy), so a ratio to it alone flatters the routines.
# So the script also builds bench/kernels.cpp with R's compiler and flags:
# the R-level table sets each routine beside a memcpy of the same bytes
# between pre-faulted buffers and beside FFHT's float transform (fht_float,
# AVX2, built from ../shared/peers/ffht when that folder exists) as well,
# both from that program, run once for each n just before the R timings of
# that n. Then it prints the kernels' own time on warm buffers at n = 16,
# under both kernel sets, and the Walsh kernel alone at every n chosen
# (default 16 to 30) beside the same copy and FFHT. Goals for the kernel
# alone: at most 0.8 ns per entry at n = 24, 1.0 at n = 28, and never
# slower than FFHT. The R-level table stops at n = 28 (it holds five 2^n
# vectors); the kernel table holds two 2^n buffers, 8 GiB at n = 30.
args <- commandArgs(trailingOnly = TRUE)
if (length(args) >= 1) Sys.setenv(VANTRIX_LIB = args[1])
source("bench/helper.R")
attach_vantrix()

chosen <- Sys.getenv("VANTRIX_BENCH_N")
sizes <- as.integer(strsplit(if (nzchar(chosen)) chosen else "16 20 24 27 28", " +")[[1]])
kernel_sizes <- if (nzchar(chosen)) sizes else 16:30
sizes <- sizes[sizes <= 28]
vcall <- function(name, ...) .Call(name, ..., PACKAGE = "vantrix")

# Median seconds per call, over fewer samples where a call takes longer.
# Each sample is a batch of about 5 ms (one call from n = 22 on): a longer
# one would also time the collections that its own results set off, which
# one call does not pay.
time_median <- function(f, n) {
  median_seconds(f, reps = if (n >= 27) 5L else if (n >= 24) 7L else 15L, batch = 0.005)
}

config <- function(var) system2(file.path(R.home("bin"), "R"), c("CMD", "config", var), stdout = TRUE)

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
# The kernels alone on warm buffers, best of many runs: bench/kernels.cpp,
# built once with R's compiler and flags and linked with FFHT's objects when
# they build; NULL where it does not build.
build_kernels <- function(extra = character()) {
  src <- file.path("bench", "kernels.cpp")
  if (!file.exists(src)) return(NULL)
  exe <- file.path(tempdir(), "kernels")
  cxx <- strsplit(config("CXX17"), " +")[[1]]
  flags <- c(strsplit(config("CXX17STD"), " +")[[1]], strsplit(config("CXX17FLAGS"), " +")[[1]])
  # The kernel sets are compiled once each in their own units, as in the
  # package, and linked in.
  units <- Sys.glob(file.path("src", "kernels", "*.cpp"))
  status <- system2(cxx[1], c(cxx[-1], flags, "-o", shQuote(exe), shQuote(src), shQuote(units), extra),
                    stdout = FALSE, stderr = FALSE)
  if (status != 0) return(NULL)
  exe
}
ffht <- build_ffht()
kernels <- build_kernels(if (!is.null(ffht)) c("-DVANTRIX_BENCH_FFHT", shQuote(ffht)))
parse_out <- function(lines) {
  parts <- strsplit(lines, " ")
  setNames(as.double(vapply(parts, `[`, "", 2)), vapply(parts, `[`, "", 1))
}

# The Walsh kernel, the warm copy and FFHT at n, ns per entry, from one run
# of the program for each n, kept for both tables: a named vector, or a
# sentence saying why there is none.
walsh_runs <- new.env()
warm_walsh <- function(n) {
  key <- as.character(n)
  if (!is.null(walsh_runs[[key]])) return(walsh_runs[[key]])
  walsh_runs[[key]] <- if (is.null(kernels)) {
    "could not build bench/kernels.cpp"
  } else if (2 * 4 * 2^n > available_bytes()) {
    sprintf("skipped: needs about %.0f GiB", 2 * 4 * 2^n / 2^30)
  } else {
    out <- suppressWarnings(system2(kernels, c("walsh", key), stdout = TRUE))
    r <- parse_out(out)
    if (all(c("walsh", "copy") %in% names(r))) r else {
      # Killed, most likely for memory that other processes took meanwhile.
      status <- attr(out, "status")
      sprintf("failed (exit status %s)", if (is.null(status)) "?" else status)
    }
  }
  walsh_runs[[key]]
}

thp <- "/sys/kernel/mm/transparent_hugepage/enabled"
thp <- if (file.exists(thp)) sub(".*\\[(.*)\\].*", "\\1", readLines(thp, 1)) else "unavailable"
cat(sprintf("vantrix %s, kernels: %s, R %s, transparent huge pages: %s\n", packageVersion("vantrix"),
            vcall("simdPath", ""), getRversion(), thp))
cat("(results of 4 MiB and more ask for huge pages; the copy's result does not)\n")
cat("ratio: to the R duplicate, which pays for its fresh pages, or to the routine its goal names;\n",
    "x memcpy, x FFHT: to a memcpy of the same bytes between warm buffers and to FFHT's float\n",
    "transform of the same n, timed by bench/kernels.cpp in this run just before the R calls\n", sep = "")
if (is.null(ffht)) cat("(x FFHT skipped: ../shared/peers/ffht is absent or does not build)\n")
cat(sprintf("%3s  %-27s %12s %9s %9s %9s  %-29s %s\n", "n", "routine", "median", "ratio", "x memcpy",
            "x FFHT", "goal", "met"))
for (n in sizes) {
  warm <- warm_walsh(n)
  if (!is.numeric(warm)) cat(sprintf("%3d  (no warm memcpy or FFHT figures: %s)\n", n, warm))
  warm_seconds <- function(name) if (is.numeric(warm) && name %in% names(warm)) warm[[name]] * 2^n * 1e-9 else NA
  memcpy <- warm_seconds("copy")
  peer <- warm_seconds("ffht")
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
  # FFHT's column only for the transforms: it is one, of the same size.
  line <- function(routine, t, ratio, goal, met, transform = FALSE) {
    against <- function(base) if (is.na(base)) "-" else sprintf("%.2fx", t / base)
    cat(sprintf("%3d  %-27s %9.3f ms %8.2fx %9s %9s  %-29s %s\n", n, routine, t * 1e3, ratio, against(memcpy),
                if (transform) against(peer) else "-", goal, met))
  }
  yes <- function(ok) if (is.na(ok)) "-" else if (ok) "yes" else "NO"
  line("copy (R duplicate)", copy, 1, sprintf("%.2f ns/entry", ns(copy)), "-")
  if (!is.na(memcpy)) line("memcpy, warm buffers", memcpy, memcpy / copy, sprintf("%.2f ns/entry", ns(memcpy)), "-")
  if (!is.na(peer)) line("FFHT fht_float, warm", peer, peer / copy, sprintf("%.2f ns/entry", ns(peer)), "-", TRUE)
  for (r in list(list("walshTransform", walsh), list("mobiusTransform", mobius))) {
    t <- r[[2]]
    if (n >= 24) line(r[[1]], t, t / copy, "<= 2x copy", yes(t / copy <= 2), TRUE)
    else if (n == 16) line(r[[1]], t, t / copy, sprintf("(%.2f ns/entry; kernel below)", ns(t)), "-", TRUE)
    else line(r[[1]], t, t / copy, sprintf("(%.2f ns/entry)", ns(t)), "-", TRUE)
  }
  line("mobiusTransform, odd values", mobius_odd, mobius_odd / copy, "(whole-value int path)", "-", TRUE)
  line("degree, full scan", deg_full, deg_full / copy, "<= 1.2x copy", yes(deg_full / copy <= 1.2))
  line("degree, random ANF", deg_rand, deg_rand / copy, "(ends early)", "-")
  line("add", add, add / copy, "<= 1.5x copy", yes(add / copy <= 1.5))
  line("multiply", mul, mul / mobius, "<= 3x mobiusTransform", yes(mul / mobius <= 3))
  rm(x, y, odd, zeros)
  invisible(gc(FALSE))
}

kernel_bench <- function(n) {
  if (is.null(kernels)) {
    cat("(could not build bench/kernels.cpp)\n")
    return(invisible())
  }
  cat(sprintf("\nkernels alone, warm buffers, n = %d, ns per entry:\n", n))
  cat(sprintf("%-22s %9s %9s\n", "routine", "avx2", "portable"))
  wide <- parse_out(system2(kernels, as.character(n), stdout = TRUE))
  portable <- parse_out(system2(kernels, c(as.character(n), "portable"), stdout = TRUE))
  for (r in names(wide)) {
    goal <- if (r %in% c("walshTransform", "mobiusTransform")) {
      sprintf("goal < 1 ns/entry: %s", if (wide[[r]] < 1) "yes" else "NO")
    } else ""
    cat(sprintf("%-22s %9.3f %9.3f   %s\n", r, wide[[r]], portable[[r]], goal))
  }
}
if (16 %in% sizes) kernel_bench(16)

walsh_bench <- function(sizes) {
  if (is.null(kernels)) {
    cat("(could not build bench/kernels.cpp)\n")
    return(invisible())
  }
  cat("\nWalsh kernel alone (avx2 set where the processor has it), warm buffers, best of runs,",
      "ns per entry:\n")
  if (is.null(ffht)) cat("(FFHT column skipped: ../shared/peers/ffht is absent or does not build)\n")
  cat(sprintf("%3s %9s %9s %9s %8s  %-26s %s\n", "n", "walsh", "copy", "FFHT", "/copy", "goal", "met"))
  for (n in sizes) {
    r <- warm_walsh(n)
    if (!is.numeric(r)) {
      cat(sprintf("%3d %s\n", n, r))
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
