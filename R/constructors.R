# A boolean_function is a list holding the truth table (an integer vector of
# 2^n zeros and ones, entry x + 1 being f(x), bit i of x the value of x(i+1))
# and n. It holds nothing else: the ANF and the spectrum are computed when
# asked for, never cached, so an object costs one table.

new_boolean_function <- function(table, n) {
  structure(list(table = table, n = n), class = "boolean_function")
}

# The shape an object must have before its table goes to a native routine.
# Checks stay O(1): the 0/1 values are guaranteed by the constructors, and
# rescanning 2^n entries on every call would cost as much as some properties.
validate_boolean_function <- function(f, label = "`f`", call = entry_call()) {
  parts <- if (typeof(f) == "list") unclass(f) else NULL
  ok <- is.list(parts) && identical(names(parts), c("table", "n")) &&
    is.integer(parts$n) && length(parts$n) == 1L && !is.na(parts$n) && parts$n >= 0L &&
    parts$n <= max_vars && is.integer(parts$table) && length(parts$table) == 2^parts$n
  if (!ok) {
    vantrix_abort("type", sprintf(paste0(
      "%s is a damaged boolean_function: it must hold an integer `table` of 2^n entries and ",
      "an integer `n` from 0 to %d."), label, max_vars), call = call)
  }
  f
}

#' Create a Boolean function
#'
#' A Boolean function of `n` variables maps each input index `x` from 0 to
#' `2^n - 1` to 0 or 1; bit `i` of `x` (bit 0 the least significant) is the
#' value of variable `x(i+1)`. `boolean_function()` makes one from its truth
#' table, given as a vector of values or as a hexadecimal string.
#'
#' The hexadecimal form is the integer \eqn{\sum_x f(x) 2^x} written in base
#' 16, most significant digit first, with exactly `2^n / 4` digits (leading
#' zeros kept) and an optional `0x` prefix; digits may be upper or lower case.
#' So the majority function of 3 variables is `"e8"` and
#' `x1 + x2 + x3 + x4` is `"6996"`. The number of digits gives `n`; for
#' `n = 0` and `n = 1` the table fits in a single digit, whose value must be
#' below `2^(2^n)`, and `n` must be given.
#'
#' @param x The truth table: a vector of `2^n` values 0 and 1 (integer, double
#'   or logical), entry `x + 1` being the value at input index `x`; or a
#'   single hexadecimal string; or a `boolean_function`, returned unchanged.
#' @param n The number of variables, a whole number from 0 to 30. Optional:
#'   by default it follows from the length of `x`.
#' @return An object of class `boolean_function`: a list holding the truth
#'   table (`table`, an integer vector of `2^n` zeros and ones) and the number
#'   of variables (`n`).
#' @seealso [from_anf()], [from_polynomial()], [random_boolean_function()] for
#'   other ways to make one; [truth_table()], [to_hex()] to get the table back.
#' @examples
#' majority <- boolean_function("e8")
#' majority
#' boolean_function(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0))
#' boolean_function(c(FALSE, TRUE, TRUE, TRUE))
#' boolean_function("2", n = 1)
#' @export
boolean_function <- function(x, n = NULL) {
  if (inherits(x, "boolean_function")) {
    if (!is.null(n) && check_n(n) != x$n) {
      vantrix_abort("n", sprintf("`x` has %d variables, not n = %d.", x$n, check_n(n)))
    }
    return(x)
  }
  if (is.character(x)) {
    text <- check_string(x, "x")
    h <- parse_hex(text, if (is.null(n)) NULL else check_n(n))
    return(new_boolean_function(h$table, h$n))
  }
  t <- check_table(x, n, arg = "x", what = "truth table")
  new_boolean_function(t$values, t$n)
}

#' Create a Boolean function from its algebraic normal form
#'
#' The algebraic normal form (ANF) writes a Boolean function as a sum modulo 2
#' of monomials. Its coefficient vector has `2^n` entries: entry `u + 1` is the
#' coefficient of the product of the variables whose bits are set in `u`, so
#' entry 1 is the constant term.
#'
#' @param coefficients The ANF coefficient vector: `2^n` values 0 and 1
#'   (integer, double or logical).
#' @param n The number of variables, a whole number from 0 to 30. Optional:
#'   by default it follows from the length of `coefficients`.
#' @return A `boolean_function`; [anf()] gives `coefficients` back.
#' @examples
#' # x1x2 + 1 on two variables: constant term and the monomial with mask 3
#' from_anf(c(1, 0, 0, 1))
#' @export
from_anf <- function(coefficients, n = NULL) {
  t <- check_table(coefficients, n, arg = "coefficients", what = "ANF coefficient vector")
  new_boolean_function(.Call(C_mobiusTransform, t$values, t$n), t$n)
}

#' Create a Boolean function from a polynomial
#'
#' Reads a polynomial over GF(2) in the variables `x1`, `x2`, ..., such as
#' `"x1*x2 + x3 + 1"`. Terms are joined by `+` (addition modulo 2); a term is a
#' product of factors, written next to each other (`x1x2`) or joined by `*`;
#' a factor is a variable `x1` ... `x30` or a constant `0` or `1`. Spaces may
#' stand between any two of these. Repeated variables and repeated terms follow
#' the rules of GF(2): `x1x1` is `x1` and `x1 + x1` is `0`.
#'
#' @param text A single string.
#' @param n The number of variables, from 0 to 30; by default the highest
#'   variable index in `text` (0 when there is none).
#' @return A `boolean_function`. A text that is not such a polynomial gives an
#'   error of class `vantrix_error_polynomial` naming the first character that
#'   does not fit, with its position.
#' @examples
#' from_polynomial("x1*x2 + x3 + 1", n = 3)
#' from_polynomial("x1x2 + x3x4")
#' @export
from_polynomial <- function(text, n = NULL) {
  text <- check_string(text, "text")
  if (!is.null(n)) n <- check_n(n)
  p <- parse_polynomial(text, n)
  new_boolean_function(.Call(C_mobiusTransform, p$anf, p$n), p$n)
}

#' Draw a random Boolean function
#'
#' Each of the `2^n` truth-table entries is 0 or 1 with equal chance, or, with
#' `balanced = TRUE`, a set of `2^(n-1)` inputs drawn uniformly takes the
#' value 1. Uses R's random number generator, so [set.seed()] reproduces it.
#'
#' @param n The number of variables, a whole number from 0 to 30 (at least 1
#'   when `balanced`).
#' @param balanced `TRUE` for a function that takes the value 1 on exactly
#'   half of its inputs.
#' @return A `boolean_function`.
#' @examples
#' set.seed(1)
#' random_boolean_function(4)
#' random_boolean_function(6, balanced = TRUE)
#' @export
random_boolean_function <- function(n, balanced = FALSE) {
  n <- check_n(n)
  balanced <- check_flag(balanced, "balanced")
  size <- 2^n
  if (!balanced) return(new_boolean_function(sample.int(2L, size, replace = TRUE) - 1L, n))
  if (n == 0L) {
    vantrix_abort("n", "a balanced function needs `n` of at least 1, not 0.", argument = "n")
  }
  table <- integer(size)
  table[sample.int(size, size / 2)] <- 1L
  new_boolean_function(table, n)
}
