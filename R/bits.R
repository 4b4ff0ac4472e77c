# The packed form that native routines read: a raw vector of max(8, 2^n / 8)
# bytes in which entry x of the truth table is bit x %% 8 of byte x %/% 8,
# that is bit x %% 64 of the little-endian 64-bit word x %/% 64. Bits past
# entry 2^n - 1 are zero, so whole words compare and count without masks.

packed_bytes <- function(n) max(8, 2^n / 8)

# The packed truth table of one boolean_function.
packed_bits <- function(f) {
  f <- check_function(f)
  table <- f$table
  pad <- 8 * packed_bytes(f$n) - length(table)
  if (pad > 0) table <- c(table, integer(pad))
  packBits(as.raw(table), "raw")
}

# A boolean_function from its packed truth table (trusted: made natively).
function_from_bits <- function(bits, n) {
  table <- as.integer(rawToBits(bits))
  new_boolean_function(table[seq_len(2^n)], as.integer(n))
}
