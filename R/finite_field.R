# Maps of the finite field GF(2^n), n from 1 to 16, in a polynomial basis.
# Elements are integers whose bit i is the coefficient of alpha^i, alpha a
# root of the modulus, so an input index of a Boolean function or an S-box is
# the field element with the same bits.

# A primitive polynomial of each degree 1 .. 16, with the fewest terms and,
# among those, the smallest value; x^n included. Degree 8 is
# x^8 + x^4 + x^3 + x^2 + 1 (0x11D), not AES's 0x11B, which is irreducible
# but not primitive.
default_moduli <- c(0x3, 0x7, 0xB, 0x13, 0x25, 0x43, 0x83, 0x11D, 0x211, 0x409, 0x805,
                    0x1053, 0x201B, 0x4443, 0x8003, 0x1100B)

# A polynomial over GF(2) as text, highest power first: 0x13 -> "x^4 + x + 1".
polynomial_text <- function(p) {
  powers <- rev(which(as.integer(intToBits(p)) == 1L) - 1L)
  paste(ifelse(powers == 0L, "1", ifelse(powers == 1L, "x", paste0("x^", powers))),
        collapse = " + ")
}

check_field_bits <- function(n) {
  ok <- is.numeric(n) && !is.object(n) && length(n) == 1L && !is.na(n) && n == trunc(n) &&
    n >= 1 && n <= sbox_max_bits
  if (!ok) {
    vantrix_abort("n", sprintf("`n` must be a whole number from 1 to %d, not %s.", sbox_max_bits,
                               describe(n)), argument = "n")
  }
  as.integer(n)
}

# The modulus of GF(2^n): the default, or a polynomial of degree exactly n
# that is irreducible. Returned as an integer.
field_modulus <- function(n, modulus) {
  if (is.null(modulus)) return(as.integer(default_moduli[n]))
  ok <- is.numeric(modulus) && !is.object(modulus) && length(modulus) == 1L &&
    !is.na(modulus) && modulus == trunc(modulus) && modulus >= 1 && modulus < 2^31
  if (!ok) {
    vantrix_abort("modulus", sprintf(paste0(
      "`modulus` must be a whole number whose bits are the coefficients of a polynomial of ",
      "degree %d (e.g. 0x11B for x^8 + x^4 + x^3 + x + 1), not %s."), n, describe(modulus)),
      argument = "modulus")
  }
  modulus <- as.integer(modulus)
  degree <- floor(log2(modulus))
  if (degree != n) {
    vantrix_abort("modulus", sprintf(
      "`modulus` must have degree n = %d (bit %d its highest), but %s = %s has degree %d.", n, n,
      sprintf("0x%X", modulus), polynomial_text(modulus), degree), argument = "modulus")
  }
  factor <- .Call(C_gfSmallestFactor, modulus)
  if (factor != 0L) {
    vantrix_abort("modulus", sprintf(
      "`modulus` must be irreducible, but %s = %s is divisible by %s.", sprintf("0x%X", modulus),
      polynomial_text(modulus), polynomial_text(factor)), argument = "modulus", factor = factor)
  }
  modulus
}

#' Power maps and trace functions of a finite field
#'
#' `power_sbox(n, exponent)` is the S-box `x -> x^exponent` on GF(2^n).
#' With `exponent = 2^n - 2` it is the inverse map, with `0 -> 0` (for
#' `n >= 2`); `x^0` is 1 everywhere, 0 included. `trace_function()` is the
#' Boolean function \eqn{x \mapsto Tr(\sum_i c_i x^{d_i})}{x -> Tr(sum of c[i] x^d[i])},
#' with the absolute trace \eqn{Tr(y) = y + y^2 + y^4 + \dots + y^{2^{n-1}}}{Tr(y) = y + y^2 + y^4 + ... + y^(2^(n-1))}.
#'
#' Field elements are integers in the polynomial basis of `modulus`: bit `i`
#' (bit 0 the least significant) is the coefficient of \eqn{\alpha^i}{alpha^i},
#' \eqn{\alpha}{alpha} a root of the modulus. The input index `x` of the S-box
#' or Boolean function is the field element with the same bits, and so is an
#' output of `power_sbox()`.
#'
#' `modulus` is an integer whose bits are the coefficients of an irreducible
#' polynomial of degree exactly `n`, the `x^n` term included: `0x11B` is
#' AES's \eqn{x^8 + x^4 + x^3 + x + 1}{x^8 + x^4 + x^3 + x + 1}. By default
#' a primitive polynomial with the fewest terms (and among those the smallest)
#' is used: for `n` = 1 to 16, `0x3`, `0x7`, `0xB`, `0x13`, `0x25`, `0x43`,
#' `0x83`, `0x11D`, `0x211`, `0x409`, `0x805`, `0x1053`, `0x201B`, `0x4443`,
#' `0x8003`, `0x1100B` (so `x^4 + x + 1` for 4 bits and
#' `x^8 + x^4 + x^3 + x^2 + 1` for 8). A modulus of another degree, or a
#' reducible one, gives an error of class `vantrix_error_modulus`.
#'
#' @param n The field's degree, from 1 to 16.
#' @param exponent A whole number of at least 0.
#' @param coefficients Field elements `c[i]`, whole numbers from 0 to `2^n - 1`.
#' @param exponents Whole numbers `d[i]` of at least 0, as many as
#'   `coefficients`.
#' @param modulus The polynomial of the basis, or `NULL` for the default.
#' @return `power_sbox()`: a `vantrix_sbox` from `n` to `n` bits.
#'   `trace_function()`: a `boolean_function` of `n` variables.
#' @examples
#' aes_inverse <- power_sbox(8, 254, modulus = 0x11B)
#' evaluate(aes_inverse, 0x53)  # 0xCA
#' differential_uniformity(power_sbox(7, 3))
#' trace_function(4, coefficients = 1, exponents = 3)
#' @name finite_field
NULL

#' @rdname finite_field
#' @export
power_sbox <- function(n, exponent, modulus = NULL) {
  n <- check_field_bits(n)
  ok <- is.numeric(exponent) && !is.object(exponent) && length(exponent) == 1L &&
    !is.na(exponent) && exponent == trunc(exponent) && exponent >= 0 && exponent < 2^53
  if (!ok) {
    vantrix_abort("value", sprintf("`exponent` must be a whole number of at least 0, not %s.",
                                   describe(exponent)), argument = "exponent")
  }
  modulus <- field_modulus(n, modulus)
  table <- .Call(C_gfPowerTable, n, reduce_exponent(exponent, n), modulus)
  new_sbox(table, n, n)
}

# x^d depends for x != 0 only on d mod 2^n - 1, and 0^d only on whether
# d > 0; this keeps both, and fits an integer.
reduce_exponent <- function(d, n) {
  ifelse(d == 0, 0L, as.integer((d - 1) %% (2^n - 1) + 1))
}

#' @rdname finite_field
#' @export
trace_function <- function(n, coefficients, exponents, modulus = NULL) {
  n <- check_field_bits(n)
  top <- 2^n - 1
  if (!is.numeric(coefficients) || is.object(coefficients) || length(coefficients) == 0L) {
    vantrix_abort("type", sprintf("`coefficients` must be a vector of field elements, not %s.",
                                  describe(coefficients)), argument = "coefficients")
  }
  bad <- is.na(coefficients) | coefficients != trunc(coefficients) | coefficients < 0 |
    coefficients > top
  if (any(bad)) {
    at <- which(bad)[1L]
    vantrix_abort("value", sprintf(
      "`coefficients` must hold whole numbers from 0 to 2^%d - 1 = %s, but entry %d is %s.", n,
      format_number(top), at, format_number(as.double(coefficients[at]))),
      argument = "coefficients", position = at)
  }
  if (!is.numeric(exponents) || is.object(exponents) ||
      length(exponents) != length(coefficients)) {
    vantrix_abort("length", sprintf(
      "`exponents` must be a numeric vector as long as `coefficients` (%d), not %s.",
      length(coefficients), describe(exponents)), argument = "exponents")
  }
  bad <- is.na(exponents) | exponents != trunc(exponents) | exponents < 0 | exponents >= 2^53
  if (any(bad)) {
    at <- which(bad)[1L]
    vantrix_abort("value", sprintf(
      "`exponents` must hold whole numbers of at least 0, but entry %d is %s.", at,
      format_number(as.double(exponents[at]))), argument = "exponents", position = at)
  }
  modulus <- field_modulus(n, modulus)
  words <- .Call(C_gfTraceBits, n, as.integer(coefficients), reduce_exponent(exponents, n),
                 modulus)
  new_boolean_function(as.integer(n), list(words))
}
