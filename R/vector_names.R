# Names of the functions in a vector. A record's own names are its field
# names, so a named vector keeps its element names in a fourth field,
# `name`, which an unnamed one does not have: an unnamed vector costs
# nothing more. vctrs combines the two kinds through the prototype and cast
# methods below, which give a mixed combination the field, "" for the
# unnamed elements, as base R names them.

has_names <- function(x) length(unclass(x)) == 4L

# x with the names `value` (NULL: without the field).
set_function_names <- function(x, value) {
  fields <- unclass(x)[c("n", "small", "bits")]
  if (!is.null(value)) fields$name <- value
  vctrs::new_rcrd(fields, class = "boolean_function")
}

#' Names of Boolean functions
#'
#' A `boolean_function` vector can be named as other R vectors are: the
#' constructors keep the names of their input, `names<-` sets them, `c()`
#' takes them from its arguments, `[`, `[[`, `[<-` and `[[<-` select by
#' them, and
#' [crypto_profile()] and the plots use them as labels. Equality, order and
#' matching compare the functions alone, never their names.
#'
#' @param x A `boolean_function` vector.
#' @param value A character vector as long as `x`, or `NULL` to remove the
#'   names.
#' @return `names()`: the names, or `NULL` for an unnamed vector. `names<-`:
#'   `x` with the names set.
#' @examples
#' f <- boolean_function(c(majority = "e8", parity = "96"))
#' names(f)
#' f[["parity"]]
#' names(f) <- c("maj3", "xor3")
#' c(f, bent = from_polynomial("x1x2 + x3x4"))
#' @name boolean_function_names
#' @export
names.boolean_function <- function(x) {
  if (has_names(x)) .subset2(x, "name") else NULL
}

#' @rdname boolean_function_names
#' @export
`names<-.boolean_function` <- function(x, value) {
  x <- check_functions(x, "x")
  if (is.null(value)) return(set_function_names(x, NULL))
  value <- as.character(value)
  if (length(value) > fn_count(x)) {
    vantrix_abort("length", sprintf(
      "`value` must have at most one name a function (%d), not %d.", fn_count(x), length(value)),
      argument = "value")
  }
  # As base R: names past the end of a shorter `value` are NA.
  length(value) <- fn_count(x)
  set_function_names(x, value)
}

#' @export
`[.boolean_function` <- function(x, i, ...) {
  if (missing(i)) return(x)
  if (is.character(i)) i <- name_positions(x, i, "[")
  vctrs::vec_slice(x, i)
}

#' @export
`[[.boolean_function` <- function(x, i, ...) {
  if (is.character(i)) i <- name_positions(x, i, "[[")
  out <- NextMethod()
  if (has_names(out)) set_function_names(out, NULL) else out
}

#' @export
`[<-.boolean_function` <- function(x, i, value) {
  if (missing(i)) i <- seq_len(fn_count(x))
  if (is.character(i)) i <- name_positions(x, i, "[<-")
  assign_functions(x, i, value)
}

#' @export
`[[<-.boolean_function` <- function(x, i, value) {
  if (is.character(i)) i <- name_positions(x, i, "[[<-")
  if (length(i) != 1L) {
    vantrix_abort("length", "`[[<-` sets one function; use `[<-` for several.", argument = "i")
  }
  assign_functions(x, i, value)
}

# x with the functions at i replaced by value; x keeps its names, as base R
# vectors do.
assign_functions <- function(x, i, value) {
  labels <- names(x)
  if (inherits(value, "boolean_function") && has_names(value)) value <- set_function_names(value, NULL)
  out <- vctrs::vec_assign(set_function_names(x, NULL), i, value)
  if (is.null(labels)) out else set_function_names(out, labels)
}

name_positions <- function(x, i, operator) {
  at <- match(i, names(x))
  missing <- which(is.na(at))
  if (length(missing) > 0L) {
    vantrix_abort("value", sprintf("`%s` names no function called \"%s\".", operator, i[missing[1L]]),
                  argument = "i")
  }
  at
}

#' @rawNamespace S3method(vctrs::vec_ptype2, boolean_function.boolean_function)
NULL

vec_ptype2.boolean_function.boolean_function <- function(x, y, ...) {
  if (has_names(x) || has_names(y)) set_function_names(new_boolean_function(), character()) else
    new_boolean_function()
}

#' @rawNamespace S3method(vctrs::vec_cast, boolean_function.boolean_function)
NULL

vec_cast.boolean_function.boolean_function <- function(x, to, ...) {
  if (has_names(x) == has_names(to)) return(x)
  set_function_names(x, if (has_names(to)) character(fn_count(x)))
}

# The names c() gives: base R's rules, an argument's name alone for one
# function and with the position appended for several, joined to its own
# names with ".". NULL when nothing is named.
combined_names <- function(parts) {
  outer <- names(parts)
  inner <- lapply(parts, function(p) if (inherits(p, "boolean_function")) names(p))
  if (is.null(outer) && all(vapply(inner, is.null, TRUE))) return(NULL)
  if (is.null(outer)) outer <- character(length(parts))
  unlist(lapply(seq_along(parts), function(k) {
    count <- if (inherits(parts[[k]], "boolean_function")) fn_count(parts[[k]]) else length(parts[[k]])
    own <- inner[[k]]
    if (!nzchar(outer[k])) return(if (is.null(own)) character(count) else own)
    if (!is.null(own) && any(nzchar(own))) return(ifelse(nzchar(own), paste(outer[k], own, sep = "."), outer[k]))
    if (count == 1L) outer[k] else paste0(outer[k], seq_len(count))
  }), use.names = FALSE)
}
