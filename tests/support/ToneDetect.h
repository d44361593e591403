#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirovox::test {

constexpr double kSampleRate = 22050.0;

// A range of sample positions, [begin, end).
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end > begin ? end - begin : 0; }
  bool empty() const { return size() == 0; }
};

// Goertzel: the sum of x[k] * e^(-i w k) over the span, w = 2 pi f / rate.
std::complex<double> Goertzel(const std::vector<int16_t>& s, Span span, double frequency, double rate = kSampleRate);
// The energy at each frequency over the span: |Goertzel|^2 / n.
std::vector<double> Energies(const std::vector<int16_t>& s, Span span, const std::vector<double>& frequencies,
                             double rate = kSampleRate);

// Runs of sound: from a non-zero sample to the last non-zero sample before a
// run of at least `minSilence` zero samples (or the end).
std::vector<Span> SoundSpans(const std::vector<int16_t>& s, std::size_t minSilence = 40);

// The part of a ramped tone at full level: its run of sound less `margin`
// samples at either end (the attack and release take 1 ms).
Span Steady(Span sound, std::size_t margin = 30);

// Sines at given frequencies fitted to a span by least squares.
struct ToneFit {
  std::vector<double> frequencies;  // Hz
  std::vector<double> amplitudes;   // peak, in sample units
  double residual = 1.0;            // share of the span's energy the sines leave unexplained
};
ToneFit FitTones(const std::vector<int16_t>& s, Span span, const std::vector<double>& frequencies,
                 double rate = kSampleRate);

// Estimates one tone in each band of frequencies, to within a few
// thousandths of a hertz for a clean tone, and fits them.
struct Band {
  double low;
  double high;
};
ToneFit EstimateTones(const std::vector<int16_t>& s, Span span, const std::vector<Band>& bands,
                      double rate = kSampleRate);

// One key of a rendering cut into equal slots (tone plus gap).
struct Key {
  std::size_t start = 0;  // the slot's first sample
  Span sound;             // its run of sound; empty when the slot is silent
  ToneFit tones;          // estimated over the steady part; empty when silent
  bool silent() const { return sound.empty(); }
};
// Cuts `s` into slots of `slotLength` samples (the last may be shorter) and
// decodes each: where its sound lies, and one tone in each band.
std::vector<Key> DecodeKeys(const std::vector<int16_t>& s, std::size_t slotLength, const std::vector<Band>& bands);

}  // namespace mirovox::test
