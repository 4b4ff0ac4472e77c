test_that("the Walsh spectrum agrees with the plain butterfly on random tables", {
  set.seed(101)
  for (n in 0:10) {
    for (odd in c(0, 0.3)) {
      tt <- random_table(n, odd)
      expect_identical(native("walshTransform", tt, n), ref_walsh(tt, n), info = paste("n =", n))
    }
  }
})

test_that("the Walsh spectrum has the known values", {
  cases <- list(
    list(tt = 0L, n = 0, w = 1L),
    list(tt = 3L, n = 0, w = -1L),
    list(tt = c(1L, 0L), n = 1, w = c(0L, -2L)),
    list(tt = c(0L, 2L, -1L, 0L), n = 2, w = c(0L, 0L, 0L, 4L)),
    list(tt = c(NA, 0L, 0L, 0L), n = 2, w = c(2L, -2L, -2L, -2L)),
    list(tt = c(0L, 1L, 1L, 1L, 0L, 0L, 1L, 0L), n = 3, w = c(0L, 0L, 4L, 4L, -4L, 4L, 0L, 0L)),
    list(tt = c(1L, 0L, 0L, 1L, 0L, 1L, 1L, 0L), n = 3, w = c(0L, 0L, 0L, 0L, 0L, 0L, 0L, -8L)),
    list(tt = rep(0L, 64), n = 6, w = c(64L, rep(0L, 63))),
    list(tt = rep(1L, 64), n = 6, w = c(-64L, rep(0L, 63)))
  )
  for (case in cases) expect_identical(native("walshTransform", case$tt, case$n), case$w)
})

test_that("the Walsh spectrum satisfies Parseval at sizes the unit tests do not reach", {
  set.seed(102)
  for (n in c(12, 16)) {
    w <- native("walshTransform", random_table(n, 0.2), n)
    expect_equal(sum(as.double(w)^2), 4^n)
  }
})

test_that("the Moebius transform agrees with the rotating passes on random vectors", {
  set.seed(201)
  for (n in 0:10) {
    for (odd in c(0, 0.05, 0.5)) {
      v <- random_table(n, odd)
      expect_identical(native("mobiusTransform", v, n), ref_mobius(v, n),
                       info = paste("n =", n, "odd =", odd))
    }
  }
})

test_that("the Moebius transform has the known values", {
  cases <- list(
    list(v = 5L, n = 0, r = 5L),
    list(v = NA_integer_, n = 0, r = NA_integer_),
    list(v = c(5L, 5L), n = 1, r = c(5L, 0L)),
    list(v = c(5L, 0L), n = 1, r = c(5L, 1L)),
    list(v = c(1L, 0L, 0L, 0L), n = 2, r = c(1L, 1L, 1L, 1L)),
    list(v = c(1L, 1L, 1L, 1L), n = 2, r = c(1L, 0L, 0L, 0L)),
    list(v = c(1L, 2L, 3L, 4L), n = 2, r = c(1L, 1L, 1L, 0L)),
    list(v = c(2L, 3L, 2L, 2L), n = 2, r = c(2L, 1L, 0L, 1L)),
    list(v = c(0L, 1L, 1L, 1L, 0L, 0L, 1L, 0L), n = 3, r = c(0L, 1L, 1L, 1L, 0L, 1L, 0L, 0L)),
    list(v = c(0L, 1L, 1L, 1L, 0L, 1L, 0L, 0L), n = 3, r = c(0L, 1L, 1L, 1L, 0L, 0L, 1L, 0L))
  )
  for (case in cases) expect_identical(native("mobiusTransform", case$v, case$n), case$r)
})

test_that("the Moebius transform is its own inverse on 0/1 vectors", {
  set.seed(202)
  for (n in c(0:8, 13, 17)) {
    v <- random_table(n)
    expect_identical(native("mobiusTransform", native("mobiusTransform", v, n), n), v)
  }
})

test_that("the degree agrees with the plain scan on random vectors", {
  set.seed(301)
  for (n in 0:10) {
    for (density in c(0.5, 0.02)) {
      v <- random_table(n, 0.2)
      v[runif(length(v)) > density] <- 0L
      expect_identical(native("degree", v, n), ref_degree(v, n), info = paste("n =", n))
    }
  }
})

test_that("the degree has the known values", {
  cases <- list(
    list(v = 1L, n = 0, d = 0L), list(v = 0L, n = 0, d = 0L),
    list(v = c(1L, 1L), n = 1, d = 1L), list(v = c(1L, 0L), n = 1, d = 0L),
    list(v = c(0L, 1L, 1L, 1L), n = 2, d = 2L),
    list(v = c(1L, 0L, 0L, 0L), n = 2, d = 0L), list(v = c(0L, 0L, 0L, 0L), n = 2, d = 0L),
    list(v = c(0L, 1L, 1L, 1L, 0L, 1L, 0L, 0L), n = 3, d = 2L),
    list(v = c(0L, 0L, 0L, 7L, 0L, -1L, 0L, 0L), n = 3, d = 2L),
    list(v = c(0L, 0L, 0L, 0L, 0L, 0L, NA, 0L), n = 3, d = 2L),
    list(v = c(rep(0L, 1023), 1L), n = 10, d = 10L),
    list(v = c(0L, 1L, rep(0L, 1022)), n = 10, d = 1L)
  )
  for (case in cases) expect_identical(native("degree", case$v, case$n), case$d)
})
