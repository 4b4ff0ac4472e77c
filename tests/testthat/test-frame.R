# How every routine takes its arguments: coercion, lengths, the variable
# count, and the checks that stop a bad call before any work is done.

# The five routines whose references the frame tests compare with; the
# immunity has tests of its own.
frame_routines <- routines[c("walshTransform", "mobiusTransform", "degree", "add", "multiply")]

test_that("double and logical arguments reach the routines as integers", {
  set.seed(601)
  n <- 6
  for (name in names(frame_routines)) {
    ints <- replicate(frame_routines[[name]]$tables, random_table(n), simplify = FALSE)
    expected <- call_routine(name, ints, n)
    expect_identical(call_routine(name, lapply(ints, as.double), as.double(n)), expected, info = name)
    expect_identical(call_routine(name, lapply(ints, as.logical), n), expected, info = name)
  }
  # Doubles are truncated toward zero, as R's own coercion does.
  expect_identical(native("mobiusTransform", c(2.9, -1.5), 1.7), c(2L, 1L))
})

test_that("only the first 2^n entries and the first element of n are read", {
  set.seed(602)
  n <- 5
  for (name in names(frame_routines)) {
    ints <- replicate(frame_routines[[name]]$tables, random_table(n, 0.2), simplify = FALSE)
    longer <- lapply(ints, function(v) c(v, random_table(n + 1, 0.2)))
    expected <- frame_routines[[name]]$ref(ints, n)
    expect_identical(call_routine(name, longer, c(n, 99L, NA)), expected, info = name)
  }
})

test_that("arguments are never written, and one object may be passed twice", {
  set.seed(603)
  n <- 7
  for (name in names(frame_routines)) {
    ints <- replicate(frame_routines[[name]]$tables, random_table(n, 0.2), simplify = FALSE)
    copies <- lapply(ints, function(v) v + 0L)
    nv <- c(n, 3L)
    call_routine(name, ints, nv)
    expect_identical(ints, copies, info = name)
    expect_identical(nv, c(n, 3L))
  }
  v <- random_table(n, 0.5)
  expect_identical(native("add", v, v, n), native("add", v, v + 0L, n))
  expect_identical(native("multiply", v, v, n), native("multiply", v, v + 0L, n))
})

test_that("n = 0 gives one-entry results", {
  for (name in names(frame_routines)) {
    out <- call_routine(name, rep(list(1L), frame_routines[[name]]$tables), 0L)
    expect_length(out, 1)
  }
})

test_that("a bad variable count or a short vector is an R error naming it", {
  bad_n <- list(
    list(n = integer(0), msg = "empty"),
    list(n = NA_integer_, msg = "NA"),
    list(n = NA_real_, msg = "NA"),
    list(n = -1L, msg = "not -1"),
    list(n = 31L, msg = "not 31"),
    list(n = 1e10, msg = "NA"),
    list(n = .Machine$integer.max, msg = "not 2147483647")
  )
  for (name in names(frame_routines)) {
    vectors <- rep(list(0:3), frame_routines[[name]]$tables)
    for (case in bad_n) {
      expect_error(suppressWarnings(call_routine(name, vectors, case$n)),
                   paste0("`n` must be .*", case$msg), info = name)
    }
    short <- rep(list(0:2), frame_routines[[name]]$tables)
    expect_error(call_routine(name, short, 2L), "has 3 entries, 4 needed for n = 2", info = name)
    expect_error(call_routine(name, rep(list(integer(0)), frame_routines[[name]]$tables), 0L),
                 "has 0 entries, 1 needed", info = name)
  }
  expect_error(native("add", 0:3, 0:2, 2L), "second operand has 3 entries")
  expect_error(native("multiply", 0:2, 0:3, 2L), "first operand has 3 entries")
  expect_error(native("walshTransform", list(1:2, 3), 1L), "cannot be coerced")
  expect_error(native("degree", sum, 0L), "cannot coerce")
  expect_error(native("add", 1L, 1L, mean), "cannot coerce")
  expect_identical(native("walshTransform", c(0L, 1L), 1L), c(0L, 2L))
})
