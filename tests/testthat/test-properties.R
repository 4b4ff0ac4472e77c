
known_functions <- function() {
  list(
    majority3 = boolean_function("e8"),
    majority5 = boolean_function(as.integer(bit_count(0:31) >= 3)),
    inner_product4 = from_polynomial("x1x2 + x3x4"),
    inner_product6 = from_polynomial("x1x2 + x3x4 + x5x6"),
    parity4 = boolean_function("6996"),
    affine3 = from_polynomial("x1 + x3 + 1", n = 3),
    zero3 = boolean_function("00"),
    one4 = boolean_function("ffff"),
    zero0 = boolean_function(0L),
    x1 = boolean_function("2", n = 1),
    and2 = boolean_function("8"),
    and3 = boolean_function("80")
  )
}

# One row a function of known_functions(), one column a property.
known_values <- read.table(header = TRUE, stringsAsFactors = FALSE, text = "
  name            hamming_weight is_balanced algebraic_degree nonlinearity correlation_immunity resiliency is_bent algebraic_immunity
  majority3       4              TRUE        2                2            0                    0          FALSE   2
  majority5       16             TRUE        4                10           0                    0          FALSE   3
  inner_product4  6              FALSE       2                6            0                    -1         TRUE    2
  inner_product6  28             FALSE       2                28           0                    -1         TRUE    2
  parity4         8              TRUE        1                0            3                    3          FALSE   1
  affine3         4              TRUE        1                0            1                    1          FALSE   1
  zero3           0              FALSE       0                0            3                    -1         FALSE   0
  one4            16             FALSE       0                0            4                    -1         FALSE   0
  zero0           0              FALSE       0                0            0                    -1         TRUE    0
  x1              1              TRUE        1                0            0                    0          FALSE   1
  and2            1              FALSE       2                1            0                    -1         TRUE    1
  and3            1              FALSE       3                1            0                    -1         FALSE   1
")

property_functions <- list(
  hamming_weight = hamming_weight, is_balanced = is_balanced,
  algebraic_degree = algebraic_degree, nonlinearity = nonlinearity,
  correlation_immunity = correlation_immunity, resiliency = resiliency, is_bent = is_bent
)

test_that("known functions have their known properties", {
  fs <- known_functions()
  for (i in seq_len(nrow(known_values))) {
    name <- known_values$name[i]
    for (property in names(property_functions)) {
      expect_identical(property_functions[[property]](fs[[name]]), known_values[[property]][i],
                       label = paste(name, property))
    }
  }
})

test_that("known functions have their known algebraic immunity", {
  fs <- known_functions()
  for (i in seq_len(nrow(known_values))) {
    name <- known_values$name[i]
    expect_identical(algebraic_immunity(fs[[name]]), known_values$algebraic_immunity[i], label = name)
  }
})

test_that("every property agrees with its literal definition on random functions", {
  set.seed(21)
  for (n in 0:7) {
    for (tt in random_resilient_tables(n, 6)) {
      f <- boolean_function(tt)
      label <- sprintf("n = %d, %s", n, to_hex(f))
      expect_identical(hamming_weight(f), sum(tt), label = label)
      expect_identical(is_balanced(f), 2 * sum(tt) == 2^n, label = label)
      expect_identical(algebraic_degree(f), ref_degree_of_table(tt, n), label = label)
      expect_identical(nonlinearity(f), ref_nonlinearity(tt, n), label = label)
      expect_identical(correlation_immunity(f), ref_correlation_immunity(tt, n), label = label)
      expect_identical(resiliency(f), ref_resiliency(tt, n), label = label)
      expect_identical(is_bent(f), ref_is_bent(tt, n), label = label)
      expect_identical(walsh_spectrum(f), ref_walsh_sum(tt, n), label = label)
    }
  }
})

test_that("bent functions of the Maiorana-McFarland kind are found bent", {
  set.seed(22)
  for (m in 1:4) {
    n <- 2L * m
    x <- 0:(2^n - 1)
    low <- bitwAnd(x, 2^m - 1)
    high <- bitwShiftR(x, m)
    perm <- sample(0:(2^m - 1))
    g <- sample(0:1, 2^m, replace = TRUE)
    # f(x, y) = x . pi(y) + g(y) is bent for any permutation pi.
    tt <- (bit_count(bitwAnd(low, perm[high + 1L])) + g[high + 1L]) %% 2L
    f <- boolean_function(tt)
    expect_true(is_bent(f))
    expect_identical(nonlinearity(f), as.integer(2^(n - 1) - 2^(m - 1)))
    # One flipped entry moves every W(u) by 2, off +-2^m.
    flipped <- tt
    at <- sample(2^n, 1)
    flipped[at] <- 1L - flipped[at]
    expect_false(is_bent(boolean_function(flipped)))
  }
})

test_that("the spectrum summary routine matches a literal spectrum, odd entries included", {
  set.seed(23)
  odd <- c(-1L, 2L, NA_integer_, .Machine$integer.max, -.Machine$integer.max, 7L)
  for (n in 0:9) {
    for (trial in 1:3) {
      tt <- sample(0:1, 2^n, replace = TRUE)
      if (trial > 1) {
        at <- sample(2^n, max(1, 2^n %/% 5))
        tt[at] <- sample(odd, length(at), replace = TRUE)
      }
      expect_identical(.Call("walshSummary", tt, n, PACKAGE = "vantrix"),
                       as.integer(ref_walsh_summary(tt, n)), label = sprintf("n = %d", n))
    }
  }
  # Entries past 2^n are not read; doubles and a longer n vector are coerced.
  tt <- c(sample(0:1, 64, replace = TRUE), NA, 5L)
  expect_identical(.Call("walshSummary", tt, c(6, 99), PACKAGE = "vantrix"),
                   as.integer(ref_walsh_summary(tt, 6L)))
  expect_identical(.Call("walshSummary", as.double(tt[1:64]), 6L, PACKAGE = "vantrix"),
                   as.integer(ref_walsh_summary(tt, 6L)))
})

test_that("the spectrum summary finds a lone coefficient wherever it lies", {
  # A parity x_S + c has W(S) = +-2^n and W(u) = 0 elsewhere: its immunity
  # order is |S| - 1, found only by reaching entry S.
  set.seed(26)
  x <- 0:(2^12 - 1)
  for (s in c(0L, 1L, 2^11, 2^12 - 1L, sample(2^12 - 1L, 8))) {
    for (c in 0:1) {
      tt <- (bit_count(bitwAnd(x, s)) + c) %% 2L
      w_s <- if (c == 0L) 2L^12L else -2L^12L
      expected <- c(2L^12L, if (s == 0L) w_s else 0L,
                    if (s == 0L) 12L else bit_count(s) - 1L)
      expect_identical(.Call("walshSummary", tt, 12L, PACKAGE = "vantrix"), as.integer(expected),
                       label = sprintf("S = %d, c = %d", s, c))
    }
  }
})

test_that("the spectrum summary routine refuses what it cannot read", {
  expect_error(.Call("walshSummary", integer(63), 6L, PACKAGE = "vantrix"), "63 entries, 64 needed")
  expect_error(.Call("walshSummary", 0L, 31L, PACKAGE = "vantrix"), "from 0 to 30")
  expect_error(.Call("walshSummary", 0L, -1L, PACKAGE = "vantrix"), "from 0 to 30")
  expect_error(.Call("walshSummary", 0L, NA_integer_, PACKAGE = "vantrix"), "not NA")
  expect_error(.Call("walshSummary", 0L, integer(0), PACKAGE = "vantrix"), "empty")
})

test_that("the properties obey Parseval, their bounds, and complementation", {
  set.seed(24)
  for (n in 1:10) {
    for (tt in random_resilient_tables(n, 4)) {
      f <- boolean_function(tt)
      w <- walsh_spectrum(f)
      label <- sprintf("n = %d, %s", n, to_hex(f))
      expect_identical(sum(as.double(w)^2), 4^n, label = label)
      expect_identical(w[1], as.integer(2^n - 2 * hamming_weight(f)), label = label)
      nl <- nonlinearity(f)
      expect_true(nl >= 0 && nl <= 2^(n - 1) - 2^(n / 2 - 1), label = label)
      ci <- correlation_immunity(f)
      res <- resiliency(f)
      deg <- algebraic_degree(f)
      expect_true(res == -1L || res == ci, label = label)
      expect_identical(res >= 0L, is_balanced(f), label = label)
      # Siegenthaler: order m immunity caps the degree at n - m, and at
      # n - m - 1 for m-resilient functions with m <= n - 2.
      if (ci >= 1L && ci < n) expect_lte(deg, n - ci, label = label)
      if (res >= 0L && res <= n - 2L) expect_lte(deg, n - res - 1L, label = label)
      g <- !f
      expect_identical(c(nonlinearity(g), correlation_immunity(g), resiliency(g),
                         algebraic_degree(g), hamming_weight(g)),
                       c(nl, ci, res, deg, as.integer(2^n) - hamming_weight(f)), label = label)
      expect_identical(is_bent(g), is_bent(f), label = label)
    }
  }
})

test_that("the algebraic immunity stays within its bounds and under complement", {
  set.seed(25)
  for (n in 0:9) {
    for (tt in random_resilient_tables(n, 3)) {
      f <- boolean_function(tt)
      ai <- algebraic_immunity(f)
      expect_true(ai >= 0L && ai <= ceiling(n / 2) && ai <= algebraic_degree(f))
      expect_identical(algebraic_immunity(!f), ai)
      expect_identical(ai == 0L, f == 0 || f == 1)
    }
  }
})

test_that("properties refuse what is not a boolean_function", {
  for (p in c(property_functions, walsh_spectrum = walsh_spectrum,
              algebraic_immunity = algebraic_immunity)) {
    expect_error(p(c(0, 1, 1, 0)), class = "vantrix_error_type")
    expect_error(p("e8"), class = "vantrix_error_type")
  }
  damaged <- list(structure(list(table = c(0L, 1L, 1L), n = 2L), class = "boolean_function"),
                  structure(list(table = c(0, 1, 1, 0), n = 2L), class = "boolean_function"),
                  structure(list(table = c(0L, 1L), n = NA_integer_), class = "boolean_function"),
                  structure(list(0L, 0L), class = "boolean_function"))
  for (f in damaged) {
    expect_error(nonlinearity(f), "damaged", class = "vantrix_error_type")
    expect_error(f + f, "damaged", class = "vantrix_error_type")
    expect_error(to_hex(f), "damaged", class = "vantrix_error_type")
  }
  expect_identical(algebraic_immunity(boolean_function(integer(2^17))), 0L)
})
