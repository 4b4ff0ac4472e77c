#' Arithmetic and comparison of Boolean functions
#'
#' Boolean functions of the same number of variables form a ring under
#' addition modulo 2 and multiplication: `f + g` is their sum (exclusive or),
#' `f * g` their product (and), `!f` the complement `f + 1`. `f == g` and
#' `f != g` compare whole functions. Either side may instead be the constant 0
#' or 1, standing for the constant function of the other side's variables.
#'
#' Both act entry by entry on the truth tables: the sum through the native
#' `add` routine, the product as the entry-wise product of the 0/1 tables,
#' which is the AND and needs no transform.
#'
#' R's `!` binds more loosely than `==`, `+` and `*`, so `f * !g == 0` reads
#' as `f * !(g == 0)`: write `f * (!g) == 0`.
#'
#' @param e1,e2 `boolean_function`s of the same number of variables, or one
#'   of them the number 0 or 1 (or `FALSE`/`TRUE`).
#' @return `+`, `*` and `!`: a `boolean_function`. `==` and `!=`: a single
#'   `TRUE` or `FALSE`. Other operators, other constants and operands of
#'   different numbers of variables give classed errors
#'   (`vantrix_error_operator`, `vantrix_error_operand`,
#'   `vantrix_error_mismatch`).
#' @examples
#' f <- from_polynomial("x1x2", n = 3)
#' g <- from_polynomial("x3", n = 3)
#' f + g
#' f * g
#' !f
#' f + 1 == !f
#' f * g == 0
#' @name boolean_function_ops
#' @export
Ops.boolean_function <- function(e1, e2) {
  op <- .Generic
  if (op == "!") {
    f <- check_function(e1, "e1")
    return(new_boolean_function(1L - f$table, f$n))
  }
  if (!(op %in% c("+", "*", "==", "!=")) || missing(e2)) {
    vantrix_abort("operator", sprintf(
      "`%s` is not defined for Boolean functions; use +, *, !, == or !=.",
      if (missing(e2)) paste0("unary ", op) else op), operator = op)
  }
  a <- check_operand(e1, op)
  b <- check_operand(e2, op)
  # Put the function first; at least one side is one, or we were not called.
  if (!inherits(a, "boolean_function")) {
    swap <- a
    a <- b
    b <- swap
  }
  if (inherits(b, "boolean_function")) {
    check_same_n(a, b, op)
    switch(op,
      "+" = new_boolean_function(.Call(add, a$table, b$table, a$n), a$n),
      "*" = new_boolean_function(a$table * b$table, a$n),
      "==" = identical(a$table, b$table),
      "!=" = !identical(a$table, b$table)
    )
  } else {
    switch(op,
      "+" = if (b == 0L) a else new_boolean_function(1L - a$table, a$n),
      "*" = if (b == 1L) a else new_boolean_function(integer(length(a$table)), a$n),
      "==" = is_constant(a, b),
      "!=" = !is_constant(a, b)
    )
  }
}

is_constant <- function(f, value) {
  if (value == 1L) min(f$table) == 1L else max(f$table) == 0L
}
