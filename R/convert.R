# Getting the forms of a function back out, and showing it.

hex_symbols <- c(0:9, letters[1:6])

# Digit values 0..15 by character code, NA for everything that is not one.
hex_value <- function(codes) {
  lookup <- rep(NA_integer_, 128L)
  lookup[utf8ToInt("0123456789") + 1L] <- 0:9
  lookup[utf8ToInt("abcdef") + 1L] <- 10:15
  lookup[utf8ToInt("ABCDEF") + 1L] <- 10:15
  inside <- !is.na(codes) & codes < 128L
  out <- rep(NA_integer_, length(codes))
  out[inside] <- lookup[codes[inside] + 1L]
  out
}

hex_error <- function(message, text) {
  vantrix_abort("hex", paste0("`x` is not a hexadecimal truth table: ", message), text = text)
}

# The truth table in a hex string, most significant digit first: digit k from
# the right holds entries 4k .. 4k + 3, entry 4k + j in its bit j.
parse_hex <- function(text, n = NULL) {
  body <- sub("^0[xX]", "", text)
  prefix <- nchar(text) - nchar(body)
  codes <- utf8ToInt(body)
  if (length(codes) == 1L && is.na(codes)) hex_error("it is not valid UTF-8 text.", text)
  digits <- hex_value(codes)
  if (anyNA(digits)) {
    at <- which(is.na(digits))[1L]
    hex_error(sprintf("character %d is '%s'; expected 0-9, a-f or A-F.", at + prefix,
                      intToUtf8(codes[at])), text)
  }
  count <- length(digits)
  if (count == 0L) hex_error("it has no digits.", text)
  if (is.null(n)) {
    k <- log2(count)
    if (k != round(k) || k + 2 > max_vars) {
      hex_error(sprintf(paste0("it has %d digits; 2^n / 4 digits are needed for n from 2 to %d ",
                               "(1, 2, 4, 8, ...), and n = 0 or 1 must be given as `n`."),
                        count, max_vars), text)
    }
    n <- as.integer(k) + 2L
  }
  needed <- max(1, 2^n / 4)
  if (count != needed) {
    hex_error(sprintf("it has %d digits; n = %d needs %.0f.", count, n, needed), text)
  }
  bits <- as.integer(bitwAnd(rep(rev(digits), each = 4L), c(1L, 2L, 4L, 8L)) != 0L)
  if (n < 2L) {
    if (digits > 2^(2^n) - 1) {
      hex_error(sprintf("the digit '%s' is too large for n = %d, which allows 0 to %d.",
                        intToUtf8(codes), n, 2^(2^n) - 1), text)
    }
    bits <- bits[seq_len(2^n)]
  }
  list(table = bits, n = n)
}

# Hex digits, most significant first, of a table slice whose length is a
# multiple of 4 (or the whole table when it is shorter).
hex_digits <- function(table) {
  if (length(table) < 4L) table <- c(table, integer(4L - length(table)))
  m <- matrix(table, nrow = 4L)
  values <- m[1L, ] + 2L * m[2L, ] + 4L * m[3L, ] + 8L * m[4L, ]
  intToUtf8(utf8ToInt("0123456789abcdef")[rev(values) + 1L])
}

#' The forms of a Boolean function
#'
#' `truth_table()` gives the values at the inputs `0, ..., 2^n - 1`; `anf()`
#' gives the algebraic normal form coefficient vector (entry `u + 1` is the
#' coefficient of the monomial whose variables are the set bits of `u`);
#' `n_vars()` gives the number of variables; `to_hex()` gives the truth table
#' as a hexadecimal string (see [boolean_function()] for the convention).
#'
#' @param f A `boolean_function`.
#' @return `truth_table()` and `anf()`: an integer vector of `2^n` zeros and
#'   ones. `n_vars()`: an integer. `to_hex()`: a single string of
#'   `max(1, 2^n / 4)` lower-case hexadecimal digits, without a prefix.
#' @seealso [as.character.boolean_function()] for the ANF as text.
#' @examples
#' f <- from_polynomial("x1x2 + x3")
#' truth_table(f)
#' anf(f)
#' n_vars(f)
#' to_hex(f)
#' @name forms
NULL

#' @rdname forms
#' @export
truth_table <- function(f) check_function(f)$table

#' @rdname forms
#' @export
anf <- function(f) {
  f <- check_function(f)
  .Call(C_mobiusTransform, f$table, f$n)
}

#' @rdname forms
#' @export
n_vars <- function(f) check_function(f)$n

#' @rdname forms
#' @export
to_hex <- function(f) hex_digits(check_function(f)$table)

#' The algebraic normal form as text
#'
#' Writes the ANF of `x` as a polynomial that [from_polynomial()] reads back:
#' monomials by decreasing degree and, within a degree, in lexicographic order
#' of their variables (`x1x2` before `x1x3` before `x2x3`), the constant 1
#' last; `"0"` for the zero function.
#'
#' @param x A `boolean_function`.
#' @param ... Ignored.
#' @return A single string, e.g. `"x1x2 + x3 + 1"`.
#' @examples
#' as.character(boolean_function("e8"))
#' @export
as.character.boolean_function <- function(x, ...) {
  x <- check_function(x, "x")
  anf_text(.Call(C_mobiusTransform, x$table, x$n), x$n)
}

#' Show a Boolean function
#'
#' `format()` describes a function on one line: its number of variables, its
#' ANF when that is short, its truth table in hexadecimal (the leading 16
#' digits followed by `...` when longer) and its weight. `print()` writes
#' that line.
#'
#' @param x A `boolean_function`.
#' @param ... Ignored.
#' @return `format()`: a single string. `print()`: `x`, invisibly.
#' @examples
#' f <- from_polynomial("x1 + x2 + x3")
#' format(f)
#' print(f)
#' @export
format.boolean_function <- function(x, ...) {
  x <- check_function(x, "x")
  n <- x$n
  header <- sprintf("<boolean function, %d variable%s>", n, if (n == 1L) "" else "s")
  # The ANF is worth a transform only while it can still be short.
  text <- if (n <= 10L) anf_text(.Call(C_mobiusTransform, x$table, n), n, max_terms = 12L) else ""
  size <- length(x$table)
  hex <- if (size <= 64L) hex_digits(x$table) else
    paste0(hex_digits(x$table[(size - 63L):size]), "...")
  paste0(header, if (nzchar(text) && nchar(text) <= 60L) paste0(" ", text) else "",
         "  [", hex, "]  weight ", sum(x$table))
}

#' @rdname format.boolean_function
#' @export
print.boolean_function <- function(x, ...) {
  cat(format(x), "\n", sep = "")
  invisible(x)
}
