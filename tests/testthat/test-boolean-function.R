random_function <- function(n) boolean_function(random_table(n))

test_that("hex strings follow the sum of f(x) 2^x, most significant digit first", {
  cases <- list(
    list(hex = "e8", n = NULL, table = c(0, 0, 0, 1, 0, 1, 1, 1), text = "x1x2 + x1x3 + x2x3"),
    list(hex = "E8", n = NULL, table = c(0, 0, 0, 1, 0, 1, 1, 1), text = "x1x2 + x1x3 + x2x3"),
    list(hex = "0x6996", n = NULL, table = c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0),
         text = "x1 + x2 + x3 + x4"),
    list(hex = "96", n = 3, table = c(0, 1, 1, 0, 1, 0, 0, 1), text = "x1 + x2 + x3"),
    list(hex = "7888", n = NULL, table = c(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 0),
         text = "x1x2 + x3x4"),
    list(hex = "0001", n = 4, table = c(1, rep(0, 15)),
         text = "x1x2x3x4 + x1x2x3 + x1x2x4 + x1x3x4 + x2x3x4 + x1x2 + x1x3 + x1x4 + x2x3 + x2x4 + x3x4 + x1 + x2 + x3 + x4 + 1"),
    list(hex = "8", n = NULL, table = c(0, 0, 0, 1), text = "x1x2"),
    list(hex = "2", n = 1, table = c(0, 1), text = "x1"),
    list(hex = "1", n = 1, table = c(1, 0), text = "x1 + 1"),
    list(hex = "3", n = 1, table = c(1, 1), text = "1"),
    list(hex = "1", n = 0, table = 1, text = "1"),
    list(hex = "0", n = 0, table = 0, text = "0")
  )
  for (case in cases) {
    f <- boolean_function(case$hex, n = case$n)
    expect_identical(truth_table(f), as.integer(case$table), label = case$hex)
    expect_identical(n_vars(f), as.integer(log2(length(case$table))), label = case$hex)
    expect_identical(to_hex(f), tolower(sub("^0x", "", case$hex)), label = case$hex)
    expect_identical(as.character(f), case$text, label = case$hex)
    expect_true(from_polynomial(case$text, n = n_vars(f)) == f, label = case$hex)
  }
})

test_that("a table may be integer, double or logical, and only the values are kept", {
  table <- c(0L, 1L, 1L, 1L, 0L, 0L, 1L, 0L)
  named <- stats::setNames(as.double(table), letters[1:8])
  for (x in list(table, as.double(table), as.logical(table), named, matrix(table, 8))) {
    f <- boolean_function(x)
    expect_identical(truth_table(f), table)
    expect_identical(n_vars(f), 3L)
  }
  expect_identical(boolean_function(table, n = 3), boolean_function(table))
  expect_identical(boolean_function(boolean_function(table)), boolean_function(table))
})

test_that("double and logical tables give the functions their integers give, and the same refusals", {
  set.seed(17)
  for (n in c(0:8, 12)) {
    tables <- lapply(1:3, function(i) random_table(n))
    expected <- boolean_function(tables)
    expect_identical(boolean_function(lapply(tables, as.double)), expected, label = sprintf("n = %d", n))
    expect_identical(boolean_function(lapply(tables, as.logical)), expected, label = sprintf("n = %d", n))
    expect_identical(from_anf(lapply(tables, as.double)), from_anf(tables), label = sprintf("n = %d", n))
    expect_identical(boolean_function(as.double(tables[[1]]), n = n), expected[1])
  }
  # A fault past the first 64 entries, where the packing is word by word.
  faults <- list(
    list(replace(as.double(rep(0:1, 128)), 200, 0.5), "entry 200 is 0.5"),
    list(replace(as.double(rep(0:1, 128)), 131, NaN), "entry 131 is NA"),
    list(replace(as.double(rep(0:1, 128)), 65, -Inf), "entry 65 is -Inf"),
    list(replace(as.double(rep(0:1, 128)), 256, 1 + 2^-52), "entry 256 is 1.0000000000000002"),
    list(replace(rep(c(FALSE, TRUE), 128), 97, NA), "entry 97 is NA"),
    list(replace(rep(0:1, 128), 70, 2L), "entry 70 is 2")
  )
  for (fault in faults) {
    expect_error(boolean_function(fault[[1]]), paste("`x` must hold only 0 and 1, but", fault[[2]]),
                 fixed = TRUE, class = "vantrix_error_value")
    err <- tryCatch(from_anf(list(c(0, 1), fault[[1]])), error = identity)
    expect_s3_class(err, "vantrix_error_value")
    expect_identical(conditionMessage(err),
                     paste0("`coefficients[[2]]` must hold only 0 and 1, but ", fault[[2]], "."))
    expect_identical(err$position, as.integer(sub("entry ([0-9]+) .*", "\\1", fault[[2]])))
  }
})

test_that("hex, polynomial text, ANF and truth table round-trip for every n up to 10", {
  set.seed(11)
  for (n in 0:10) {
    for (f in list(random_function(n), random_boolean_function(n),
                   boolean_function(integer(2^n)), boolean_function(rep(1L, 2^n)))) {
      expect_true(boolean_function(to_hex(f), n = n) == f)
      expect_true(from_polynomial(as.character(f), n = n) == f)
      expect_true(from_anf(anf(f)) == f)
      expect_true(boolean_function(truth_table(f)) == f)
    }
  }
})

test_that("the ANF and its text agree with a literal Moebius transform", {
  set.seed(12)
  for (n in 0:7) {
    f <- random_function(n)
    expect_identical(anf(f), ref_anf(truth_table(f), n))
    expect_identical(truth_table(from_anf(ref_anf(truth_table(f), n))), truth_table(f))
  }
})

test_that("monomials are written by degree, then in lexicographic order of variables", {
  f <- from_polynomial("1 + x4 + x2x3 + x1 + x1x4 + x1x2x3")
  expect_identical(as.character(f), "x1x2x3 + x1x4 + x2x3 + x1 + x4 + 1")
  g <- from_polynomial("x10 + x2x9 + x1x10 + x1")
  expect_identical(n_vars(g), 10L)
  expect_identical(as.character(g), "x1x10 + x2x9 + x1 + x10")
  expect_identical(as.character(from_polynomial("x1 + x1", n = 2)), "0")
})

test_that("the polynomial reader takes every spelling of the same product and GF(2) rules", {
  x1x2 <- from_anf(c(0, 0, 0, 1, 0, 0, 0, 0))
  spellings <- c("x1x2", "x1*x2", " x1 * x2 ", "x2x1", "x1x1x2", "x1 x2", "x1x2 + x3 + x3",
                 "1x1x2", "x1x2 + 0", "x1x2 + 0x3 + x3*0", "x1x2*1", "\tx1x2\n", "x1x2+1+1")
  for (s in spellings) expect_true(from_polynomial(s, n = 3) == x1x2, label = s)
  expect_identical(n_vars(from_polynomial("0")), 0L)
  expect_identical(n_vars(from_polynomial("x3 + 1")), 3L)
  expect_identical(which(anf(from_polynomial("x12")) == 1L), 2049L)
})

test_that("polynomials may number their variables from x0", {
  expect_identical(from_polynomial("x0x1 + x2", origin = 0), from_polynomial("x1x2 + x3"))
  expect_identical(n_vars(from_polynomial("x0", origin = 0)), 1L)
  expect_identical(from_polynomial(c("x29", "x0 + 1"), n = 30, origin = 0),
                   from_polynomial(c("x30", "x1 + 1"), n = 30))
  cases <- list(
    list(quote(from_polynomial("x30", origin = 0)), "variables run from x0 to x29"),
    list(quote(from_polynomial("x0")), "variables run from x1 to x30"),
    list(quote(from_polynomial("x3", n = 3, origin = 0)), "with n = 3 variables run from x0 to x2"),
    list(quote(from_polynomial("x01", origin = 0)), "without leading zeros \\(x0 to x29\\)")
  )
  for (case in cases) expect_error(eval(case[[1]]), case[[2]], class = "vantrix_error_polynomial")
  expect_error(from_polynomial("x1", origin = 2), "`origin` must be 1", class = "vantrix_error_value")
})

test_that("print shows n, the short ANF, the hex table and the weight; format gives a short cell", {
  lines <- function(f) capture.output(print(f))
  expect_identical(lines(from_polynomial("x1 + x2 + x3")),
                   "<boolean function, 3 variables> x1 + x2 + x3  [96]  weight 4")
  expect_identical(lines(boolean_function("2", n = 1)), "<boolean function, 1 variable> x1  [2]  weight 1")
  set.seed(13)
  long <- random_boolean_function(12, balanced = TRUE)
  # No ANF shown, and no gap where it would stand.
  expect_identical(lines(long), sprintf("<boolean function, 12 variables> [%s...]  weight 2048",
                                        substr(to_hex(long), 1, 16)))
  capture.output(shown <- withVisible(print(long)))
  expect_identical(shown, list(value = long, visible = FALSE))
  expect_identical(format(c(boolean_function(c("e8", "2"), n = c(3, 1)), long, NA)),
                   c("3:e8", "1:2", sprintf("12:%s...", substr(to_hex(long), 1, 16)), "<NA>"))
  named <- boolean_function(c("e8", "96"))
  names(named) <- c("majority", "")
  expect_identical(lines(named), c("<boolean_function[2]>",
                                   "majority <boolean function, 3 variables> x1x2 + x1x3 + x2x3  [e8]  weight 4",
                                   "[2]      <boolean function, 3 variables> x1 + x2 + x3  [96]  weight 4"))
})

test_that("format and print show the leading 16 hex digits of to_hex() for every n", {
  set.seed(18)
  for (n in c(0:9, 12, 20, if (test_max_n() >= 28) 28)) {
    f <- c(random_boolean_function(n, count = 2), NA)
    hex <- to_hex(f)
    expect_identical(nchar(hex), c(rep(as.integer(max(1, 2^n / 4)), 2), NA))
    leading <- ifelse(nchar(hex[1:2]) <= 16L, hex[1:2], paste0(substr(hex[1:2], 1L, 16L), "..."))
    expect_identical(format(f), c(paste0(n, ":", leading), "<NA>"), label = sprintf("n = %d", n))
    shown <- sub("^.* \\[(.*)\\]  weight [0-9]+$", "\\1", capture.output(print(f))[2:3])
    expect_identical(shown, leading, label = sprintf("n = %d", n))
  }
  # The most significant digits lead: entries 2^n - 1 down.
  f <- c(boolean_function(strrep("01", 16)), boolean_function(strrep("8", 32)), boolean_function("2", n = 1),
         boolean_function(paste0("f", strrep("0", 255))), NA)
  expect_identical(capture.output(print(f)), c(
    "<boolean_function[5]>",
    "[1] <boolean function, 7 variables> x1x2x3 + x1x2 + x1x3 + x2x3 + x1 + x2 + x3 + 1  [0101010101010101...]  weight 16",
    "[2] <boolean function, 7 variables> x1x2  [8888888888888888...]  weight 32",
    "[3] <boolean function, 1 variable> x1  [2]  weight 1",
    "[4] <boolean function, 10 variables> x3x4x5x6x7x8x9x10  [f000000000000000...]  weight 4",
    "[5] <NA>"))
})

test_that("random functions come from R's generator and balanced ones have weight 2^(n-1)", {
  set.seed(3)
  a <- random_boolean_function(8)
  set.seed(3)
  expect_identical(random_boolean_function(8), a)
  for (n in 1:9) expect_identical(sum(truth_table(random_boolean_function(n, TRUE))), as.integer(2^(n - 1)))
})

test_that("sum, product and complement match the truth tables", {
  set.seed(14)
  for (n in 0:9) {
    f <- random_function(n)
    g <- random_boolean_function(n, balanced = n > 0)
    h <- random_function(n)
    a <- truth_table(f)
    b <- truth_table(g)
    expect_identical(truth_table(f + g), bitwXor(a, b))
    expect_identical(truth_table(f * g), bitwAnd(a, b))
    expect_identical(truth_table(!f), 1L - a)
    expect_true((f + g) * h == f * h + g * h)
    expect_true(f + f == 0)
    expect_true(f * (!f) == 0)
    expect_true(f + (!f) == 1)
    expect_true(f * f == f)
  }
})

test_that("the constants 0 and 1 act on either side, and comparisons give one logical", {
  f <- boolean_function("e8")
  zero <- boolean_function(integer(8))
  one <- boolean_function(rep(1L, 8))
  expect_true(f + 0 == f)
  expect_true(0 + f == f)
  expect_true(f + 1 == !f)
  expect_true(TRUE + f == !f)
  expect_true(f * 1 == f)
  expect_true(0 * f == zero)
  expect_true(f * FALSE == zero)
  expect_identical(c(zero == 0, zero == 1, one == 1, one != 0, f == 0, f == 1, 1 == one),
                   c(TRUE, FALSE, TRUE, TRUE, FALSE, FALSE, TRUE))
  expect_identical(f != f, FALSE)
  expect_identical(f != !f, TRUE)
  expect_identical(f == boolean_function("e9"), FALSE)
})

test_that("every constructor's bad input gives its classed error", {
  cases <- list(
    list(quote(boolean_function(c(0, 1, 1))), "vantrix_error_length"),
    list(quote(boolean_function(integer(0))), "vantrix_error_length"),
    list(quote(boolean_function(c(0, 1), n = 2)), "vantrix_error_length"),
    list(quote(boolean_function(c(0, 1, NA, 1))), "vantrix_error_value"),
    list(quote(boolean_function(c(0, 2, 1, 1))), "vantrix_error_value"),
    list(quote(boolean_function(c(0, -1, 1, 1))), "vantrix_error_value"),
    list(quote(boolean_function(c(0, 0.5, 1, 1))), "vantrix_error_value"),
    list(quote(boolean_function(c(0, 1, Inf, 1))), "vantrix_error_value"),
    list(quote(boolean_function(c(0, 1, NaN, 1))), "vantrix_error_value"),
    list(quote(boolean_function(c(0L, 1L, .Machine$integer.max, 1L))), "vantrix_error_value"),
    list(quote(boolean_function(factor(c(0, 1)))), "vantrix_error_type"),
    list(quote(boolean_function(NULL)), "vantrix_error_type"),
    list(quote(boolean_function(list(0, list(1)))), "vantrix_error_type"),
    list(quote(boolean_function(c("e8", "zz"))), "vantrix_error_hex"),
    list(quote(from_polynomial(c("x1", "x2 +"))), "vantrix_error_polynomial"),
    list(quote(boolean_function(NA_character_)), "vantrix_error_type"),
    list(quote(boolean_function(c(0, 1), n = 31)), "vantrix_error_n"),
    list(quote(boolean_function(c(0, 1), n = -1)), "vantrix_error_n"),
    list(quote(boolean_function(c(0, 1), n = 1.5)), "vantrix_error_n"),
    list(quote(boolean_function(c(0, 1), n = NA)), "vantrix_error_n"),
    list(quote(boolean_function(c(0, 1), n = 1:2)), "vantrix_error_n"),
    list(quote(boolean_function(c(0, 1), n = "1")), "vantrix_error_n"),
    list(quote(boolean_function(boolean_function("e8"), n = 4)), "vantrix_error_n"),
    list(quote(boolean_function("e8", n = 2)), "vantrix_error_hex"),
    list(quote(boolean_function("eg")), "vantrix_error_hex"),
    list(quote(boolean_function("e 8")), "vantrix_error_hex"),
    list(quote(boolean_function("e\u00e9")), "vantrix_error_hex"),
    list(quote(boolean_function("e8e")), "vantrix_error_hex"),
    list(quote(boolean_function("")), "vantrix_error_hex"),
    list(quote(boolean_function("0x")), "vantrix_error_hex"),
    list(quote(boolean_function("e", n = 1)), "vantrix_error_hex"),
    list(quote(boolean_function("2", n = 0)), "vantrix_error_hex"),
    list(quote(from_anf(c(0, 1, 1))), "vantrix_error_length"),
    list(quote(from_anf(c(0, 1, 3, 1))), "vantrix_error_value"),
    list(quote(from_anf("8")), "vantrix_error_type"),
    list(quote(from_anf(c(0, 1), n = 31)), "vantrix_error_n"),
    list(quote(from_polynomial("x1 + y")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x1 +")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("+ x1")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x1 ** x2")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x1 * + x2")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("2x1")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("10")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x1 1")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x0")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x01")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x0001 + x2")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x1", n = 0)), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x31")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x99999999999999")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("X1")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x1 - x2")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("(x1)")), "vantrix_error_polynomial"),
    list(quote(from_polynomial("x3", n = 2)), "vantrix_error_polynomial"),
    list(quote(from_polynomial(1)), "vantrix_error_type"),
    list(quote(from_polynomial("x1", n = 31)), "vantrix_error_n"),
    list(quote(random_boolean_function(31)), "vantrix_error_n"),
    list(quote(random_boolean_function(-1)), "vantrix_error_n"),
    list(quote(random_boolean_function(0, balanced = TRUE)), "vantrix_error_n"),
    list(quote(random_boolean_function(3, balanced = NA)), "vantrix_error_type"),
    list(quote(random_boolean_function(3, balanced = "yes")), "vantrix_error_type")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), class = case[[2]], label = deparse(case[[1]]))
    expect_error(eval(case[[1]]), class = "vantrix_error", label = deparse(case[[1]]))
  }
})

test_that("error messages say what was expected and what was found", {
  expect_error(boolean_function(c(0, 1, 1)), "2\\^n entries.*not 3", class = "vantrix_error_length")
  expect_error(boolean_function(c(0, 1, 2, 1)), "only 0 and 1.*entry 3 is 2",
               class = "vantrix_error_value")
  expect_error(boolean_function("e8", n = 4), "2 digits; n = 4 needs 4",
               class = "vantrix_error_hex")
  expect_error(boolean_function("0xeg"), "character 4 is 'g'", class = "vantrix_error_hex")
  expect_error(from_polynomial("x1 + x2 & x3"), "'&' at position 9",
               class = "vantrix_error_polynomial")
  expect_error(from_polynomial("x1 + y"), "'y' at position 6", class = "vantrix_error_polynomial")
  expect_error(random_boolean_function(2.5), "whole number from 0 to 30, not the number 2.5",
               class = "vantrix_error_n")
  err <- tryCatch(from_polynomial("x1x2 + x3$"), error = identity)
  expect_identical(err$position, 10L)
})

test_that("operators other than +, *, &, |, !, ==, != and mixed or odd operands are refused", {
  f <- boolean_function("e8")
  g <- boolean_function("6996")
  cases <- list(
    list(quote(f + g), "vantrix_error_mismatch"),
    list(quote(f * g), "vantrix_error_mismatch"),
    list(quote(f - f), "vantrix_error_operator"),
    list(quote(-f), "vantrix_error_operator"),
    list(quote(f < 1), "vantrix_error_operator"),
    list(quote(f & g), "vantrix_error_mismatch"),
    list(quote(f | g), "vantrix_error_mismatch"),
    list(quote(xor(f, g)), "vantrix_error_mismatch"),
    list(quote(f & 2), "vantrix_error_operand"),
    list(quote(f | NA), "vantrix_error_operand"),
    list(quote(f^2), "vantrix_error_operator"),
    list(quote(f + 2), "vantrix_error_operand"),
    list(quote(f * -1), "vantrix_error_operand"),
    list(quote(f == NA), "vantrix_error_operand"),
    list(quote(f + "1"), "vantrix_error_operand"),
    list(quote(f + c(0, 1)), "vantrix_error_operand"),
    list(quote(f + truth_table(f)), "vantrix_error_operand")
  )
  for (case in cases) {
    expect_error(eval(case[[1]]), class = case[[2]], label = deparse(case[[1]]))
  }
})

test_that("== and != tell functions of different numbers of variables apart", {
  f <- c(boolean_function(c("e8", "6996", "e8")), NA)
  g <- boolean_function(c("e8", "e8", "96", "e8"))
  expect_identical(f == g, c(TRUE, FALSE, FALSE, NA))
  expect_identical(f != g, c(FALSE, TRUE, TRUE, NA))
  expect_identical(boolean_function("6996") == boolean_function("e8"), FALSE)
})

test_that("& is the product, | the or, and base xor() works through them", {
  set.seed(15)
  for (n in 0:8) {
    f <- random_function(n)
    g <- random_function(n)
    a <- truth_table(f)
    b <- truth_table(g)
    expect_identical(truth_table(f & g), bitwAnd(a, b))
    expect_identical(truth_table(f | g), bitwOr(a, b))
    expect_true((f | g) == f + g + f * g)
    expect_true(xor(f, g) == f + g)
    expect_true(xor(f, 1) == !f)
  }
  f <- boolean_function("e8")
  cases <- list(
    list(quote(f & 0), "00"), list(quote(1 & f), "e8"), list(quote(f | 0), "e8"),
    list(quote(TRUE | f), "ff"), list(quote(f & TRUE), "e8"), list(quote(FALSE | f), "e8")
  )
  for (case in cases) expect_identical(to_hex(eval(case[[1]])), case[[2]], label = deparse(case[[1]]))
})

test_that("evaluate gives f at input indices, vectorised, and refuses other indices", {
  set.seed(16)
  for (n in c(0, 1, 5, 9)) {
    f <- random_function(n)
    x <- sample(0:(2^n - 1), 20, replace = TRUE)
    expect_identical(evaluate(f, x), truth_table(f)[x + 1])
    expect_identical(evaluate(f, as.double(x)), truth_table(f)[x + 1])
  }
  f <- boolean_function("e8")
  expect_identical(evaluate(f, integer(0)), integer(0))
  bad <- list(8, -1, 2.5, NA, NaN, Inf, 2^31)
  for (x in bad) expect_error(evaluate(f, c(0, x)), "entry 2 is", class = "vantrix_error_index",
                              label = format(x))
  expect_error(evaluate(f, "1"), class = "vantrix_error_type")
  expect_error(evaluate(f, factor(1)), class = "vantrix_error_type")
  expect_error(evaluate("e8", 1), class = "vantrix_error_type")
})

test_that("errors name the function the user called, and the operator's side", {
  f <- boolean_function("e8")
  err <- tryCatch(nonlinearity(1), error = identity)
  expect_identical(err$call, quote(nonlinearity(1)))
  err <- tryCatch(boolean_function(c(0, 1, 1)), error = identity)
  expect_identical(err$call, quote(boolean_function(c(0, 1, 1))))
  err <- tryCatch(do.call(to_hex, list(c(0, 1, 1, 0))), error = identity)
  expect_identical(err$call, quote(to_hex(...)))
  err <- tryCatch(xor(f, boolean_function("6996")), error = identity)
  expect_match(conditionMessage(err), "both sides of `xor()`", fixed = TRUE)
  expect_identical(err$call[[1]], quote(xor))
  damaged <- structure(list(table = c(0L, 1L, 1L), n = 2L), class = "boolean_function")
  expect_error(f + damaged, "the right side of `+` is a damaged boolean_function", fixed = TRUE)
  expect_error(!damaged, "the operand of `!` is a damaged", fixed = TRUE)
  err <- tryCatch(f * 2, error = identity)
  expect_identical(err$call, quote(f * 2))
})

test_that("messages name the real cause with exact numbers", {
  env_function <- structure(new.env(), class = "boolean_function")
  cases <- list(
    list(quote(from_anf(structure(list(table = 1L, n = NULL), class = "boolean_function"))),
         "not a damaged boolean_function"),
    list(quote(nonlinearity(structure(list(table = 1L, n = 0.5), class = "boolean_function"))),
         "is a damaged boolean_function"),
    list(quote(nonlinearity(env_function)), "is a damaged boolean_function"),
    list(quote(boolean_function(c(0, 1 + 1e-15))), "entry 2 is 1.0000000000000011"),
    list(quote(random_boolean_function(1e9 + 1)), "not the number 1000000001"),
    list(quote(from_polynomial("x1", n = 0)), "with n = 0 there are no variables"),
    list(quote(from_polynomial("x01")), "without leading zeros"),
    list(quote(boolean_function(new.env())), "not an environment"),
    list(quote(from_anf(new.env())), "must be an ANF coefficient vector"),
    list(quote(boolean_function("e\xff")), "valid UTF-8"),
    list(quote(from_polynomial("x1 + \xff")), "valid UTF-8")
  )
  for (case in cases) {
    err <- tryCatch(eval(case[[1]]), error = identity)
    expect_s3_class(err, "vantrix_error")
    expect_true(nzchar(conditionMessage(err)), label = deparse(case[[1]]))
    expect_match(conditionMessage(err), case[[2]], fixed = TRUE, label = deparse(case[[1]]))
  }
})
