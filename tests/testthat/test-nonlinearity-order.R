test_that("the nonlinearity of every order matches every codeword for n <= 4", {
  set.seed(5)
  for (n in 0:4) {
    codes <- lapply(0:n, function(r) ref_reed_muller(n, r))
    for (kind in names(tables <- random_tables_of_each_kind(n))) {
      tt <- tables[[kind]]
      for (r in 0:n) {
        expect_identical(nonlinearity_of_order(fn(tt), r),
                         ref_nonlinearity_of_order(tt, n, r, codes[[r + 1L]]),
                         label = sprintf("%s function, n = %d, order %d", kind, n, r))
      }
      expect_identical(nonlinearity_of_order(fn(tt), n + 3), 0L)
    }
  }
})

test_that("the nonlinearity of order 2 matches every codeword at n = 5", {
  set.seed(6)
  code <- ref_reed_muller(5, 2)
  tables <- c(random_tables_of_each_kind(5), random_tables_of_each_kind(5),
              list(cubic = truth_table(from_polynomial("x1x2x3 + x4x5"))))
  for (i in seq_along(tables)) {
    expect_identical(nonlinearity_of_order(fn(tables[[i]]), 2),
                     ref_nonlinearity_of_order(tables[[i]], 5, 2, code),
                     label = sprintf("%s function", names(tables)[i]))
  }
})

test_that("searches beyond the references are invariant under the code and monotone", {
  set.seed(8)
  cases <- list(c(n = 6, r = 2), c(n = 6, r = 3), c(n = 7, r = 2), c(n = 7, r = 4),
                c(n = 8, r = 6), c(n = 12, r = 10), c(n = 12, r = 11))
  for (case in cases) {
    n <- case[["n"]]
    r <- case[["r"]]
    f <- random_boolean_function(n)
    d <- nonlinearity_of_order(f, r)
    # Adding a random function of degree <= r moves f within its coset.
    x <- ref_inputs(n)
    masks <- x[bit_count(x) <= r]
    pick <- masks[sample(length(masks), min(length(masks), 12L))]
    p <- Reduce(bitwXor, lapply(pick, function(m) as.integer(bitwAnd(x, m) == m)), integer(2^n))
    g <- fn(bitwXor(truth_table(f), p))
    label <- sprintf("n = %d, order %d", n, r)
    expect_identical(nonlinearity_of_order(g, r), d, label = label)
    expect_lte(d, nonlinearity_of_order(f, 1L), label = label)
    # A function of degree exactly r + 1 made of one monomial is 2^(n-r-1) away.
    mono <- fn(as.integer(bitwAnd(x, 2^(r + 1) - 1) == 2^(r + 1) - 1))
    expect_identical(nonlinearity_of_order(mono, r), as.integer(2^(n - r - 1)), label = label)
  }
})

test_that("order 1 is the nonlinearity, order 0 the distance to constants", {
  set.seed(9)
  for (n in c(0, 1, 5, 9, 13)) {
    f <- random_boolean_function(n)
    expect_identical(nonlinearity_of_order(f, 1), nonlinearity(f))
    w <- hamming_weight(f)
    expect_identical(nonlinearity_of_order(f, 0), as.integer(min(w, 2^n - w)))
  }
})

test_that("bad orders and searches too large are classed errors", {
  f <- random_boolean_function(5)
  for (order in list(-1, 1.5, NA, "2", c(1, 2))) {
    expect_error(nonlinearity_of_order(f, order), class = "vantrix_error_value")
  }
  expect_error(nonlinearity_of_order(random_boolean_function(7), 3), class = "vantrix_error_size")
  expect_error(nonlinearity_of_order(random_boolean_function(7), 3), "2^56 cosets or 2^64 syndromes",
               fixed = TRUE)
  expect_error(nonlinearity_of_order(random_boolean_function(8), 2), class = "vantrix_error_size")
  expect_error(nonlinearity_of_order(1:4, 2), class = "vantrix_error_type")
})
