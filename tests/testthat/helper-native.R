# What every test file shares to reach the native routines and to make
# inputs: one way to call a routine, one table of the six routines, one bit
# count and one generator of random tables.

# A registered routine by its name.
native <- function(name, ...) .Call(name, ..., PACKAGE = "vantrix")

# The six routines: how many table arguments each takes, its plain reference
# (helper-reference-*.R), and a correct call at n = 2 with its answer, made
# after every refused call to show the session still works.
routines <- list(
  walshTransform = list(tables = 1, ref = function(a, n) ref_walsh(a[[1]], n),
                        good = list(c(0L, 1L, 1L, 0L)), answer = c(0L, 0L, 0L, 4L)),
  mobiusTransform = list(tables = 1, ref = function(a, n) ref_mobius(a[[1]], n),
                         good = list(c(0L, 1L, 1L, 0L)), answer = c(0L, 1L, 1L, 0L)),
  degree = list(tables = 1, ref = function(a, n) ref_degree(a[[1]], n),
                good = list(c(0L, 1L, 1L, 1L)), answer = 2L),
  add = list(tables = 2, ref = function(a, n) ref_add(a[[1]], a[[2]], n),
             good = list(c(0L, 1L, 1L, 0L), c(1L, 1L, 1L, 1L)), answer = c(1L, 0L, 0L, 1L)),
  multiply = list(tables = 2, ref = function(a, n) ref_multiply(a[[1]], a[[2]], n),
                  good = list(c(0L, 1L, 0L, 0L), c(0L, 0L, 1L, 0L)), answer = c(0L, 0L, 0L, 1L)),
  algebraicImmunity = list(tables = 1, ref = function(a, n) ref_algebraic_immunity(a[[1]], n),
                           good = list(c(0L, 1L, 1L, 0L)), answer = 1L)
)

call_routine <- function(name, vectors, n) do.call(native, c(list(name), vectors, list(n)))

# Set bits of each element of x (whole numbers below 2^31); NA and
# non-positive values weigh 0.
bit_count <- function(x) {
  x <- as.double(x)
  x[is.na(x) | x < 0] <- 0
  w <- integer(length(x))
  while (any(x > 0)) {
    w <- w + as.integer(x %% 2)
    x <- x %/% 2
  }
  w
}

# Entries that are neither 0 nor 1: other small numbers, negatives, NA and
# the 32-bit extremes.
odd_values <- c(2L, 3L, -1L, -2L, 5L, NA_integer_, .Machine$integer.max,
                -.Machine$integer.max, 1000000L)

# A random table of 2^n entries: 0 and 1 with equal chance (exactly half of
# each with balanced), and a share `odd` of the entries replaced by odd
# values.
random_table <- function(n, odd = 0, balanced = FALSE) {
  size <- 2^n
  v <- if (balanced && n > 0) sample(rep(0:1, each = size / 2)) else sample(0:1, size, replace = TRUE)
  if (odd > 0) {
    hits <- runif(size) < odd
    v[hits] <- sample(odd_values, sum(hits), replace = TRUE)
  }
  v
}

with_options <- function(values, code) {
  old <- options(values)
  on.exit(options(old))
  code
}

# The kernel sets this processor runs: "avx2" and "portable", or
# "portable" alone.
kernel_sets <- function() {
  if (identical(native("simdPath", "auto"), "avx2")) c("avx2", "portable") else "portable"
}

# code, evaluated with the kernel set `set` in use; the processor's own
# choice is restored after.
on_kernel_set <- function(set, code) {
  native("simdPath", if (set == "portable") "portable" else "auto")
  on.exit(native("simdPath", "auto"))
  testthat::expect_identical(native("simdPath", ""), set)
  force(code)
}

# run(set) under every kernel set in turn: the list of its values, named by
# set. Every comparison of the sets goes through here.
for_each_kernel_set <- function(run) {
  sets <- kernel_sets()
  stats::setNames(lapply(sets, function(set) on_kernel_set(set, run(set))), sets)
}

# The largest n a stage's cases reach: the full test command runs them all
# (tools/run-tests.R sets VANTRIX_TEST_MAX_N=30); the sanitizer stage stops
# at 22, where the tile passes and the streamed stores start, so that it
# checks every path the transforms take below the staged regions; valgrind
# and R CMD check, which set nothing, at 19.
test_max_n <- function() {
  n <- suppressWarnings(as.integer(Sys.getenv("VANTRIX_TEST_MAX_N")))
  if (is.na(n)) 19L else n
}
skip_above_n <- function(n) {
  testthat::skip_if(n > test_max_n(), sprintf("n = %d: the full test command runs it", n))
}
# The sizes of a loop that this stage reaches.
test_sizes <- function(sizes) sizes[sizes <= test_max_n()]

# A boolean_function from a table of 0/1 numbers.
fn <- function(tt) boolean_function(as.integer(tt))
