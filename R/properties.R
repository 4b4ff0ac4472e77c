# The cryptographic properties. Each comes straight from one native routine
# on the object's own truth table, which is an integer vector and so reaches
# the routine without a copy; nothing of size 2^n is made in R that the
# property does not return.

#' Walsh-Hadamard spectrum
#'
#' The Walsh coefficient of `f` at `u` is
#' \eqn{W(u) = \sum_x (-1)^{f(x) + u \cdot x}}{W(u) = sum over x of (-1)^(f(x) + u.x)},
#' where \eqn{u \cdot x}{u.x} is the parity of the bits that `u` and `x` share.
#'
#' @param f A `boolean_function`.
#' @return An integer vector of `2^n` coefficients, entry `u + 1` being
#'   `W(u)`. Their squares sum to `4^n`.
#' @examples
#' walsh_spectrum(boolean_function("e8"))
#' @export
walsh_spectrum <- function(f) {
  f <- check_function(f)
  .Call(walshTransform, f$table, f$n)
}

#' Algebraic degree
#'
#' The largest number of variables in a monomial of the algebraic normal form;
#' 0 for constant functions.
#'
#' @inheritParams walsh_spectrum
#' @return An integer from 0 to `n`.
#' @examples
#' algebraic_degree(from_polynomial("x1x2x3 + x4", n = 4))
#' @export
algebraic_degree <- function(f) {
  f <- check_function(f)
  .Call(degree, .Call(mobiusTransform, f$table, f$n), f$n)
}

#' Algebraic immunity
#'
#' The smallest degree of a nonzero function `g` with `f * g = 0` or
#' `(f + 1) * g = 0`, that is, of an annihilator of `f` or of its complement.
#' It is at most `ceiling(n / 2)` and at most the algebraic degree, and is 0
#' only for constant functions. Computed exactly for any number of
#' variables: the cost grows with the answer, so functions of low immunity
#' are cheap at any `n`, while a random function of 16 variables takes about
#' a second and one of 18 about a minute. Before each degree the memory its
#' systems need is estimated; if that exceeds the option
#' `vantrix.immunity_memory` (bytes, default 4 GiB) the call stops with an
#' error saying which degree was reached; for a random function of 20 or
#' more variables that can come after minutes of work on the lower degrees.
#' Press Ctrl-C to interrupt.
#'
#' @inheritParams walsh_spectrum
#' @return An integer from 0 to `ceiling(n / 2)`.
#' @examples
#' algebraic_immunity(boolean_function("e8"))
#' algebraic_immunity(random_boolean_function(12, balanced = TRUE))
#' @export
algebraic_immunity <- function(f) {
  f <- check_function(f)
  .Call(algebraicImmunity, f$table, f$n)
}

# Above this many variables a profile leaves the immunity out (NA): for a
# random function it would take minutes to hours, not a few transforms.
profile_immunity_max_vars <- 16L

#' Properties read from the Walsh spectrum
#'
#' * `hamming_weight()`: the number of inputs where `f` is 1.
#' * `is_balanced()`: whether that is exactly half of the `2^n` inputs.
#' * `nonlinearity()`: the distance from `f` to the nearest affine function,
#'   \eqn{2^{n-1} - \max_u |W(u)| / 2}{2^(n-1) - max |W(u)| / 2}.
#' * `correlation_immunity()`: the largest `t` such that `W(u) = 0` for every
#'   `u` of weight 1 to `t`: fixing any `t` inputs leaves the output's
#'   distribution unchanged. Constant functions reach `n`.
#' * `resiliency()`: that `t` when `f` is balanced, and -1 when it is not.
#' * `is_bent()`: whether every `|W(u)|` equals `2^(n/2)`, which needs `n`
#'   even; bent functions have the largest nonlinearity there is. (With
#'   `n = 0` both constants meet this.)
#'
#' The weight is counted from the truth table; the others come from one
#' native pass that computes the spectrum in scratch memory and keeps only
#' `max |W(u)|`, `W(0)` and the correlation-immunity order.
#'
#' @inheritParams walsh_spectrum
#' @return `hamming_weight()`, `nonlinearity()`, `correlation_immunity()`,
#'   `resiliency()`: an integer. `is_balanced()`, `is_bent()`: `TRUE` or
#'   `FALSE`.
#' @examples
#' bent <- from_polynomial("x1x2 + x3x4")
#' hamming_weight(bent)
#' is_balanced(bent)
#' nonlinearity(bent)
#' is_bent(bent)
#' parity <- from_polynomial("x1 + x2 + x3")
#' correlation_immunity(parity)
#' resiliency(parity)
#' @name spectral_properties
NULL

#' @rdname spectral_properties
#' @export
hamming_weight <- function(f) sum(check_function(f)$table)

#' @rdname spectral_properties
#' @export
is_balanced <- function(f) {
  f <- check_function(f)
  2 * sum(f$table) == length(f$table)
}

#' @rdname spectral_properties
#' @export
nonlinearity <- function(f) spectral_properties(check_function(f))$nonlinearity

#' @rdname spectral_properties
#' @export
correlation_immunity <- function(f) spectral_properties(check_function(f))$correlation_immunity

#' @rdname spectral_properties
#' @export
resiliency <- function(f) spectral_properties(check_function(f))$resiliency

#' @rdname spectral_properties
#' @export
is_bent <- function(f) spectral_properties(check_function(f))$bent

# Every spectral property from one native summary c(max |W|, W(0), order).
spectral_properties <- function(f) {
  s <- .Call(walshSummary, f$table, f$n)
  size <- 2^f$n
  balanced <- s[2L] == 0L
  list(
    weight = as.integer((size - s[2L]) / 2),
    balanced = balanced,
    nonlinearity = as.integer((size - s[1L]) / 2),
    correlation_immunity = s[3L],
    resiliency = if (balanced) s[3L] else -1L,
    bent = f$n %% 2L == 0L && s[1L] == 2^(f$n / 2)
  )
}
