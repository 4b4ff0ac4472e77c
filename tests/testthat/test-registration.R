test_that("every registered routine is reachable by its own name with its arity", {
  routines <- getDLLRegisteredRoutines("vantrix")$.Call
  arity <- vapply(routines, function(r) r$numParameters, integer(1))
  names(arity) <- vapply(routines, function(r) r$name, character(1))
  expected <- c(mobiusTransform = 2L, walshTransform = 2L, algebraicImmunity = 2L,
                degree = 2L, add = 3L, multiply = 3L)
  # The six routines come first, in this order; extensions follow them.
  expect_equal(arity[seq_along(expected)], expected)
  extensions <- c(walshSummary = 2L, simdPath = 1L, immunityDirect = 2L, functionProfile = 5L,
                  functionSpectra = 5L, compactFunctions = 2L, functionTables = 3L, packTables = 3L, hexToWords = 3L,
                  wordsToHex = 2L, combineFunctions = 5L, evaluateFunction = 3L, randomFunctions = 4L,
                  hexScan = 2L, censusChunk = 6L, monomialsToWords = 2L, sboxDdt = 3L, sboxLat = 3L,
                  sboxBct = 2L, sboxDifferentialUniformity = 3L, sboxDifferentialSpectrum = 3L,
                  sboxLinearity = 3L, sboxWalshCounts = 3L, sboxBoomerangUniformity = 2L,
                  sboxDegree = 4L, sboxComponent = 4L, gfPowerTable = 3L, gfTraceBits = 4L,
                  gfSmallestFactor = 1L, autocorrelation = 2L, absoluteDistribution = 3L,
                  derivative = 3L, linearStructureBasis = 2L, nonlinearityOfOrder = 3L,
                  lowestAnnihilator = 3L, annihilatorSpace = 3L, spectrumEnvelope = 4L)
  expect_equal(arity[-seq_along(expected)], extensions)
  expect_equal(.Call("degree", c(0L, 1L, 1L, 0L), 2L, PACKAGE = "vantrix"), 1L)
  expect_equal(.Call("add", c(0L, 1L), c(1L, 1L), 1L, PACKAGE = "vantrix"), c(1L, 0L))
  expect_equal(.Call("algebraicImmunity", c(0L, 0L, 0L, 1L, 0L, 1L, 1L, 1L), 3L,
                     PACKAGE = "vantrix"), 2L)
})

test_that("symbols that are not registered routines cannot be reached through .Call", {
  for (symbol in c("R_init_vantrix", "callMethods")) {
    expect_error(.Call(symbol, NULL, PACKAGE = "vantrix"), label = symbol)
  }
  expect_identical(.Call("walshTransform", c(0L, 1L, 1L, 0L), 2L, PACKAGE = "vantrix"), c(0L, 0L, 0L, 4L))
})
