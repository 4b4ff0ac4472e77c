# All properties of a function at once: one spectrum summary, one ANF and
# degree, one immunity, whatever the number of properties drawn from each.

profile_columns <- c("n", "weight", "balanced", "degree", "algebraic_immunity", "nonlinearity",
                     "correlation_immunity", "resiliency", "bent", "absolute_indicator",
                     "sum_of_squares_indicator", "propagation_criterion", "has_linear_structure",
                     "plateaued", "fast_algebraic_immunity")

# Above these many variables a profile leaves the two immunities out (NA)
# unless asked: for a random function they would take far longer than the
# rest of the row.
profile_fast_immunity_max_vars <- 12L

# The chosen columns of the profile of every element of f, as a list, with
# the attribute "left_out": for each immunity column, the largest n it was
# computed for when some element lies above it.
profile_of <- function(f, properties = profile_columns, immunity_max_vars = profile_immunity_max_vars,
                       fast_immunity_max_vars = profile_fast_immunity_max_vars) {
  n <- fn_n(f)
  left_out <- list()
  # For an immunity asked for: which elements it is computed for (NULL
  # when it is not asked for); an element above the limit gets NA.
  within <- function(col, max_vars) {
    if (!col %in% properties) return(NULL)
    if (any(!is.na(n) & n > max_vars)) left_out[[col]] <<- max_vars
    !is.na(n) & n <= max_vars
  }
  immunity_for <- within("algebraic_immunity", immunity_max_vars)
  fast_for <- within("fast_algebraic_immunity", fast_immunity_max_vars)
  # An immunity computed for every element joins the one pass of its batch
  # routine; otherwise it runs apart, on the elements within the limit.
  joined <- function(which) !is.null(which) && all(which | is.na(n))
  apart <- function(which, compute) {
    out <- rep(NA_integer_, length(f))
    if (any(which)) out[which] <- compute(f[which])
    out
  }
  # The profile routine's values each column needs: one native pass gives
  # them all, and R does no arithmetic over the vector but comparisons.
  needs <- list(weight = "weight", balanced = "walsh_zero", degree = "degree",
                nonlinearity = "nonlinearity", correlation_immunity = "correlation_order",
                resiliency = c("walsh_zero", "correlation_order"), bent = "bent")
  values <- unique(c(unlist(needs[names(needs) %in% properties], use.names = FALSE),
                     if (joined(immunity_for)) "immunity"))
  # These columns are named as the spectra routine's values.
  from_spectra <- c("absolute_indicator", "sum_of_squares_indicator", "propagation_criterion",
                    "has_linear_structure", "plateaued")
  spectra_columns <- c(from_spectra[from_spectra %in% properties],
                       if (joined(fast_for)) "fast_algebraic_immunity")
  # With the spectra routine called anyway, the Walsh summary comes from the
  # transform it takes, one transform a function fewer.
  moved <- if (length(spectra_columns) > 0L) intersect(values, walsh_summary_values()) else character()
  values <- setdiff(values, moved)
  spectra_columns <- c(spectra_columns, moved)
  m <- if (length(values) > 0L) profile_values(f, values) else list()
  if (length(spectra_columns) > 0L) sp <- profile_values(f, spectra_columns, "spectra")
  if (length(moved) > 0L) m[moved] <- sp[moved]
  columns <- list(
    n = function() n,
    weight = function() m$weight,
    balanced = function() m$walsh_zero == 0L,
    degree = function() m$degree,
    algebraic_immunity = function() {
      if (joined(immunity_for)) m$immunity else
        apart(immunity_for, function(g) profile_values(g, "immunity")$immunity)
    },
    nonlinearity = function() m$nonlinearity,
    correlation_immunity = function() m$correlation_order,
    resiliency = function() resiliency_of(m),
    bent = function() m$bent,
    fast_algebraic_immunity = function() {
      if (joined(fast_for)) sp$fast_algebraic_immunity else apart(fast_for, fast_algebraic_immunity)
    }
  )
  chosen <- profile_columns[profile_columns %in% properties]
  out <- lapply(chosen, function(col) unname(if (col %in% from_spectra) sp[[col]] else columns[[col]]()))
  names(out) <- chosen
  attr(out, "left_out") <- left_out
  out
}

# The properties asked for, and the size limits of the immunities: a limit
# left NULL is the default one, unless `properties` names that immunity,
# which then comes for every size.
profile_request <- function(properties, immunity_max_vars, fast_immunity_max_vars) {
  named <- !is.null(properties)
  if (named) {
    if (!is.character(properties) || anyNA(properties) || length(properties) == 0L ||
        !all(properties %in% profile_columns)) {
      bad <- if (is.character(properties)) setdiff(properties, profile_columns) else character()
      vantrix_abort("value", sprintf(
        "`properties` must name columns of the profile (%s)%s.",
        paste0("\"", profile_columns, "\"", collapse = ", "),
        if (length(bad) > 0L) sprintf(", not \"%s\"", bad[1L]) else
          sprintf(", not %s", describe(properties))), argument = "properties")
    }
  } else {
    properties <- profile_columns
  }
  limit <- function(value, arg, column, fallback) {
    if (!is.null(value)) return(check_count(value, arg, max = max_vars))
    if (named && column %in% properties) max_vars else fallback
  }
  list(properties = properties,
       immunity_max_vars = limit(immunity_max_vars, "immunity_max_vars", "algebraic_immunity",
                                 profile_immunity_max_vars),
       fast_immunity_max_vars = limit(fast_immunity_max_vars, "fast_immunity_max_vars",
                                      "fast_algebraic_immunity", profile_fast_immunity_max_vars))
}

#' Cryptographic profile of Boolean functions
#'
#' Computes, for each function, the properties a cryptographer asks for:
#' its number of variables, [hamming_weight()], [is_balanced()],
#' [algebraic_degree()], [algebraic_immunity()], [nonlinearity()],
#' [correlation_immunity()], [resiliency()], [is_bent()], the
#' [absolute_indicator()], [sum_of_squares_indicator()] and
#' [propagation_criterion()], [has_linear_structure()], [is_plateaued()]
#' and the [fast_algebraic_immunity()].
#'
#' The two immunities are the dear columns: by default the algebraic
#' immunity is computed up to 16 variables and the fast one up to 12, and
#' is `NA` above; printing the profile says so and how to ask for them.
#' Naming a column in `properties` computes it at every size, and the
#' limits can be set with `immunity_max_vars` and `fast_immunity_max_vars`.
#'
#' @param ... `boolean_function` vectors (each element a row, named `x[i]`
#'   for a vector `x` of several), or lists of them, in any mix.
#' @param properties `NULL` for every column, or the names of the columns
#'   wanted (see the return value); `name` always comes first.
#' @param immunity_max_vars,fast_immunity_max_vars The largest number of
#'   variables for which the algebraic immunity, and the fast algebraic
#'   immunity, are computed; `NULL` for 16 and 12, or for every size when
#'   `properties` names the column.
#' @return A data frame with one row a function and the columns `name`
#'   (the argument's name, or the argument itself as written, or `..i` for
#'   the i-th argument when it came as a value, as through [do.call()]; for a
#'   list element its name or `list[[i]]`), `n`, `weight`, `balanced`, `degree`,
#'   `algebraic_immunity`, `nonlinearity`, `correlation_immunity`,
#'   `resiliency`, `bent`, `absolute_indicator`, `sum_of_squares_indicator`
#'   (a double), `propagation_criterion`, `has_linear_structure`, `plateaued`
#'   and `fast_algebraic_immunity`, or those of them chosen: integers,
#'   logicals and one double, ready for [write.csv()]. It has the added
#'   class `vantrix_profile`, for the print and plot methods; it is a data
#'   frame in every other respect.
#' @seealso [summary.boolean_function()] for one function as a table.
#' @examples
#' crypto_profile(majority = boolean_function("e8"),
#'                bent = from_polynomial("x1x2 + x3x4"),
#'                parity = from_polynomial("x1 + x2 + x3 + x4"))
#' crypto_profile(from_polynomial("x1x2 + x3"), properties = c("degree", "plateaued"))
#' @export
crypto_profile <- function(..., properties = NULL, immunity_max_vars = NULL, fast_immunity_max_vars = NULL) {
  request <- profile_request(properties, immunity_max_vars, fast_immunity_max_vars)
  args <- list(...)
  labels <- names(args)
  if (is.null(labels)) labels <- character(length(args))
  unnamed <- !nzchar(labels)
  if (any(unnamed)) labels[unnamed] <- argument_labels(substitute(list(...)), which(unnamed))
  given <- check_function_list(args, labels)
  columns <- profile_of(given$functions, request$properties, request$immunity_max_vars,
                        request$fast_immunity_max_vars)
  left_out <- attr(columns, "left_out")
  attr(columns, "left_out") <- NULL
  # Built directly: data.frame() would take most of the time of a profile
  # of one small function.
  out <- structure(c(list(name = given$names), columns), class = c("vantrix_profile", "data.frame"),
                   row.names = .set_row_names(length(given$names)))
  if (length(left_out) > 0L) attr(out, "left_out") <- left_out
  out
}

# Why an immunity column holds NA, and how to ask for it, in a profile or
# (summary = TRUE) in a summary.
left_out_note <- function(left_out, summary = FALSE) {
  args <- c(algebraic_immunity = "immunity_max_vars", fast_algebraic_immunity = "fast_immunity_max_vars")
  vapply(names(left_out), function(col) {
    how <- if (summary) sprintf("summary(f, %s = 30)", args[[col]]) else
      sprintf("%s = 30 or properties = \"%s\"", args[[col]], col)
    sprintf("%s is NA above %d variables, where it can take minutes or more; ask for it with %s.",
            col, left_out[[col]], how)
  }, "", USE.NAMES = FALSE)
}

#' @rdname crypto_profile
#' @param x A `vantrix_profile`.
#' @export
print.vantrix_profile <- function(x, ...) {
  NextMethod()
  left_out <- attr(x, "left_out")
  if (length(left_out) > 0L) writeLines(paste("Note:", left_out_note(left_out)))
  invisible(x)
}

#' Summary of Boolean functions
#'
#' @param object A `boolean_function` vector.
#' @param ... Passed to [crypto_profile()]: `immunity_max_vars` and
#'   `fast_immunity_max_vars`.
#' @return An object of class `summary_boolean_function`: a list of the
#'   properties listed in [crypto_profile()], one value a function, with the
#'   functions themselves as `f`. Its `print()` method shows a single
#'   function's properties as one small table, one line a property, and a
#'   vector's as a table with one row a function; with a note when an
#'   immunity was left out for the functions' size.
#' @examples
#' summary(boolean_function("e8"))
#' summary(boolean_function(c("e8", "96", "6996")))
#' @export
summary.boolean_function <- function(object, ...) {
  object <- check_functions(object, "object")
  options <- list(...)
  request <- profile_request(NULL, options$immunity_max_vars, options$fast_immunity_max_vars)
  columns <- profile_of(object, request$properties, request$immunity_max_vars,
                        request$fast_immunity_max_vars)
  left_out <- attr(columns, "left_out")
  attr(columns, "left_out") <- NULL
  structure(c(list(f = object), columns), left_out = left_out, class = "summary_boolean_function")
}

property_labels <- c(
  n = "variables", weight = "Hamming weight", balanced = "balanced",
  degree = "algebraic degree", algebraic_immunity = "algebraic immunity",
  nonlinearity = "nonlinearity", correlation_immunity = "correlation immunity",
  resiliency = "resiliency", bent = "bent", absolute_indicator = "absolute indicator",
  sum_of_squares_indicator = "sum-of-squares indicator",
  propagation_criterion = "propagation criterion", has_linear_structure = "linear structure",
  plateaued = "plateaued", fast_algebraic_immunity = "fast algebraic immunity"
)

#' @rdname summary.boolean_function
#' @param x A `summary_boolean_function`.
#' @export
format.summary_boolean_function <- function(x, ...) {
  left_out <- attr(x, "left_out")
  note <- if (length(left_out) > 0L) paste("Note:", left_out_note(left_out, summary = TRUE))
  if (length(x$f) != 1L || is.na(fn_n(x$f))) {
    table <- as.data.frame(unclass(x)[profile_columns], optional = TRUE)
    if (nrow(table) > 0L) rownames(table) <- paste0("[", seq_len(nrow(table)), "]")
    shown <- utils::capture.output(print(table))
    return(c(sprintf("<summary of boolean_function[%d]>", length(x$f)), shown, note))
  }
  values <- vapply(profile_columns, function(col) {
    v <- x[[col]]
    if (is.na(v)) "NA" else if (is.logical(v)) (if (v) "yes" else "no") else format_number(v)
  }, "")
  labels <- property_labels[profile_columns]
  c(describe_functions(x$f), paste0("  ", formatC(labels, width = -max(nchar(labels))), "  ", values),
    if (length(note) > 0L) paste0("  ", note))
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
argument_labels <- function(args_call, which = seq_len(length(args_call) - 1L)) {
  exprs <- as.list(args_call)[-1L]
  vapply(which, function(i) {
    e <- exprs[[i]]
    if (is.symbol(e)) return(as.character(e))
    if (is.call(e) || (is.atomic(e) && length(e) == 1L)) {
      return(paste(deparse(e, width.cutoff = 500L), collapse = " "))
    }
    sprintf("..%d", i)
  }, "")
}
