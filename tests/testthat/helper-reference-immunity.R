# Plain, literal version of the algebraic-immunity computation: dense 0/1
# matrices with monomials as rows and support points as columns, one degree
# tracker a row, column exchanges, and the elimination step by step. Slow on
# purpose; the package's solver is checked against it.

# Degree of one monomial mask; NA and masks that are not positive weigh 0.
ref_weight <- function(x) bit_count(x)

# Cover test for non-negative u and x: every bit of u is set in x.
ref_preceq <- function(u, x) as.integer(bitwAnd(u, x) == u)

ref_get_monomials <- function(n, d) {
  masks <- seq_len(2^n) - 1L
  masks[vapply(masks, ref_weight, integer(1)) <= d]
}

# Exchanges, not a stable sort: position i takes every later mask of
# strictly smaller weight as the scan meets it.
# The weights travel with their masks so that each is computed once.
ref_sort_increasing_deg <- function(masks) {
  count <- length(masks)
  weights <- vapply(masks, ref_weight, integer(1))
  if (count >= 2) {
    for (i in 1:(count - 1)) {
      for (j in (i + 1):count) {
        if (weights[j] < weights[i]) {
          tmp <- masks[i]
          masks[i] <- masks[j]
          masks[j] <- tmp
          tmp <- weights[i]
          weights[i] <- weights[j]
          weights[j] <- tmp
        }
      }
    }
  }
  masks
}

# Inputs whose entry differs from value; NA is R's view of the integer
# INT_MIN, which differs from 0 and from 1.
ref_get_support <- function(table, n, value) {
  entries <- table[seq_len(2^n)]
  which(is.na(entries) | entries != value) - 1L
}

ref_get_matrix <- function(table, n, masks, value) {
  support <- ref_get_support(table, n, value)
  k <- length(support)
  if (k == 0 || k == 2^n) return(NULL)
  m <- length(masks)
  mat <- matrix(0L, m, max(k, m))
  for (r in seq_len(m)) mat[r, seq_len(k)] <- ref_preceq(masks[r], support)
  mat
}

ref_solve_matrix <- function(mat, masks) {
  rows <- nrow(mat)
  cols <- ncol(mat)
  if (rows <= 0) return(0L)
  tracker <- vapply(masks, ref_weight, integer(1))
  result <- max(tracker)
  for (i in seq_len(rows)) {
    nonzero <- which(mat[i, ] != 0)
    if (length(nonzero) == 0) {
      if (tracker[i] != 0 && tracker[i] < result) result <- tracker[i]
      next
    }
    c <- nonzero[1]
    if (c != i && i <= cols && c <= cols) {
      tmp <- mat[, i]
      mat[, i] <- mat[, c]
      mat[, c] <- tmp
    }
    if (i == rows) break
    if (i > cols) next
    # Adding row i into each later row with a 1 in column i, as many
    # single-row additions; row i itself does not change meanwhile.
    later <- (i + 1):rows
    later <- later[mat[later, i] != 0]
    if (length(later) > 0) {
      mat[later, ] <- (mat[later, , drop = FALSE] + rep(mat[i, ], each = length(later))) %% 2L
      tracker[later] <- pmax(tracker[later], tracker[i])
    }
  }
  as.integer(result)
}

ref_monomial_cache <- new.env()

ref_sorted_monomials <- function(n, d) {
  key <- paste(n, d)
  if (is.null(ref_monomial_cache[[key]]))
    ref_monomial_cache[[key]] <- ref_sort_increasing_deg(ref_get_monomials(n, d))
  ref_monomial_cache[[key]]
}

# A table with no entry equal to 1 has no matrix for the value 1: that side
# offers no annihilator, and the answer is the other side's alone.
ref_algebraic_immunity <- function(table, n) {
  d <- (n %/% 2L) + (n %% 2L)
  masks <- ref_sorted_monomials(n, d)
  m0 <- ref_get_matrix(table, n, masks, 0L)
  if (is.null(m0)) return(0L)
  m1 <- ref_get_matrix(table, n, masks, 1L)
  a <- ref_solve_matrix(m0, masks)
  if (is.null(m1)) return(a)
  b <- ref_solve_matrix(m1, masks)
  min(a, b)
}
