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
