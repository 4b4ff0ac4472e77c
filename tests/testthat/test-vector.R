# boolean_function as a vector: one element a function, packed one bit an
# entry, with vctrs' semantics and one native pass per property.

test_that("vector operations keep the functions and their class", {
  f <- boolean_function(c("e8", "96", "6996"))
  g <- boolean_function("e8")
  cases <- list(
    list(quote(length(f)), 3L),
    list(quote(length(g)), 1L),
    list(quote(to_hex(c(g, f))), c("e8", "e8", "96", "6996")),
    list(quote(to_hex(f[2:3])), c("96", "6996")),
    list(quote(to_hex(f[[3]])), "6996"),
    list(quote(to_hex(rev(f))), c("6996", "96", "e8")),
    list(quote(to_hex(unique(c(f, f, g)))), c("e8", "96", "6996")),
    list(quote(n_vars(f)), c(3L, 3L, 4L)),
    list(quote(is.na(c(g, NA))), c(FALSE, TRUE)),
    list(quote(to_hex(c(g, NA))), c("e8", NA)),
    list(quote(nonlinearity(c(g, NA))), c(2L, NA)),
    list(quote(f[1:2] == g), c(TRUE, FALSE)),
    list(quote(f[1:2] != g), c(FALSE, TRUE)),
    list(quote(to_hex(f[1:2] + g)), c("00", "7e")),
    list(quote(to_hex(!f)), c("17", "69", "9669")),
    list(quote(to_hex(g * f[1:2])), c("e8", "80")),
    list(quote(lengths(as.list(f))), c(1L, 1L, 1L)),
    list(quote(class(f[[1]])[1]), "boolean_function")
  )
  for (case in cases) expect_identical(eval(case[[1]]), case[[2]], label = deparse(case[[1]]))
})

test_that("vectors recycle length one, and refuse other lengths and mismatched n", {
  f <- boolean_function(c("e8", "96", "6996"))
  expect_error(f[1:2] + f, class = "vantrix_error_length")
  expect_error(f + f[1], "element 3", class = "vantrix_error_mismatch")
  expect_error(f == rev(f), class = "vantrix_error_mismatch")
})

test_that("a vector works as a data frame and tibble column", {
  f <- boolean_function(c("e8", "96"))
  df <- data.frame(id = 1:2)
  df$f <- f
  expect_identical(to_hex(df$f), c("e8", "96"))
  expect_identical(nrow(df[2, , drop = FALSE]), 1L)
  expect_match(format(df)[[2]][1], "e8", fixed = TRUE)
  skip_if_not_installed("tibble")
  tb <- tibble::tibble(f = f, nl = nonlinearity(f))
  expect_identical(tb$nl, c(2L, 0L))
})

test_that("constructors take character vectors, lists and matrices", {
  m <- matrix(c(0, 0, 0, 1, 0, 1, 1, 0), 4)
  expect_identical(to_hex(boolean_function(m)), c("8", "6"))
  expect_identical(to_hex(boolean_function(list(c(0, 0, 0, 1), "6"))), c("8", "6"))
  expect_identical(to_hex(from_anf(list(c(0, 0, 0, 1), c(0, 1, 1, 0)))), c("8", "6"))
  expect_identical(to_hex(from_polynomial(c("x1x2", "x1 + x2"))), c("8", "6"))
  expect_identical(truth_table(boolean_function(c("8", "6"))), list(c(0L, 0L, 0L, 1L), c(0L, 1L, 1L, 0L)))
  expect_error(boolean_function(c("e8", "zz")), "`x\\[\\[2\\]\\]`.*character 1 is 'z'",
               class = "vantrix_error_hex")
})

test_that("the batch path agrees with the literal definitions on random vectors of every n to 10", {
  set.seed(71)
  for (n in 0:10) {
    tables <- random_resilient_tables(n, 8)
    f <- boolean_function(tables)
    expect_identical(hamming_weight(f), vapply(tables, function(t) as.integer(sum(t)), 1L))
    expect_identical(algebraic_degree(f), vapply(tables, ref_degree_of_table, 1L, n = n))
    expect_identical(nonlinearity(f), vapply(tables, ref_nonlinearity, 1L, n = n))
    expect_identical(correlation_immunity(f), vapply(tables, ref_correlation_immunity, 1L, n = n))
    expect_identical(is_bent(f), vapply(tables, ref_is_bent, TRUE, n = n))
    if (n <= 8) {
      expect_identical(algebraic_immunity(f),
                       vapply(tables, function(t) ref_algebraic_immunity(t, n), 1L))
    }
    expect_identical(walsh_spectrum(f), lapply(tables, ref_walsh_sum, n = n))
  }
})

test_that("the small immunity solver agrees with the table solver up to 10 variables", {
  set.seed(72)
  for (n in 0:10) {
    f <- random_boolean_function(n, balanced = n > 0, count = 6)
    direct <- vapply(truth_table(f), function(t) .Call("algebraicImmunity", t, n, PACKAGE = "vantrix"), 1L)
    expect_identical(algebraic_immunity(f), direct)
  }
})

test_that("both kernel sets give the single-function immunity on all of 4 variables and balanced ones of 5 and 6", {
  # Every function of 4 variables; for 5, balanced functions (the only ones
  # whose immunity 3 takes an elimination) beside light, affine and constant
  # ones, and sides inside any affine hyperplane (immunity 1, read from the
  # table at 5 variables), so that every immunity 0..3 occurs; for 6,
  # balanced functions and their complements, where no one side answers for
  # the other.
  set.seed(77)
  x5 <- 0:31
  variable5 <- function(i) bitwAnd(bitwShiftR(x5, i - 1L), 1L)
  in_hyperplane <- function(i) {
    u <- sample(31L, 1L)
    plane <- which(vapply(x5, function(x) sum(bitwAnd(bitwShiftR(bitwAnd(u, x), 0:4), 1L)) %% 2L, 1L) == i %% 2L)
    side <- as.integer(seq_len(32) %in% plane[sample(16L, sample(16L, 1L))])
    if (i %% 4L < 2L) side else 1L - side
  }
  tables <- list(
    `4` = truth_table(boolean_function(sprintf("%04x", 0:65535))),
    `5` = c(list(integer(32), rep(1L, 32), variable5(1), (variable5(1) + variable5(4)) %% 2L,
                 variable5(1) * variable5(2), bitwXor(variable5(1) * variable5(2), variable5(3))),
            lapply(1:40, function(i) as.integer(seq_len(32) %in% sample(32, sample(c(12:15, 17:20), 1L)))),
            lapply(1:80, in_hyperplane),
            truth_table(random_boolean_function(5, balanced = TRUE, count = 3000))),
    `6` = {
      t <- truth_table(random_boolean_function(6, balanced = TRUE, count = 400))
      c(t, lapply(t, function(v) 1L - v))
    }
  )
  for (n in 4:6) {
    t <- tables[[as.character(n)]]
    expected <- vapply(t, function(v) native("algebraicImmunity", v, n), 1L)
    if (n == 5) expect_setequal(unique(expected), 0:3)
    f <- boolean_function(t)
    for_each_kernel_set(function(set) {
      expect_identical(algebraic_immunity(f), expected, label = sprintf("n = %d, %s kernels", n, set))
    })
  }
})

test_that("both kernel sets give every batch property of the plain definitions on structured functions", {
  # Beside random tables: supports inside a hyperplane (immunity 1 from the
  # spectrum), products of random functions and light tables (an
  # annihilator of low degree on one side), sums of products of few
  # variables (low degree), and heavy tables; each with its complement.
  structured <- function(n, count) {
    x <- 0:(2^n - 1)
    variable <- function(i) bitwAnd(bitwShiftR(x, i - 1L), 1L)
    random <- function() sample(0:1, 2^n, replace = TRUE)
    make <- list(
      function() random() * variable(sample(n, 1L)),
      function() random() * random(),
      function() random() * random() * random(),
      function() as.integer(seq_len(2^n) %in% sample(2^n, sample(0:(2^n), 1L))),
      function() (variable(sample(n, 1L)) * variable(sample(n, 1L)) + random() * variable(1L) * variable(n)) %% 2L,
      function() as.integer(random() | random())
    )
    tables <- lapply(seq_len(count), function(i) make[[(i - 1L) %% length(make) + 1L]]())
    c(tables, lapply(tables, function(t) 1L - t))
  }
  set.seed(76)
  for (n in 0:10) {
    tables <- if (n == 0) random_resilient_tables(0, 4) else c(random_resilient_tables(n, 12), structured(n, 12))
    f <- boolean_function(tables)
    expected <- list(
      weight = vapply(tables, function(t) as.integer(sum(t)), 1L),
      degree = vapply(tables, ref_degree_of_table, 1L, n = n),
      nonlinearity = vapply(tables, ref_nonlinearity, 1L, n = n),
      correlation = vapply(tables, ref_correlation_immunity, 1L, n = n),
      bent = vapply(tables, ref_is_bent, TRUE, n = n),
      immunity = vapply(tables, function(t) native("algebraicImmunity", t, n), 1L)
    )
    for_each_kernel_set(function(set) {
      got <- list(weight = hamming_weight(f), degree = algebraic_degree(f), nonlinearity = nonlinearity(f),
                  correlation = correlation_immunity(f), bent = is_bent(f), immunity = algebraic_immunity(f))
      expect_identical(got, expected, label = sprintf("n = %d, %s kernels", n, set))
    })
  }
})

test_that("random draws are reproducible, balanced when asked, and independent of chunking", {
  set.seed(73)
  a <- random_boolean_function(8, TRUE, count = 50)
  set.seed(73)
  b <- random_boolean_function(8, TRUE, count = 50)
  expect_identical(to_hex(a), to_hex(b))
  expect_true(all(hamming_weight(a) == 128L))
  expect_identical(length(unique(a)), 50L)
  big <- random_boolean_function(20)
  expect_lt(abs(hamming_weight(big) - 2^19), 6 * 2^9)
})

test_that("a draw of no functions is an empty vector for every n", {
  for (n in 0:30) {
    for (balanced in if (n > 0) c(FALSE, TRUE) else FALSE) {
      f <- random_boolean_function(n, balanced = balanced, count = 0)
      expect_identical(f, boolean_function(character()), label = sprintf("n = %d", n))
    }
  }
  expect_identical(nonlinearity(random_boolean_function(12, count = 0)), integer())
})

test_that("draws are the functions earlier versions drew, however the record is filled", {
  # Pinned from the draws of one list element a function: small functions
  # now go straight into the record's `small`, larger ones into `bits`.
  with_options(list(vantrix.chunk_size = 3), {
    set.seed(2024)
    expect_identical(to_hex(random_boolean_function(5, count = 7)),
                     c("1e2bbe07", "bd589466", "d27c61c6", "1372d2a3", "8f87a15d", "e1b924db", "ae78173a"))
    set.seed(2024)
    expect_identical(to_hex(random_boolean_function(7, balanced = TRUE, count = 4)),
                     c("6464c445bdd894664b9fa04f9e2bbe07", "ac371bd50e8590ff4a2ab82035eb9c7c",
                       "f5a41a961c766a7fa0be46327090bfc8", "89f2c1e58f87a1590a9cbf171372d2a3"))
  })
  set.seed(9)
  f <- random_boolean_function(4, count = 100)
  expect_identical(vctrs::field(f, "bits"), vector("list", 100))
  expect_identical(f, boolean_function(to_hex(f)))
  g <- random_boolean_function(6, count = 100)
  expect_identical(vctrs::field(g, "small"), integer(100))
  expect_identical(g, boolean_function(to_hex(g)))
})

test_that("a draw that cannot fit in memory is refused before anything is drawn", {
  skip_if_not(file.exists("/proc/meminfo"), "the system does not say how much memory it has")
  # 2^31 - 1 functions of 30 variables: 128 MiB each.
  err <- tryCatch(random_boolean_function(30, count = 2^31 - 1), error = identity)
  expect_s3_class(err, "vantrix_error_memory")
  expect_match(conditionMessage(err),
               "^2147483647 functions of 30 variables need 256\\.0 PiB, more than the budget of [0-9.]+ [KMGT]iB")
  expect_identical(err$call, quote(random_boolean_function(30, count = 2^31 - 1)))
})

test_that("the census matches a plain enumeration for n up to 4", {
  for (n in 0:4) {
    tables <- lapply(seq_len(2^(2^n)) - 1, function(i) as.integer(bitwAnd(i, 2^(seq_len(2^n) - 1)) != 0))
    f <- boolean_function(tables)
    got <- crypto_census(n)
    expected <- as.data.frame(table(degree = algebraic_degree(f), nonlinearity = nonlinearity(f),
                                    algebraic_immunity = algebraic_immunity(f)), stringsAsFactors = FALSE)
    expected <- expected[expected$Freq > 0, ]
    expected[] <- lapply(expected, as.numeric)
    key <- function(d) paste(d$degree, d$nonlinearity, d$algebraic_immunity, d[[4]])
    expect_setequal(key(got), key(expected))
    expect_identical(sum(got$count), 2^(2^n))
  }
  expect_identical(crypto_census(3, balanced = TRUE, properties = "balanced")$count, choose(8, 4))
})

test_that("a census draws functions of more than ten variables too", {
  # Functions above the small kernels' range take the table path, one at a
  # time; their tables are wider than the small ones' buffer.
  set.seed(76)
  got <- crypto_census(12, count = 5, properties = c("weight", "degree", "algebraic_immunity"))
  expect_identical(sum(got$count), 5)
  expect_true(all(got$weight > 1800 & got$weight < 2300 & got$degree >= 10 & got$algebraic_immunity == 6))
  old <- options(vantrix.immunity_memory = 1000)
  on.exit(options(old))
  expect_error(crypto_census(12, count = 2, properties = "algebraic_immunity"), "12 variables",
               class = "vantrix_error_budget")
})

test_that("the census, draws and properties are the same in chunks of any size and on any plan", {
  set.seed(74)
  one <- crypto_census(6, count = 3000, chunk_size = 3000)
  set.seed(74)
  small <- crypto_census(6, count = 3000, chunk_size = 1000)
  expect_identical(sum(one$count), 3000)
  set.seed(74)
  again <- crypto_census(6, count = 3000, chunk_size = 1000)
  expect_identical(small, again)
  skip_if_not_installed("future")
  skip_if(mapped_into_session("libasan|vgpreload"), "worker processes under sanitizers")
  old <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old), add = TRUE)
  set.seed(74)
  workers <- crypto_census(6, count = 3000, chunk_size = 1000)
  expect_identical(workers, small)
  old_chunk <- options(vantrix.chunk_size = 1000)
  on.exit(options(old_chunk), add = TRUE)
  set.seed(75)
  r1 <- random_boolean_function(5, count = 3000, balanced = TRUE)
  p1 <- nonlinearity(r1)
  # Cluster workers start their own R, which must load this build, not an
  # older installed one.
  future::plan(future::cluster, workers = rep("localhost", 2), rscript_libs = .libPaths())
  worker_version <- future::value(future::future(as.character(utils::packageVersion("vantrix"))))
  expect_identical(worker_version, as.character(utils::packageVersion("vantrix")))
  set.seed(74)
  expect_identical(crypto_census(6, count = 3000, chunk_size = 1000), small)
  expect_identical(nonlinearity(r1), p1)
  future::plan(future::sequential)
  set.seed(75)
  expect_identical(to_hex(random_boolean_function(5, count = 3000, balanced = TRUE)), to_hex(r1))
})

test_that("objects saved by vantrix 0.1.0 are upgraded on first use", {
  old <- structure(list(table = c(0L, 0L, 0L, 1L, 0L, 1L, 1L, 1L), n = 3L), class = "boolean_function")
  expect_identical(to_hex(old), "e8")
  expect_identical(nonlinearity(old), 2L)
  expect_identical(to_hex(boolean_function(old)), "e8")
  tampered <- structure(list(table = c(0L, 2L, 0L, 1L), n = 2L), class = "boolean_function")
  expect_error(nonlinearity(tampered), "damaged", class = "vantrix_error_type")
})

test_that("tampered packed tables are refused, never read", {
  small <- boolean_function(c("e8", "96"))
  large <- boolean_function(c(strrep("a", 16), strrep("5", 16)))
  cases <- list(
    list(small, "small", c(256L, 0L), "element 1 is a damaged.*bits past entry 2\\^3"),
    list(small, "small", c(0L, NA), "element 2 is a damaged"),
    list(small, "small", c(-1L, 0L), "element 1 is a damaged"),
    list(small, "small", c(1, 0), "is a damaged boolean_function"),
    list(large, "bits", list(1L, c(0L, 0L)), "element 1 is a damaged.*2 packed integers for n = 6"),
    list(large, "bits", list(c(1L, 0L), NULL), "element 2 is a damaged"),
    list(small, "n", c(3L, 31L), "n = 31")
  )
  for (case in cases) {
    g <- case[[1]]
    vctrs::field(g, case[[2]]) <- case[[3]]
    for (use in list(nonlinearity, to_hex, truth_table, function(h) h == h)) {
      expect_error(use(g), case[[4]], class = "vantrix_error_type", label = case[[2]])
    }
  }
})
