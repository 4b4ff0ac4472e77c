# Whatever a caller passes, a native routine must answer with a value or an R
# error: never a crash, a read outside a vector or a protection left behind.

n_message <- "`n` must be a whole number from 0 to"

# Variable counts that must be refused, and what the message must say (NA:
# any R error will do, e.g. one raised by coercion).
bad_counts <- list(
  list(label = "negative", n = -1L, message = n_message),
  list(label = "most negative", n = -.Machine$integer.max, message = n_message),
  list(label = "above 30", n = 31L, message = n_message),
  list(label = "largest int", n = .Machine$integer.max, message = n_message),
  list(label = "NA", n = NA_integer_, message = n_message),
  list(label = "NA double", n = NA_real_, message = n_message),
  list(label = "out of int range", n = 1e10, message = n_message),
  list(label = "infinite", n = -Inf, message = n_message),
  list(label = "empty", n = integer(0), message = n_message),
  list(label = "NULL", n = NULL, message = n_message),
  list(label = "empty list", n = list(), message = n_message),
  list(label = "character", n = "three", message = n_message),
  list(label = "list of a vector", n = list(1:2), message = NA),
  list(label = "function", n = mean, message = NA),
  list(label = "environment", n = globalenv(), message = NA),
  list(label = "symbol", n = quote(n), message = NA)
)

# Tables that must be refused at n = 2.
bad_tables <- list(
  list(label = "one entry short", table = c(0L, 1L, 1L), message = "3 entries, 4 needed for n = 2"),
  list(label = "empty", table = integer(0), message = "0 entries, 4 needed"),
  list(label = "NULL", table = NULL, message = "0 entries, 4 needed"),
  list(label = "short character", table = c("0", "1"), message = "2 entries, 4 needed"),
  list(label = "short list", table = list(0L, 1L, 1L), message = "3 entries, 4 needed"),
  list(label = "list of vectors", table = list(0:1, 1:2, 0L, 1L), message = NA),
  list(label = "list holding a function", table = list(0L, mean, 1L, 0L), message = NA),
  list(label = "function", table = mean, message = NA),
  list(label = "environment", table = globalenv(), message = NA),
  list(label = "symbol", table = quote(x), message = NA)
)

expect_refused <- function(routine, args, message, label) {
  call <- function() suppressWarnings(do.call(native, c(list(routine), args), quote = TRUE))
  if (is.na(message)) expect_error(call(), label = label)
  else expect_error(call(), message, fixed = TRUE, label = label)
}

expect_usable <- function(routine, label) {
  entry <- routines[[routine]]
  expect_identical(do.call(native, c(list(routine), entry$good, list(2L))), entry$answer,
                   label = paste(label, "then a correct call"))
}

test_that("bad variable counts, tables and argument lists give R errors and leave the session usable", {
  for (routine in names(routines)) {
    entry <- routines[[routine]]
    for (case in bad_counts) {
      label <- sprintf("%s with n %s", routine, case$label)
      expect_refused(routine, c(entry$good, list(case$n)), case$message, label)
      expect_usable(routine, label)
    }
    for (position in seq_len(entry$tables)) for (case in bad_tables) {
      label <- sprintf("%s with table %d %s", routine, position, case$label)
      args <- entry$good
      args[position] <- list(case$table)
      expect_refused(routine, c(args, list(2L)), case$message, label)
      expect_usable(routine, label)
    }
    # A short table must be refused before anything is allocated for a large n.
    label <- sprintf("%s with a short table at n = 30", routine)
    expect_refused(routine, c(entry$good, list(30L)), "4 entries, 1073741824 needed for n = 30", label)
    # Too few or too many arguments, and an empty one.
    label <- sprintf("%s with a missing argument", routine)
    expect_refused(routine, entry$good, NA, label)
    expect_refused(routine, c(entry$good, list(2L, 2L)), NA, label)
    expect_error(eval(as.call(c(list(quote(native), routine), entry$good, list(quote(expr = ))))),
                 label = label)
    wrapper <- function(table, n) native(routine, table, n)
    if (entry$tables == 1) expect_error(wrapper(n = 2L), "missing", label = label)
    expect_usable(routine, label)
  }
})

test_that("arguments of other types that coerce to integers are taken as their integer values", {
  coercible <- list(
    double = c(0, 1, 1, 0), logical = c(FALSE, TRUE, TRUE, FALSE),
    character = c("0", "1", "1", "0"), list = list(0L, 1, TRUE, 0L), raw = as.raw(c(0, 1, 1, 0))
  )
  for (routine in names(routines)) {
    entry <- routines[[routine]]
    for (type in names(coercible)) {
      value <- coercible[[type]]
      as_int <- as.integer(unlist(value))
      args <- rep(list(value), entry$tables)
      expected <- do.call(native, c(list(routine), rep(list(as_int), entry$tables), list(2L)))
      expect_identical(do.call(native, c(list(routine), args, list(c(2, 7)))), expected,
                       label = paste(routine, "with", type, "arguments"))
    }
  }
})

test_that("results survive a garbage collection at every allocation", {
  set.seed(6)
  odd <- c(0, 1, 2, -1, -2147483647, 2147483647, NA)
  n <- 6
  table <- as.double(sample(odd, 2^n, replace = TRUE))
  other <- as.double(sample(odd, 2^n, replace = TRUE))
  bits <- as.double(sample(0:1, 2^n, replace = TRUE))
  calls <- list(
    list("walshTransform", table), list("walshTransform", bits),
    list("mobiusTransform", table), list("mobiusTransform", bits),
    list("degree", table), list("add", table, other), list("multiply", table, other),
    list("algebraicImmunity", bits)
  )
  for (call in calls) {
    # Doubles make the coercion allocate, so a missing protection shows up.
    reference <- do.call(native, c(lapply(call, function(a) if (is.double(a)) as.integer(a) else a),
                                        list(as.integer(n))))
    # Built beforehand, so that the tortured stretch holds little besides the call.
    prepared <- as.call(c(list(quote(.Call)), call, list(n), list(PACKAGE = "vantrix")))
    gctorture(TRUE)
    tortured <- eval(prepared)
    gctorture(FALSE)
    expect_identical(tortured, reference, label = paste(call[[1]], "under gctorture"))
  }
})

# A long computation interrupted in a child session, twice: each time the
# child must see R's own interrupt condition while the call runs, through a
# try() that must not swallow it, and go on to answer a correct call. Memory
# must not grow from one round to the next; where the call's memory is one
# large block (`returned`), the child's resident size must also fall back to
# what it was before the first call.
interrupt_child <- function(setup, call, returned) {
  rounds <- 2
  child <- start_child(c(
    child_memory_code, setup,
    "invisible(gc()); before <- proc_status_mib('VmRSS')",
    sprintf("for (round in seq_len(%d)) {", rounds),
    "  writeLines(as.character(round), paste0(ready_file, '.tmp'))",
    "  file.rename(paste0(ready_file, '.tmp'), ready_file)",
    sprintf("  outcome <- tryCatch({ value <- try(%s, silent = TRUE)", call),
    "    if (inherits(value, 'try-error')) paste('try caught:', value) else 'finished' },",
    "    interrupt = function(e) 'interrupt', error = function(e) paste('error:', conditionMessage(e)))",
    "  if (exists('value')) rm(value)",
    "  invisible(gc()); after <- proc_status_mib('VmRSS')",
    "  cat(sprintf('outcome %d: %s\n', round, gsub('\n', ' ', outcome)))",
    "  cat(sprintf('resident %d: %.1f\n', round, after - before))",
    "}",
    "good <- .Call('walshTransform', c(0L, 1L, 1L, 0L), 2L, PACKAGE = 'vantrix')",
    "cat(sprintf('usable: %s\n', identical(good, c(0L, 0L, 0L, 4L))))"
  ))
  on.exit(stop_child(child))
  for (round in seq_len(rounds)) {
    deadline <- Sys.time() + 120
    while (read_first_line(child$ready) != round && Sys.time() < deadline) Sys.sleep(0.02)
    Sys.sleep(0.2)
    pid <- child_pid(child)
    if (!is.na(pid)) tools::pskill(pid, tools::SIGINT)
  }
  result <- finish_child(child, timeout = 120)
  expect_identical(result$status, 0L, label = paste(c("child exit status; output:", result$output), collapse = "\n"))
  resident <- vapply(seq_len(rounds), function(r) as.numeric(child_report(result, paste("resident", r))), 0)
  for (round in seq_len(rounds)) expect_identical(child_report(result, paste("outcome", round)), "interrupt")
  expect_lt(resident[rounds] - resident[1], 64)
  if (returned) expect_lt(resident[rounds], 64)
  expect_identical(child_report(result, "usable"), "TRUE")
}

test_that("an interrupted Walsh transform leaves R running with its memory freed", {
  skip_without_child_r()
  skip_above_n(28)
  # A GiB of spectrum to fill: seconds of work, interrupted well before the end.
  interrupt_child("x <- integer(2^28)", ".Call('walshTransform', x, 28L, PACKAGE = 'vantrix')",
                  returned = TRUE)
})

test_that("an interrupted algebraic immunity leaves R running with its memory freed", {
  skip_without_child_r()
  # A random balanced function of 19 variables: about twenty seconds of work.
  immunity_input <- "set.seed(1017); x <- sample(rep(0:1, 2^18))"
  # Its scratch is many heap blocks, which the allocator may keep for reuse.
  interrupt_child(immunity_input, ".Call('algebraicImmunity', x, 19L, PACKAGE = 'vantrix')",
                  returned = FALSE)
})

test_that("an error raised by an interrupt handler during a long call is that error", {
  skip_without_child_r()
  child <- start_child(c(
    "set.seed(1017); x <- sample(rep(0:1, 2^18))",
    "writeLines('1', paste0(ready_file, '.tmp')); file.rename(paste0(ready_file, '.tmp'), ready_file)",
    "outcome <- tryCatch(withCallingHandlers(",
    "  { .Call('algebraicImmunity', x, 19L, PACKAGE = 'vantrix'); 'finished' },",
    "  interrupt = function(i) stop('raised by a handler')),",
    "  interrupt = function(i) 'interrupt', error = function(e) conditionMessage(e))",
    "cat(sprintf('outcome: %s\\n', outcome))",
    "good <- .Call('algebraicImmunity', c(0L, 0L, 0L, 1L, 0L, 1L, 1L, 1L), 3L, PACKAGE = 'vantrix')",
    "cat(sprintf('usable: %s\\n', identical(good, 2L)))"
  ))
  on.exit(stop_child(child))
  deadline <- Sys.time() + 120
  while (read_first_line(child$ready) != "1" && Sys.time() < deadline) Sys.sleep(0.02)
  Sys.sleep(0.5)
  pid <- child_pid(child)
  if (!is.na(pid)) tools::pskill(pid, tools::SIGINT)
  result <- finish_child(child, timeout = 120)
  expect_identical(result$status, 0L, label = paste(c("child exit status; output:", result$output), collapse = "\n"))
  expect_identical(child_report(result, "outcome"), "raised by a handler")
  expect_identical(child_report(result, "usable"), "TRUE")
})

test_that("an interrupted iterative algebraic immunity leaves R running with its memory freed", {
  skip_without_child_r()
  # The same function by block Lanczos: seconds of transforms.
  immunity_input <- "set.seed(1017); x <- sample(rep(0:1, 2^18)); options(vantrix.immunity_method = 'iterative')"
  interrupt_child(immunity_input, ".Call('algebraicImmunity', x, 19L, PACKAGE = 'vantrix')",
                  returned = FALSE)
})

test_that("a time limit reached inside a long call is R's own time-limit error", {
  skip_without_child_r()
  # About twenty seconds of work (see above), stopped after one.
  child <- start_child(c(
    child_memory_code,
    "set.seed(1017); x <- sample(rep(0:1, 2^18))",
    "invisible(gc()); before <- proc_status_mib('VmRSS')",
    "started <- Sys.time()",
    # One top-level expression: a transient limit ends with the one it is set in.
    "outcome <- local({",
    "  setTimeLimit(elapsed = 1, transient = TRUE)",
    "  tryCatch({ .Call('algebraicImmunity', x, 19L, PACKAGE = 'vantrix'); 'finished' },",
    "    interrupt = function(e) 'interrupt', error = function(e) conditionMessage(e))",
    "})",
    "setTimeLimit()",
    "cat(sprintf('seconds: %.1f\\n', as.double(Sys.time() - started, units = 'secs')))",
    "invisible(gc()); after <- proc_status_mib('VmRSS')",
    "cat(sprintf('outcome: %s\\n', outcome))",
    "cat(sprintf('resident: %.1f\\n', after - before))",
    "good <- .Call('algebraicImmunity', c(0L, 0L, 0L, 1L, 0L, 1L, 1L, 1L), 3L, PACKAGE = 'vantrix')",
    "cat(sprintf('usable: %s\\n', identical(good, 2L)))"
  ))
  on.exit(stop_child(child))
  result <- finish_child(child, timeout = 120)
  expect_identical(result$status, 0L, label = paste(c("child exit status; output:", result$output), collapse = "\n"))
  expect_identical(child_report(result, "outcome"), "reached elapsed time limit")
  expect_lt(as.numeric(child_report(result, "seconds")), 5)
  expect_lt(as.numeric(child_report(result, "resident")), 64)
  expect_identical(child_report(result, "usable"), "TRUE")
})

test_that("allocations the machine cannot satisfy end in R errors", {
  skip_without_child_r()
  skip_if(mapped_into_session("libasan"), "the sanitizer runtime needs an unlimited address space")
  skip_if_not(nzchar(Sys.which("prlimit")), "prlimit not found")
  # The outer `ulimit -v` caps the child at 2 GiB whatever happens; inside,
  # the child lowers its own address-space limit to just above what it holds,
  # leaving room for the result vector but not for the kernel's scratch (or
  # not even for the result). A fixed mmap threshold makes every large block
  # a fresh mapping, so a block freed earlier cannot be reused.
  child <- start_child(c(
    child_memory_code,
    "limit <- function(extra_mib) {",
    "  invisible(gc())",
    "  bytes <- if (is.na(extra_mib)) 2^31 else (proc_status_mib('VmSize') + extra_mib) * 2^20",
    "  stopifnot(system2('prlimit', c('--pid', Sys.getpid(), sprintf('--as=%.0f:', bytes))) == 0)",
    "}",
    "attempt <- function(expr) tryCatch({",
    "  value <- expr",
    "  if (identical(range(value), c(0L, 0L))) 'zeros' else 'wrong result'",
    "}, error = function(e) conditionMessage(e))",
    "x <- integer(2^26)",
    "limit(256 + 4)",
    "cat(sprintf('multiply scratch: %s\\n', attempt(.Call('multiply', x, x, 26L, PACKAGE = 'vantrix'))))",
    "limit(256 + 4)",
    "cat(sprintf('mobius scratch: %s\\n', attempt(.Call('mobiusTransform', x, 26L, PACKAGE = 'vantrix'))))",
    "limit(256 + 4)",
    "failure <- tryCatch(.Call('multiply', x, x, 26L, PACKAGE = 'vantrix'), vantrix_error = function(e) class(e)[1])",
    "cat(sprintf('scratch class: %s\\n', if (is.character(failure)) failure else 'answered'))",
    "limit(64)",
    "cat(sprintf('walsh result: %s\\n', attempt(.Call('walshTransform', x, 26L, PACKAGE = 'vantrix'))))",
    "rm(x)",
    "limit(16)",
    "good <- .Call('multiply', c(0L, 1L, 0L, 0L), c(0L, 0L, 1L, 0L), 2L, PACKAGE = 'vantrix')",
    "cat(sprintf('usable: %s\\n', identical(good, c(0L, 0L, 0L, 1L))))",
    "limit(NA)",
    "cat(sprintf('after: %s\\n', attempt(.Call('mobiusTransform', integer(2^20), 20L, PACKAGE = 'vantrix'))))"
  ), shell = "ulimit -v 2097152; export MALLOC_MMAP_THRESHOLD_=65536;")
  on.exit(stop_child(child))
  result <- finish_child(child, timeout = 60)
  expect_identical(result$status, 0L, label = paste(c("child exit status; output:", result$output), collapse = "\n"))
  # A kernel that manages without scratch may answer instead, correctly.
  expect_match(child_report(result, "multiply scratch"), "^(cannot allocate|zeros$)")
  expect_match(child_report(result, "mobius scratch"), "^(cannot allocate|zeros$)")
  expect_match(child_report(result, "walsh result"), "^cannot allocate")
  expect_match(child_report(result, "scratch class"), "^(vantrix_error_memory|answered)$")
  expect_identical(child_report(result, "usable"), "TRUE")
  expect_identical(child_report(result, "after"), "zeros")
})
