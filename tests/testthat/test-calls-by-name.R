# Anyone can call a registered routine by its name, with whatever arguments:
# `.Call("censusChunk", ..., PACKAGE = "vantrix")`. The exported functions
# check their arguments before they call; a routine must still answer every
# other caller with a value or an R error, never a crash, a read or write
# outside a vector, a shift out of range or a protection left behind.

census_chunk_call <- function(n = 3L, count = 10, balanced = FALSE, seed = 1:7, first = 0, which = 0:2) {
  native("censusChunk", n, count, balanced, seed, first, which)
}

test_that("a census chunk refuses an n, a count, a first table or codes outside their ranges", {
  cases <- list(
    list(n = -1L), list(n = 64L), list(n = 31L), list(n = NA_integer_), list(n = integer(0)),
    list(count = -1), list(count = integer(0)), list(count = NA_real_), list(count = NaN),
    list(count = Inf), list(count = 0.5), list(count = 2^53 + 2), list(count = "10"),
    list(count = c(10, 10)), list(count = TRUE),
    list(first = -1), list(first = NULL), list(first = 2^53, count = 1),
    list(first = 2^52, count = 2^52 + 2),
    # The 256 tables of 3 variables, and the 2^32 of 5, in order.
    list(seed = NULL, first = 250, count = 7), list(seed = NULL, n = 5L, first = 2^32, count = 1),
    list(balanced = NA), list(balanced = "TRUE"), list(balanced = 1L), list(balanced = TRUE, n = 0L),
    list(seed = "x"), list(seed = integer(0)), list(seed = c(1.5, 2)), list(seed = list(1L)),
    list(which = 8L), list(which = -1L), list(which = 0:8), list(which = c(0L, 0L)),
    list(which = c(0, 1)), list(which = NULL)
  )
  for (case in cases) {
    expect_error(suppressWarnings(do.call(census_chunk_call, case)), label = deparse(case))
  }
  expect_identical(sum(census_chunk_call()[[2]]), 10, label = "a correct call after them")
})

# A census table's rows by their values, as plain columns: the properties
# named and count, a double.
census_rows <- function(table, properties) {
  rows <- data.frame(lapply(table[properties], as.vector), count = as.double(table$count))
  rows <- rows[do.call(order, unname(as.list(rows[properties]))), , drop = FALSE]
  rownames(rows) <- NULL
  rows
}

# The census of the functions f by hand: how many have each combination.
tally_by_hand <- function(values) {
  census_rows(aggregate(list(count = rep(1, length(values[[1]]))), values, length), names(values))
}

test_that("a census chunk takes its size and first table as doubles beyond 2^31", {
  # The last 600 truth tables of 5 variables, numbered past 2^31, against
  # the properties of each.
  first <- 2^32 - 600
  codes <- vantrix:::census_codes()[c("weight", "degree", "nonlinearity")]
  chunk <- census_chunk_call(n = 5L, count = 600, seed = NULL, first = first, which = unname(codes))
  k <- first + 0:599
  f <- boolean_function(sprintf("%04x%04x", k %/% 2^16, k %% 2^16))
  expected <- tally_by_hand(list(weight = hamming_weight(f), degree = algebraic_degree(f),
                                 nonlinearity = nonlinearity(f)))
  expect_identical(census_rows(c(chunk[[1]], list(count = chunk[[2]])), names(codes)), expected)
  # A chunk of 3e9 random functions is taken, not refused: it runs until a
  # time limit stops it.
  outcome <- local({
    setTimeLimit(elapsed = 0.5, transient = TRUE)
    on.exit(setTimeLimit())
    tryCatch({ census_chunk_call(count = 3e9); "finished" }, error = conditionMessage)
  })
  expect_match(outcome, "time limit")
})

test_that("a census counts combinations of values however many it could meet", {
  # All eight properties of every function of 4 variables.
  all <- names(vantrix:::census_codes())
  f <- boolean_function(sprintf("%04x", 0:65535))
  profile <- crypto_profile(f)
  expect_identical(census_rows(crypto_census(4, properties = all), all), tally_by_hand(as.list(profile[all])))
  # Weight, nonlinearity and degree at n = 12 could meet 10^8 combinations;
  # the census of the draws random_boolean_function() makes from the same
  # seed counts those its functions have. At n = 24 the values of seven
  # properties take more than 64 bits, a key of two words.
  draws <- list(list(n = 12, count = 30, properties = c("weight", "nonlinearity", "degree")),
                list(n = 7, count = 500, properties = c("degree", "nonlinearity", "weight")))
  if (test_max_n() >= 24) {
    draws <- c(draws, list(list(n = 24, count = 2, properties = setdiff(all, "algebraic_immunity"))))
  }
  for (draw in draws) {
    set.seed(draw$n)
    census <- crypto_census(draw$n, count = draw$count, properties = draw$properties)
    set.seed(draw$n)
    f <- random_boolean_function(draw$n, count = draw$count)
    values <- list(weight = hamming_weight(f), nonlinearity = nonlinearity(f), degree = algebraic_degree(f),
                   correlation_immunity = correlation_immunity(f), resiliency = resiliency(f),
                   balanced = is_balanced(f), bent = is_bent(f))
    expect_identical(census_rows(census, draw$properties), tally_by_hand(values[draw$properties]),
                     label = sprintf("n = %d", draw$n))
  }
})
