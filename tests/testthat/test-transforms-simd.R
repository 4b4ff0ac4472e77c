# The AVX2 kernels (where the CPU has AVX2) and the portable ones, against
# each other and against level-by-level R versions, on shapes that straddle
# the kernels' vector (8 entries), word (64), L1 sub-block (2^12 entries,
# 2^11 words) and cache-block (2^15 entries, levels over whole regions from
# 2^18; 2^15 words, packed high pass from 2^22) sizes.


# Level by level, all butterflies of a level at once.
level_walsh <- function(table, n) {
  size <- 2^n
  r <- ifelse(as_int32(table[seq_len(size)]) == 0, 1, -1)
  idx <- seq_len(size) - 1
  for (i in seq_len(n)) {
    h <- 2^(i - 1)
    lo <- which(bitwAnd(idx, h) == 0)
    a <- r[lo]
    c <- r[lo + h]
    r[lo] <- a + c
    r[lo + h] <- a - c
  }
  as.integer(r)
}

level_mobius <- function(input, n) {
  size <- 2^n
  r <- as_int32(input[seq_len(size)])
  idx <- seq_len(size) - 1
  for (i in seq_len(n)) {
    h <- 2^(i - 1)
    lo <- which(bitwAnd(idx, h) == 0)
    r[lo + h] <- as.numeric(r[lo + h] != r[lo])
  }
  from_int32(r)
}

level_degree <- function(anf, n) {
  size <- 2^n
  v <- as_int32(anf[seq_len(size)])
  if (v[size] != 0) return(as.integer(n))
  present <- which(v != 0) - 1
  present <- present[present >= 1 & present <= size - 2]
  if (length(present) == 0) 0L else max(bit_count(present))
}

present <- function(v) as.integer(as_int32(v) != 0)

level_multiply <- function(f, g, n) {
  tt <- level_mobius(present(f), n) * level_mobius(present(g), n)
  level_mobius(tt, n)
}

# Coefficients at a few random indices only, so that the degree's skipping
# of 64-entry groups that cannot win is exercised.
sparse_anf <- function(n, count) {
  v <- integer(2^n)
  v[sample(2^n, min(count, 2^n))] <- sample(c(1L, -1L, NA, 5L), min(count, 2^n), replace = TRUE)
  v
}

test_that("both kernel sets agree with the level-by-level versions up to n = 16", {
  set.seed(601)
  for (n in c(0:12, 14, 16)) {
    for (odd in if (n >= 14) 0.02 else c(0, 0.02, 0.3)) {
      f <- random_table(n, odd)
      g <- random_table(n, odd)
      bits <- random_table(n)
      anf <- list(f, sparse_anf(n, 1), sparse_anf(n, 3), sparse_anf(n, 20))
      want <- list(walsh = level_walsh(f, n), mobius = level_mobius(f, n),
                   mobius_bits = level_mobius(bits, n), add = ref_add(f, g, n),
                   multiply = level_multiply(f, g, n),
                   degree = vapply(anf, level_degree, integer(1), n = n))
      for_each_kernel_set(function(path) {
        info <- paste("n =", n, "odd =", odd, "kernels:", path)
        expect_identical(native("walshTransform", f, n), want$walsh, info = info)
        expect_identical(native("mobiusTransform", f, n), want$mobius, info = info)
        expect_identical(native("mobiusTransform", bits, n), want$mobius_bits, info = info)
        expect_identical(native("add", f, g, n), want$add, info = info)
        expect_identical(native("multiply", f, g, n), want$multiply, info = info)
        expect_identical(vapply(anf, function(v) native("degree", v, n), integer(1)),
                         want$degree, info = info)
      })
    }
  }
})

test_that("both kernel sets agree with each other where the high passes start", {
  set.seed(602)
  for (n in test_sizes(c(18, 22))) {
    f <- random_table(n, 0.001)
    bits <- random_table(n)
    g <- random_table(n)
    anf <- sparse_anf(n, 5)
    results <- for_each_kernel_set(function(path) list(
      walsh = native("walshTransform", bits, n),
      mobius = native("mobiusTransform", f, n),
      mobius_bits = native("mobiusTransform", bits, n),
      add = native("add", f, g, n),
      multiply = native("multiply", bits, g, n),
      degree = native("degree", anf, n)
    ))
    for (r in results[-1]) expect_identical(r, results[[1]], info = paste("n =", n))
    r <- results[[1]]
    expect_equal(sum(as.double(r$walsh)^2), 4^n)
    expect_identical(r$walsh[1], as.integer(2^n - 2 * sum(bits)))
    expect_identical(native("mobiusTransform", r$mobius_bits, n), bits)
    expect_identical(r$degree, level_degree(anf, n))
    expect_identical(r$add, ref_add(f, g, n))
    expect_identical(r$mobius, level_mobius(f, n))
    truth <- level_mobius(bits, n) * level_mobius(g, n)
    expect_identical(level_mobius(r$multiply, n), truth)
  }
})

# c(max |W|, W(0), correlation-immunity order) from a whole spectrum.
literal_summary <- function(w, n) {
  weights <- bit_count(seq_along(w) - 1)
  nonzero <- weights[w != 0 & weights > 0]
  c(max(abs(w)), w[1], if (length(nonzero) == 0) n else min(nonzero) - 1L)
}

# The first pass's levels 0..14 may run on 16-bit entries, which hold each
# block of 2^15 entries' spectrum only modulo 2^16: a block that is constant
# or affine reaches the extremes, 2^15 at frequency 0 (all zeros) and +-2^14
# elsewhere (u.x and its complement), next to blocks of ones (nonzero entries
# of any value) and random ones. Each block takes each kind in turn.
block_kinds <- function(n, shift) {
  size <- min(2^n, 2^15)
  x <- 0:(size - 1)
  u <- sample(size - 1, 1)
  affine <- bit_count(bitwAnd(x, u)) %% 2L
  kinds <- list(integer(size), sample(c(1L, odd_values), size, replace = TRUE),
                affine, 1L - affine, random_table(log2(size), 0.01))
  unlist(lapply(seq_len(2^n / size) - 1, function(k) kinds[[(k + shift) %% 5 + 1]]))
}

test_that("both kernel sets keep the Walsh extremes of constant and affine blocks", {
  set.seed(605)
  for (n in c(9, 15:18)) {
    for (shift in 0:4) {
      f <- block_kinds(n, shift)
      want <- level_walsh(f, n)
      summary <- as.integer(literal_summary(want, n))
      fn <- boolean_function(present(f), n)
      for_each_kernel_set(function(path) {
        info <- paste("n =", n, "shift =", shift, "kernels:", path)
        expect_identical(native("walshTransform", f, n), want, info = info)
        expect_identical(native("walshSummary", f, n), summary, info = info)
        expect_identical(nonlinearity(fn), as.integer((2^n - summary[1]) / 2), info = info)
      })
    }
  }
})

# Up to 2^22 entries the first pass builds its regions of 2^21 entries in
# place; beyond, each region is built in the place of the last one and its
# top three levels store it to its own. The levels above the regions stream
# in place, one at 2^22, two at 2^23, three at 2^24 and at 2^25 (whose
# regions hold 2^22 entries); at 2^26 the top two follow on their own, and
# at 2^27 all six go through one tile pass. With a fold the regions stop
# three levels short, so that the tile pass hands it its rows, and are
# built in place.
# f(x) = g(low 10 bits) XOR h(high bits) has the spectrum W_g(u_low) *
# W_h(u_high), known from two small transforms; h random, so that a tile
# row put back in the wrong place shows. Its algebraic normal form is g's at
# u_high = 0 plus h's at u_low = 0.
test_that("both kernel sets give the product spectrum where the tile passes start", {
  set.seed(604)
  for (n in test_sizes(22:27)) {
    g <- random_table(10)
    h <- random_table(n - 10)
    f <- bitwXor(rep(g, 2^(n - 10)), rep(h, each = 2^10))
    want <- as.integer(as.vector(outer(level_walsh(g, 10), level_walsh(h, n - 10))))
    odd <- f
    odd[sample(2^n, 64)] <- sample(odd_values, 64, replace = TRUE)
    anf <- integer(2^n)
    anf[1:2^10] <- level_mobius(g, 10)
    at <- 1 + 2^10 * (0:(2^(n - 10) - 1))
    anf[at] <- bitwXor(anf[at], level_mobius(h, n - 10))
    results <- for_each_kernel_set(function(path) list(
      walsh = native("walshTransform", f, n),
      anf = native("mobiusTransform", f, n),
      mobius = native("mobiusTransform", odd, n)
    ))
    for (r in results) expect_identical(r$walsh, want, info = paste("n =", n))
    for (r in results) expect_identical(r$anf, anf, info = paste("n =", n))
    for (r in results[-1]) expect_identical(r$mobius, results[[1]]$mobius, info = paste("n =", n))
    if (n <= 23 || n == 25) {
      # The folded spectrum, from the table and from packed words, on both
      # sides of the in-place limit, and from the larger regions of 2^25;
      # and the spectrum itself from packed words, whose regions above 2^22
      # entries are built in the place of the last one.
      summary <- as.integer(literal_summary(want, n))
      fn <- boolean_function(f, n)
      for_each_kernel_set(function(path) {
        info <- paste("n =", n, "kernels:", path)
        expect_identical(walsh_spectrum(fn), want, info = info)
        expect_identical(native("walshSummary", f, n), summary, info = info)
        expect_identical(nonlinearity(fn), as.integer((2^n - summary[1]) / 2), info = info)
      })
      rm(fn)
    }
    rm(f, odd, want, anf, results)
    invisible(gc(FALSE))
  }
})

test_that("the summary folded in the last pass matches the literal spectrum's", {
  set.seed(603)
  for (n in test_sizes(c(0:12, 16:18, 22))) {
    x <- 0:(2^n - 1)
    tables <- list(random = random_table(n, if (n >= 16) 0.001 else 0.3), zero = integer(2^n),
                   odd = rep(c(NA, .Machine$integer.max, -5L, 1L), length.out = 2^n))
    if (n >= 1) {
      # Correlation immune: g(low variables) + the parity of the others.
      k <- n %/% 2
      g <- sample(0:1, 2^k, replace = TRUE)
      tables$immune <- (g[bitwAnd(x, 2^k - 1) + 1L] + bit_count(bitwShiftR(x, k))) %% 2L
      tables$linear <- bit_count(bitwAnd(x, 2^n - 1)) %% 2L
    }
    for (name in names(tables)) {
      tt <- tables[[name]]
      spectrum <- level_walsh(tt, n)
      want <- literal_summary(spectrum, n)
      f <- boolean_function(as.integer(present(tt)), n)
      size <- 2^n
      for_each_kernel_set(function(path) {
        info <- paste("n =", n, name, "kernels:", path)
        expect_identical(native("walshSummary", tt, n), as.integer(want), info = info)
        # The packed path: the function's own words feed the first pass.
        expect_identical(walsh_spectrum(f), as.integer(spectrum), info = info)
        expect_identical(nonlinearity(f), as.integer((size - want[1]) / 2), info = info)
        expect_identical(correlation_immunity(f), as.integer(want[3]), info = info)
        expect_identical(resiliency(f), if (want[2] == 0) as.integer(want[3]) else -1L, info = info)
      })
    }
  }
})

test_that("the staged regions give the default layout's answers where they start at small n", {
  # With regions of 2^19 and staging past 2^16, tables of 2^18 .. 2^22
  # entries take the paths of 2^23 and more: every region built in the
  # place of the last, its last levels stored to its own place, the tile
  # passes above the regions, and at n = 23 the regions of twice the size.
  # Every result must be the one the default layout gives.
  on.exit(native("transformLayout", NULL, NULL))
  set.seed(605)
  # n = 23, a few transforms of 2^23 entries, runs wherever n = 22 does.
  for (n in c(test_sizes(18:22), if (test_max_n() >= 22) 23)) {
    x <- random_table(n, 0.001)
    bits <- as.integer(!is.na(x) & x != 0L)
    f <- fn(bits)
    run <- function() list(walsh = native("walshTransform", x, n), mobius = native("mobiusTransform", x, n),
                           mobius_bits = native("mobiusTransform", bits, n), nonlinearity = nonlinearity(f),
                           spectrum = walsh_spectrum(f), autocorrelation = autocorrelation(f))
    expected <- run()
    staged <- for_each_kernel_set(function(set) {
      expect_identical(native("transformLayout", 19L, 16L), c(19L, 16L))
      on.exit(native("transformLayout", NULL, NULL))
      run()
    })
    for (set in names(staged)) expect_identical(staged[[set]], expected, info = sprintf("n = %d, %s set", n, set))
  }
})
