# Polynomial text in x1 .. x30, read by a hand-written scanner (never by R's
# own parser: the text is data) and written back from an ANF vector.
#
#   polynomial := term ("+" term)*
#   term       := factor ("*"? factor)*   a factor after a juxtaposition must
#   factor     := "x" index | "0" | "1"   start with "x", so "10" is no product
#   index      := 1 .. 30, no leading zeros
# Blanks may separate any two tokens.

polynomial_error <- function(text, position, message, label = "text") {
  vantrix_abort("polynomial", sprintf("`%s` is not a polynomial in x1, x2, ...: %s", label, message),
                text = text, position = position)
}

# Names the character at `position` for an error message.
char_at <- function(codes, position) {
  if (position > length(codes)) return("the end of the text")
  sprintf("'%s' at position %d", intToUtf8(codes[position]), position)
}

# Returns list(masks = the monomials as masks (doubles), n).
parse_polynomial <- function(text, n = NULL, label = "text", origin = 1L) {
  codes <- utf8ToInt(text)
  if (length(codes) == 1L && is.na(codes)) polynomial_error(text, NA, "it is not valid UTF-8 text.", label)
  len <- length(codes)
  blank <- utf8ToInt(" \t\n\r")
  code_x <- utf8ToInt("x")
  code_0 <- utf8ToInt("0")
  code_1 <- utf8ToInt("1")
  code_9 <- utf8ToInt("9")
  code_plus <- utf8ToInt("+")
  code_times <- utf8ToInt("*")

  pos <- 1L
  skip_blanks <- function() {
    while (pos <= len && codes[pos] %in% blank) pos <<- pos + 1L
  }
  masks <- numeric(16L)
  count <- 0L
  highest <- 0L
  repeat {
    # One term: a product of factors.
    mask <- 0
    zero <- FALSE
    skip_blanks()
    repeat {
      c <- if (pos <= len) codes[pos] else NA_integer_
      if (!is.na(c) && c == code_x) {
        start <- pos
        pos <- pos + 1L
        index <- 0
        while (pos <= len && codes[pos] >= code_0 && codes[pos] <= code_9) {
          index <- min(index * 10 + (codes[pos] - code_0), 1e6)
          pos <- pos + 1L
        }
        if (pos == start + 1L) {
          polynomial_error(text, pos, sprintf("found %s where a variable number should follow 'x'.",
                                              char_at(codes, pos)), label = label)
        }
        name <- intToUtf8(codes[start:(pos - 1L)])
        if (codes[start + 1L] == code_0 && pos > start + 2L) {
          polynomial_error(text, start, sprintf(
            "found '%s' at position %d; variable numbers are written without leading zeros (x%d to x%d).",
            name, start, origin, max_vars - 1L + origin), label = label)
        }
        # Variable x(origin) is bit 0 of an input index.
        bit <- index - origin
        if (bit < 0 || bit >= max_vars) {
          polynomial_error(text, start, sprintf(
            "found '%s' at position %d; variables run from x%d to x%d.", name, start, origin,
            max_vars - 1L + origin), label = label)
        }
        if (!is.null(n) && bit >= n) {
          polynomial_error(text, start, sprintf(
            "found '%s' at position %d; %s.", name, start,
            if (n == 0L) "with n = 0 there are no variables" else
              sprintf("with n = %d variables run from x%d to x%d", n, origin, n - 1L + origin)), label = label)
        }
        highest <- max(highest, bit + 1)
        mask <- bitwOr(mask, bitwShiftL(1L, bit))
      } else if (!is.na(c) && (c == code_0 || c == code_1)) {
        zero <- zero || c == code_0
        pos <- pos + 1L
      } else {
        polynomial_error(text, pos, sprintf(
          "found %s where a term was expected (a variable x1, x2, ..., 0 or 1).",
          char_at(codes, pos)), label = label)
      }
      skip_blanks()
      if (pos > len || codes[pos] == code_plus) break
      if (codes[pos] == code_times) {
        pos <- pos + 1L
        skip_blanks()
      } else if (codes[pos] != code_x) {
        polynomial_error(text, pos, sprintf("found %s where '+', '*' or a variable was expected.",
                                            char_at(codes, pos)), label = label)
      }
    }
    if (!zero) {
      if (count == length(masks)) length(masks) <- 2L * count
      count <- count + 1L
      masks[count] <- mask
    }
    if (pos > len) break
    pos <- pos + 1L  # past "+"
  }
  if (is.null(n)) n <- highest
  # The monomials, as masks; repeated ones cancel in pairs where they are
  # packed, so no table of 2^n entries is made here.
  list(masks = masks[seq_len(count)], n = as.integer(n))
}

# Degree of each monomial mask.
mask_weight <- function(masks, n) {
  w <- integer(length(masks))
  for (i in seq_len(n)) w <- w + bitwAnd(bitwShiftR(masks, i - 1L), 1L)
  w
}

# The ANF as text: monomials by decreasing degree, then in lexicographic order
# of their variable lists, the constant last. Returns "" when there are more
# than max_terms monomials.
anf_text <- function(anf, n, max_terms = Inf) {
  masks <- which(anf != 0L) - 1L
  if (length(masks) == 0L) return("0")
  if (length(masks) > max_terms) return("")
  degrees <- mask_weight(masks, n)
  # Bit-reversing a mask within n bits turns lexicographic order of variable
  # lists into decreasing numeric order.
  reversed <- numeric(length(masks))
  for (i in seq_len(n)) {
    reversed <- reversed + bitwAnd(bitwShiftR(masks, i - 1L), 1L) * 2^(n - i)
  }
  masks <- masks[order(-degrees, -reversed)]
  terms <- character(length(masks))
  for (i in seq_len(n)) {
    has <- bitwAnd(bitwShiftR(masks, i - 1L), 1L) == 1L
    terms[has] <- paste0(terms[has], "x", i)
  }
  terms[masks == 0L] <- "1"
  paste(terms, collapse = " + ")
}
