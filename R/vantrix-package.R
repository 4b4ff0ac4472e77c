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
#' `vantrix_error_operand`, `vantrix_error_mismatch`,
#' `vantrix_error_permutation`, `vantrix_error_option` (a malformed option),
#' `vantrix_error_memory` (working memory that cannot be had) and
#' `vantrix_error_budget` (a solver that would pass its memory budget).
#'
#' @section Options:
#' \describe{
#'   \item{`vantrix.chunk_size`}{How many functions a chunk of a long vector
#'     holds (default 32768): each chunk is one native call, one progress
#'     step, and one task for the workers of a [future::plan()].}
#'   \item{`vantrix.parallel`}{When a call goes to the workers of a
#'     [future::plan()] of several: `"auto"` (the default) when its estimated
#'     work pays for the workers' round trips, cut by work so that a few
#'     heavy functions spread one or a few a chunk; `"always"` whenever it has
#'     more than one chunk; `"never"`: every call runs in this process.}
#'   \item{`vantrix.immunity_memory`}{The memory budget of the immunity
#'     solvers, in bytes (default 4 GiB); see [algebraic_immunity()].}
#'   \item{`vantrix.immunity_method`}{`"auto"`, `"dense"` or `"iterative"`:
#'     the immunity solver (see [algebraic_immunity()]).}
#'   \item{`vantrix.immunity_slack`}{How many equations past the unknowns
#'     the first rank test of an immunity system takes (default 64).}
#'   \item{`vantrix.plot_points`, `vantrix.plot_bins`}{How finely the plots
#'     draw long spectra.}
#' }
#' The options travel with every chunk sent to a worker, so that a plan
#' changes neither an answer nor a limit; an error names the element by its
#' place in the whole vector under every plan.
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
