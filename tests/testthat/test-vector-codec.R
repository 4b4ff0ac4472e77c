# The routines that make, convert and read vectors of functions, called by
# name: every argument is checked before anything is read through it, the
# hex codec writes only the digits asked for, and a long conversion stops
# when R asks it to.

test_that("the vector routines refuse bad arguments by name with an R error, never a crash", {
  # Functions of 3 and 7 variables (a packed table of 4 integers) and their
  # fields as the routines take them.
  f3 <- boolean_function("e8")
  f7 <- boolean_function(strrep("5a", 16))
  n3 <- vctrs::field(f3, "n")
  p3 <- list(vctrs::field(f3, "small"), vctrs::field(f3, "bits"))
  n7 <- vctrs::field(f7, "n")
  p7 <- list(vctrs::field(f7, "small"), vctrs::field(f7, "bits"))
  missing <- list(NA_integer_, list(NULL))
  # Tables of at least 64 entries, so that a read past one lands outside
  # R's small-vector pages, where the sanitizers see it.
  short <- integer(64)
  cases <- list(
    # The offset must lie inside the string, the string must be one string.
    quote(native("hexScan", "e8", NULL)),
    quote(native("hexScan", "e8", 3L)),
    quote(native("hexScan", "e8", -1L)),
    quote(native("hexScan", "e8", NA_integer_)),
    quote(native("hexScan", NA_character_, 0L)),
    quote(native("hexScan", character(), 0L)),
    quote(native("hexScan", 1, 0L)),
    # Indices whole, from 0 to 2^n - 1, of one function that is not missing.
    quote(native("evaluateFunction", n3, p3, 1e15)),
    quote(native("evaluateFunction", n3, p3, c(0, 8))),
    quote(native("evaluateFunction", n3, p3, -1)),
    quote(native("evaluateFunction", n3, p3, 1.5)),
    quote(native("evaluateFunction", n3, p3, NA_real_)),
    quote(native("evaluateFunction", n3, p3, NaN)),
    quote(native("evaluateFunction", n3, p3, 1L)),
    quote(native("evaluateFunction", NA_integer_, missing, 0)),
    quote(native("evaluateFunction", integer(), list(integer(), list()), 0)),
    quote(native("evaluateFunction", c(n3, n3), list(c(p3[[1]], p3[[1]]), list(NULL, NULL)), 0)),
    # Hex strings: max(1, 2^n / 4) digits from an offset inside the string,
    # n from 0 to 30, hex digits only, a single digit small enough.
    quote(native("hexToWords", "e8", 30L, 0L)),
    quote(native("hexToWords", strrep("e8", 64), 10L, 0L)),
    quote(native("hexToWords", "e8", 3L, 1L)),
    quote(native("hexToWords", "e8", 3L, 3L)),
    quote(native("hexToWords", "e8", 3L, -1L)),
    quote(native("hexToWords", "e8", 3L, NA_integer_)),
    quote(native("hexToWords", "e8", 31L, 0L)),
    quote(native("hexToWords", "e8", -1L, 0L)),
    quote(native("hexToWords", "e8", 64L, 0L)),
    quote(native("hexToWords", "e8", NA_integer_, 0L)),
    quote(native("hexToWords", "e8", 3, 0L)),
    quote(native("hexToWords", "zz", 3L, 0L)),
    quote(native("hexToWords", strrep("e8", 32), 8L, 2L)),
    quote(native("hexToWords", paste0(strrep("0", 63), "g"), 8L, 0L)),
    quote(native("hexToWords", "7", 1L, 0L)),
    quote(native("hexToWords", "2", 0L, 0L)),
    quote(native("hexToWords", NA_character_, 1L, 0L)),
    quote(native("hexToWords", "e8", 3L, NULL)),
    quote(native("hexToWords", c("e8", "e8"), 3L, 0L)),
    quote(native("hexToWords", list("e8"), 3L, 0L)),
    # Tables: each of 2^n entries for its n, integer, double or logical, of
    # 0 and 1.
    quote(native("packTables", list(c(0L, 1L)), 30L, FALSE)),
    quote(native("packTables", list(short), 7L, FALSE)),
    quote(native("packTables", list(short), 5L, FALSE)),
    quote(native("packTables", list(c(short[-1], 2L)), 6L, FALSE)),
    quote(native("packTables", list(c(rep(0, 100), 0.5, rep(1, 27))), 7L, FALSE)),
    quote(native("packTables", list(c(rep(TRUE, 100), NA, rep(FALSE, 27))), 7L, TRUE)),
    quote(native("packTables", list("0110"), 2L, FALSE)),
    quote(native("packTables", list(c(0L, 1L)), 1L, NA)),
    quote(native("packTables", list(c(0L, 1L)), 1L, "no")),
    quote(native("packTables", c(0L, 1L), 1L, FALSE)),
    quote(native("packTables", list(c(0L, 1L)), 1, FALSE)),
    quote(native("packTables", list(c(0L, 1L)), -1L, FALSE)),
    quote(native("packTables", list(c(0L, 1L), c(0L, 1L)), 1L, FALSE)),
    # Masks whole, from 0 to 2^n - 1, one vector a function.
    quote(native("monomialsToWords", list(-1), 3L)),
    quote(native("monomialsToWords", list(2^40), 3L)),
    quote(native("monomialsToWords", list(c(seq(0, 126), 128)), 7L)),
    quote(native("monomialsToWords", list(NaN), 3L)),
    quote(native("monomialsToWords", list(NA_real_), 3L)),
    quote(native("monomialsToWords", list(1.5), 3L)),
    quote(native("monomialsToWords", list(Inf), 3L)),
    quote(native("monomialsToWords", list(1, 2), 3L)),
    quote(native("monomialsToWords", list(1L), 3L)),
    quote(native("monomialsToWords", list(1), 64L)),
    quote(native("monomialsToWords", list(1), NA_integer_)),
    quote(native("monomialsToWords", 1, 3L)),
    # Draws: n from 0 to 30, whole counts, a seed a chunk.
    quote(native("randomFunctions", -1L, 1, FALSE, list(1L))),
    quote(native("randomFunctions", 64L, 1, FALSE, list(1L))),
    quote(native("randomFunctions", 31L, 1, FALSE, list(1L))),
    quote(native("randomFunctions", NA_integer_, 1, FALSE, list(1L))),
    quote(native("randomFunctions", 0L, 1, TRUE, list(1L))),
    quote(native("randomFunctions", 4L, -1, FALSE, list(1L))),
    quote(native("randomFunctions", 4L, 2.5, FALSE, list(1L))),
    quote(native("randomFunctions", 4L, NA_real_, FALSE, list(1L))),
    quote(native("randomFunctions", 4L, 1e300, FALSE, list(1L))),
    quote(native("randomFunctions", 4L, c(2^52, 2^52), FALSE, list(1L, 1L))),
    quote(native("randomFunctions", 4L, "1", FALSE, list(1L))),
    quote(native("randomFunctions", 4L, 1, NA, list(1L))),
    quote(native("randomFunctions", 4L, 1, FALSE, 1L)),
    quote(native("randomFunctions", 4L, 1, FALSE, list(1))),
    quote(native("randomFunctions", 4L, c(1, 2), FALSE, list(1L))),
    # The form of a table, and how many digits of a hex string.
    quote(native("functionTables", n3, p3, 3L)),
    quote(native("functionTables", n3, p3, -1L)),
    quote(native("functionTables", n3, p3, NA)),
    quote(native("functionTables", n3, p3, NULL)),
    quote(native("functionTables", n3, p3, "x")),
    quote(native("wordsToHex", n3, p3, 0L)),
    quote(native("wordsToHex", n3, p3, NA_integer_)),
    quote(native("wordsToHex", n3, p3, -1)),
    # An operator named, operands of one length and of the same n, constants
    # 0, 1 or NA.
    quote(native("combineFunctions", "nand", n3, p3, n3, p3)),
    quote(native("combineFunctions", NA_character_, n3, p3, n3, p3)),
    quote(native("combineFunctions", 1L, n3, p3, n3, p3)),
    quote(native("combineFunctions", "xor", n3, p3, NULL, integer())),
    quote(native("combineFunctions", "xor", n3, p3, NULL, 5L)),
    quote(native("combineFunctions", "and", n3, p3, NULL, 1)),
    quote(native("combineFunctions", "xor", n7, p7, n3, p3)),
    quote(native("combineFunctions", "equal", n3, p3, n7, p7)),
    quote(native("combineFunctions", "or", c(n3, n3), list(c(p3[[1]], p3[[1]]), list(NULL, NULL)), n3, p3)),
    # Tables scanned for entries other than 0 and 1.
    quote(native("binaryScan", "01")),
    quote(native("binaryScan", NULL)),
    quote(native("binaryScan", list(0, 1)))
  )
  for (case in cases) {
    expect_error(suppressWarnings(eval(case)), label = deparse(case, width.cutoff = 200L)[1])
  }
  # The session still works, and the routines answer good calls.
  expect_identical(native("hexScan", "0xe8", 2L), 0L)
  expect_identical(native("hexScan", "0xe8z", 2L), 3L)
  expect_identical(native("evaluateFunction", n3, p3, c(0, 3, 7)), c(0L, 1L, 1L))
  expect_identical(native("binaryScan", c(0, 1, 1, 0.5)), 4L)
  expect_identical(native("binaryScan", c(TRUE, FALSE)), 0L)
  expect_identical(to_hex(f3 + f3), "00")
})

test_that("the hex codec writes the leading digits asked for, across word boundaries", {
  set.seed(41)
  for (n in 0:9) {
    f <- c(random_boolean_function(n, count = 3), NA)
    full <- to_hex(f)
    for (digits in c(1L, 3L, 15L, 16L, 17L, 33L, 200L)) {
      expect_identical(native("wordsToHex", vctrs::field(f, "n"), list(vctrs::field(f, "small"), vctrs::field(f, "bits")),
                              digits),
                       substr(full, 1L, digits), label = sprintf("n = %d, %d digits", n, digits))
    }
  }
})
