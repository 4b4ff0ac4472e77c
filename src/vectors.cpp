// Entry points that make, convert and read vectors of Boolean functions
// (R/vector.R, R/constructors.R, R/convert.R): packing tables, hex strings
// and monomials into words, and back.
#include <cstring>
#include <memory>

#include "entry_points.h"
#include "function_vector.h"
#include "host.h"
#include "kernels/memory.h"
#include "kernels/packed_functions.h"
#include "kernels/transforms.h"

using namespace host;

// The packed tables list(small, bits) of a vector from the list of packed
// word vectors the producers make (NULL for a missing element): the small
// functions move into `small`, the list itself is kept when none is small.
extern "C" SEXP compactFunctions(SEXP nvars, SEXP bits) {
  host::Frame frame;
  if (TYPEOF(nvars) != INTSXP || TYPEOF(bits) != VECSXP || XLENGTH(nvars) != XLENGTH(bits))
    frame.fail("%s", "compactFunctions needs an integer n and a list of tables of one length.");
  const R_xlen_t count = XLENGTH(nvars);
  const int* n_of = INTEGER(nvars);
  SEXP small = frame.protect(Rf_allocVector(INTSXP, count));
  int* value = INTEGER(small);
  bool any_small = false;
  for (R_xlen_t i = 0; i < count; ++i) {
    const int n = n_of[i];
    value[i] = n == NA_INTEGER ? NA_INTEGER : 0;
    if (n == NA_INTEGER || n > kSmallVars) continue;
    if (n < 0) refuse_element(frame, i, n, Damage::kVariables);
    SEXP w = VECTOR_ELT(bits, i);
    if (TYPEOF(w) != INTSXP || XLENGTH(w) != static_cast<R_xlen_t>(words_bytes(n) / 4))
      refuse_element(frame, i, n, Damage::kTableSize);
    const uint64_t word = *reinterpret_cast<const uint64_t*>(INTEGER(w));
    if ((word & ~vantrix::used_bits(n)) != 0) refuse_element(frame, i, n, Damage::kBitsPastTable);
    value[i] = static_cast<int>(static_cast<uint32_t>(word));
    any_small = true;
  }
  SEXP listed = bits;
  if (any_small) {
    listed = frame.protect(Rf_allocVector(VECSXP, count));
    for (R_xlen_t i = 0; i < count; ++i)
      if (n_of[i] != NA_INTEGER && n_of[i] > kSmallVars) SET_VECTOR_ELT(listed, i, VECTOR_ELT(bits, i));
  }
  SEXP result = frame.protect(Rf_allocVector(VECSXP, 2));
  SET_VECTOR_ELT(result, 0, small);
  SET_VECTOR_ELT(result, 1, listed);
  return frame.finish(result);
}

// List of integer vectors, one a function: form 0 the truth table, 1 the
// ANF coefficients, 2 the Walsh spectrum; NULL for a missing element.
extern "C" SEXP functionTables(SEXP nvars, SEXP bits, SEXP form_arg) {
  host::Frame frame;
  const Vector vector = check_vector(frame, nvars, bits);
  const int form = Rf_asInteger(form_arg);
  const R_xlen_t count = XLENGTH(nvars);
  SEXP result = frame.protect(Rf_allocVector(VECSXP, count));
  for (R_xlen_t i = 0; i < count; ++i) {
    const Element e = read_element(frame, vector, i);
    if (e.n == kMissing) continue;
    SEXP table = Rf_allocVector(INTSXP, R_xlen_t{1} << e.n);
    SET_VECTOR_ELT(result, i, table);
    int32_t* out = INTEGER(table);
    const uint64_t* words = e.words();
    const int n = e.n;
    vantrix::prefer_huge_pages(out, sizeof(int32_t) << n);
    frame.run_kernel([&](const vantrix::StopCheck& stop) {
      if (form == 1) {
        std::unique_ptr<uint64_t[]> anf(new uint64_t[vantrix::packed_words(n)]);
        std::memcpy(anf.get(), words, words_bytes(n));
        vantrix::mobius_packed(anf.get(), n);
        vantrix::unpack_bits(anf.get(), n, out);
      } else if (form == 2) {
        vantrix::walsh_transform_words(words, n, out, stop);
      } else {
        vantrix::unpack_bits(words, n, out);
      }
    });
    if (frame.failed()) break;
  }
  return frame.finish(result);
}

// From a list of integer 0/1 tables (lengths 2^n, already checked) to the
// list of packed word vectors; with anf set the tables are ANF coefficients
// and the result their functions. An entry other than 0 and 1 is refused
// naming the table and the entry.
extern "C" SEXP packTables(SEXP tables, SEXP nvars, SEXP anf_arg) {
  host::Frame frame;
  const bool anf = Rf_asLogical(anf_arg) == TRUE;
  SEXP result = new_functions(frame, XLENGTH(tables), [&](R_xlen_t i) { return INTEGER(nvars)[i]; },
                              [&](R_xlen_t i, uint64_t* words, int n) {
    SEXP t = VECTOR_ELT(tables, i);
    words[vantrix::packed_words(n) - 1] = 0;
    const std::ptrdiff_t bad = vantrix::pack_zero_one(INTEGER(t), n, words);
    if (bad >= 0) {
      char message[200];
      const int v = INTEGER(t)[bad];
      if (v == NA_INTEGER)
        std::snprintf(message, sizeof message, "table %lld must hold only 0 and 1, but entry %lld is NA.",
                      static_cast<long long>(i) + 1, static_cast<long long>(bad) + 1);
      else
        std::snprintf(message, sizeof message, "table %lld must hold only 0 and 1, but entry %lld is %d.",
                      static_cast<long long>(i) + 1, static_cast<long long>(bad) + 1, v);
      raise_classed(frame, "value", message);
    }
    if (anf) vantrix::mobius_packed(words, n);
  });
  return frame.finish(result);
}

// Functions from their monomials: for each, a vector of masks (doubles,
// each below 2^n; a repeated mask cancels), and n.
extern "C" SEXP monomialsToWords(SEXP masks, SEXP nvars) {
  host::Frame frame;
  SEXP result = new_functions(frame, XLENGTH(masks), [&](R_xlen_t i) { return INTEGER(nvars)[i]; },
                              [&](R_xlen_t i, uint64_t* words, int n) {
    const std::size_t size = vantrix::packed_words(n);
    vantrix::prefer_huge_pages(words, size * sizeof(uint64_t));
    std::memset(words, 0, size * sizeof(uint64_t));
    SEXP m = VECTOR_ELT(masks, i);
    const double* at = REAL(m);
    for (R_xlen_t k = 0; k < XLENGTH(m); ++k) {
      const uint64_t u = static_cast<uint64_t>(at[k]);
      words[u >> 6] ^= uint64_t{1} << (u & 63);
    }
    vantrix::mobius_packed(words, n);
  });
  return frame.finish(result);
}

// Hex strings (already checked: from byte offsets[i] on only hex digits,
// max(1, 2^n / 4) of them, a single digit of n < 2 small enough) to packed
// words.
extern "C" SEXP hexToWords(SEXP strings, SEXP nvars, SEXP offsets) {
  host::Frame frame;
  SEXP result = new_functions(frame, XLENGTH(strings), [&](R_xlen_t i) { return INTEGER(nvars)[i]; },
                              [&](R_xlen_t i, uint64_t* words, int n) {
    vantrix::hex_to_words(CHAR(STRING_ELT(strings, i)) + INTEGER(offsets)[i], n, words);
  });
  return frame.finish(result);
}

// One lower-case hex string a function, NA for a missing one.
extern "C" SEXP wordsToHex(SEXP nvars, SEXP bits) {
  host::Frame frame;
  const Vector vector = check_vector(frame, nvars, bits);
  const R_xlen_t count = XLENGTH(nvars);
  SEXP result = frame.protect(Rf_allocVector(STRSXP, count));
  std::size_t longest = 1;
  for (R_xlen_t i = 0; i < count; ++i) {
    const Element e = read_element(frame, vector, i);
    if (e.n != kMissing && e.n >= 2 && vantrix::table_size(e.n) / 4 > longest)
      longest = vantrix::table_size(e.n) / 4;
  }
  // R's own allocation for the text: R_alloc memory goes when the call ends.
  char* text = R_alloc(longest + 1, 1);
  for (R_xlen_t i = 0; i < count; ++i) {
    const Element e = read_element(frame, vector, i);
    if (e.n == kMissing) {
      SET_STRING_ELT(result, i, NA_STRING);
      continue;
    }
    const std::size_t digits = e.n < 2 ? 1 : vantrix::table_size(e.n) / 4;
    vantrix::words_to_hex(e.words(), e.n, text);
    SET_STRING_ELT(result, i, Rf_mkCharLenCE(text, static_cast<int>(digits), CE_UTF8));
  }
  return frame.finish(result);
}

// f at the input indices x (doubles, already checked to lie in 0 .. 2^n - 1).
extern "C" SEXP evaluateFunction(SEXP nvars, SEXP bits, SEXP x) {
  host::Frame frame;
  const Vector vector = check_vector(frame, nvars, bits);
  const R_xlen_t count = XLENGTH(x);
  SEXP result = frame.protect(Rf_allocVector(INTSXP, count));
  const Element e = read_element(frame, vector, 0);
  const double* at = REAL(x);
  for (R_xlen_t i = 0; i < count; ++i) {
    const uint64_t k = static_cast<uint64_t>(at[i]);
    INTEGER(result)[i] = static_cast<int>((e.words()[k >> 6] >> (k & 63)) & 1u);
  }
  return frame.finish(result);
}

// Byte position (from 1) of the first character of the string that is not a
// hex digit, or 0 when every one is.
extern "C" SEXP hexScan(SEXP string, SEXP offset_arg) {
  SEXP s = STRING_ELT(string, 0);
  const std::size_t offset = static_cast<std::size_t>(Rf_asInteger(offset_arg));
  const std::size_t length = static_cast<std::size_t>(XLENGTH(s)) - offset;
  const std::size_t at = vantrix::first_non_hex(CHAR(s) + offset, length);
  return Rf_ScalarInteger(at == length ? 0 : static_cast<int>(at + 1));
}

// Whether x is a boolean_function whose record holds the fields the native
// routines read, each of the right type and all of one length, and at most
// the names besides (a character field `name`): the check every exported
// function makes first, in C because in R it would cost as much as a
// property of one small function. The elements themselves are checked as
// each routine reads them.
extern "C" SEXP isFunctionRecord(SEXP x) {
  if (TYPEOF(x) != VECSXP || (XLENGTH(x) != 3 && XLENGTH(x) != 4) || !Rf_inherits(x, "boolean_function"))
    return Rf_ScalarLogical(FALSE);
  const R_xlen_t count = XLENGTH(x);
  SEXP names = Rf_getAttrib(x, R_NamesSymbol);
  static const char* const fields[] = {"n", "small", "bits", "name"};
  static const SEXPTYPE types[] = {INTSXP, INTSXP, VECSXP, STRSXP};
  if (TYPEOF(names) != STRSXP || XLENGTH(names) != count) return Rf_ScalarLogical(FALSE);
  for (R_xlen_t j = 0; j < count; ++j) {
    SEXP field = VECTOR_ELT(x, j);
    if (std::strcmp(CHAR(STRING_ELT(names, j)), fields[j]) != 0 || TYPEOF(field) != types[j] ||
        XLENGTH(field) != XLENGTH(VECTOR_ELT(x, 0)))
      return Rf_ScalarLogical(FALSE);
  }
  return Rf_ScalarLogical(TRUE);
}
