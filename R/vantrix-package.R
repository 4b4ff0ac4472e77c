#' vantrix: cryptographic properties of Boolean functions
#'
#' A Boolean function of `n` variables is held as an integer vector of
#' length `2^n`: its truth table, or its algebraic normal form (ANF)
#' coefficient vector. Bit `i` of an input index is the value of variable
#' `x(i+1)`. The native routines compute the Walsh-Hadamard spectrum, the
#' Moebius transform between the two forms, the algebraic degree, the
#' algebraic immunity, and the sum and product of functions.
#'
#' @keywords internal
#' @useDynLib vantrix, .registration = TRUE
"_PACKAGE"
