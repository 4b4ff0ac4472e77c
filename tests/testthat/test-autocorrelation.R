# The properties read from the Walsh spectrum and the autocorrelation of f
# (table tt), each against its definition.
expect_spectral_family <- function(f, tt, n, label) {
  d <- ref_autocorrelation(tt, n)
  expect_identical(autocorrelation(f), d, label = label)
  expect_identical(absolute_indicator(f), ref_absolute_indicator(tt, n), label = label)
  expect_identical(sum_of_squares_indicator(f), ref_sum_of_squares(tt, n), label = label)
  expect_identical(propagation_criterion(f), ref_propagation(tt, n), label = label)
  expect_identical(absolute_autocorrelation(f), ref_distribution(d), label = label)
  expect_identical(absolute_walsh_spectrum(f), ref_distribution(ref_walsh_sum(tt, n)), label = label)
  expect_identical(linear_structures(f), ref_linear_structures(tt, n), label = label)
  expect_identical(is_plateaued(f), ref_is_plateaued(tt, n), label = label)
  expect_identical(is_near_bent(f), ref_is_near_bent(tt, n), label = label)
}

test_that("every autocorrelation property matches its definition for n = 0 to 8", {
  set.seed(20240611)
  for (n in 0:8) {
    for (kind in names(tables <- random_tables_of_each_kind(n))) {
      tt <- tables[[kind]]
      f <- fn(tt)
      label <- sprintf("%s function, n = %d", kind, n)
      expect_spectral_family(f, tt, n, label)
      ls <- ref_linear_structures(tt, n)
      expect_identical(has_linear_structure(f), nrow(ls) > 1L, label = label)
      x <- ref_inputs(n)
      expect_identical(is_linear_structure(f, rev(x)), rev(x %in% ls$direction), label = label)
      expect_identical(is_affine(f), ref_is_affine(tt, n), label = label)
      expect_identical(is_symmetric(f), ref_is_symmetric(tt, n), label = label)
      directions <- if (n <= 4) x else unique(c(0, 1, 2^n - 1, 63, 64, 2^(n - 1), sample(x, 6)))
      directions <- directions[directions < 2^n]
      for (a in directions) {
        expect_identical(truth_table(derivative(f, a)), ref_derivative(tt, n, a),
                         label = sprintf("%s, direction %d", label, a))
      }
    }
  }
})

test_that("over a vector each scalar property is its definition, element by element", {
  # Mixed sizes, a missing element, more elements than one native block and
  # chunks shorter than the vector: no value may land on another element.
  set.seed(32)
  tables <- unlist(lapply(0:8, random_tables_of_each_kind), recursive = FALSE)
  tables <- c(tables, lapply(1:600, function(i) sample(0:1, 2^sample(0:4, 1), replace = TRUE)))
  ns <- as.integer(round(log2(lengths(tables))))
  f <- c(boolean_function(tables[1:10]), NA, boolean_function(tables[-(1:10)]))
  expected <- function(definition, value) {
    append(vapply(seq_along(tables), function(i) definition(tables[[i]], ns[i]), value), NA, after = 10)
  }
  old <- options(vantrix.chunk_size = 97)
  on.exit(options(old))
  expect_identical(absolute_indicator(f), expected(ref_absolute_indicator, 1L))
  expect_identical(sum_of_squares_indicator(f), expected(ref_sum_of_squares, 1))
  expect_identical(propagation_criterion(f), expected(ref_propagation, 1L))
  expect_identical(has_linear_structure(f),
                   expected(function(t, n) nrow(ref_linear_structures(t, n)) > 1L, TRUE))
  expect_identical(is_plateaued(f), expected(ref_is_plateaued, TRUE))
  expect_identical(is_near_bent(f), expected(ref_is_near_bent, TRUE))
  expect_identical(is_affine(f), expected(ref_is_affine, TRUE))
  expect_identical(is_symmetric(f), expected(ref_is_symmetric, TRUE))
  expect_identical(fast_algebraic_immunity(f), expected(ref_fast_immunity, 1L))
  profile <- crypto_profile(f)
  expect_identical(profile$absolute_indicator, absolute_indicator(f))
  expect_identical(profile$has_linear_structure, has_linear_structure(f))
  expect_identical(profile$fast_algebraic_immunity, fast_algebraic_immunity(f))
})

test_that("over a vector each per-function property is its definition, element by element", {
  # Mixed sizes, a missing element and chunks shorter than the vector: each
  # native call walks one chunk, and no result may land on another element.
  set.seed(33)
  tables <- lapply(c(0:6, sample(0:7, 40, replace = TRUE)), function(n) sample(0:1, 2^n, replace = TRUE))
  ns <- as.integer(round(log2(lengths(tables))))
  f <- c(boolean_function(tables[1:5]), NA, boolean_function(tables[-(1:5)]))
  per_element <- function(definition) append(lapply(seq_along(tables), function(i) definition(tables[[i]], ns[i])),
                                              list(NULL), after = 5)
  old <- options(vantrix.chunk_size = 7)
  on.exit(options(old))
  expect_identical(autocorrelation(f), per_element(ref_autocorrelation))
  expect_identical(absolute_autocorrelation(f), per_element(function(t, n) ref_distribution(ref_autocorrelation(t, n))))
  expect_identical(absolute_walsh_spectrum(f), per_element(function(t, n) ref_distribution(ref_walsh_sum(t, n))))
  expect_identical(linear_structures(f), per_element(ref_linear_structures))
  # Directions must be inputs of every element: 0 only, with n = 0 among them.
  expect_identical(is_linear_structure(f, 0), per_element(function(t, n) TRUE))
  wide <- which(lengths(tables) >= 2)
  g <- boolean_function(tables[wide])
  expect_identical(is_linear_structure(g, c(1, 0)), lapply(wide, function(i) {
    c(1, 0) %in% ref_linear_structures(tables[[i]], ns[i])$direction
  }))
  expect_identical(truth_table(derivative(g, 1)), lapply(wide, function(i) ref_derivative(tables[[i]], ns[i], 1)))
  expect_identical(is.na(derivative(f, 0)), is.na(f))
  # The literal code of RM(2, n) is listed whole: n <= 5 only.
  few <- which(ns <= 5)
  h <- c(boolean_function(tables[few]), NA)
  expect_identical(nonlinearity(h, order = 2),
                   c(vapply(few, function(i) ref_nonlinearity_of_order(tables[[i]], ns[i], 2L), 1L), NA))
  lowest <- annihilator(f)
  expect_null(lowest[[6]])
  degrees <- vapply(lowest[-6], function(g) if (is.null(g)) NA_integer_ else algebraic_degree(g), 1L)
  expect_identical(degrees, vapply(seq_along(tables), function(i) {
    if (all(tables[[i]] == 1L)) NA_integer_ else ref_lowest_annihilator_degree(tables[[i]], ns[i])
  }, 1L))
})

test_that("symmetry is refused by a single change at every weight", {
  set.seed(7)
  for (n in c(3, 6, 7, 9)) {
    w <- bit_count(ref_inputs(n))
    tt <- sample(0:1, n + 1, replace = TRUE)[w + 1L]
    expect_true(is_symmetric(fn(tt)))
    for (k in 0:n) {
      members <- which(w == k)
      if (length(members) < 2L) next
      broken <- tt
      at <- members[length(members)]
      broken[at] <- 1L - broken[at]
      expect_false(is_symmetric(fn(broken)), label = sprintf("n = %d, weight %d", n, k))
    }
  }
})

test_that("the transform holds its identities beyond the cached block (n = 15 to 19)", {
  set.seed(99)
  for (n in 15:19) {
    f <- random_boolean_function(n)
    d <- autocorrelation(f)
    w <- walsh_spectrum(f)
    expect_identical(d[1], as.integer(2^n))
    # The sum of Delta over every a is W(0)^2; of Delta^2, W^4 / 2^n.
    expect_equal(sum(as.double(d)), as.double(w[1])^2)
    expect_equal(sum(as.double(d)^2), sum_of_squares_indicator(f))
    expect_equal(sum_of_squares_indicator(f), sum(as.double(w)^4) / 2^n)
    expect_identical(absolute_indicator(f), max(abs(d[-1])))
    for (a in c(1, 2^n - 1, 2^14 + 3, 2^(n - 1) + 5, sample(2^n - 1, 3))) {
      expect_identical(d[a + 1], as.integer(2^n - 2 * hamming_weight(derivative(f, a))),
                       label = sprintf("n = %d, a = %d", n, a))
    }
  }
})

test_that("known functions have their known autocorrelation properties", {
  bent <- from_polynomial("x1x2 + x3x4 + x5x6")
  expect_identical(autocorrelation(bent), c(64L, integer(63)))
  expect_identical(absolute_indicator(bent), 0L)
  expect_identical(propagation_criterion(bent), 6L)
  expect_false(has_linear_structure(bent))
  expect_identical(linear_structures(bent), data.frame(direction = 0L, value = 0L))
  expect_true(is_plateaued(bent))
  expect_false(is_near_bent(bent))

  affine <- from_polynomial("x1 + x3 + 1", n = 4)
  ls <- linear_structures(affine)
  expect_identical(ls$direction, 0:15)
  expect_identical(ls$value, bit_count(bitwAnd(0:15, 5L)) %% 2L)
  expect_true(all(is_linear_structure(affine, 0:15)))
  expect_true(is_affine(affine))

  near_bent <- from_polynomial("x1x2 + x3")
  expect_true(is_near_bent(near_bent))
  expect_identical(linear_structures(near_bent), data.frame(direction = c(0L, 4L), value = c(0L, 1L)))
  expect_identical(propagation_criterion(near_bent), 0L)

  majority <- boolean_function("e8")
  expect_identical(autocorrelation(majority), c(8L, 0L, 0L, 0L, 0L, 0L, 0L, -8L))
  expect_identical(linear_structures(majority), data.frame(direction = c(0L, 7L), value = c(0L, 1L)))
  expect_true(is_symmetric(majority))
  expect_false(is_plateaued(boolean_function("80")))
})

test_that("n = 0 and constants have defined answers", {
  cases <- list(zero0 = boolean_function(0L), one0 = boolean_function(1L),
                zero5 = fn(integer(32)), one7 = fn(rep(1L, 128)))
  for (name in names(cases)) {
    f <- cases[[name]]
    n <- n_vars(f)
    expect_identical(autocorrelation(f), rep(as.integer(2^n), 2^n), label = name)
    expect_identical(absolute_indicator(f), if (n == 0) 0L else as.integer(2^n), label = name)
    expect_identical(sum_of_squares_indicator(f), 8^n, label = name)
    expect_identical(propagation_criterion(f), 0L, label = name)
    expect_identical(nrow(linear_structures(f)), as.integer(2^n), label = name)
    expect_identical(linear_structures(f)$value, integer(2^n), label = name)
    expect_identical(has_linear_structure(f), n > 0, label = name)
    expect_true(is_plateaued(f), label = name)
    expect_identical(is_near_bent(f), FALSE, label = name)
    expect_true(is_affine(f), label = name)
    expect_true(is_symmetric(f), label = name)
    expect_identical(truth_table(derivative(f, 0)), integer(2^n), label = name)
    expect_identical(absolute_walsh_spectrum(f)$value[absolute_walsh_spectrum(f)$count > 0 &
                                                        absolute_walsh_spectrum(f)$value > 0],
                     as.integer(2^n), label = name)
  }
})

test_that("bad directions and functions are classed errors", {
  f <- random_boolean_function(4)
  bad <- list(-1, 16, 1.5, NA, "a")
  for (a in bad) {
    expect_error(derivative(f, a), class = "vantrix_error")
    expect_error(is_linear_structure(f, a), class = "vantrix_error")
  }
  expect_error(derivative(f, 16), class = "vantrix_error_index")
  expect_error(derivative(f, c(1, 2)), class = "vantrix_error_length")
  expect_error(is_linear_structure(f, c(1, 99)), class = "vantrix_error_index")
  expect_error(derivative(boolean_function(0L), 1), class = "vantrix_error_index")
  for (g in list(autocorrelation, absolute_indicator, sum_of_squares_indicator,
                 propagation_criterion, absolute_autocorrelation, linear_structures,
                 has_linear_structure, is_plateaued, is_near_bent, is_affine, is_symmetric)) {
    expect_error(g(1:4), class = "vantrix_error_type")
  }
})

test_that("both kernel sets fold every run length the spectra come in (n = 0 to 10)", {
  # Runs of the whole spectrum (n < 6), of 64 .. 2^10 in one piece, and
  # structures planted at random directions, low bits included, so that
  # the scan for the span of the support meets them in every position.
  set.seed(20241222)
  for_each_kernel_set(function(set) {
    for (n in 0:10) {
      tables <- random_tables_of_each_kind(n)
      if (n >= 2) tables$planted <- random_planted_structures(n)$table
      for (kind in names(tables)) {
        tt <- tables[[kind]]
        f <- fn(tt)
        label <- sprintf("%s set, %s function, n = %d", set, kind, n)
        expect_spectral_family(f, tt, n, label)
      }
    }
  })
})

test_that("both kernel sets agree past the cached blocks of both transforms (n = 19 to 21)", {
  # From n = 18 both transforms hand their rows from a tile pass, and from
  # n = 19 the rows of the Walsh transform's last pass are shorter than 256.
  set.seed(31)
  for (n in test_sizes(19:21)) {
    planted <- random_planted_structures(n)
    f <- fn(planted$table)
    directions <- c(1, 2^n - 1, 2^18 + 7, planted$directions, sample(2^n - 1, 2))
    for_each_kernel_set(function(set) {
      label <- sprintf("%s set, n = %d", set, n)
      d <- autocorrelation(f)
      w <- walsh_spectrum(f)
      expect_identical(sum(as.double(d)), as.double(w[1])^2, label = label)
      expect_identical(sum_of_squares_indicator(f), sum(as.double(d)^2), label = label)
      expect_identical(absolute_indicator(f), max(abs(d[-1])), label = label)
      expect_identical(absolute_autocorrelation(f), ref_distribution(d), label = label)
      expect_identical(absolute_walsh_spectrum(f), ref_distribution(w), label = label)
      m <- abs(w)
      expect_identical(is_plateaued(f), length(unique(m[m != 0])) == 1L, label = label)
      for (a in directions) {
        expect_identical(d[a + 1], as.integer(2^n - 2 * hamming_weight(derivative(f, a))),
                         label = sprintf("%s, a = %d", label, a))
      }
      ls <- linear_structures(f)
      expect_true(all(planted$directions %in% ls$direction), label = label)
      expect_identical(ls$value[match(planted$directions, ls$direction)], as.integer(planted$values),
                       label = label)
      expect_identical(ls$direction, which(abs(d) == 2^n) - 1L, label = label)
    })
  }
})

test_that("every Delta transforms back to W^2 past the first blocks (n = 17 to 20)", {
  # n = 17 runs in one cached block; from n = 18 the residues go through
  # blocks, regions and a tile pass, whose rows are converted to Delta as
  # they are handed on, so an entry converted in the wrong place shows here
  # at every index.
  set.seed(57)
  for (n in test_sizes(17:20)) {
    f <- random_boolean_function(n)
    w <- walsh_spectrum(f)
    for_each_kernel_set(function(set) {
      d <- autocorrelation(f)
      expect_identical(ref_hadamard(as.double(d)), as.double(w)^2,
                       label = sprintf("%s set, n = %d", set, n))
    })
  }
})

test_that("the sum of squares stays exact past 2^53 in both kernel sets", {
  # f(x) = g(x1..xk) with n variables: every W and Delta of f is 2^(n-k)
  # times one of g, so the sum is 2^(3(n-k)) times that of g. The cases
  # straddle the magnitude 2^16 at which the fold leaves its short products
  # (an affine g puts 2^15 and 2^16 themselves in one run), and the last is
  # beyond 2^53 yet a double, with squares of W up to 2^42.
  set.seed(5)
  x6 <- 0:63
  affine <- bit_count(bitwAnd(x6, 37L)) %% 2L
  cases <- list(
    list(n = 15, g = affine),
    list(n = 16, g = affine),
    list(n = 16, g = sample(0:1, 64, replace = TRUE)),
    list(n = 17, g = sample(0:1, 64, replace = TRUE)),
    list(n = 21, g = sample(0:1, 64, replace = TRUE))
  )
  for (case in cases) {
    n <- case$n
    k <- 6
    f <- fn(rep(case$g, 2^(n - k)))
    expected <- 2^(3 * (n - k)) * ref_sum_of_squares(case$g, k)
    for_each_kernel_set(function(set) {
      label <- sprintf("%s set, n = %d", set, n)
      expect_identical(sum_of_squares_indicator(f), expected, label = label)
      expect_identical(is_plateaued(f), ref_is_plateaued(case$g, k), label = label)
    })
  }
  expect_gt(expected, 2^53)
})

test_that("the spectra asked for together are each as asked for alone", {
  # All of them together take one Walsh transform: the folds of the
  # spectrum read it on its way into the autocorrelation, and must see each
  # coefficient before it is squared, in the runs of every pass: the whole
  # spectrum below 64 entries, the one-region table up to n = 21, a tile
  # pass's rows from n = 22. Bent, near-bent and affine functions make the
  # logical columns true; the parity of all inputs has the highest
  # correlation-immunity order. The Walsh summary read there must be the
  # profile routine's own.
  alone <- list(absolute_indicator = absolute_indicator, propagation_criterion = propagation_criterion,
                sum_of_squares_indicator = sum_of_squares_indicator,
                has_linear_structure = has_linear_structure, plateaued = is_plateaued,
                near_bent = is_near_bent, affine = is_affine)
  bit <- function(x, i) bitwAnd(bitwShiftR(x, i), 1L)
  quadratic <- function(n) {
    x <- ref_inputs(n)
    Reduce(bitwXor, lapply(seq_len(n %/% 2), function(k) bit(x, 2 * k - 2) * bit(x, 2 * k - 1)), 0L * x)
  }
  summary <- c("max_walsh", "walsh_zero", "correlation_order", "nonlinearity", "bent")
  set.seed(45)
  for (n in test_sizes(c(0:7, 12, 19, 22))) {
    x <- ref_inputs(n)
    affine <- if (n >= 2) bitwXor(bit(x, 0), bit(x, n - 1)) else 0L * x
    parity <- Reduce(bitwXor, lapply(seq_len(n) - 1L, function(i) bit(x, i)), 0L * x)
    fs <- c(random_boolean_function(n), fn(quadratic(n)), fn(affine), fn(parity),
            if (n >= 2) fn(random_planted_structures(n)$table))
    for_each_kernel_set(function(set) {
      together <- vantrix:::profile_values(fs, c(names(alone), summary), "spectra")
      for (column in names(alone)) {
        expect_identical(together[[column]], alone[[column]](fs),
                         label = sprintf("%s set, n = %d, %s", set, n, column))
      }
      expect_identical(together[summary], vantrix:::profile_values(fs, summary),
                       label = sprintf("%s set, n = %d, the Walsh summary", set, n))
      # Alone, the summary takes the spectra routine's transform all the same.
      expect_identical(vantrix:::profile_values(fs, "correlation_order", "spectra"),
                       vantrix:::profile_values(fs, "correlation_order"),
                       label = sprintf("%s set, n = %d, the correlation order alone", set, n))
    })
  }
})
