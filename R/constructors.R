#' Create a Boolean function
#'
#' A Boolean function of `n` variables maps each input index `x` from 0 to
#' `2^n - 1` to 0 or 1; bit `i` of `x` (bit 0 the least significant) is the
#' value of variable `x(i+1)`. `boolean_function()` makes one from its truth
#' table, given as a vector of values or as a hexadecimal string.
#'
#' The hexadecimal form is the integer \eqn{\sum_x f(x) 2^x} written in base
#' 16, most significant digit first, with exactly `2^n / 4` digits (leading
#' zeros kept) and an optional `0x` prefix; digits may be upper or lower case.
#' So the majority function of 3 variables is `"e8"` and
#' `x1 + x2 + x3 + x4` is `"6996"`. The number of digits gives `n`; for
#' `n = 0` and `n = 1` the table fits in a single digit, whose value must be
#' below `2^(2^n)`, and `n` must be given.
#'
#' @param x The truth table or tables: a vector of `2^n` values 0 and 1
#'   (integer, double or logical), entry `x + 1` being the value at input
#'   index `x`; a matrix with one column a function; a list of such vectors
#'   (or of hexadecimal strings); a character vector of hexadecimal strings,
#'   one a function; or a `boolean_function`, returned unchanged.
#' @param n The number of variables, a whole number from 0 to 30, or one a
#'   function. Optional: by default it follows from the length of each table
#'   or string.
#' @return A `boolean_function` vector with one element a function (a
#'   single table or string gives a vector of length one). It stores each
#'   truth table packed one bit an entry; [truth_table()] and [to_hex()] give
#'   it back.
#' @seealso [from_anf()], [from_polynomial()], [random_boolean_function()] for
#'   other ways to make one; [truth_table()], [to_hex()] to get the table back.
#' @examples
#' majority <- boolean_function("e8")
#' majority
#' boolean_function(c(0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0))
#' boolean_function(c(FALSE, TRUE, TRUE, TRUE))
#' boolean_function("2", n = 1)
#' boolean_function(c("e8", "96", "6996"))
#' boolean_function(matrix(c(0, 1, 1, 1, 0, 0, 0, 1), 4))
#' @export
boolean_function <- function(x, n = NULL) {
  if (inherits(x, "boolean_function")) {
    x <- check_functions(x, "x")
    if (!is.null(n)) {
      n <- check_n_vector(n, length(x))
      have <- fn_n(x)
      bad <- which(!is.na(have) & have != n)
      if (length(bad) > 0L) {
        vantrix_abort("n", sprintf("element %d of `x` has %d variables, not n = %d.", bad[1L],
                                   have[bad[1L]], n[bad[1L]]))
      }
    }
    return(x)
  }
  tables_to_functions(x, n, arg = "x", anf = FALSE)
}

# The shapes a constructor takes, as a list of tables and hex strings:
# a character vector, a list, a matrix (one column a function) or a single
# table.
as_table_list <- function(x, arg) {
  if (is.character(x)) return(as.list(x))
  if (is.list(x) && !is.object(x)) return(x)
  if (is.matrix(x) && (is.numeric(x) || is.logical(x))) {
    return(stats::setNames(lapply(seq_len(ncol(x)), function(j) x[, j]), colnames(x)))
  }
  list(x)
}

# Functions from tables (truth tables, or ANF coefficients when anf is set)
# and, for truth tables, hex strings.
tables_to_functions <- function(x, n, arg, anf) {
  what <- if (anf) "ANF coefficient vector" else "truth table"
  items <- as_table_list(x, arg)
  count <- length(items)
  if (!is.null(n)) n <- check_n_vector(n, count)
  ns <- integer(count)
  values <- vector("list", count)
  strings <- logical(count)
  offsets <- integer(count)
  for (i in seq_len(count)) {
    item <- items[[i]]
    label <- if (count == 1L && !is.list(x) && !is.character(x)) arg else sprintf("%s[[%d]]", arg, i)
    if (is.character(item) && !anf) {
      text <- check_string(item, label)
      h <- parse_hex(text, if (is.null(n)) NULL else n[i], label)
      ns[i] <- h$n
      values[[i]] <- h$text
      offsets[i] <- h$offset
      strings[i] <- TRUE
    } else {
      t <- check_table(item, if (is.null(n)) NULL else n[i], arg = label, what = what)
      ns[i] <- t$n
      values[[i]] <- t$values
    }
  }
  bits <- vector("list", count)
  if (any(strings)) {
    bits[strings] <- .Call(C_hexToWords, unlist(values[strings]), ns[strings], offsets[strings])
  }
  if (any(!strings)) bits[!strings] <- .Call(C_packTables, values[!strings], ns[!strings], anf)
  with_input_names(new_boolean_function(ns, bits), names(items))
}
#' Create a Boolean function from its algebraic normal form
#'
#' The algebraic normal form (ANF) writes a Boolean function as a sum modulo 2
#' of monomials. Its coefficient vector has `2^n` entries: entry `u + 1` is the
#' coefficient of the product of the variables whose bits are set in `u`, so
#' entry 1 is the constant term.
#'
#' @param coefficients The ANF coefficient vector: `2^n` values 0 and 1
#'   (integer, double or logical); or a matrix with one column a function, or
#'   a list of such vectors.
#' @param n The number of variables, a whole number from 0 to 30. Optional:
#'   by default it follows from the length of `coefficients`.
#' @return A `boolean_function` vector, one element a function; [anf()]
#'   gives `coefficients` back.
#' @examples
#' # x1x2 + 1 on two variables: constant term and the monomial with mask 3
#' from_anf(c(1, 0, 0, 1))
#' @export
from_anf <- function(coefficients, n = NULL) {
  if (is.character(coefficients) || inherits(coefficients, "boolean_function")) {
    check_table(coefficients, n, arg = "coefficients", what = "ANF coefficient vector")
  }
  tables_to_functions(coefficients, n, arg = "coefficients", anf = TRUE)
}

#' Create a Boolean function from a polynomial
#'
#' Reads a polynomial over GF(2) in the variables `x1`, `x2`, ..., such as
#' `"x1*x2 + x3 + 1"`. Terms are joined by `+` (addition modulo 2); a term is a
#' product of factors, written next to each other (`x1x2`) or joined by `*`;
#' a factor is a variable `x1` ... `x30` or a constant `0` or `1`. Spaces may
#' stand between any two of these. Repeated variables and repeated terms follow
#' the rules of GF(2): `x1x1` is `x1` and `x1 + x1` is `0`.
#'
#' @param text A character vector, one polynomial a function.
#' @param n The number of variables, from 0 to 30 (one for all, or one a
#'   polynomial); by default as many as the highest variable in each text
#'   needs (0 when there is none).
#' @param origin The number of the first variable: 1 (the default) for
#'   `x1`, `x2`, ..., or 0 for `x0`, `x1`, ..., as many cipher papers write
#'   them. Variable `x(origin)` is bit 0 of an input index either way.
#' @return A `boolean_function` vector, one element a polynomial. A text that
#'   is not such a polynomial gives an error of class
#'   `vantrix_error_polynomial` naming the text, the first character that
#'   does not fit, and its position.
#' @examples
#' from_polynomial("x1*x2 + x3 + 1", n = 3)
#' from_polynomial("x1x2 + x3x4")
#' from_polynomial(c("x1x2", "x1 + x2", "x1x2 + 1"))
#' # Numbered from x0: the same function as "x1x2 + x3".
#' from_polynomial("x0x1 + x2", origin = 0)
#' @export
from_polynomial <- function(text, n = NULL, origin = 1) {
  if (!(identical(origin, 0) || identical(origin, 1) || identical(origin, 0L) || identical(origin, 1L))) {
    vantrix_abort("value", sprintf("`origin` must be 1 (variables x1, x2, ...) or 0 (x0, x1, ...), not %s.",
                                   describe(origin)), argument = "origin")
  }
  origin <- as.integer(origin)
  if (!is.character(text)) {
    vantrix_abort("type", sprintf("`text` must be a character vector of polynomials, not %s.",
                                  describe(text)), argument = "text")
  }
  count <- length(text)
  if (!is.null(n)) n <- check_n_vector(n, count)
  anfs <- vector("list", count)
  ns <- integer(count)
  for (i in seq_len(count)) {
    label <- if (count == 1L) "text" else sprintf("text[%d]", i)
    one <- check_string(text[i], label)
    p <- parse_polynomial(one, if (is.null(n)) NULL else n[i], label, origin)
    anfs[[i]] <- p$masks
    ns[i] <- p$n
  }
  with_input_names(new_boolean_function(ns, .Call(C_monomialsToWords, anfs, ns)), names(text))
}

# A constructor's functions named as its input was, when it was named.
with_input_names <- function(f, labels) {
  if (is.null(labels) || !any(nzchar(labels) & !is.na(labels))) f else set_function_names(f, labels)
}

#' Draw random Boolean functions
#'
#' Each of the `2^n` truth-table entries is 0 or 1 with equal chance, or, with
#' `balanced = TRUE`, a set of `2^(n-1)` inputs drawn uniformly takes the
#' value 1. The draws come from a native generator seeded from R's random
#' number generator, so [set.seed()] reproduces them: the `k`-th block of
#' 65536 functions draws from the `k`-th L'Ecuyer-CMRG stream derived from
#' the session's seed, so the result is the same whatever the chunk size
#' (option `vantrix.chunk_size`), and whether the chunks run in order or on
#' the workers of a [future::plan()]. A draw that would not fit in the
#' memory available, or in R's longest vector, is refused before it starts
#' with an error of class `vantrix_error_memory`.
#'
#' @param n The number of variables, a whole number from 0 to 30 (at least 1
#'   when `balanced`).
#' @param balanced `TRUE` for functions that take the value 1 on exactly
#'   half of their inputs.
#' @param count How many functions to draw.
#' @return A `boolean_function` vector of `count` functions (an empty one for
#'   `count = 0`). A draw whose result would need more memory than the system
#'   has available, or more elements than an R vector holds, is refused
#'   before anything is drawn, with an error of class `vantrix_error_memory`
#'   that names the size.
#' @examples
#' set.seed(1)
#' random_boolean_function(4)
#' random_boolean_function(6, balanced = TRUE)
#' nonlinearity(random_boolean_function(8, TRUE, count = 5))
#' @export
random_boolean_function <- function(n, balanced = FALSE, count = 1) {
  n <- check_n(n)
  balanced <- check_flag(balanced, "balanced")
  count <- check_count(count, "count", max = longest_vector)
  if (balanced && n == 0L) {
    vantrix_abort("n", "a balanced function needs `n` of at least 1, not 0.", argument = "n")
  }
  check_draw_size(n, count)
  # One stream a block of draw_block functions (see R/census.R), whatever
  # the chunks: the chunk size changes the speed only, never the draws.
  counts <- chunk_counts(count, draw_block)
  seeds <- chunk_seeds(length(counts))
  # A chunk holds whole blocks; in order, one native call draws every block
  # into the record's field (small tables for n <= 5, packed words above),
  # so that the call holds the result and nothing a function beside it.
  per_chunk <- max(1, ceiling(chunk_size() / draw_block))
  chunks <- split(seq_along(counts), ceiling(seq_along(counts) / per_chunk))
  drawn <- with_allocation_failures_classed(if (spread_chunks(length(chunks), count * 1e-8 * max(1, 2^n / 64))) {
    do.call(c, unname(map_on_workers("random_chunk", unname(lapply(chunks, function(k) counts[k])),
                              lapply(chunks, function(k) seeds[k]),
                              MoreArgs = list(n = n, balanced = balanced))))
  } else {
    .Call(C_randomFunctions, n, counts, balanced, seeds)
  })
  if (is.list(drawn)) {
    new_function_record(rep.int(n, count), integer(count), drawn)
  } else {
    new_function_record(rep.int(n, count), drawn, vector("list", count))
  }
}

# The draws of the blocks of `counts` functions, one stream of `seeds` each.
random_chunk <- function(counts, seeds, n, balanced) {
  .Call(C_randomFunctions, n, counts, balanced, seeds)
}

# A boolean_function from its three fields as R/vector.R describes them,
# for the producers that make them whole (new_boolean_function() makes them
# from a list of packed word vectors).
new_function_record <- function(n, small, bits) {
  vctrs::new_rcrd(list(n = n, small = small, bits = bits), class = "boolean_function")
}

# The longest vector R makes, R_XLEN_T_MAX.
longest_vector <- 2^52

# Refuses, before anything is drawn, `count` functions of n variables that
# no vector can hold or that need more than the memory available now: the
# record's n, small and list slot, and for n > 5 an integer vector of 2^n / 8
# bytes after R's 48-byte header.
check_draw_size <- function(n, count) {
  if (count > longest_vector) {
    vantrix_abort("memory", sprintf(
      "%s functions are more than a vector holds; R's vectors hold at most 2^52.", format_number(count)),
      argument = "count")
  }
  bytes <- count * (16 + if (n > 5L) 48 + 2^n / 8 else 0)
  # Below this any machine that runs R has the memory; the system is not asked.
  if (bytes <= 2^26) return(invisible())
  available <- available_memory()
  if (bytes > available) {
    vantrix_abort("memory", sprintf(
      "%s functions of %d variables need %s, more than the budget of %s (the memory available now).",
      format_number(count), n, format_bytes(bytes, available), format_bytes(available, bytes)),
      argument = "count", bytes = bytes, available = available)
  }
}

# Bytes the system can still give without swapping (Linux's MemAvailable);
# Inf where it does not say.
available_memory <- function() {
  lines <- tryCatch(readLines("/proc/meminfo", warn = FALSE), error = function(e) character(),
                    warning = function(w) character())
  line <- grep("^MemAvailable:", lines, value = TRUE)
  if (length(line) != 1L) return(Inf)
  as.numeric(gsub("[^0-9]", "", line)) * 1024
}


chunk_counts <- function(count, size) {
  if (count == 0L) return(integer())
  full <- count %/% size
  c(rep.int(size, full), if (count %% size > 0L) count %% size)
}

# One L'Ecuyer-CMRG stream a chunk: the first derived from one draw of the
# session's generator (which advances it, so successive calls differ), each
# next one with parallel::nextRNGStream(). The session's generator kind and
# state are otherwise left as they were.
chunk_seeds <- function(count) {
  start <- sample.int(.Machine$integer.max, 1L)
  if (count == 0L) return(list())
  restore_random_state <- keep_random_state()
  on.exit(restore_random_state())
  RNGkind("L'Ecuyer-CMRG")
  set.seed(start)
  stream <- get(".Random.seed", envir = globalenv(), inherits = FALSE)
  seeds <- vector("list", count)
  for (k in seq_len(count)) {
    seeds[[k]] <- stream
    stream <- parallel::nextRNGStream(stream)
  }
  seeds
}
