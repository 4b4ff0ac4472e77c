plain_frame <- function(d) {
  class(d) <- "data.frame"
  d
}

profile_types <- c(name = "character", n = "integer", weight = "integer", balanced = "logical",
                   degree = "integer", algebraic_immunity = "integer", nonlinearity = "integer",
                   correlation_immunity = "integer", resiliency = "integer", bent = "logical")

test_that("crypto_profile gives one row a function and one typed column a property", {
  majority <- boolean_function("e8")
  p <- crypto_profile(majority, bent = from_polynomial("x1x2 + x3x4"),
                      list(parity = boolean_function("6996"), boolean_function(c(0, 1))))
  expect_identical(vapply(p, typeof, ""), profile_types)
  expect_identical(p$name, c("majority", "bent", "parity",
                             "list(parity = boolean_function(\"6996\"), boolean_function(c(0, 1)))[[2]]"))
  expected <- data.frame(
    name = p$name, n = c(3L, 4L, 4L, 1L), weight = c(4L, 6L, 8L, 1L),
    balanced = c(TRUE, FALSE, TRUE, TRUE), degree = c(2L, 2L, 1L, 1L),
    algebraic_immunity = c(2L, 2L, 1L, 1L), nonlinearity = c(2L, 6L, 0L, 0L),
    correlation_immunity = c(0L, 0L, 3L, 0L), resiliency = c(0L, -1L, 3L, 0L),
    bent = c(FALSE, TRUE, FALSE, FALSE), stringsAsFactors = FALSE
  )
  expect_s3_class(p, c("vantrix_profile", "data.frame"), exact = TRUE)
  expect_identical(plain_frame(p), expected)
  csv <- tempfile(fileext = ".csv")
  utils::write.csv(p, csv, row.names = FALSE)
  expect_equal(utils::read.csv(csv, stringsAsFactors = FALSE), plain_frame(p))
})

test_that("each profile column is the property function of the same name", {
  set.seed(31)
  fs <- lapply(c(0:8, 3, 6), function(n) boolean_function(props_random_tables(n, 3)[[1 + n %% 3]]))
  p <- crypto_profile(fs)
  expect_identical(p$n, vapply(fs, n_vars, 1L))
  expect_identical(p$weight, vapply(fs, hamming_weight, 1L))
  expect_identical(p$balanced, vapply(fs, is_balanced, TRUE))
  expect_identical(p$degree, vapply(fs, algebraic_degree, 1L))
  expect_identical(p$algebraic_immunity, vapply(fs, algebraic_immunity, 1L))
  expect_identical(p$nonlinearity, vapply(fs, nonlinearity, 1L))
  expect_identical(p$correlation_immunity, vapply(fs, correlation_immunity, 1L))
  expect_identical(p$resiliency, vapply(fs, resiliency, 1L))
  expect_identical(p$bent, vapply(fs, is_bent, TRUE))
})

test_that("the immunity column is NA beyond 16 variables, and no functions give no rows", {
  big <- from_polynomial("x1x2 + x17")
  p <- crypto_profile(big = big)
  expect_identical(p$algebraic_immunity, NA_integer_)
  expect_identical(c(p$weight, p$degree, p$nonlinearity, p$correlation_immunity),
                   c(65536L, 2L, 32768L, 0L))
  empty <- crypto_profile()
  expect_identical(nrow(empty), 0L)
  expect_identical(vapply(empty, typeof, ""), profile_types)
  expect_identical(crypto_profile(list()), empty)
})

test_that("summary prints every property of the function as one table", {
  s <- summary(from_polynomial("x1x2 + x3x4"))
  expect_s3_class(s, "summary_boolean_function")
  expect_identical(s$nonlinearity, 6L)
  lines <- capture.output(out <- print(s))
  expect_identical(out, s)
  expect_identical(lines, c(
    "<boolean function, 4 variables> x1x2 + x3x4  [7888]  weight 6",
    "  variables             4",
    "  Hamming weight        6",
    "  balanced              no",
    "  algebraic degree      2",
    "  algebraic immunity    2",
    "  nonlinearity          6",
    "  correlation immunity  0",
    "  resiliency            -1",
    "  bent                  yes"
  ))
  expect_match(capture.output(print(summary(from_polynomial("x17"))))[6], "algebraic immunity +NA")
})

test_that("crypto_profile and summary refuse what is not a boolean_function", {
  f <- boolean_function("e8")
  expect_error(crypto_profile(f, 1), "`1` is the number 1", class = "vantrix_error_type")
  expect_error(crypto_profile(fs = list(f, "e8")), "fs\\[\\[2\\]\\]", class = "vantrix_error_type")
  expect_error(crypto_profile(c(0, 1)), class = "vantrix_error_type")
  # A damaged object is refused whether it comes alone or in a list.
  damaged <- structure(list(table = c(0L, 1L), n = 3L), class = "boolean_function")
  expect_error(crypto_profile(damaged), "damaged", class = "vantrix_error_type")
  expect_error(crypto_profile(list(damaged)), "damaged", class = "vantrix_error_type")
})

test_that("arguments passed as values are labelled by position, never deparsed", {
  set.seed(32)
  f <- random_boolean_function(12)
  p <- do.call(crypto_profile, list(f, majority = boolean_function("e8"), list(f)))
  expect_identical(p$name, c("..1", "majority", "..3[[1]]"))
  expect_identical(crypto_profile(f)$name, "f")
})
