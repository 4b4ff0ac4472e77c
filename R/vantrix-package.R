#' vantrix: cryptographic properties of Boolean functions
#'
#' A Boolean function of `n` variables, `n` from 0 to 30, is an object of
#' class `boolean_function` holding its truth table; bit `i` of an input index
#' is the value of variable `x(i+1)`. Make one with [boolean_function()] (from
#' a truth table or a hexadecimal string), [from_anf()], [from_polynomial()]
#' or [random_boolean_function()]; combine them with `+`, `*` and `!`
#' ([boolean_function_ops]); and ask for their properties:
#' [walsh_spectrum()], [algebraic_degree()], [algebraic_immunity()],
#' [hamming_weight()], [is_balanced()], [nonlinearity()],
#' [correlation_immunity()], [resiliency()], [is_bent()], or all of them at
#' once with [summary.boolean_function()] and [crypto_profile()].
#'
#' The work is done by a native core in C++ that computes the Walsh-Hadamard
#' spectrum, the Moebius transform between the truth table and the algebraic
#' normal form, the algebraic degree, the algebraic immunity, and the sum and
#' product of functions.
#'
#' Errors are conditions of class `vantrix_error` and of a class naming the
#' kind of fault: `vantrix_error_type`, `vantrix_error_length`,
#' `vantrix_error_value`, `vantrix_error_n`, `vantrix_error_hex`,
#' `vantrix_error_polynomial`, `vantrix_error_operator`,
#' `vantrix_error_operand`, `vantrix_error_mismatch`.
#'
#' @keywords internal
#' @useDynLib vantrix, .registration = TRUE, .fixes = "C_"
"_PACKAGE"

# The autoplot() methods (R/autoplot.R) are registered for ggplot2's
# generic whenever ggplot2 is loaded, without importing it.
.onLoad <- function(libname, pkgname) {
  vctrs::s3_register("ggplot2::autoplot", "boolean_function")
  vctrs::s3_register("ggplot2::autoplot", "vantrix_profile")
  vctrs::s3_register("ggplot2::autoplot", "vantrix_census")
  invisible()
}
