# All properties of a function at once: one spectrum summary, one ANF and
# degree, one immunity, whatever the number of properties drawn from each.

profile_columns <- c("n", "weight", "balanced", "degree", "algebraic_immunity", "nonlinearity",
                     "correlation_immunity", "resiliency", "bent")

# The profile of every element of f as a list of columns.
profile_of <- function(f) {
  n <- fn_n(f)
  m <- profile_matrix(f, c("weight", "degree", "walsh"))
  s <- spectral_properties(f, m)
  immunity <- rep(NA_integer_, length(f))
  small <- !is.na(n) & n <= profile_immunity_max_vars
  if (any(small)) {
    immunity[small] <- profile_matrix(f[small], c("degree", "immunity"))$immunity
  }
  list(
    n = n,
    weight = m$weight,
    balanced = s$balanced,
    degree = m$degree,
    algebraic_immunity = immunity,
    nonlinearity = s$nonlinearity,
    correlation_immunity = s$correlation_immunity,
    resiliency = s$resiliency,
    bent = s$bent
  )
}

#' Cryptographic profile of Boolean functions
#'
#' Computes, for each function, the properties a cryptographer asks first:
#' its number of variables, [hamming_weight()], [is_balanced()],
#' [algebraic_degree()], [algebraic_immunity()], [nonlinearity()],
#' [correlation_immunity()], [resiliency()] and [is_bent()].
#'
#' @param ... `boolean_function` vectors (each element a row, named `x[i]`
#'   for a vector `x` of several), or lists of them, in any mix.
#' @return A data frame with one row a function and the columns `name`
#'   (the argument's name, or the argument itself as written, or `..i` for
#'   the i-th argument when it came as a value, as through [do.call()]; for a
#'   list element its name or `list[[i]]`), `n`, `weight`, `balanced`, `degree`,
#'   `algebraic_immunity` (`NA` above 16 variables), `nonlinearity`,
#'   `correlation_immunity`, `resiliency` and `bent`: integers and logicals,
#'   ready for [write.csv()]. It has the added class `vantrix_profile`, for
#'   the plot methods; it is a data frame in every other respect.
#' @seealso [summary.boolean_function()] for one function as a table.
#' @examples
#' crypto_profile(majority = boolean_function("e8"),
#'                bent = from_polynomial("x1x2 + x3x4"),
#'                parity = from_polynomial("x1 + x2 + x3 + x4"))
#' @export
crypto_profile <- function(...) {
  args <- list(...)
  labels <- names(args)
  if (is.null(labels)) labels <- character(length(args))
  labels[!nzchar(labels)] <- argument_labels(substitute(list(...)))[!nzchar(labels)]
  given <- check_function_list(args, labels)
  columns <- lapply(profile_of(given$functions), unname)
  out <- data.frame(name = given$names, columns, stringsAsFactors = FALSE, row.names = NULL)
  class(out) <- c("vantrix_profile", class(out))
  out
}

#' Summary of a Boolean function
#'
#' @param object A `boolean_function`.
#' @param ... Ignored.
#' @return An object of class `summary_boolean_function`: a list of the
#'   properties listed in [crypto_profile()] with the function itself as
#'   `f`; its `print()` method shows them as one small table.
#' @examples
#' summary(boolean_function("e8"))
#' @export
summary.boolean_function <- function(object, ...) {
  object <- check_function(object, "object")
  structure(c(list(f = object), lapply(profile_of(object), unname)),
            class = "summary_boolean_function")
}

property_labels <- c(
  n = "variables", weight = "Hamming weight", balanced = "balanced",
  degree = "algebraic degree", algebraic_immunity = "algebraic immunity",
  nonlinearity = "nonlinearity", correlation_immunity = "correlation immunity",
  resiliency = "resiliency", bent = "bent"
)

#' @rdname summary.boolean_function
#' @param x A `summary_boolean_function`.
#' @export
format.summary_boolean_function <- function(x, ...) {
  values <- vapply(profile_columns, function(col) {
    v <- x[[col]]
    if (is.na(v)) "NA" else if (is.logical(v)) (if (v) "yes" else "no") else format(v)
  }, "")
  labels <- property_labels[profile_columns]
  c(format(x$f), paste0("  ", formatC(labels, width = -max(nchar(labels))), "  ", values))
}

#' @rdname summary.boolean_function
#' @export
print.summary_boolean_function <- function(x, ...) {
  writeLines(format(x))
  invisible(x)
}

# How each unnamed argument of `...` is named in a table: a symbol by its
# name, a call or a single constant as written, and any other value that came without an expression (as
# do.call() passes them) by its position, `..i`, never by deparsing it.
argument_labels <- function(args_call) {
  exprs <- as.list(args_call)[-1L]
  vapply(seq_along(exprs), function(i) {
    e <- exprs[[i]]
    if (is.symbol(e)) return(as.character(e))
    if (is.call(e) || (is.atomic(e) && length(e) == 1L)) {
      return(paste(deparse(e, width.cutoff = 500L), collapse = " "))
    }
    sprintf("..%d", i)
  }, "")
}
