# Plain, literal versions of each property, written from its definition and
# not from the spectrum shortcuts the package uses, for small n only.

# W(u) = sum over x of (-1)^(f(x) + u.x), nonzero entries (NA too) counting as 1.
ref_walsh_sum <- function(tt, n) {
  f <- as.integer(is.na(tt[seq_len(2^n)]) | tt[seq_len(2^n)] != 0)
  x <- 0:(2^n - 1)
  vapply(x, function(u) as.integer(sum((-1)^((f + bit_count(bitwAnd(u, x))) %% 2L))), 1L)
}

# Coefficient of monomial u: the XOR of f(x) over every x inside u.
ref_anf <- function(tt, n) {
  x <- 0:(2^n - 1)
  vapply(x, function(u) sum(tt[bitwAnd(x, u) == x]) %% 2L, 1L)
}

ref_degree_of_table <- function(tt, n) {
  a <- ref_anf(tt, n)
  if (!any(a[-1L] == 1L)) 0L else max(bit_count(which(a == 1L) - 1L))
}

# Distance to the nearest of the 2^(n+1) affine functions a.x + c.
ref_nonlinearity <- function(tt, n) {
  x <- 0:(2^n - 1)
  distances <- vapply(x, function(a) {
    linear <- bit_count(bitwAnd(a, x)) %% 2L
    d <- sum(tt != linear)
    min(d, 2^n - d)
  }, 1)
  as.integer(min(distances))
}

# Largest t such that fixing any t of the inputs to any values leaves the
# share of ones unchanged: the weight on every such subcube is wt / 2^t.
ref_correlation_immunity <- function(tt, n) {
  x <- 0:(2^n - 1)
  weight <- sum(tt)
  holds <- function(s) {
    k <- bit_count(s)
    ones <- tabulate(bitwAnd(x[tt == 1L], s) + 1L, nbins = s + 1L)
    corners <- x[x <= s & bitwAnd(x, s) == x]
    all(ones[corners + 1L] * 2^k == weight)
  }
  t <- 0L
  for (k in seq_len(n)) {
    masks <- x[bit_count(x) == k]
    if (!all(vapply(masks, holds, TRUE))) break
    t <- k
  }
  t
}

ref_resiliency <- function(tt, n) {
  if (2 * sum(tt) == 2^n) ref_correlation_immunity(tt, n) else -1L
}

# Bent: every derivative f(x) + f(x + a), a != 0, is balanced.
ref_is_bent <- function(tt, n) {
  if (n %% 2L != 0L) return(FALSE)
  x <- 0:(2^n - 1)
  all(vapply(x[-1L], function(a) 2 * sum(tt != tt[bitwXor(x, a) + 1L]) == 2^n, TRUE))
}

# The summary the native walshSummary gives, from the literal spectrum:
# c(max |W|, W(0), largest t with W(u) = 0 for all u of weight 1..t).
ref_walsh_summary <- function(tt, n) {
  w <- ref_walsh_sum(tt, n)
  weights <- bit_count(0:(2^n - 1))
  t <- 0L
  for (k in seq_len(n)) {
    if (any(w[weights == k] != 0L)) break
    t <- k
  }
  c(max(abs(w)), w[1L], t)
}

# Random 0/1 tables with some structure: plain random, balanced, and
# functions with an affine part that makes them correlation immune.
random_resilient_tables <- function(n, count) {
  x <- 0:(2^n - 1)
  lapply(seq_len(count), function(i) {
    kind <- i %% 3L
    if (kind == 0L || n == 0L) return(sample(0:1, 2^n, replace = TRUE))
    if (kind == 1L) return(sample(rep(0:1, each = 2^(n - 1))))
    # g(low variables) + x_{k+1} + ... + x_n is (n - k - 1)-resilient.
    k <- sample(0:(n - 1L), 1L)
    g <- sample(0:1, 2^k, replace = TRUE)
    (g[bitwAnd(x, 2^k - 1) + 1L] + bit_count(bitwShiftR(x, k))) %% 2L
  })
}
