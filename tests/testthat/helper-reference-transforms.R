# Plain, literal R versions of the native routines, written step by step as
# the routines are defined, with no shortcuts. The package must agree with
# them on every input, odd entries included.
#
# R's NA_integer_ is the most negative 32-bit integer to the native code, so
# the references treat it as that number: as_int32() maps NA to -2^31 as a
# double, and the results are compared as doubles.

int32_min <- -2^31

as_int32 <- function(v) {
  v <- as.double(v)
  v[is.na(v)] <- int32_min
  v
}

# Back from doubles to what R shows for the native result (-2^31 is NA).
from_int32 <- function(v) {
  out <- rep(NA_integer_, length(v))
  ok <- v != int32_min
  out[ok] <- as.integer(v[ok])
  out
}

wrap_int32 <- function(s) ((s - int32_min) %% 2^32) + int32_min

# Remainder of truncating division by 2: takes the dividend's sign.
rem2 <- function(s) s - 2 * trunc(s / 2)

ref_walsh <- function(table, n) {
  size <- 2^n
  r <- ifelse(as_int32(table[seq_len(size)]) == 0, 1L, -1L)
  for (i in seq_len(n)) {
    b <- 2^i
    h <- 2^(i - 1)
    for (s in seq(0, size - 1, by = b)) {
      for (j in 0:(h - 1)) {
        a <- r[s + j + 1]
        c <- r[s + h + j + 1]
        r[s + j + 1] <- a + c
        r[s + h + j + 1] <- a - c
      }
    }
  }
  as.integer(r)
}

# Each pass pairs neighbours into two half-size scratch vectors (the odd
# side becomes whether it differs from the even side, as whole values) and
# writes them back, which rotates every position right by one bit.
ref_mobius <- function(input, n) {
  size <- 2^n
  half <- size %/% 2
  r <- as_int32(input[seq_len(size)])
  low <- rep(0, half)
  high <- rep(0, half)
  for (pass in seq_len(n)) {
    for (j in 0:(half - 1)) {
      low[j + 1] <- r[2 * j + 1]
      high[j + 1] <- if (r[2 * j + 2] != r[2 * j + 1]) 1 else 0
    }
    for (j in 0:(half - 1)) {
      r[j + 1] <- low[j + 1]
      r[j + half + 1] <- high[j + 1]
    }
  }
  from_int32(r)
}

ref_degree <- function(anf, n) {
  size <- 2^n
  v <- as_int32(anf)
  if (v[size] != 0) return(as.integer(n))
  result <- 0L
  if (size >= 3) {
    for (i in 1:(size - 2)) {
      if (v[i + 1] != 0 && ref_weight(i) > result) result <- ref_weight(i)
    }
  }
  result
}

ref_add <- function(f, g, n) {
  idx <- seq_len(2^n)
  s <- wrap_int32(as_int32(f[idx]) + as_int32(g[idx]))
  as.integer(rem2(s))
}

ref_to_bin <- function(x, count) {
  bits <- integer(count)
  for (i in seq_len(count)) {
    bits[i] <- as.integer(rem2(x))
    x <- trunc(x / 2)
  }
  bits
}

ref_to_int <- function(bits) {
  sum(2^(which(bits != 0) - 1))
}

ref_mul_mm <- function(a, b) as.integer(a != 0 | b != 0)

# The pair loop: every present monomial of f times the whole of g, each
# partial product added into the result modulo 2.
ref_multiply <- function(f, g, n) {
  size <- 2^n
  f <- as_int32(f)
  g <- as_int32(g)
  d <- integer(size)
  for (j in 0:(size - 1)) {
    if (f[j + 1] == 0) next
    f_exponents <- ref_to_bin(j, n)
    partial <- integer(size)
    previous <- d
    for (k in 0:(size - 1)) {
      if (g[k + 1] == 0) next
      g_exponents <- ref_mul_mm(ref_to_bin(k, n), f_exponents)
      m <- ref_to_int(g_exponents)
      partial[m + 1] <- as.integer(rem2(partial[m + 1] + 1))
    }
    d <- as.integer(rem2(previous + partial))
  }
  d
}
