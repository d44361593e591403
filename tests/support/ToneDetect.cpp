#include "support/ToneDetect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/PeakSearch.h"

namespace mirovox::test {

namespace {

double Omega(double frequency, double rate) { return 2.0 * std::numbers::pi * frequency / rate; }

// The sum of e^(i a k) for k from 0 to n - 1.
std::complex<double> SumOfPhasors(double a, std::size_t n) {
  const double half = std::sin(a / 2.0);
  const double nd = static_cast<double>(n);
  // At a whole number of turns every term is the same.
  if (std::abs(half) < 1e-12) return std::polar(nd, a * (nd - 1.0) / 2.0);
  return std::polar(std::sin(nd * a / 2.0) / half, a * (nd - 1.0) / 2.0);
}

// The columns of a fit: a cosine and (where it is not zero) a sine per
// frequency, over positions 0 .. n-1 of the span.
struct Column {
  std::size_t tone;
  double omega;
  bool sine;
};

// Sum over the span of column a times column b.
double Dot(const Column& a, const Column& b, std::size_t n) {
  const std::complex<double> diff = SumOfPhasors(a.omega - b.omega, n);
  const std::complex<double> sum = SumOfPhasors(a.omega + b.omega, n);
  if (!a.sine && !b.sine) return 0.5 * (diff.real() + sum.real());
  if (a.sine && b.sine) return 0.5 * (diff.real() - sum.real());
  if (!a.sine && b.sine) return 0.5 * (sum.imag() - diff.imag());  // cos a . sin b
  return 0.5 * (sum.imag() + diff.imag());                          // sin a . cos b
}

// Least squares by the normal equations; columns without weight of their own
// (a repeated frequency, the sine of 0 Hz) get no coefficient.
std::vector<double> Solve(std::vector<std::vector<double>> g, std::vector<double> b) {
  const std::size_t m = b.size();
  double scale = 1.0;
  for (std::size_t i = 0; i < m; ++i) scale = std::max(scale, std::abs(g[i][i]));
  std::vector<int> rowOf(m, -1);
  std::vector<bool> rowUsed(m, false);
  for (std::size_t c = 0; c < m; ++c) {
    int pivot = -1;
    for (std::size_t r = 0; r < m; ++r)
      if (!rowUsed[r] && (pivot < 0 || std::abs(g[r][c]) > std::abs(g[static_cast<std::size_t>(pivot)][c])))
        pivot = static_cast<int>(r);
    if (pivot < 0 || std::abs(g[static_cast<std::size_t>(pivot)][c]) < 1e-9 * scale) continue;
    const std::size_t p = static_cast<std::size_t>(pivot);
    rowUsed[p] = true;
    rowOf[c] = pivot;
    for (std::size_t r = 0; r < m; ++r) {
      if (r == p || g[r][c] == 0.0) continue;
      const double f = g[r][c] / g[p][c];
      for (std::size_t k = 0; k < m; ++k) g[r][k] -= f * g[p][k];
      b[r] -= f * b[p];
    }
  }
  std::vector<double> x(m, 0.0);
  for (std::size_t c = 0; c < m; ++c)
    if (rowOf[c] >= 0) x[c] = b[static_cast<std::size_t>(rowOf[c])] / g[static_cast<std::size_t>(rowOf[c])][c];
  return x;
}

// The energy that sines at these frequencies explain, and the fit itself.
double Explained(const std::vector<int16_t>& s, Span span, const std::vector<double>& frequencies, double rate,
                 ToneFit* fit) {
  const std::size_t n = span.size();
  std::vector<Column> columns;
  std::vector<double> b;
  for (std::size_t t = 0; t < frequencies.size(); ++t) {
    const double w = Omega(frequencies[t], rate);
    const std::complex<double> x = Goertzel(s, span, frequencies[t], rate);
    columns.push_back({t, w, false});
    b.push_back(x.real());
    if (std::abs(std::sin(w)) > 1e-12) {
      columns.push_back({t, w, true});
      b.push_back(-x.imag());
    }
  }
  std::vector<std::vector<double>> g(columns.size(), std::vector<double>(columns.size()));
  for (std::size_t i = 0; i < columns.size(); ++i)
    for (std::size_t j = i; j < columns.size(); ++j) g[i][j] = g[j][i] = Dot(columns[i], columns[j], n);
  const std::vector<double> c = Solve(g, b);
  double explained = 0.0;
  for (std::size_t i = 0; i < c.size(); ++i) explained += c[i] * b[i];
  if (fit) {
    fit->frequencies = frequencies;
    std::vector<double> squares(frequencies.size(), 0.0);
    for (std::size_t i = 0; i < columns.size(); ++i) squares[columns[i].tone] += c[i] * c[i];
    fit->amplitudes.clear();
    for (double q : squares) fit->amplitudes.push_back(std::sqrt(q));
    double total = 0.0;
    for (std::size_t k = span.begin; k < span.end; ++k) total += static_cast<double>(s[k]) * s[k];
    fit->residual = total > 0.0 ? std::max(0.0, 1.0 - explained / total) : 0.0;
  }
  return explained;
}

}  // namespace

std::complex<double> Goertzel(const std::vector<int16_t>& s, Span span, double frequency, double rate) {
  const double w = Omega(frequency, rate);
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  const std::size_t end = std::min(span.end, s.size());
  for (std::size_t k = span.begin; k < end; ++k) {
    const double s0 = static_cast<double>(s[k]) + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // y = s1 - e^(-iw) s2 is the sum of x[k] e^(iw(n-1-k)); turn it back to
  // the phase of the span's first sample.
  const std::complex<double> y = std::complex<double>(s1, 0.0) - std::polar(1.0, -w) * s2;
  const double last = span.size() > 0 ? static_cast<double>(span.size() - 1) : 0.0;
  return y * std::polar(1.0, -w * last);
}

std::vector<double> Energies(const std::vector<int16_t>& s, Span span, const std::vector<double>& frequencies,
                             double rate) {
  std::vector<double> out;
  const double n = std::max<double>(1.0, static_cast<double>(span.size()));
  for (double f : frequencies) out.push_back(std::norm(Goertzel(s, span, f, rate)) / n);
  return out;
}

std::vector<Span> SoundSpans(const std::vector<int16_t>& s, std::size_t minSilence) {
  std::vector<Span> spans;
  std::size_t k = 0;
  while (k < s.size()) {
    while (k < s.size() && s[k] == 0) ++k;
    if (k == s.size()) break;
    Span span{k, k + 1};
    std::size_t zeros = 0;
    for (; k < s.size() && zeros < minSilence; ++k) {
      if (s[k] != 0) {
        zeros = 0;
        span.end = k + 1;
      } else {
        ++zeros;
      }
    }
    spans.push_back(span);
  }
  return spans;
}

Span Steady(Span sound, std::size_t margin) {
  if (sound.size() <= 2 * margin) return {sound.begin, sound.begin};
  return {sound.begin + margin, sound.end - margin};
}

ToneFit FitTones(const std::vector<int16_t>& s, Span span, const std::vector<double>& frequencies, double rate) {
  ToneFit fit;
  Explained(s, span, frequencies, rate, &fit);
  return fit;
}

ToneFit EstimateTones(const std::vector<int16_t>& s, Span span, const std::vector<Band>& bands, double rate) {
  if (span.empty() || bands.empty()) return {};
  // Coarse: the best single sine in each band, on a grid a fifth of the
  // span's frequency resolution apart.
  const double step = 0.2 * rate / static_cast<double>(span.size());
  std::vector<double> found;
  for (const Band& band : bands) {
    double best = band.low, bestEnergy = -1.0;
    for (double f = band.low; f <= band.high; f += step) {
      const double e = Explained(s, span, {f}, rate, nullptr);
      if (e > bestEnergy) {
        bestEnergy = e;
        best = f;
      }
    }
    found.push_back(best);
  }
  // Fine: each frequency in turn by golden-section search, the others held,
  // all of them fitted together.
  for (int round = 0; round < 3; ++round) {
    for (std::size_t t = 0; t < found.size(); ++t) {
      auto energy = [&](double f) {
        std::vector<double> trial = found;
        trial[t] = f;
        return Explained(s, span, trial, rate, nullptr);
      };
      found[t] = GoldenSectionPeak(energy, found[t] - step, found[t] + step, 1e-4);
    }
  }
  return FitTones(s, span, found, rate);
}

std::vector<Key> DecodeKeys(const std::vector<int16_t>& s, std::size_t slotLength, const std::vector<Band>& bands) {
  std::vector<Key> keys;
  if (slotLength == 0) return keys;
  for (std::size_t start = 0; start < s.size(); start += slotLength) {
    Key key;
    key.start = start;
    const std::size_t end = std::min(s.size(), start + slotLength);
    std::size_t first = end, last = start;
    for (std::size_t k = start; k < end; ++k) {
      if (s[k] != 0) {
        if (first == end) first = k;
        last = k + 1;
      }
    }
    if (first != end) {
      key.sound = {first, last};
      key.tones = EstimateTones(s, Steady(key.sound), bands);
    }
    keys.push_back(key);
  }
  return keys;
}

}  // namespace mirovox::test
