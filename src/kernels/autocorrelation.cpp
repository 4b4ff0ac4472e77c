// The autocorrelation family's kernels (autocorrelation.h), compiled once
// for the entry units, the plot envelope and the Reed-Muller distances.
#include "autocorrelation.h"

namespace vantrix {

void walsh_fold_packed(const unsigned char* bits, int n, const CoefficientSink& fold,
                       const StopCheck& stop) {
  PackedWords words(bits, n);
  if (n < 6) {
    walsh_fold_words(words.data(), n, nullptr, fold, stop);
    return;
  }
  // Left uninitialised: the transform writes every entry before it reads it.
  std::unique_ptr<int32_t[]> work(new int32_t[table_size(n)]);
  prefer_huge_pages(work.get(), table_size(n) * sizeof(int32_t));
  walsh_fold_words(words.data(), n, work.get(), fold, stop);
}

void autocorrelation_of_packed(const unsigned char* bits, int n, int32_t* out,
                               const CoefficientSink* fold, const StopCheck& stop,
                               const CoefficientSink* spectrum) {
  const std::size_t size = table_size(n);
  PackedWords words(bits, n);
  if (n < 6) {
    if (spectrum != nullptr) walsh_fold_words(words.data(), n, nullptr, *spectrum, stop);
    // Too small for the vector lanes: the defining sum, from the one word.
    const uint64_t f = words.data()[0];
    int32_t d[32];
    for (std::size_t a = 0; a < size; ++a) {
      int32_t sum = 0;
      for (std::size_t x = 0; x < size; ++x) sum += (((f >> x) ^ (f >> (x ^ a))) & 1u) != 0 ? -1 : 1;
      d[a] = sum;
    }
    if (out != nullptr) std::memcpy(out, d, size * sizeof(int32_t));
    else (*fold)(0, d, size);
    return;
  }
  if (out != nullptr) {
    kernels().autocorrelation(words.data(), n, nullptr, out, nullptr, spectrum, stop);
    return;
  }
  // Left uninitialised: the transform writes every entry before it reads it.
  std::unique_ptr<int32_t[]> work(new int32_t[size]);
  prefer_huge_pages(work.get(), size * sizeof(int32_t));
  kernels().autocorrelation(words.data(), n, work.get(), nullptr, fold, spectrum, stop);
}

void autocorrelation_fold(const unsigned char* bits, int n, const CoefficientSink& fold,
                          const StopCheck& stop) {
  autocorrelation_of_packed(bits, n, nullptr, &fold, stop);
}

AutocorrelationSummary autocorrelation_summary(const unsigned char* bits, int n, const StopCheck& stop,
                                               const CoefficientSink* spectrum) {
  AutocorrelationFold fold(n);
  const CoefficientSink sink = fold.sink();
  autocorrelation_of_packed(bits, n, nullptr, &sink, stop, spectrum);
  return AutocorrelationSummary{fold.largest(), fold.lightest() - 1};
}

SpectrumFolds spectrum_folds(const unsigned char* bits, int n, const StopCheck& stop,
                             bool fourth_powers) {
  MomentsFold fold(fourth_powers);
  walsh_fold_packed(bits, n, fold.sink(), stop);
  return fold.result();
}

LinearStructureSpace structure_space(const LinearStructureFold& fold, int n) {
  LinearStructureSpace space;
  uint32_t v_by_pivot[32] = {0};
  const uint32_t v_pivots = orthogonal_space(fold.span(), fold.pivots(), n, v_by_pivot);
  for (uint32_t q = v_pivots; q != 0; q &= q - 1) {
    const uint32_t v = v_by_pivot[__builtin_ctz(q)];
    space.basis[space.dimension] = v;
    space.values[space.dimension] = static_cast<uint32_t>(__builtin_popcount(v & fold.origin()) & 1);
    ++space.dimension;
  }
  return space;
}

LinearStructureSpace linear_structure_space(const unsigned char* bits, int n,
                                            const StopCheck& stop) {
  LinearStructureFold fold(n);
  walsh_fold_packed(bits, n, fold.sink(), stop);
  return structure_space(fold, n);
}

SpectraReadings spectra_readings(const unsigned char* bits, int n, const SpectraRequest& want,
                                 const StopCheck& stop) {
  SpectraReadings r;
  MomentsFold moments(want.fourth_powers);
  LinearStructureFold structures(n);
  SummaryFold summary(n);
  CoefficientSink moments_sink = moments.sink(), structures_sink = structures.sink(),
                  summary_sink = summary.sink();
  SinkList asked;
  if (want.folds) asked.add(&moments_sink);
  if (want.linear_structures) asked.add(&structures_sink);
  if (want.summary) asked.add(&summary_sink);
  const CoefficientSink spectrum = asked.sink();
  const bool spectrum_wanted = !asked.empty();
  if (want.autocorrelation)
    r.autocorrelation = autocorrelation_summary(bits, n, stop, spectrum_wanted ? &spectrum : nullptr);
  else if (spectrum_wanted)
    walsh_fold_packed(bits, n, spectrum, stop);
  if (want.folds) r.folds = moments.result();
  if (want.linear_structures) r.structures = structure_space(structures, n);
  if (want.summary) r.summary = summary.result();
  return r;
}

void derivative_packed(const unsigned char* bits, int n, uint64_t a, unsigned char* out,
                       const StopCheck& stop) {
  const std::size_t count = packed_words(n);
  const std::size_t high = static_cast<std::size_t>(a >> 6);
  const unsigned low = static_cast<unsigned>(a & 63u);
  for (std::size_t i = 0; i < count; ++i) {
    uint64_t g = packed_word(bits, i ^ high);
    for (int k = 0; k < 6; ++k)
      if ((low >> k) & 1u) {
        const unsigned s = 1u << k;
        g = ((g & kVariableClear[k]) << s) | ((g >> s) & kVariableClear[k]);
      }
    store_packed_word(out, i, packed_word(bits, i) ^ g);
    if ((i & ((std::size_t{1} << 20) - 1)) == ((std::size_t{1} << 20) - 1)) stop.poll();
  }
}

bool is_symmetric_packed(const unsigned char* bits, int n, const StopCheck& stop) {
  const std::size_t size = table_size(n);
  const std::size_t count = packed_words(n);
  const int low_bits = n < 6 ? n : 6;
  uint64_t by_low_weight[7] = {0};
  for (unsigned j = 0; j < (1u << low_bits); ++j)
    by_low_weight[__builtin_popcount(j)] |= uint64_t{1} << j;
  // The value at weight k, read at the input 2^k - 1.
  int value[31];
  for (int k = 0; k <= n; ++k) {
    const std::size_t x = (std::size_t{1} << k) - 1;
    value[k] = static_cast<int>((packed_word(bits, x >> 6) >> (x & 63)) & 1u);
  }
  (void)size;
  uint64_t expected[32];
  for (int h = 0; h + low_bits <= n; ++h) {
    uint64_t e = 0;
    for (int k = 0; k <= low_bits; ++k)
      if (value[h + k]) e |= by_low_weight[k];
    expected[h] = e;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (packed_word(bits, i) != expected[__builtin_popcountll(i)]) return false;
    if ((i & ((std::size_t{1} << 20) - 1)) == ((std::size_t{1} << 20) - 1)) stop.poll();
  }
  return true;
}

}  // namespace vantrix
