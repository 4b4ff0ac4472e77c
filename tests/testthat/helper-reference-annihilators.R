# Plain versions of the annihilator and fast-immunity definitions: every
# function g written out as a truth table, products and degrees taken entry
# by entry, ranks by row reduction of 0/1 matrices. Slow on purpose.

ref_bit_weights <- function(n) vapply(seq_len(2^n) - 1L, ref_weight, integer(1))

# Moebius transform of each row of a 0/1 matrix whose columns are the 2^n
# inputs; applied twice it gives the matrix back.
ref_mobius_rows <- function(m, n) {
  for (i in seq_len(n) - 1L) {
    step <- 2^i
    for (x in seq_len(2^n) - 1L) {
      if (bitwAnd(x, step) != 0) m[, x + 1] <- (m[, x + 1] + m[, x - step + 1]) %% 2L
    }
  }
  m
}

# Degree of each row's function; -1 for the zero function.
ref_row_degrees <- function(m, n) {
  a <- ref_mobius_rows(m, n)
  w <- ref_bit_weights(n)
  scored <- sweep(a, 2, w + 1L, `*`)
  as.integer(apply(scored, 1, max) - 1L)
}

ref_table_cache <- new.env()

# Every function of n variables as the rows of a 2^(2^n) x 2^n matrix, with
# their degrees.
ref_all_functions <- function(n) {
  key <- as.character(n)
  if (is.null(ref_table_cache[[key]])) {
    size <- 2^n
    g <- seq_len(2^size) - 1
    tables <- vapply(seq_len(size) - 1, function(x) as.integer((g %/% 2^x) %% 2), numeric(length(g)))
    tables <- matrix(as.integer(tables), nrow = length(g))
    ref_table_cache[[key]] <- list(tables = tables, degrees = ref_row_degrees(tables, n))
  }
  ref_table_cache[[key]]
}

# Rank over GF(2) of a 0/1 matrix by row reduction.
ref_rank <- function(m) {
  if (length(m) == 0L) return(0L)
  m <- m %% 2L
  rank <- 0L
  for (j in seq_len(ncol(m))) {
    if (rank == nrow(m)) break
    rows <- which(m[, j] == 1L)
    rows <- rows[rows > rank]
    if (length(rows) == 0L) next
    p <- rows[1]
    if (p != rank + 1L) m[c(p, rank + 1L), ] <- m[c(rank + 1L, p), ]
    rank <- rank + 1L
    others <- setdiff(which(m[, j] == 1L), rank)
    if (length(others) > 0L) {
      m[others, ] <- (m[others, , drop = FALSE] + rep(m[rank, ], each = length(others))) %% 2L
    }
  }
  rank
}

# The monomials (masks) of weight <= e evaluated on the support of the
# table: g of degree <= e with f g = 0 are the kernel of this matrix's
# transpose, so the space has dimension #monomials - rank.
ref_space_dimension <- function(table, n, e) {
  support <- which(table == 1L) - 1L
  masks <- (seq_len(2^n) - 1L)[ref_bit_weights(n) <= e]
  if (length(support) == 0L) return(length(masks))
  m <- t(vapply(masks, function(u) as.integer(bitwAnd(support, u) == u), integer(length(support))))
  if (length(support) == 1L) m <- matrix(m, ncol = 1L)
  length(masks) - ref_rank(m)
}

ref_lowest_annihilator_degree <- function(table, n) {
  for (e in 0:n) if (ref_space_dimension(table, n, e) > 0L) return(e)
  NA_integer_
}

# deg(f g) through the product and its ANF, for g = x^u over the monomials
# of weight <= e: column u holds the ANF of f x^u at the monomials of
# weight > d. A g of degree 1 to e with deg(f g) <= d is a kernel vector
# that is not the constant alone.
ref_pair_feasible <- function(table, n, e, d) {
  w <- ref_bit_weights(n)
  inputs <- seq_len(2^n) - 1L
  masks <- inputs[w <= e]
  high <- w > d
  if (!any(high)) return(TRUE)
  products <- t(vapply(masks, function(u) table * as.integer(bitwAnd(inputs, u) == u), integer(2^n)))
  anf <- ref_mobius_rows(matrix(products, nrow = length(masks)), n)
  m <- t(anf[, high, drop = FALSE])
  nullity <- length(masks) - ref_rank(m)
  constant_in_kernel <- all(m[, 1] == 0L)
  nullity > as.integer(constant_in_kernel)
}

ref_fast_immunity <- function(table, n) {
  ai <- ref_algebraic_immunity(table, n)
  best <- 2L * ai
  for (e in seq_len(max(0L, ai - 1L))) {
    for (d in ai:(2L * ai - 1L - e)) {
      if (d < ai || e + d >= best) break
      if (ref_pair_feasible(table, n, e, d)) {
        best <- e + d
        break
      }
    }
  }
  as.integer(best)
}

# From the definition: every g with 1 <= deg g < AI, built from its ANF.
ref_fast_immunity_enumerated <- function(table, n) {
  ai <- ref_algebraic_immunity(table, n)
  if (ai <= 1L) return(2L * ai)
  w <- ref_bit_weights(n)
  low <- which(w <= ai - 1L & w >= 1L)
  count <- 2^length(low)
  anf <- matrix(0L, count, 2^n)
  k <- seq_len(count) - 1
  for (i in seq_along(low)) anf[, low[i]] <- as.integer((k %/% 2^(i - 1)) %% 2)
  both <- rbind(anf, anf)
  both[count + seq_len(count), 1] <- 1L  # the same with a constant term
  g <- ref_mobius_rows(both, n)
  degree_g <- ref_row_degrees(g, n)
  keep <- degree_g >= 1L
  products <- sweep(g[keep, , drop = FALSE], 2, table, `*`)
  degree_fg <- ref_row_degrees(products, n)
  as.integer(min(2L * ai, degree_g[keep] + degree_fg))
}

# 0/1 tables, a third of them balanced.
random_balanced_tables <- function(n, count) {
  lapply(seq_len(count), function(i) {
    size <- 2^n
    if (i %% 3 == 0) sample(rep(0:1, length.out = size)) else sample(0:1, size, TRUE)
  })
}
