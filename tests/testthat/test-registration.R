test_that("every registered routine is reachable by its own name with its arity", {
  routines <- getDLLRegisteredRoutines("vantrix")$.Call
  arity <- vapply(routines, function(r) r$numParameters, integer(1))
  names(arity) <- vapply(routines, function(r) r$name, character(1))
  expected <- c(mobiusTransform = 2L, walshTransform = 2L, algebraicImmunity = 2L,
                degree = 2L, add = 3L, multiply = 3L)
  # The six routines come first, in this order; extensions follow them.
  expect_equal(arity[seq_along(expected)], expected)
  expect_equal(.Call("degree", c(0L, 1L, 1L, 0L), 2L, PACKAGE = "vantrix"), 1L)
  expect_equal(.Call("add", c(0L, 1L), c(1L, 1L), 1L, PACKAGE = "vantrix"), c(1L, 0L))
  expect_equal(.Call("algebraicImmunity", c(0L, 0L, 0L, 1L, 0L, 1L, 1L, 1L), 3L,
                     PACKAGE = "vantrix"), 2L)
})

test_that("every routine the R code calls is registered, with the arity it is called with", {
  registered <- getDLLRegisteredRoutines("vantrix")$.Call
  arity <- vapply(registered, function(r) r$numParameters, integer(1))
  names(arity) <- vapply(registered, function(r) r$name, character(1))
  # Every .Call(C_name, ...) in the namespace's functions, with its argument count.
  calls <- list()
  walk <- function(e) {
    if (!is.call(e)) return()
    if (identical(e[[1L]], as.name(".Call")) && is.name(e[[2L]]) && startsWith(as.character(e[[2L]]), "C_")) {
      calls[[length(calls) + 1L]] <<- list(name = sub("^C_", "", as.character(e[[2L]])), args = length(e) - 2L)
    }
    for (i in seq_along(e)[-1L]) if (is.call(e[[i]])) walk(e[[i]])
  }
  ns <- asNamespace("vantrix")
  for (name in ls(ns, all.names = TRUE)) {
    x <- get(name, envir = ns)
    if (is.function(x) && !is.primitive(x)) walk(body(x))
  }
  expect_gt(length(calls), 30)
  for (call in calls) {
    expect_true(call$name %in% names(arity), label = paste(call$name, "is registered"))
    if (call$name %in% names(arity)) expect_identical(call$args, arity[[call$name]], label = call$name)
  }
})

test_that("symbols that are not registered routines cannot be reached through .Call", {
  for (symbol in c("R_init_vantrix", "callMethods")) {
    expect_error(.Call(symbol, NULL, PACKAGE = "vantrix"), label = symbol)
  }
  expect_identical(.Call("walshTransform", c(0L, 1L, 1L, 0L), 2L, PACKAGE = "vantrix"), c(0L, 0L, 0L, 4L))
})
