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
  expect_error(f * rev(f), class = "vantrix_error_mismatch")
  expect_identical(f == rev(f), c(FALSE, TRUE, FALSE))
})

test_that("a vector works as a data frame and tibble column", {
  f <- boolean_function(c("e8", "96"))
  df <- data.frame(id = 1:2)
  df$f <- f
  expect_identical(to_hex(df$f), c("e8", "96"))
  expect_identical(nrow(df[2, , drop = FALSE]), 1L)
  expect_identical(as.character(format(df)[[2]]), c("3:e8", "3:96"))
  skip_if_not_installed("tibble")
  tb <- tibble::tibble(f = f, nl = nonlinearity(f))
  expect_identical(tb$nl, c(2L, 0L))
  # At width 80 a tibble of long functions shows the column, cut if need be.
  set.seed(6)
  wide <- tibble::tibble(f = from_polynomial(c("x1x2x3x4x5x6x7x8 + x1x3x5x7 + x2x4x6x8 + x9x10", "x1")),
                         nl = nonlinearity(from_polynomial(c("x1x2x3x4x5x6x7x8 + x1x3x5x7 + x2x4x6x8 + x9x10",
                                                             "x1"))),
                         ai = 1:2, note = c("a long note about this function", "short"))
  shown <- with_options(list(width = 80), capture.output(print(wide)))
  expect_true(all(nchar(shown) <= 80))
  expect_match(shown[2], "^ +f +nl +ai +note")
  expect_match(shown[4], "10:", fixed = TRUE)
  expect_false(any(grepl("more variable", shown)))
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

test_that("draws are keyed to blocks of 65536 functions, not to chunks, however the record is filled", {
  # The first three are those of the first stream that every version drew;
  # small functions go straight into the record's `small`, larger ones into
  # `bits`.
  for (size in c(3, 32768)) {
    with_options(list(vantrix.chunk_size = size), {
      set.seed(2024)
      expect_identical(to_hex(random_boolean_function(5, count = 7)),
                       c("1e2bbe07", "bd589466", "d27c61c6", "278d699b", "a2e49b38", "d17b603f", "ac38fd6f"))
      set.seed(2024)
      expect_identical(to_hex(random_boolean_function(7, balanced = TRUE, count = 4)),
                       c("6464c445bdd894664b9fa04f9e2bbe07", "ac371bd50e8590ff4a2ab82035eb9c7c",
                         "f5a41a961c766a7fa0be46327090bfc8", "8b22a6effea4454445fbdc36caa35224"))
    })
  }
  set.seed(5)
  across <- random_boolean_function(3, count = 70000)
  set.seed(5)
  expect_identical(with_options(list(vantrix.chunk_size = 1000), random_boolean_function(3, count = 70000)),
                   across)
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
  one <- crypto_census(6, count = 2e5, chunk_size = 2e5, properties = c("weight", "nonlinearity"))
  set.seed(74)
  expect_identical(crypto_census(6, count = 2e5, chunk_size = 7e4, properties = c("weight", "nonlinearity")),
                   one)
  expect_identical(sum(one$count), 2e5)
  # Chunks of whole blocks: 2e5 functions in chunks of 1e5 make two chunks.
  set.seed(74)
  small <- crypto_census(6, count = 2e5, chunk_size = 1e5)
  set.seed(74)
  again <- crypto_census(6, count = 2e5, chunk_size = 1e5)
  expect_identical(small, again)
  skip_if_not_installed("future")
  skip_if(mapped_into_session("libasan|vgpreload"), "worker processes under sanitizers")
  set.seed(75)
  r1 <- random_boolean_function(5, count = 2e5, balanced = TRUE)
  old <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old), add = TRUE)
  old_parallel <- options(vantrix.parallel = "always", vantrix.chunk_size = 1000)
  on.exit(options(old_parallel), add = TRUE)
  set.seed(74)
  workers <- crypto_census(6, count = 2e5, chunk_size = 1e5)
  expect_identical(workers, small)
  set.seed(75)
  expect_identical(random_boolean_function(5, count = 2e5, balanced = TRUE), r1)
  p1 <- nonlinearity(r1)
  # Cluster workers start their own R, which must load this build, not an
  # older installed one.
  future::plan(future::cluster, workers = rep("localhost", 2), rscript_libs = .libPaths())
  worker_version <- future::value(future::future(as.character(utils::packageVersion("vantrix"))))
  expect_identical(worker_version, as.character(utils::packageVersion("vantrix")))
  set.seed(74)
  expect_identical(crypto_census(6, count = 2e5, chunk_size = 1e5), small)
  expect_identical(nonlinearity(r1), p1)
  future::plan(future::sequential)
  expect_identical(nonlinearity(r1), p1)
})

test_that("the census takes every count to 2^53 and refuses chunkings it cannot run, naming the argument", {
  # A census past 2^31 functions (11 s here): the full test command runs it.
  skip_above_n(30)
  set.seed(76)
  big <- crypto_census(2, count = 2^31 + 3, properties = "weight")
  expect_identical(sum(big$count), 2^31 + 3)
  expect_identical(big$weight, 0:4)
})

test_that("chunk sizes outside what a call can run get classed errors naming the argument", {
  expect_error(crypto_census(2, count = 2^53, chunk_size = 1),
               "`chunk_size` = 1 would cut 9007199254740992 functions into 137438953472 chunks",
               class = "vantrix_error_value")
  f <- boolean_function(c("e8", "96"))
  for (size in list(Inf, 2^31, 0.5, -1, NA, "8")) {
    expect_error(with_options(list(vantrix.chunk_size = size), nonlinearity(f)), "vantrix.chunk_size",
                 class = "vantrix_error_option", label = format(size))
  }
})

test_that("options, limits and error positions are the same under every plan", {
  skip_if_not_installed("future")
  skip_if(mapped_into_session("libasan|vgpreload"), "worker processes under sanitizers")
  f <- boolean_function(rep(c("e8", "96", "6996"), 4))
  damaged <- f
  vctrs::field(damaged, "n")[11] <- 31L
  outcome <- function(code) {
    tryCatch(code, error = function(e) list(class = class(e)[1], message = conditionMessage(e)))
  }
  cases <- function() list(
    budget = with_options(list(vantrix.immunity_memory = 1000, vantrix.chunk_size = 2),
                          outcome(algebraic_immunity(boolean_function(rep(strrep("6a", 512), 4))))),
    method = with_options(list(vantrix.immunity_method = "bogus", vantrix.chunk_size = 2),
                          outcome(algebraic_immunity(f))),
    position = with_options(list(vantrix.chunk_size = 2), outcome(nonlinearity(damaged))),
    values = with_options(list(vantrix.chunk_size = 5), outcome(autocorrelation(f)))
  )
  sequential <- cases()
  expect_identical(sequential$budget$class, "vantrix_error_budget")
  expect_identical(sequential$method$class, "vantrix_error_option")
  expect_match(sequential$position$message, "^element 11 is a damaged")
  old <- future::plan(future::multisession, workers = 2)
  on.exit(future::plan(old), add = TRUE)
  old_parallel <- options(vantrix.parallel = "always")
  on.exit(options(old_parallel), add = TRUE)
  set.seed(9)
  state <- .Random.seed
  expect_identical(cases(), sequential)
  expect_identical(.Random.seed, state)
  future::plan(future::cluster, workers = rep("localhost", 2), rscript_libs = .libPaths())
  expect_identical(cases(), sequential)
})

test_that("batchtools jobs give the sequential answers and leave the session's random state alone", {
  skip_if_not_installed("future.batchtools")
  skip_if(mapped_into_session("libasan|vgpreload"), "worker processes under sanitizers")
  f <- boolean_function(rep(c("e8", "96", "6996"), 2))
  run <- function() {
    set.seed(31)
    census <- crypto_census(5, count = 300, chunk_size = 100)
    list(census = census, nl = nonlinearity(f), ai = algebraic_immunity(f), after = runif(1))
  }
  old_options <- options(vantrix.chunk_size = 2, vantrix.parallel = "always",
                         future.cache.path = file.path(tempdir(), "batchtools"))
  on.exit(options(old_options), add = TRUE)
  sequential <- run()
  # A batchtools job is an R process of its own: it must load this build.
  old_libs <- Sys.getenv("R_LIBS", unset = NA)
  Sys.setenv(R_LIBS = paste(.libPaths(), collapse = .Platform$path.sep))
  on.exit(if (is.na(old_libs)) Sys.unsetenv("R_LIBS") else Sys.setenv(R_LIBS = old_libs), add = TRUE)
  old <- future::plan(future.batchtools::batchtools_local)
  on.exit(future::plan(old), add = TRUE)
  expect_identical(run(), sequential)
})

test_that("under \"auto\" a call goes to the workers only when its work pays, cut by work", {
  skip_if_not_installed("future")
  old <- future::plan(future::multisession, workers = 4)
  on.exit(future::plan(old), add = TRUE)
  light <- rep(8L, 2^20)
  heavy <- rep(17L, 8)
  plan_of <- function(n, routine, arg) vantrix:::plan_chunks(n, vantrix:::routine_seconds(routine, arg))
  codes <- vantrix:::batch_columns()$profile
  expect_false(plan_of(light, "profile", codes[["nonlinearity"]])$spread)
  spread <- plan_of(heavy, "profile", codes[["immunity"]])
  expect_true(spread$spread)
  expect_identical(spread$starts, 1:8)
  expect_identical(with_options(list(vantrix.parallel = "never"), plan_of(heavy, "profile", codes[["immunity"]]))$spread,
                   FALSE)
  expect_error(with_options(list(vantrix.parallel = "sometimes"), nonlinearity(boolean_function(c("e8", "96")))),
               "vantrix.parallel", class = "vantrix_error_option")
})

test_that("objects saved by vantrix 0.1.0 are upgraded on first use", {
  old <- structure(list(table = c(0L, 0L, 0L, 1L, 0L, 1L, 1L, 1L), n = 3L), class = "boolean_function")
  expect_identical(to_hex(old), "e8")
  expect_identical(nonlinearity(old), 2L)
  expect_identical(to_hex(boolean_function(old)), "e8")
  tampered <- structure(list(table = c(0L, 2L, 0L, 1L), n = 2L), class = "boolean_function")
  expect_error(nonlinearity(tampered), "damaged", class = "vantrix_error_type")
})

test_that("every function is complete and equal to itself; only NA is missing", {
  # Small functions keep no `bits`, and the table whose only 1 is entry 31
  # has the bits of NA_integer_ in `small`: neither may read as missing.
  entry31 <- boolean_function(paste0("8", strrep("0", 7)))
  f <- c(boolean_function(c("e8", "96", "6996")), entry31, boolean_function(strrep("3c", 8)), NA)
  present <- c(TRUE, TRUE, TRUE, TRUE, TRUE, FALSE)
  expect_identical(vctrs::vec_detect_complete(f), present)
  expect_identical(is.na(f), !present)
  expect_identical(vctrs::vec_equal(f, f), ifelse(present, TRUE, NA))
  expect_identical(vctrs::vec_equal(f, f, na_equal = TRUE), rep(TRUE, 6))
  expect_identical(to_hex(vctrs::vec_slice(f, present)), to_hex(f)[present])
  expect_identical(to_hex(unique(c(f, f))), to_hex(f))
  expect_identical(length(sort(f[present])), 5L)
  expect_identical(vctrs::vec_equal(entry31, boolean_function(paste0("4", strrep("0", 7)))), FALSE)
  frame <- vctrs::data_frame(f = f, k = seq_along(f))
  expect_identical(vctrs::vec_slice(frame, vctrs::vec_detect_complete(frame))$k, which(present))
})

test_that("functions sort by n, then by the value of their hex form, and match as wholes", {
  f <- boolean_function(c("e8", "96", "6996", "0f", "1", strrep("3c", 8), strrep("c3", 8), "80000000"),
                        n = c(3, 3, 4, 3, 1, 6, 6, 5))
  sorted <- c("1", "0f", "96", "e8", "6996", "80000000", strrep("3c", 8), strrep("c3", 8))
  expect_identical(to_hex(sort(f)), sorted)
  expect_identical(to_hex(sort(f, decreasing = TRUE)), rev(sorted))
  expect_identical(to_hex(f[order(f)]), sorted)
  expect_identical(to_hex(vctrs::vec_sort(f)), sorted)
  expect_identical(rank(f), match(to_hex(f), sorted) + 0)
  expect_identical(to_hex(sort(c(f, NA), na.last = TRUE)), c(sorted, NA))
  expect_identical(to_hex(sort(c(f, NA))), sorted)
  g <- c(f[c(2, 6)], NA, boolean_function("ff"))
  expect_identical(match(g, f), c(2L, 6L, NA, NA))
  expect_identical(g %in% f, c(TRUE, TRUE, FALSE, FALSE))
  expect_identical(duplicated(c(f, f[3], NA, NA)), c(rep(FALSE, 8), TRUE, FALSE, TRUE))
  expect_identical(vctrs::vec_count(c(f, f[1]))$count[1], 2L)
  expect_identical(to_hex(vctrs::vec_set_difference(f, f[3:8])), c("e8", "96"))
  expect_identical(to_hex(vctrs::vec_set_intersect(f, g)), c("96", strrep("3c", 8)))
  expect_identical(f < f[2], c(FALSE, FALSE, FALSE, TRUE, TRUE, FALSE, FALSE, FALSE))
  expect_identical(f >= f[3], c(FALSE, FALSE, TRUE, FALSE, FALSE, TRUE, TRUE, TRUE))
  skip_if_not_installed("tibble")
  frame <- tibble::tibble(f = f, k = seq_along(f))
  expect_identical(to_hex(frame[order(frame$f), ]$f), sorted)
  expect_identical(vctrs::vec_rank(frame["f"]), as.integer(rank(f)))
})

test_that("dplyr and tidyr verbs keep and order every function; data.table gets a classed error", {
  make <- function() boolean_function(c("e8", "96", "6996", "0f", "1"), n = c(3, 3, 4, 3, 1))
  sorted <- c("1", "0f", "96", "e8", "6996")
  skip_if_not_installed("dplyr")
  frame <- tibble::tibble(f = c(make(), NA), k = 1:6)
  expect_identical(to_hex(dplyr::arrange(frame, f)$f), c(sorted, NA))
  expect_identical(to_hex(dplyr::filter(frame, f == boolean_function("e8"))$f), "e8")
  expect_identical(dplyr::distinct(dplyr::bind_rows(frame, frame), f)$f, frame$f)
  skip_if_not_installed("tidyr")
  expect_identical(tidyr::drop_na(frame)$k, 1:5)
  skip_if_not_installed("data.table")
  # data.table strips a record column's field names, by reference.
  routes <- list(
    function(f) print(data.table::data.table(f = f, k = seq_along(f))),
    function(f) print(data.table::as.data.table(data.frame(k = seq_along(f), f = f))),
    function(f) {
      frame <- data.frame(k = seq_along(f))
      frame$f <- f
      data.table::setDT(frame)
      nonlinearity(frame$f)
    }
  )
  for (route in routes) {
    expect_error(route(make()), "data.table cannot hold a record column.*to_hex", class = "vantrix_error_type")
  }
  table <- data.table::data.table(f = to_hex(make()))
  expect_identical(nonlinearity(boolean_function(table$f, n = c(3, 3, 4, 3, 1))), nonlinearity(make()))
})

test_that("names are set, combined, sliced and used as labels, and never change what equals what", {
  f <- boolean_function(c("e8", "96"))
  expect_null(names(f))
  names(f) <- c("maj", "xor")
  expect_identical(names(f), c("maj", "xor"))
  expect_identical(to_hex(f[["xor"]]), "96")
  expect_null(names(f[["xor"]]))
  expect_identical(names(f["maj"]), "maj")
  expect_error(f["nope"], "no function called \"nope\"", class = "vantrix_error_value")
  expect_identical(names(boolean_function(c(fa = "2C79", fb = "6671"))), c("fa", "fb"))
  expect_identical(names(from_polynomial(c(a = "x1", b = "x1x2"))), c("a", "b"))
  expect_identical(names(from_anf(list(p = c(0, 1, 0, 0), q = c(1, 0))) ), c("p", "q"))
  expect_identical(names(boolean_function(matrix(0:1, 4, 2, dimnames = list(NULL, c("u", "v"))))), c("u", "v"))
  expect_null(names(boolean_function(c(a = 0, b = 1, c = 1, d = 0))))
  g <- f
  g["xor"] <- boolean_function("0f")
  g[["maj"]] <- boolean_function("ff")
  expect_identical(to_hex(g), c("ff", "0f"))
  expect_identical(names(g), c("maj", "xor"))
  g[2] <- boolean_function("96")
  expect_identical(to_hex(g), c("ff", "96"))
  cases <- list(
    list(c(f, bent = from_polynomial("x1x2 + x3x4")), c("maj", "xor", "bent")),
    list(c(a = f), c("a.maj", "a.xor")),
    list(c(boolean_function("6996"), f), c("", "maj", "xor")),
    list(c(g = boolean_function(c("6996", "0f"))), c("g1", "g2")),
    list(vctrs::vec_c(f, boolean_function("6996")), c("maj", "xor", "")),
    list(sort(c(f, bent = from_polynomial("x1x2 + x3x4"))), c("xor", "maj", "bent")),
    list(c(f, NA)[2:3], c("xor", ""))
  )
  for (case in cases) expect_identical(names(case[[1]]), case[[2]], label = paste(case[[2]], collapse = " "))
  g <- f
  names(g) <- c("other", "names")
  expect_identical(f == g, c(TRUE, TRUE))
  expect_identical(match(g, f), 1:2)
  expect_identical(length(unique(c(f, g))), 2L)
  expect_identical(nonlinearity(f), c(2L, 0L))
  expect_identical(crypto_profile(f)$name, c("maj", "xor"))
  expect_identical(crypto_profile(h = c(f, boolean_function("6996")))$name, c("maj", "xor", "h[3]"))
  names(f) <- NULL
  expect_null(names(f))
  expect_identical(crypto_profile(f)$name, c("f[1]", "f[2]"))
  expect_error(names(f) <- letters[1:3], class = "vantrix_error_length")
})

test_that("assigning into a copy never changes the vector it was copied from", {
  # vctrs writes in place into a proxy it thinks nothing else holds.
  f <- boolean_function(c("e8", "96", strrep("3c", 8)))
  copies <- list(
    function(g) { g[1] <- boolean_function("0f"); g },
    function(g) { g[[3]] <- boolean_function(strrep("c3", 8)); g },
    function(g) vctrs::vec_assign(g, 2L, boolean_function("ff")),
    function(g) vctrs::vec_assign(g, 1:3, NA)
  )
  for (copy in copies) {
    g <- f
    changed <- copy(g)
    expect_identical(to_hex(f), c("e8", "96", strrep("3c", 8)))
    expect_false(identical(to_hex(changed), to_hex(f)))
  }
})

test_that("c() upgrades a vector saved by vantrix 0.1.0 wherever it stands", {
  old <- structure(list(table = c(0L, 0L, 0L, 1L, 0L, 1L, 1L, 1L), n = 3L), class = "boolean_function")
  f <- boolean_function(c("96", "6996"))
  expect_identical(to_hex(c(f, old)), c("96", "6996", "e8"))
  expect_identical(to_hex(c(old, f)), c("e8", "96", "6996"))
  expect_s3_class(c(old, old), "vctrs_rcrd")
})

test_that("a record whose fields disagree is refused before vctrs or a routine reads it", {
  f <- boolean_function(c("e8", "96", strrep("a", 16)))
  rebuilt <- function(fields) structure(fields, class = class(f))
  fields <- unclass(f)
  cases <- list(
    list("unequal lengths", within(fields, n <- n[1:2]), "is a damaged boolean_function: it must hold"),
    list("small function with bits", within(fields, bits[[1]] <- c(1L, 0L)),
         "element 1 is a damaged.*belongs in `small`"),
    list("large function with small", within(fields, small[3] <- 5L),
         "element 3 is a damaged.*belongs in `bits`"),
    list("missing with a table", within(fields, n[2] <- NA_integer_), "element 2 is a damaged.*missing")
  )
  for (case in cases) {
    g <- rebuilt(case[[2]])
    uses <- list(to_hex, nonlinearity, autocorrelation, truth_table, function(h) derivative(h, 1))
    if (case[[1]] == "unequal lengths") uses <- c(uses, list(unique, function(h) vctrs::vec_slice(h, 1)))
    for (use in uses) expect_error(use(g), case[[3]], class = "vantrix_error_type", label = case[[1]])
  }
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
