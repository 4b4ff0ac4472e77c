# The functions analysed in vignettes/filter-functions.Rmd, with the figures
# the vignette states for them, so that neither the text nor the package can
# drift from the published descriptions.

# Truth tables as the papers print them (bit x of the number is f(x)).
published_filters <- data.frame(
  name = c("KeeLoq NLF", "Hitag2 fa", "Hitag2 fb", "Hitag2 fc", "Crypto-1 fa", "Crypto-1 fb",
           "Crypto-1 fc", "A5/1 majority"),
  hex = c("3A5C742E", "2C79", "6671", "7907287B", "26C7", "0DD3", "4457C3B3", "e8"),
  n = c(5L, 4L, 4L, 5L, 4L, 4L, 5L, 3L),
  degree = c(3L, 3L, 3L, 4L, 3L, 3L, 4L, 2L),
  algebraic_immunity = c(2L, 2L, 2L, 2L, 2L, 2L, 3L, 2L),
  nonlinearity = c(8L, 4L, 4L, 10L, 4L, 4L, 10L, 2L),
  resiliency = c(1L, 0L, 0L, 0L, 0L, 0L, 0L, 0L),
  stringsAsFactors = FALSE
)

test_that("the published filter functions keep their profiles", {
  fs <- boolean_function(published_filters$hex)
  p <- crypto_profile(fs)
  expect_equal(p$n, published_filters$n)
  expect_true(all(p$balanced))
  for (column in c("degree", "algebraic_immunity", "nonlinearity", "resiliency")) {
    expect_equal(p[[column]], published_filters[[column]], label = column)
  }
  expect_false(any(p$bent))
})

test_that("KeeLoq's NLF has the algebraic normal form Indesteege et al. print", {
  nlf <- boolean_function("3A5C742E")
  # Their variables a..e are the index bits from the most significant down:
  # a = x5, b = x4, c = x3, d = x2, e = x1.
  published <- from_polynomial(paste(
    "x2 + x1 + x5x3 + x5x1 + x4x3 + x4x1 + x3x2 + x2x1 + x5x2x1 + x5x3x1 + x5x4x2 + x5x4x3"))
  expect_true(nlf == published)
})

test_that("the Crypto-1 tables are the published Boolean formulas", {
  # Garcia et al. write the components as formulas in y0..y3 (y0..y4 for
  # fc); their tables read y0 as the most significant bit and the outputs
  # of fa and fb complemented, which fc's table absorbs.
  formula_table <- function(k, fun) {
    vapply(0:(2^k - 1), function(x) {
      y <- as.integer(intToBits(x))[k:1]  # y0 is the top bit of x
      as.integer(do.call(fun, as.list(as.logical(y))))
    }, integer(1))
  }
  fa <- function(y0, y1, y2, y3) xor(xor(y0 | y1, y0 & y3), y2 & (xor(y0, y1) | y3))
  fb <- function(y0, y1, y2, y3) xor((y0 & y1) | y2, xor(y0, y1) & (y2 | y3))
  fc <- function(y0, y1, y2, y3, y4) {
    xor(y0 | ((y1 | y4) & xor(y3, y4)), xor(y0, y1 & y3) & (xor(y2, y3) | (y1 & y4)))
  }
  expect_equal(truth_table(boolean_function("26C7")), 1L - formula_table(4, fa))
  expect_equal(truth_table(boolean_function("0DD3")), 1L - formula_table(4, fb))
  flipped <- function(...) fc(!..1, !..2, !..3, !..4, !..5)
  expect_equal(truth_table(boolean_function("4457C3B3")), formula_table(5, flipped))
})

test_that("Grain-128a's output function h has degree 3, as its designers state", {
  h <- from_polynomial("x1x2 + x3x4 + x5x6 + x7x8 + x1x5x9")
  p <- crypto_profile(h)
  expect_equal(p$degree, 3L)
  expect_equal(p$n, 9L)
  expect_equal(p$nonlinearity, 240L)
  expect_equal(p$algebraic_immunity, 3L)
  expect_false(p$balanced)
})

test_that("A5/1's majority is self-dual: complementing all three inputs complements it", {
  majority <- boolean_function("e8")
  expect_true(majority == from_polynomial("x1x2 + x1x3 + x2x3"))
  s <- linear_structures(majority)
  expect_equal(s$direction, c(0, 7))
  expect_equal(s$value, c(0, 1))
})

# The Carlet-Feng function of n variables: support {0, 1, a, ..., a^(2^(n-1) - 2)}
# for a primitive element a, in the polynomial basis of `modulus`.
carlet_feng <- function(n, modulus) {
  size <- 2^n
  e <- 1L
  support <- 0L
  for (i in seq_len(2^(n - 1) - 1)) {
    support <- c(support, e)
    e <- bitwShiftL(e, 1L)
    if (e >= size) e <- bitwXor(e, as.integer(modulus))
  }
  table <- integer(size)
  table[support + 1L] <- 1L
  boolean_function(table)
}

test_that("Carlet-Feng functions reach optimal immunity and the paper's degree and nonlinearity bound", {
  cases <- data.frame(n = c(8, 10, 12), modulus = c(0x11D, 0x409, 0x1053),
                      nonlinearity = c(112L, 478L, 1984L))
  for (i in seq_len(nrow(cases))) {
    n <- cases$n[i]
    # The modulus is primitive: the powers of a run through every nonzero element.
    powers <- Reduce(function(e, k) {
      e <- bitwShiftL(e, 1L)
      if (e >= 2^n) bitwXor(e, as.integer(cases$modulus[i])) else e
    }, seq_len(2^n - 2), accumulate = TRUE, 1L)
    expect_equal(sort(unlist(powers)), seq_len(2^n - 1), label = sprintf("powers, n = %d", n))
    p <- crypto_profile(carlet_feng(n, cases$modulus[i]))
    expect_true(p$balanced)
    expect_equal(p$algebraic_immunity, n / 2)
    expect_equal(p$degree, n - 1)
    bound <- 2^(n - 1) + 2^(n / 2) / pi * log(pi / (4 * (2^n - 1))) - 1
    expect_gte(p$nonlinearity, bound)
    expect_lt(p$nonlinearity, 2^(n - 1) - 2^(n / 2 - 1))
    expect_equal(p$nonlinearity, cases$nonlinearity[i])
  }
})
