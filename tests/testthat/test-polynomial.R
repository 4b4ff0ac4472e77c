test_that("the sum agrees with wrapped 32-bit arithmetic on random vectors", {
  set.seed(401)
  for (n in 0:10) {
    f <- random_table(n, 0.4)
    g <- random_table(n, 0.4)
    expect_identical(native("add", f, g, n), ref_add(f, g, n), info = paste("n =", n))
  }
})

test_that("the sum wraps around and keeps the sign of the remainder", {
  imax <- .Machine$integer.max
  cases <- data.frame(
    f = c(0L, 0L, 1L, 1L, 2L, -1L, -3L, -2L, imax, imax, NA, NA, NA, imax),
    g = c(0L, 1L, 0L, 1L, 1L, 0L, 0L, 0L, 2L, 1L, 1L, NA, 0L, imax),
    sum = c(0L, 1L, 1L, 0L, 1L, -1L, -1L, 0L, -1L, 0L, -1L, 0L, 0L, 0L)
  )
  for (i in seq_len(nrow(cases))) {
    expect_identical(native("add", cases$f[i], cases$g[i], 0L), cases$sum[i],
                     info = paste(cases$f[i], "+", cases$g[i]))
  }
  v <- random_table(7, 0.5)
  expect_identical(native("add", v, v, 7L), integer(128))
})

test_that("the product agrees with the plain pair loop on random vectors", {
  set.seed(501)
  for (n in 0:7) {
    for (odd in c(0, 0.3)) {
      f <- random_table(n, odd)
      g <- random_table(n, odd)
      g[runif(length(g)) < 0.3] <- 0L
      expect_identical(native("multiply", f, g, n), ref_multiply(f, g, n),
                       info = paste("n =", n, "odd =", odd))
    }
  }
})

test_that("the product has the known values", {
  cases <- list(
    list(f = 1L, g = 1L, n = 0, p = 1L),
    list(f = 5L, g = -1L, n = 0, p = 1L),
    list(f = 1L, g = 0L, n = 0, p = 0L),
    list(f = c(1L, 1L, 0L, 0L), g = c(0L, 1L, 1L, 0L), n = 2, p = c(0L, 0L, 1L, 1L)),
    list(f = c(2L, -1L, 0L, 0L), g = c(0L, 1L, 1L, 0L), n = 2, p = c(0L, 0L, 1L, 1L)),
    list(f = c(0L, 1L, 0L, 0L), g = c(0L, 1L, 0L, 0L), n = 2, p = c(0L, 1L, 0L, 0L)),
    list(f = c(0L, 1L, 1L, 0L), g = c(0L, 1L, 1L, 0L), n = 2, p = c(0L, 1L, 1L, 0L))
  )
  for (case in cases) expect_identical(native("multiply", case$f, case$g, case$n), case$p)
})

test_that("the product's truth table is the AND of the factors' at larger n", {
  set.seed(502)
  for (n in test_sizes(c(9, 14, 20))) {
    f <- random_table(n)
    g <- random_table(n)
    p <- native("multiply", f, g, n)
    tf <- native("mobiusTransform", f, n)
    tg <- native("mobiusTransform", g, n)
    expect_identical(native("mobiusTransform", p, n), tf * tg)
    expect_identical(native("multiply", g, f, n), p)
    one <- c(1L, integer(2^n - 1))
    expect_identical(native("multiply", one, f, n), f)
  }
})
