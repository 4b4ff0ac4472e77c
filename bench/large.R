# Each of the five routines once at n = 30 (tables of 2^30 entries, 4 GiB),
# each in a fresh R process, printing its time and peak memory; first, for
# scale, an R duplicate of one such table (on a virtual machine the first
# touch of fresh memory can cost more than the work itself). Peak memory
# is the process's high-water mark (VmHWM) from just before the call, so it
# counts the arguments, which are alive throughout, plus what the routine
# holds: its result and at most one bit-packed copy (2^30 / 8 bytes).
# Inputs are built from two functions of 15 variables each, so that sampled
# entries of every result can be checked against small exact ones.
#   Rscript bench/large.R [lib]       (lib: where vantrix is installed;
#                                      without it the tree is installed into
#                                      a temporary library first)
#   VANTRIX_LARGE_N=28 Rscript ...    a smaller size for a quick run
args <- commandArgs(trailingOnly = TRUE)
routines <- c("copy", "walshTransform", "mobiusTransform", "degree", "add", "multiply")
n <- as.integer(Sys.getenv("VANTRIX_LARGE_N", "30"))

use_library <- function(lib) suppressPackageStartupMessages(library(vantrix, lib.loc = lib))
source("bench/helper.R")

run_one <- function(routine, n) {
  vcall <- function(name, ...) .Call(name, ..., PACKAGE = "vantrix")
  set.seed(30)
  half <- n %/% 2
  low <- 2^half
  high <- 2^(n - half)
  a <- sample(0:1, low, replace = TRUE)
  b <- sample(0:1, high, replace = TRUE)
  # Entry x of a separable input: a at the low bits of x, b at the high bits.
  blocks <- function(fill) {
    v <- rep.int(a, high)
    for (k in which(fill)) v[(k - 1) * low + seq_len(low)] <- fill_block(k)
    v
  }
  u <- sample(2^n, 2000) - 1
  u_low <- u %% low + 1
  u_high <- u %/% low + 1
  args <- switch(routine,
    copy = list(rep.int(a, high)),
    walshTransform = {
      fill_block <- function(k) 1L - a
      list(blocks(b == 1L))
    },
    mobiusTransform = {
      fill_block <- function(k) integer(low)
      list(blocks(b == 0L))
    },
    degree = {
      v <- integer(2^n)
      v[2^n - 1] <- 1L  # index 2^n - 2, weight n - 1, found only at the end
      list(v)
    },
    add = list(rep.int(a, high), rep(b, each = low)),
    multiply = {
      f <- integer(2^n)
      f[seq_len(low)] <- a
      g <- integer(2^n)
      g[(seq_len(high) - 1) * low + 1] <- b
      list(f, g)
    })
  measured <- peak_of(if (routine == "copy") function() copy_of(args[[1]])
                      else function() do.call(vcall, c(list(routine), args, list(n))))
  r <- measured$value
  ok <- switch(routine,
    copy = identical(r[u + 1], ifelse(u == 0, 0L, a[u_low])),
    walshTransform = identical(r[u + 1], vcall("walshTransform", a, half)[u_low] *
                                 vcall("walshTransform", b, n - half)[u_high]),
    mobiusTransform = identical(r[u + 1], vcall("mobiusTransform", a, half)[u_low] *
                                  vcall("mobiusTransform", b, n - half)[u_high]),
    degree = identical(r, as.integer(n - 1)),
    add = identical(r[u + 1], (a[u_low] + b[u_high]) %% 2L),
    # f is a function of the low variables, g of the high ones: the ANF of
    # their product is the product of their ANFs.
    multiply = identical(r[u + 1], a[u_low] * b[u_high]))
  cat(sprintf("%-16s n = %d  %7.2f s  peak %6.2f GiB  (arguments %5.2f GiB, call %+6.2f GiB)  sampled entries %s\n",
              routine, n, measured$seconds, measured$peak_kib / 2^20, measured$before_kib / 2^20,
              (measured$peak_kib - measured$before_kib) / 2^20,
              if (ok) "match" else "DIFFER"))
}

if (length(args) >= 1 && args[1] %in% routines) {
  use_library(args[2])
  run_one(args[1], n)
} else {
  if (length(args) >= 1) Sys.setenv(VANTRIX_LIB = args[1])
  lib <- tree_library()
  cat(sprintf("n = %d, one call each, each in a fresh R process (%s)\n", n, format(Sys.time(), tz = "UTC", usetz = TRUE)))
  for (routine in routines)
    system2(file.path(R.home("bin"), "Rscript"), c(shQuote(this_script()), routine, shQuote(lib)))
}
