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

# Applies worker(piece, ..., progress, range) to consecutive chunks of f (a
# boolean_function) and returns the list of results, in order: on workers
# each gets its slice of f, here each gets f itself and `range`, its chunk's
# first element (0-based) and length. `worker` must be a function of this
# namespace, so that a worker process runs its own copy.
map_chunks <- function(f, worker, ...) {
  len <- length(f)
  size <- chunk_size()
  starts <- if (len > 0L) seq.int(1L, len, by = size) else 1L
  progress <- progressr::progressor(steps = length(starts))
  if (length(starts) > 1L && use_workers()) {
    pieces <- lapply(starts, function(s) vctrs::vec_slice(f, s:min(len, s + size - 1L)))
    return(future.apply::future_lapply(pieces, worker, ..., progress = progress, future.seed = FALSE))
  }
  # In this process the chunks are read in place, without slicing f.
  lapply(starts, function(s) {
    worker(f, ..., progress = progress, range = c(s - 1, min(len - s + 1, size)))
  })
}

# Columns of the native profile, one row a function.
profile_items <- c(weight = 1L, degree = 2L, walsh = 4L, immunity = 8L)

# `range`: c(first element, count) of f, 0-based, or NULL for all of it.
profile_chunk <- function(f, items, progress, range = NULL) {
  m <- .Call(C_functionProfile, fn_n(f), fn_bits(f), items, range)
  progress()
  m
}

# The native profile of every element: a list of integer vectors weight,
# degree, max_walsh, walsh_zero, correlation_order and immunity, one entry
# a function (NA where not asked for).
profile_matrix <- function(f, items) {
  items <- sum(profile_items[items])
  m <- do.call(rbind, map_chunks(f, profile_chunk, items = items))
  columns <- lapply(seq_len(ncol(m)), function(j) m[, j])
  names(columns) <- c("weight", "degree", "max_walsh", "walsh_zero", "correlation_order", "immunity")
  columns
}
