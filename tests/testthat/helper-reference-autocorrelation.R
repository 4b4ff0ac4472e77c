# Literal versions of the autocorrelation family and of the higher-order
# nonlinearity, each written from its defining sum or set, for small n only.
# Tables are integer 0/1 vectors; entry x + 1 is f(x).


ref_inputs <- function(n) 0:(2^n - 1)

# Delta(a) = sum over x of (-1)^(f(x) + f(x xor a)).
ref_autocorrelation <- function(tt, n) {
  x <- ref_inputs(n)
  vapply(x, function(a) as.integer(sum((-1)^(tt[x + 1] + tt[bitwXor(x, a) + 1]))), 1L)
}

# The Walsh-Hadamard transform of a vector of doubles (length 2^n), level by
# level: entries v[x] and v[x + h] become their sum and difference. Exact
# while every partial sum stays below 2^53.
ref_hadamard <- function(v) {
  h <- 1L
  while (h < length(v)) {
    m <- array(v, c(h, 2L, length(v) %/% (2L * h)))
    v <- as.vector(aperm(array(c(m[, 1L, ] + m[, 2L, ], m[, 1L, ] - m[, 2L, ]),
                               c(h, length(v) %/% (2L * h), 2L)), c(1L, 3L, 2L)))
    h <- 2L * h
  }
  v
}

ref_derivative <- function(tt, n, a) {
  x <- ref_inputs(n)
  as.integer(xor(tt[x + 1] == 1L, tt[bitwXor(x, a) + 1] == 1L))
}

ref_absolute_indicator <- function(tt, n) {
  if (n == 0) return(0L)
  max(abs(ref_autocorrelation(tt, n)[-1]))
}

ref_sum_of_squares <- function(tt, n) sum(as.double(ref_autocorrelation(tt, n))^2)

# Largest k such that every a of weight 1..k has Delta(a) = 0.
ref_propagation <- function(tt, n) {
  d <- ref_autocorrelation(tt, n)
  w <- bit_count(ref_inputs(n))
  k <- 0L
  while (k < n && all(d[w == k + 1L] == 0L)) k <- k + 1L
  k
}

# Every a whose derivative is constant, with that constant.
ref_linear_structures <- function(tt, n) {
  rows <- lapply(ref_inputs(n), function(a) {
    d <- ref_derivative(tt, n, a)
    if (all(d == d[1])) c(a, d[1]) else NULL
  })
  m <- do.call(rbind, rows)
  data.frame(direction = as.integer(m[, 1]), value = as.integer(m[, 2]))
}

ref_distribution <- function(v) {
  t <- table(abs(v))
  data.frame(value = as.integer(names(t)), count = as.integer(t))
}

ref_is_plateaued <- function(tt, n) {
  m <- abs(ref_walsh_sum(tt, n))
  length(unique(m[m != 0])) == 1L
}

ref_is_near_bent <- function(tt, n) {
  n %% 2 == 1 && all(abs(ref_walsh_sum(tt, n)) %in% c(0, 2^((n + 1) / 2)))
}

# Degree at most 1: f equals some a.x + c everywhere.
ref_is_affine <- function(tt, n) {
  x <- ref_inputs(n)
  any(vapply(x, function(a) {
    l <- bit_count(bitwAnd(a, x)) %% 2L
    all(tt == l) || all(tt == 1L - l)
  }, logical(1)))
}

ref_is_symmetric <- function(tt, n) {
  w <- bit_count(ref_inputs(n))
  all(vapply(split(tt, w), function(v) all(v == v[1]), logical(1)))
}

# Every codeword of RM(r, n): every sum of monomials of degree <= r.
ref_reed_muller <- function(n, r) {
  x <- ref_inputs(n)
  masks <- x[bit_count(x) <= r]
  gen <- t(vapply(masks, function(m) as.integer(bitwAnd(x, m) == m), integer(2^n)))
  if (length(masks) == 1L) gen <- matrix(gen, nrow = 1L)
  k <- length(masks)
  choice <- as.matrix(expand.grid(rep(list(0:1), k)))
  (choice %*% gen) %% 2L
}

ref_nonlinearity_of_order <- function(tt, n, r, code = ref_reed_muller(n, r)) {
  as.integer(min(rowSums(sweep(code, 2L, tt, `!=`))))
}

# Truth tables of random functions of each kind for n variables.
random_tables_of_each_kind <- function(n) {
  x <- ref_inputs(n)
  size <- 2^n
  w <- bit_count(x)
  linear <- function(a) bit_count(bitwAnd(a, x)) %% 2L
  out <- list(
    random = sample(0:1, size, replace = TRUE),
    affine = bitwXor(linear(sample(x, 1)), sample(0:1, 1)),
    symmetric = sample(0:1, n + 1, replace = TRUE)[w + 1L],
    constant = rep(sample(0:1, 1), size)
  )
  if (n >= 1) out$balanced <- sample(rep(0:1, size / 2))
  if (n >= 2 && n %% 2 == 0) {
    # x.y + g(y) on halves x, y is bent; plus a random affine part.
    h <- n / 2
    lo <- bitwAnd(x, 2^h - 1)
    hi <- bitwShiftR(x, h)
    g <- sample(0:1, 2^h, replace = TRUE)
    out$bent <- bitwXor(bitwXor(bit_count(bitwAnd(lo, hi)) %% 2L, g[hi + 1]),
                        linear(sample(x, 1)))
  }
  if (n >= 1) {
    # g(x1..x(n-1)) + c.x(n): direction x(n) is a linear structure.
    g <- sample(0:1, 2^(n - 1), replace = TRUE)
    top <- bitwShiftR(x, n - 1)
    out$structured <- bitwXor(g[bitwAnd(x, 2^(n - 1) - 1) + 1], top * sample(0:1, 1))
  }
  lapply(out, as.integer)
}

# A random table of n >= 2 variables with f(x + a) = f(x) + c for the two
# random directions a of a reduced pair (each without the other's highest
# bit) and random constants c: x is reduced along both before a random g
# reads it, and the bits at the two pivots carry the constants.
random_planted_structures <- function(n) {
  x <- ref_inputs(n)
  pivots <- sort(sample(0:(n - 1), 2))
  low <- function(p) if (p == 0) 0L else sample(0:(2^p - 1), 1)
  a1 <- 2^pivots[1] + low(pivots[1])
  a2 <- 2^pivots[2] + low(pivots[2])
  if (bitwAnd(a2, 2^pivots[1]) != 0) a2 <- bitwXor(a2, a1)
  has <- function(v, p) bitwAnd(bitwShiftR(v, p), 1L)
  reduced <- bitwXor(x, has(x, pivots[2]) * a2)
  reduced <- bitwXor(reduced, has(reduced, pivots[1]) * a1)
  g <- sample(0:1, 2^n, replace = TRUE)
  c <- sample(0:1, 2, replace = TRUE)
  tt <- bitwXor(g[reduced + 1], bitwXor(c[1] * has(bitwXor(x, has(x, pivots[2]) * a2), pivots[1]),
                                        c[2] * has(x, pivots[2])))
  list(table = as.integer(tt), directions = c(a1, a2), values = c[1:2])
}
