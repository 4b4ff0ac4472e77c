# The nonlinearity of any order: the distance to the Reed-Muller code of
# that order, found by a closed form where there is one and otherwise by an
# exhaustive search whose size is checked here before it starts.

# Largest searches run: 2^22 cosets (of functions of at most 7 variables) or
# 2^29 syndromes. The native routine applies the same limits.
max_coset_log <- 22
max_syndrome_log <- 29

#' Nonlinearity of any order
#'
#' The nonlinearity of order `r` of `f` is its Hamming distance to the
#' nearest function of algebraic degree at most `r`, that is to the
#' Reed-Muller code RM(r, n). It is computed exactly:
#'
#' * `order = 0`: the distance to the constants, `min(weight, 2^n - weight)`.
#' * `order = 1`: the usual nonlinearity,
#'   \eqn{2^{n-1} - \max_u |W(u)| / 2}{2^(n-1) - max |W(u)| / 2}, from one
#'   Walsh transform.
#' * `order >= n`: 0; `order = n - 1`: the weight modulo 2 (RM(n - 1, n) is
#'   the code of even weights); `order = n - 2`: 0, 1 or 2, read from the
#'   weight's parity and the XOR of the inputs where `f` is 1 (RM(n - 2, n)
#'   is the extended Hamming code). These hold at every `n`.
#' * Otherwise the cheaper of two exhaustive searches: one Walsh transform
#'   for every choice of the monomials of degree 2 to `order`
#'   (`2^(choose(n, 2) + ... + choose(n, order))` cosets of RM(1, n)), or a
#'   breadth-first search over the syndromes of the dual code RM(n - order -
#'   1, n) (`2^dim` of them), whose depth at `f`'s syndrome is the distance.
#'   That covers every `n <= 6`, and `n = 7` with order 2 or at least 4 (order
#'   4 at `n = 7` takes about a second); beyond it (at most `2^22` cosets or
#'   `2^29` syndromes) the call stops with an error of class
#'   `vantrix_error_size` naming both sizes.
#'
#' With `n = 0` every order gives 0.
#'
#' @inheritParams autocorrelation
#' @param order A whole number of at least 0.
#' @return An integer from 0 to `2^(n-1)` a function (`NA` for a missing
#'   element), computed for a whole vector in one native pass a chunk.
#' @examples
#' f <- from_polynomial("x1x2x3 + x4x5")
#' nonlinearity_of_order(f, 1)
#' nonlinearity_of_order(f, 2)
#' nonlinearity_of_order(f, 3)
#' @export
nonlinearity_of_order <- function(f, order) {
  f <- check_functions(f)
  order <- check_count(order, "order")
  for (n in sort(unique(fn_n(f)[!is.na(fn_n(f))]))) check_search_size(n, order)
  function_values(f, "nonlinearity_of_order", order)
}

# Refuses an order whose exact search at n is beyond the limits above.
check_search_size <- function(n, order) {
  if (order < 2L || order >= n - 2L) return(invisible())
  cosets <- sum(choose(n, 2:order))
  syndromes <- sum(choose(n, 0:(n - order - 1L)))
  if (n > 7L || (cosets > max_coset_log && syndromes > max_syndrome_log)) {
    vantrix_abort("size", sprintf(paste0(
      "the nonlinearity of order %d at n = %d needs a search of 2^%s cosets or 2^%s ",
      "syndromes; at most 2^%d cosets (n <= 7) or 2^%d syndromes are searched."),
      order, n, format_number(cosets), format_number(syndromes), max_coset_log,
      max_syndrome_log), argument = "order", cosets = cosets, syndromes = syndromes)
  }
}
