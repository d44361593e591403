#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mirovox::test {

// Reading frequency-shift-keyed audio back into bits, for the CODAN and
// NECODE tests. Samples are floats at any scale (the player's -1..1, or
// 16-bit values converted).

// Power of the frequency `freq` over samples [begin, begin + count)
// (Goertzel), scaled so that a pure sine of amplitude A filling the whole
// window gives about A^2 / 2 -- the same as the window's mean square.
double TonePower(const std::vector<float>& x, std::size_t begin, std::size_t count, double freq, double rate);

// The frequency in [lo, hi] at which the window's spectrum peaks, to a
// fraction of a hertz for a steady tone.
double MeasureFrequency(const std::vector<float>& x, std::size_t begin, std::size_t count, double lo, double hi,
                        double rate);

// Decodes consecutive cells starting at `start`, each as long as the next
// entry of `cellLengths`: '1' for a cell of tone1, '0' for a cell of tone0,
// '?' for a cell that is not clearly one of them (a mixture, another tone,
// silence, or past the end of the samples). A cell counts as a tone when
// that tone carries at least 80% of the cell's power and the other at most
// a tenth of it.
std::string DecodeFsk(const std::vector<float>& x, std::size_t start, const std::vector<std::size_t>& cellLengths,
                      double tone1, double tone0, double rate);

// The same for `count` cells of one length each (e.g. 220 samples, 10 ms).
std::string DecodeFskBits(const std::vector<float>& x, std::size_t start, std::size_t count, std::size_t cell,
                          double tone1, double tone0, double rate);

// A stretch of steady tone, for the phase check.
struct ToneSegment {
  std::size_t length = 0;  // samples
  double frequency = 0.0;  // Hz
};

// The segments of decoded cells: each '1' cell is tone1, each '0' tone0.
std::vector<ToneSegment> SegmentsOf(const std::string& bits, const std::vector<std::size_t>& cellLengths,
                                    double tone1, double tone0);

// The largest jump in phase, in radians (0 to pi), over every boundary
// between consecutive segments starting at `start`. At each boundary the
// phase of the segment before is fitted over its last samples and carried
// forward to the boundary, the phase of the segment after is fitted over its
// first samples and carried back, and the two are compared. A keyed signal
// whose oscillator runs on across the boundary gives about 0 (at most one
// sample's difference of the two phase steps); one restarted or cut at a
// boundary gives an arbitrary jump.
double MaxPhaseJump(const std::vector<float>& x, std::size_t start, const std::vector<ToneSegment>& segments,
                    double rate);

// The two calls read back as a receiver would.

inline constexpr double kRate = 22050.0;
inline constexpr std::size_t kBitCell = 220;  // 10 ms at 22050 Hz

// M.493 code words: the symbol carried by each of `count` 10-bit words of
// `bits` from `first` (seven information bits, least significant first),
// or -1 for a word whose three check bits are not the count of its zero
// information bits (or that holds an undecodable bit).
std::vector<int> CodeWords(const std::string& bits, std::size_t first, std::size_t count);

// A played CODAN call: 900 bits of 220 samples on the given tones.
struct CodanHeard {
  // 198,000 samples; the dot pattern of 300 (0, 1) pairs; the phasing
  // sequence 125, 109, 125, 108 ... 125, 104; every word checks.
  bool wellFormed = false;
  std::string bits;          // every bit as decoded
  std::vector<int> message;  // the 18 message symbols
};
CodanHeard HearCodan(const std::vector<float>& x, double tone1, double tone0);

inline constexpr double kNecodeZero = 1945.0;
inline constexpr double kNecodeOne = 2150.0;

// The cells of a NECODE call: the 660 ms preamble, then three frames of a
// 40 ms marker, 24 bits of 10 ms, a marker and a 10 ms closing bit.
std::vector<std::size_t> NecodeCallCells();

// The call number of a played NECODE call, or -1 when it is not exactly a
// well-formed call (length, preamble, markers, closing bits, three identical
// frames, digits 0..9).
int HearNecode(const std::vector<float>& x);

}  // namespace mirovox::test
