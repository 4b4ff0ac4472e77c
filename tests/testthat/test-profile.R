plain_frame <- function(d) {
  class(d) <- "data.frame"
  d
}

profile_types <- c(name = "character", n = "integer", weight = "integer", balanced = "logical",
                   degree = "integer", algebraic_immunity = "integer", nonlinearity = "integer",
                   correlation_immunity = "integer", resiliency = "integer", bent = "logical",
                   absolute_indicator = "integer", sum_of_squares_indicator = "double",
                   propagation_criterion = "integer", has_linear_structure = "logical",
                   plateaued = "logical", fast_algebraic_immunity = "integer")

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
    bent = c(FALSE, TRUE, FALSE, FALSE), absolute_indicator = c(8L, 0L, 16L, 2L),
    sum_of_squares_indicator = c(128, 256, 4096, 8), propagation_criterion = c(2L, 4L, 0L, 0L),
    has_linear_structure = c(TRUE, FALSE, TRUE, TRUE), plateaued = c(TRUE, TRUE, TRUE, TRUE),
    fast_algebraic_immunity = c(3L, 4L, 2L, 2L), stringsAsFactors = FALSE
  )
  expect_s3_class(p, c("vantrix_profile", "data.frame"), exact = TRUE)
  expect_identical(plain_frame(p), expected)
  csv <- tempfile(fileext = ".csv")
  utils::write.csv(p, csv, row.names = FALSE)
  expect_equal(utils::read.csv(csv, stringsAsFactors = FALSE), plain_frame(p))
})

test_that("each profile column is the property function of the same name", {
  set.seed(31)
  fs <- lapply(c(0:8, 3, 6), function(n) boolean_function(random_resilient_tables(n, 3)[[1 + n %% 3]]))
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
  expect_identical(p$absolute_indicator, vapply(fs, absolute_indicator, 1L))
  expect_identical(p$sum_of_squares_indicator, vapply(fs, sum_of_squares_indicator, 1))
  expect_identical(p$propagation_criterion, vapply(fs, propagation_criterion, 1L))
  expect_identical(p$has_linear_structure, vapply(fs, has_linear_structure, TRUE))
  expect_identical(p$plateaued, vapply(fs, is_plateaued, TRUE))
  expect_identical(p$fast_algebraic_immunity, vapply(fs, fast_algebraic_immunity, 1L))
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
    "  variables                 4",
    "  Hamming weight            6",
    "  balanced                  no",
    "  algebraic degree          2",
    "  algebraic immunity        2",
    "  nonlinearity              6",
    "  correlation immunity      0",
    "  resiliency                -1",
    "  bent                      yes",
    "  absolute indicator        0",
    "  sum-of-squares indicator  256",
    "  propagation criterion     4",
    "  linear structure          no",
    "  plateaued                 yes",
    "  fast algebraic immunity   4"
  ))
  big <- capture.output(print(summary(from_polynomial("x17"))))
  expect_match(big[6], "algebraic immunity +NA")
  expect_match(big[16], "fast algebraic immunity +NA")
  expect_match(big[17], "algebraic_immunity is NA above 16 variables.*immunity_max_vars = 30")
  expect_match(big[18], "fast_algebraic_immunity is NA above 12 variables")
  forced <- summary(from_polynomial("x1x2 + x13"), fast_immunity_max_vars = 13)
  expect_identical(forced$fast_algebraic_immunity, 3L)
  expect_false(any(grepl("Note", format(forced))))
})

test_that("summary of a vector holds the profile of every function, printed one row a function", {
  f <- boolean_function(c("e8", "96", "6996"))
  s <- summary(f)
  expect_s3_class(s, "summary_boolean_function")
  expect_identical(s$nonlinearity, nonlinearity(f))
  expect_identical(s$degree, algebraic_degree(f))
  lines <- capture.output(print(s))
  expect_identical(lines[1], "<summary of boolean_function[3]>")
  expect_match(lines[2], "^ +n +weight +balanced +degree")
  expect_match(lines[3:5], "^\\[[1-3]\\] +[34] +[48] +TRUE")
  expect_identical(capture.output(print(summary(f[0])))[1], "<summary of boolean_function[0]>")
  expect_match(capture.output(print(summary(c(f, random_boolean_function(17))))), "Note: algebraic_immunity",
               all = FALSE)
})

test_that("the caller chooses the columns, and the immunities' size limits", {
  fs <- list(small = from_polynomial("x1x2 + x3"), mid = from_polynomial("x1x2 + x13"),
             big = from_polynomial("x1x2 + x17"))
  p <- crypto_profile(fs, properties = c("plateaued", "degree"))
  expect_identical(names(p), c("name", "degree", "plateaued"))
  expect_identical(p$degree, c(2L, 2L, 2L))
  expect_s3_class(p, "vantrix_profile")
  # Whichever routines the chosen columns call, each column is the full
  # profile's.
  full <- crypto_profile(fs)
  for (chosen in list("degree", "nonlinearity", "plateaued", c("nonlinearity", "plateaued"),
                      c("resiliency", "bent", "absolute_indicator"),
                      c("correlation_immunity", "weight", "has_linear_structure"))) {
    p <- crypto_profile(fs, properties = chosen)
    expect_identical(as.list(p[chosen]), as.list(full[chosen]), label = paste(chosen, collapse = ", "))
  }
  # The defaults leave the fast immunity out above 12 variables and the
  # immunity above 16, and printing says why and how to ask for them.
  p <- crypto_profile(fs)
  expect_identical(p$fast_algebraic_immunity, c(3L, NA, NA))
  expect_identical(p$algebraic_immunity, c(2L, 2L, NA))
  printed <- capture.output(print(p))
  expect_true(any(grepl("Note: algebraic_immunity is NA above 16 variables", printed)))
  expect_true(any(grepl("Note: fast_algebraic_immunity is NA above 12 variables.*fast_immunity_max_vars = 30 or properties = \"fast_algebraic_immunity\"", printed)))
  expect_identical(capture.output(out <- print(crypto_profile(small = fs$small)))[-1],
                   capture.output(print(plain_frame(crypto_profile(small = fs$small))))[-1])
  expect_s3_class(out, "vantrix_profile")
  # Naming a column forces it at every size; the limits can be moved.
  forced <- crypto_profile(fs, properties = c("algebraic_immunity", "fast_algebraic_immunity"))
  expect_identical(forced$algebraic_immunity, c(2L, 2L, 2L))
  expect_identical(forced$fast_algebraic_immunity, c(3L, 3L, 3L))
  expect_null(attr(forced, "left_out"))
  expect_false(any(grepl("Note", capture.output(print(forced)))))
  moved <- crypto_profile(fs, immunity_max_vars = 12, fast_immunity_max_vars = 2)
  expect_identical(moved$algebraic_immunity, c(2L, NA, NA))
  expect_identical(moved$fast_algebraic_immunity, c(NA_integer_, NA, NA))
  for (bad in list("nonsense", 1, character(), NA_character_)) {
    expect_error(crypto_profile(fs, properties = bad), class = "vantrix_error_value")
  }
  expect_error(crypto_profile(fs, immunity_max_vars = -1), class = "vantrix_error_value")
  expect_error(crypto_profile(fs, fast_immunity_max_vars = 2.5), class = "vantrix_error_value")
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
