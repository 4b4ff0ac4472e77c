# Work over long vectors of functions: cut into chunks of a fixed size (the
# option `vantrix.chunk_size`, 32768 functions by default), mapped with
# future.apply when the user's future plan has more than one worker and in
# order otherwise, with a progressr step a chunk. The chunks never depend on
# the number of workers, so results are the same under every plan. The
# package never sets a plan.

chunk_size <- function() {
  size <- getOption("vantrix.chunk_size", 32768L)
  if (!is.numeric(size) || length(size) != 1L || is.na(size) || size < 1 || size != trunc(size)) {
    vantrix_abort("option", sprintf(
      "option `vantrix.chunk_size` must be a whole number of functions of at least 1, not %s.",
      describe(size)))
  }
  as.integer(size)
}

use_workers <- function() future::nbrOfWorkers() > 1

# Applies worker(piece, ..., progress, range, into) to consecutive chunks of
# f (a boolean_function). On workers each gets its slice of f and returns its
# own result; the list of them comes back, in order. Here each gets f itself,
# `range`, its chunk's first element (0-based) and length, and `into`, what
# the chunk before returned (NULL for the first): one result for the whole
# of f is filled chunk by chunk and comes back alone in the list. `worker`
# must be a function of this namespace, so that a worker process runs its
# own copy.
map_chunks <- function(f, worker, ...) {
  len <- length(f)
  size <- chunk_size()
  starts <- if (len > 0L) seq.int(1L, len, by = size) else 1L
  # A single chunk has no steps worth reporting, and a progressor costs
  # more than a property of one small function.
  progress <- if (length(starts) > 1L) progressr::progressor(steps = length(starts)) else function(...) NULL
  if (length(starts) > 1L && use_workers()) {
    pieces <- lapply(starts, function(s) vctrs::vec_slice(f, s:min(len, s + size - 1L)))
    return(future.apply::future_lapply(pieces, worker, ..., progress = progress, future.seed = FALSE))
  }
  into <- NULL
  for (s in starts) {
    into <- worker(f, ..., progress = progress, range = c(s - 1, min(len - s + 1, size)), into = into)
  }
  list(into)
}

# The values the two batch routines return, by their codes there: one
# vector a value, one entry a function (NA for a missing one). From the
# profile bentness is logical, the rest integer; from the spectra the
# indicator, the propagation criterion and the fast immunity are integer,
# the sum of squares double, the rest logical. The spectra routine also
# gives the profile's values of the Walsh summary, as their profile codes
# after its own, from the transform it takes for the rest.
profile_codes <- c(weight = 0L, degree = 1L, max_walsh = 2L, walsh_zero = 3L, correlation_order = 4L,
                   immunity = 5L, nonlinearity = 6L, bent = 7L)
walsh_summary_values <- c("max_walsh", "walsh_zero", "correlation_order", "nonlinearity", "bent")
spectra_codes <- c(absolute_indicator = 0L, propagation_criterion = 1L, sum_of_squares_indicator = 2L,
                   has_linear_structure = 3L, plateaued = 4L, near_bent = 5L, affine = 6L,
                   symmetric = 7L, fast_algebraic_immunity = 8L,
                   profile_codes[walsh_summary_values] + 9L)

# One chunk of f through a native routine that takes the vector as it is
# stored, its one argument `arg` where it has one, the chunk's range and
# what the chunks before filled: `range`, c(first element, count) of f,
# 0-based, or NULL for all of it; `into`, the result for f that earlier
# chunks filled, or NULL.
native_chunk <- function(f, routine, arg, progress, range = NULL, into = NULL) {
  n <- fn_n(f)
  packed <- fn_packed(f)
  values <- switch(routine,
    profile = .Call(C_functionProfile, n, packed, arg, range, into),
    spectra = .Call(C_functionSpectra, n, packed, arg, range, into),
    autocorrelation = .Call(C_autocorrelation, n, packed, range, into),
    absolute_distribution = .Call(C_absoluteDistribution, n, packed, arg, range, into),
    derivative = .Call(C_derivative, n, packed, arg, range, into),
    linear_structures = .Call(C_linearStructures, n, packed, range, into),
    is_linear_structure = .Call(C_isLinearStructure, n, packed, arg, range, into),
    nonlinearity_of_order = .Call(C_nonlinearityOfOrder, n, packed, arg, range, into),
    annihilator = .Call(C_lowestAnnihilator, n, packed, arg, range, into),
    annihilator_space = .Call(C_annihilatorSpace, n, packed, arg, range, into))
  progress()
  values
}

# The values of `routine` (see native_chunk()) for every element of f, from
# one native call a chunk: a vector or a list as long as f.
function_values <- function(f, routine, arg = NULL) {
  chunks <- map_chunks(f, native_chunk, routine = routine, arg = arg)
  if (length(chunks) == 1L) chunks[[1L]] else do.call(c, unname(chunks))
}

# A property with one R object a function, from its list of them (NULL for
# a missing element): the bare object for a single function, the list
# otherwise.
single_or_list <- function(f, values) {
  if (length(f) == 1L && !is.na(fn_n(f))) values[[1L]] else values
}

per_function_values <- function(f, routine, arg = NULL) single_or_list(f, function_values(f, routine, arg))

# The named list of the values in `columns` (names of profile_codes, or of
# spectra_codes with routine "spectra") of every element, from one native
# pass a chunk.
profile_values <- function(f, columns, routine = "profile") {
  codes <- switch(routine, profile = profile_codes, spectra = spectra_codes)[columns]
  chunks <- map_chunks(f, native_chunk, routine = routine, arg = codes)
  values <- if (length(chunks) == 1L) {
    chunks[[1L]]
  } else {
    lapply(seq_along(columns), function(j) unlist(lapply(chunks, `[[`, j), use.names = FALSE))
  }
  names(values) <- columns
  values
}

# One spectra column of every element of f (checked here).
spectra_value <- function(f, column) profile_values(check_functions(f), column, "spectra")[[1L]]

# The profile by items: "weight", "degree", "immunity", and "walsh" for
# max_walsh, walsh_zero and correlation_order.
profile_matrix <- function(f, items) {
  walsh <- c("max_walsh", "walsh_zero", "correlation_order")
  profile_values(f, unlist(lapply(items, function(item) if (item == "walsh") walsh else item)))
}
