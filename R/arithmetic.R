#' Arithmetic, logic and comparison of Boolean functions
#'
#' Boolean functions of the same number of variables form a ring under
#' addition modulo 2 and multiplication: `f + g` is their sum (exclusive or),
#' `f * g` and `f & g` their product (and), `f | g` their or (`f + g + f * g`),
#' `!f` the complement `f + 1`. Base R's [xor()] works through these:
#' `xor(f, g)` is `f + g`. `f == g` and `f != g` compare whole functions.
#' Either side may instead be the constant 0 or 1 (or `FALSE`/`TRUE`),
#' standing for the constant function of the other side's variables.
#'
#' All act entry by entry on the truth tables: the sum through the native
#' `add` routine, the product and the or on the 0/1 tables directly, which
#' needs no transform.
#'
#' R's `!`, `&` and `|` bind more loosely than `==`, `+` and `*`, so
#' `f * !g == 0` reads as `f * !(g == 0)` and `f | g == h` as
#' `f | (g == h)`: write `f * (!g) == 0` and `(f | g) == h`.
#'
#' @param e1,e2 `boolean_function`s of the same number of variables, or one
#'   of them the number 0 or 1 (or `FALSE`/`TRUE`).
#' @return `+`, `*`, `&`, `|` and `!`: a `boolean_function`. `==` and `!=`: a
#'   single `TRUE` or `FALSE`. Other operators, other constants and operands
#'   of different numbers of variables give classed errors
#'   (`vantrix_error_operator`, `vantrix_error_operand`,
#'   `vantrix_error_mismatch`).
#' @examples
#' f <- from_polynomial("x1x2", n = 3)
#' g <- from_polynomial("x3", n = 3)
#' f + g
#' f * g
#' f | g
#' xor(f, g) == f + g
#' !f
#' f + 1 == !f
#' f & g == 0
#' @name boolean_function_ops
#' @export
Ops.boolean_function <- function(e1, e2) {
  parent <- sys.parent()
  op <- operator_context(.Generic, parent)
  if (.Generic == "!") {
    f <- check_operand(e1, op, "only")
    return(new_boolean_function(1L - f$table, f$n))
  }
  if (!(.Generic %in% c("+", "*", "&", "|", "==", "!=")) || missing(e2)) {
    vantrix_abort("operator", sprintf(
      "`%s` is not defined for Boolean functions; use +, *, &, |, !, == or !=.",
      if (missing(e2)) paste0("unary ", .Generic) else .Generic), operator = .Generic,
      call = op$call)
  }
  a <- check_operand(e1, op, "left")
  b <- check_operand(e2, op, "right")
  # Put the function first; every operator here is symmetric.
  if (!inherits(a, "boolean_function")) {
    swap <- a
    a <- b
    b <- swap
  }
  if (inherits(b, "boolean_function")) {
    check_same_n(a, b, op)
    switch(.Generic,
      "+" = new_boolean_function(.Call(C_add, a$table, b$table, a$n), a$n),
      "*" = , "&" = new_boolean_function(a$table * b$table, a$n),
      "|" = new_boolean_function(bitwOr(a$table, b$table), a$n),
      "==" = identical(a$table, b$table),
      "!=" = !identical(a$table, b$table)
    )
  } else {
    constant <- function(value) new_boolean_function(rep.int(value, length(a$table)), a$n)
    switch(.Generic,
      "+" = if (b == 0L) a else new_boolean_function(1L - a$table, a$n),
      "*" = , "&" = if (b == 1L) a else constant(0L),
      "|" = if (b == 0L) a else constant(1L),
      "==" = is_constant(a, b),
      "!=" = !is_constant(a, b)
    )
  }
}

# How an operator names itself in messages: base R's xor() is written with
# `|`, `&` and `!`, so a fault found in those is reported as xor()'s.
operator_context <- function(generic, parent) {
  if (parent > 0L && identical(sys.function(parent), base::xor)) {
    return(list(label = "xor()", call = sys.call(parent)))
  }
  # Inside a group method sys.call() names the method; the user wrote the operator.
  call <- sys.call(-1L)
  call[[1L]] <- as.name(generic)
  list(label = generic, call = call)
}

is_constant <- function(f, value) {
  if (value == 1L) min(f$table) == 1L else max(f$table) == 0L
}
