#' Arithmetic, logic and comparison of Boolean functions
#'
#' Boolean functions of the same number of variables form a ring under
#' addition modulo 2 and multiplication: `f + g` is their sum (exclusive or),
#' `f * g` and `f & g` their product (and), `f | g` their or (`f + g + f * g`),
#' `!f` the complement `f + 1`. Base R's [xor()] works through these:
#' `xor(f, g)` is `f + g`. `f == g` and `f != g` compare whole functions;
#' functions of different numbers of variables are different (`f == g` is
#' `FALSE`). `<`, `>`, `<=` and `>=` between functions compare them in the
#' order of [sort()]: by the number of variables, then by the integer
#' \eqn{\sum_x f(x) 2^x} that the hex form writes.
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
#' @return `+`, `*`, `&`, `|` and `!`: a `boolean_function`. `==` and `!=`:
#'   `TRUE` or `FALSE` a function (`NA` for a missing one). Other operators,
#'   other constants and operands of different numbers of variables (except
#'   for `==` and `!=`) give classed errors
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
    return(combine_functions("not", f, NULL))
  }
  if (.Generic %in% c("<", ">", "<=", ">=") && !missing(e2) &&
      inherits(e1, "boolean_function") && inherits(e2, "boolean_function")) {
    return(order_functions(.Generic, check_operand(e1, op, "left"), check_operand(e2, op, "right"), op))
  }
  if (!(.Generic %in% c("+", "*", "&", "|", "==", "!=")) || missing(e2)) {
    vantrix_abort("operator", sprintf(
      "`%s` is not defined for Boolean functions; use +, *, &, |, !, == or != (and <, >, <=, >= between functions).",
      if (missing(e2)) paste0("unary ", .Generic) else .Generic), operator = .Generic,
      call = op$call)
  }
  a <- check_operand(e1, op, "left")
  b <- check_operand(e2, op, "right")
  # Put a function first; every operator here is symmetric.
  if (!inherits(a, "boolean_function")) {
    swap <- a
    a <- b
    b <- swap
  }
  size <- recycled_size(length(a), length(b), op)
  a <- vctrs::vec_recycle(a, size)
  if (inherits(b, "boolean_function")) {
    b <- vctrs::vec_recycle(b, size)
    if (.Generic %in% c("==", "!=")) return(compare_functions(a, b, .Generic == "!="))
    check_same_n(a, b, op)
  } else {
    b <- rep.int(b, size)
  }
  result <- combine_functions(switch(.Generic, "+" = "xor", "*" = , "&" = "and", "|" = "or",
                                     "equal"), a, b)
  if (.Generic == "!=") !result else result
}

# a == b (or a != b with `differ`) for functions of one length: functions of
# different numbers of variables are different functions.
compare_functions <- function(a, b, differ) {
  na <- fn_n(a)
  nb <- fn_n(b)
  other_n <- !is.na(na) & !is.na(nb) & na != nb
  equal <- if (any(other_n)) {
    same <- !other_n
    out <- logical(length(na))
    out[same] <- combine_functions("equal", vctrs::vec_slice(a, same), vctrs::vec_slice(b, same))
    out
  } else {
    combine_functions("equal", a, b)
  }
  if (differ) !equal else equal
}

# a < b and the like in the order of sort(): by n, then by the value of the
# hex form.
order_functions <- function(generic, a, b, op) {
  size <- recycled_size(length(a), length(b), op)
  sign <- vctrs::vec_compare(vctrs::vec_recycle(a, size), vctrs::vec_recycle(b, size))
  switch(generic, "<" = sign < 0L, ">" = sign > 0L, "<=" = sign <= 0L, ">=" = sign >= 0L)
}

# vctrs' recycling rule: equal lengths, or one of them 1.
recycled_size <- function(la, lb, op) {
  if (la == lb || lb == 1L) return(la)
  if (la == 1L) return(lb)
  vantrix_abort("length", sprintf(
    "both sides of `%s` must have the same length, or one of them length 1; found %d and %d.",
    op$label, la, lb), operator = op$label, call = op$call)
}

# a: functions; b: functions of the same length, constants 0/1, or NULL (for "not").
combine_functions <- function(op, a, b) {
  out <- if (inherits(b, "boolean_function")) {
    .Call(C_combineFunctions, op, fn_n(a), fn_packed(a), fn_n(b), fn_packed(b))
  } else {
    .Call(C_combineFunctions, op, fn_n(a), fn_packed(a), NULL, if (is.null(b)) integer(length(a)) else b)
  }
  if (op == "equal") return(out)
  ns <- fn_n(a)
  if (inherits(b, "boolean_function")) ns[is.na(fn_n(b))] <- NA_integer_
  new_boolean_function(ns, out)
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
