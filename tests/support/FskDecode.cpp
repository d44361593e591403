#include "support/FskDecode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/PeakSearch.h"

namespace mirovox::test {

double TonePower(const std::vector<float>& x, std::size_t begin, std::size_t count, double freq, double rate) {
  if (count == 0 || begin + count > x.size()) return 0.0;
  const double w = 2.0 * std::numbers::pi * freq / rate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0;
  double s2 = 0.0;
  for (std::size_t i = begin; i < begin + count; ++i) {
    const double s = static_cast<double>(x[i]) + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double magnitude2 = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  const double n = static_cast<double>(count);
  return 2.0 * magnitude2 / (n * n);
}

namespace {

double MeanSquare(const std::vector<float>& x, std::size_t begin, std::size_t count) {
  if (count == 0 || begin + count > x.size()) return 0.0;
  double sum = 0.0;
  for (std::size_t i = begin; i < begin + count; ++i) sum += static_cast<double>(x[i]) * x[i];
  return sum / static_cast<double>(count);
}

// The least-squares fit of a sin(wt) + b cos(wt) to x[first + k] for k in
// [0, count), with t = k + t0 and w in radians per sample, and the sums of
// x sin(wt) and x cos(wt) it is made from. ok is false when the two sines
// cannot be told apart over the window.
struct SineFit {
  double a = 0.0;
  double b = 0.0;
  double xs = 0.0;
  double xc = 0.0;
  bool ok = false;
};

SineFit FitSine(const std::vector<float>& x, std::size_t first, std::size_t count, double w, double t0) {
  // sin(wt) and cos(wt) are stepped by rotation from t0 rather than
  // computed at every sample.
  const double cw = std::cos(w);
  const double sw = std::sin(w);
  double s = std::sin(w * t0);
  double c = std::cos(w * t0);
  double ss = 0, sc = 0, cc = 0;
  SineFit fit;
  for (std::size_t k = 0; k < count; ++k) {
    const double v = x[first + k];
    ss += s * s;
    sc += s * c;
    cc += c * c;
    fit.xs += v * s;
    fit.xc += v * c;
    const double sNext = s * cw + c * sw;
    c = c * cw - s * sw;
    s = sNext;
  }
  const double det = ss * cc - sc * sc;
  if (det <= 0.0) return fit;
  fit.a = (fit.xs * cc - fit.xc * sc) / det;
  fit.b = (fit.xc * ss - fit.xs * sc) / det;
  fit.ok = true;
  return fit;
}

// The phase, at t = 0, of the sine of angular frequency w that best fits
// x[first + k] for k in [0, count), with t = k + t0.
double FitPhase(const std::vector<float>& x, std::size_t first, std::size_t count, double w, double t0) {
  // x ~ a sin(wt) + b cos(wt) = A sin(wt + theta), a = A cos theta, b = A sin theta.
  const SineFit fit = FitSine(x, first, count, w, t0);
  return fit.ok ? std::atan2(fit.b, fit.a) : 0.0;
}

// The power that a sine of frequency `freq`, fitted to the window by least
// squares (any amplitude and phase), explains. Unlike a plain DFT bin this
// takes the tone's negative-frequency image into account, so for a steady
// tone it peaks at exactly the tone's frequency, even over a few cycles.
double FittedPower(const std::vector<float>& x, std::size_t begin, std::size_t count, double freq, double rate) {
  const SineFit fit = FitSine(x, begin, count, 2.0 * std::numbers::pi * freq / rate, 0.0);
  return fit.ok ? fit.a * fit.xs + fit.b * fit.xc : 0.0;
}

}  // namespace

double MeasureFrequency(const std::vector<float>& x, std::size_t begin, std::size_t count, double lo, double hi,
                        double rate) {
  if (count == 0 || hi <= lo || begin + count > x.size()) return 0.0;
  const auto power = [&](double f) { return FittedPower(x, begin, count, f, rate); };
  // A grid fine enough to land inside the main lobe, then a golden-section
  // search around the best point.
  const double step = std::min(1.0, rate / static_cast<double>(count) / 4.0);
  double best = lo;
  double bestPower = -1.0;
  for (double f = lo; f <= hi; f += step) {
    const double p = power(f);
    if (p > bestPower) {
      bestPower = p;
      best = f;
    }
  }
  return GoldenSectionPeak(power, best - step, best + step, 1e-9);
}

std::string DecodeFsk(const std::vector<float>& x, std::size_t start, const std::vector<std::size_t>& cellLengths,
                      double tone1, double tone0, double rate) {
  std::string bits;
  bits.reserve(cellLengths.size());
  std::size_t at = start;
  for (std::size_t length : cellLengths) {
    char bit = '?';
    const double total = MeanSquare(x, at, length);
    if (total > 0.0) {
      const double p1 = TonePower(x, at, length, tone1, rate) / total;
      const double p0 = TonePower(x, at, length, tone0, rate) / total;
      if (p1 >= 0.8 && p0 <= 0.1) bit = '1';
      if (p0 >= 0.8 && p1 <= 0.1) bit = '0';
    }
    bits.push_back(bit);
    at += length;
  }
  return bits;
}

std::string DecodeFskBits(const std::vector<float>& x, std::size_t start, std::size_t count, std::size_t cell,
                          double tone1, double tone0, double rate) {
  return DecodeFsk(x, start, std::vector<std::size_t>(count, cell), tone1, tone0, rate);
}

std::vector<ToneSegment> SegmentsOf(const std::string& bits, const std::vector<std::size_t>& cellLengths,
                                    double tone1, double tone0) {
  std::vector<ToneSegment> segments;
  for (std::size_t i = 0; i < bits.size() && i < cellLengths.size(); ++i) {
    segments.push_back({cellLengths[i], bits[i] == '1' ? tone1 : tone0});
  }
  return segments;
}

double MaxPhaseJump(const std::vector<float>& x, std::size_t start, const std::vector<ToneSegment>& segments,
                    double rate) {
  constexpr std::size_t kFit = 20;
  double worst = 0.0;
  std::size_t boundary = start;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    boundary += segments[i].length;
    const std::size_t before = std::min(kFit, segments[i].length);
    const std::size_t after = std::min(kFit, segments[i + 1].length);
    if (boundary < before || boundary + after > x.size()) return std::numbers::pi;
    const double wBefore = 2.0 * std::numbers::pi * segments[i].frequency / rate;
    const double wAfter = 2.0 * std::numbers::pi * segments[i + 1].frequency / rate;
    // Time 0 is the boundary's sample for both fits.
    const double phaseBefore = FitPhase(x, boundary - before, before, wBefore, -static_cast<double>(before));
    const double phaseAfter = FitPhase(x, boundary, after, wAfter, 0.0);
    const double jump = std::abs(std::remainder(phaseAfter - phaseBefore, 2.0 * std::numbers::pi));
    worst = std::max(worst, jump);
  }
  return worst;
}

std::vector<int> CodeWords(const std::string& bits, std::size_t first, std::size_t count) {
  std::vector<int> symbols;
  for (std::size_t w = 0; w < count; ++w) {
    const std::size_t at = first + 10 * w;
    if (at + 10 > bits.size()) {
      symbols.push_back(-1);
      continue;
    }
    int symbol = 0;
    int zeros = 0;
    int check = 0;
    bool clean = true;
    for (int i = 0; i < 10; ++i) {
      const char b = bits[at + static_cast<std::size_t>(i)];
      if (b != '0' && b != '1') clean = false;
      const int v = b == '1' ? 1 : 0;
      if (i < 7) {
        symbol |= v << i;
        if (v == 0) ++zeros;
      } else {
        check = (check << 1) | v;
      }
    }
    symbols.push_back(clean && check == zeros ? symbol : -1);
  }
  return symbols;
}

CodanHeard HearCodan(const std::vector<float>& x, double tone1, double tone0) {
  CodanHeard heard;
  heard.bits = DecodeFskBits(x, 0, 900, kBitCell, tone1, tone0, kRate);
  const std::vector<int> phasing = CodeWords(heard.bits, 600, 12);
  heard.message = CodeWords(heard.bits, 720, 18);
  std::string dots;
  for (int i = 0; i < 300; ++i) dots += "01";
  const std::vector<int> expectedPhasing = {125, 109, 125, 108, 125, 107, 125, 106, 125, 105, 125, 104};
  heard.wellFormed = x.size() == 900 * kBitCell && heard.bits.compare(0, 600, dots) == 0 &&
                     phasing == expectedPhasing &&
                     std::none_of(heard.message.begin(), heard.message.end(), [](int s) { return s < 0; });
  return heard;
}

std::vector<std::size_t> NecodeCallCells() {
  std::vector<std::size_t> cells = {14553};
  for (int frame = 0; frame < 3; ++frame) {
    cells.push_back(882);
    cells.insert(cells.end(), 24, kBitCell);
    cells.push_back(882);
    cells.push_back(kBitCell);
  }
  return cells;
}

int HearNecode(const std::vector<float>& x) {
  if (x.size() != 36345) return -1;
  const std::string bits = DecodeFsk(x, 0, NecodeCallCells(), kNecodeOne, kNecodeZero, kRate);
  if (bits[0] != '0') return -1;
  const std::string frame = bits.substr(1, 27);
  if (bits.substr(28, 27) != frame || bits.substr(55, 27) != frame) return -1;
  if (frame[0] != '1' || frame[25] != '1' || frame[26] != '0') return -1;
  int number = 0;
  for (int digit = 0; digit < 6; ++digit) {
    int d = 0;
    for (int i = 0; i < 4; ++i) {
      const char b = frame[static_cast<std::size_t>(1 + 4 * digit + i)];
      if (b != '0' && b != '1') return -1;
      d = d * 2 + (b == '1' ? 1 : 0);
    }
    if (d > 9) return -1;
    number = number * 10 + d;
  }
  return number;
}

}  // namespace mirovox::test
