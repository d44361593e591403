// The tone operations of the audio engine, sample for sample: sample counts,
// the 1 ms envelope, the oscillators' phase resets and wrap, truncation of
// the stored values, growth and reset of the buffer, the float variants, and
// input that must append nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "support/FskDecode.h"

namespace {

using mirovox::AudioEngine;
using mirovox::test::kRate;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Engine : AudioEngine {
  Engine() { SetStartValues(); }
  int16_t S(int32_t k) const { return m->Short(2 * static_cast<std::size_t>(k)); }
  float F(int32_t k) const { return m->SingleValue(4 * static_cast<std::size_t>(k)); }
};

// A duration in ms that gives exactly n samples at `rate`.
double MsFor(int64_t n, double rate = kRate) { return (static_cast<double>(n) + 0.5) * 1000.0 / rate; }

enum class Op { Tone, Tones, NoRamp, Tone1, Tones1 };

const char* Name(Op op) {
  switch (op) {
    case Op::Tone: return "AddPortAudioTone";
    case Op::Tones: return "AddPortAudioTones";
    case Op::NoRamp: return "AddPortAudioToneNoRamp";
    case Op::Tone1: return "AddPortAudioTone1";
    case Op::Tones1: return "AddPortAudioTones1";
  }
  return "?";
}

bool IsFloat(Op op) { return op == Op::Tone1 || op == Op::Tones1; }
bool IsPair(Op op) { return op == Op::Tones || op == Op::Tones1; }

// Calls the operation; single-tone operations ignore f2.
void Append(AudioEngine& e, Op op, double f1, double f2, double ms, double rate = kRate) {
  switch (op) {
    case Op::Tone: e.AddPortAudioTone(f1, ms, rate); break;
    case Op::Tones: e.AddPortAudioTones(f1, f2, ms, rate); break;
    case Op::NoRamp: e.AddPortAudioToneNoRamp(f1, ms, rate); break;
    case Op::Tone1: e.AddPortAudioTone1(f1, ms, rate); break;
    case Op::Tones1: e.AddPortAudioTones1(f1, f2, ms, rate); break;
  }
}

const Op kAllOps[] = {Op::Tone, Op::Tones, Op::NoRamp, Op::Tone1, Op::Tones1};

// The envelope level of each sample of a ramped segment of n samples,
// stepped the way the envelope steps it: a 1 ms attack, a hold, and a 1 ms
// release that starts a little over 1 ms before the end.
std::vector<double> EnvelopeLevels(int32_t n, double rate = kRate) {
  std::vector<double> levels;
  const double rampLength = rate * 0.001, step = 1.0 / rampLength;
  double level = 0.0;
  int state = 0;
  for (int32_t i = 0; i < n; ++i) {
    levels.push_back(level);
    if (state == 0) {
      level += step;
      if (level >= 1.0) {
        level = 1.0;
        state = 1;
      }
    } else if (state == 1) {
      if (i >= (n - 1) - (rampLength + 3.0)) state = 2;
    } else {
      level = std::max(0.0, level - step);
    }
  }
  return levels;
}

// The tone operations written out plainly, one sample at a time, in the
// order their description gives: phase increment, phase reset, sample count;
// then per sample the value at its envelope level, the store, and the phase
// advance with its single wrap. The engine must match it bit for bit.
struct Reference {
  double pi = std::asin(1.0) * 2.0;
  double pi2 = 2.0 * pi;
  double phase = 0.0, phase1 = 0.0, phase2 = 0.0;
  std::vector<double> stored;  // each stored sample, as the value it holds

  void Add(Op op, double f1, double f2, double duration, double rate) {
    const bool two = IsPair(op);
    const bool ramped = op != Op::NoRamp;
    const bool asFloat = IsFloat(op);
    const double inc1 = (f1 * pi2) / rate;
    const double inc2 = (f2 * pi2) / rate;
    if (two) {
      if (!(f1 > 1.0) || f2 < 0.0) phase1 = phase2 = 0.0;
    } else if (!(f1 > 1.0)) {
      phase = 0.0;
    }
    const int32_t n = static_cast<int32_t>((duration / 1000.0) * rate);
    const std::vector<double> levels = ramped ? EnvelopeLevels(n, rate) : std::vector<double>();
    const double full = asFloat ? 1.0 : 32767.0;
    for (int32_t i = 0; i < n; ++i) {
      double v;
      if (two) {
        v = full * ((0.5 * levels[i]) * std::sin(phase1) + (0.5 * levels[i]) * std::sin(phase2));
      } else if (ramped) {
        v = (full * levels[i]) * std::sin(phase);
      } else {
        v = full * std::sin(phase);
      }
      stored.push_back(asFloat ? static_cast<double>(static_cast<float>(v)) : static_cast<double>(static_cast<int32_t>(v)));
      if (two) {
        phase1 += inc1;
        phase2 += inc2;
        if (phase1 > pi) phase1 -= pi2;
        if (phase2 > pi) phase2 -= pi2;
      } else {
        phase += inc1;
        if (phase > pi) phase -= pi2;
      }
    }
  }
};

TEST(Synthesis, SampleCountsTruncateTheDuration) {
  struct Case {
    double ms;
    int32_t n;
  } cases[] = {{4, 88}, {10, 220}, {33, 727}, {40, 882}, {100, 2205}, {1000, 22050}, {0.04, 0}};
  for (Op op : kAllOps) {
    for (const Case& c : cases) {
      Engine e;
      Append(e, op, 1000.0, 1633.0, c.ms);
      EXPECT_EQ(e.memBlockIndex, c.n) << Name(op) << " " << c.ms << " ms";
      EXPECT_EQ(e.m->Size(), AudioEngine::kBlockBytes) << Name(op) << " " << c.ms << " ms";
    }
  }
}

TEST(Synthesis, ThousandHertzForHundredMilliseconds) {
  Engine e;
  e.AddPortAudioTone(1000.0, 100.0, e.rate);
  ASSERT_EQ(e.memBlockIndex, 2205);
  EXPECT_EQ(e.S(0), 0);
  // Samples 23 to 2180 are at full level: 32767 x sin(phase), truncated.
  const double pi = std::asin(1.0) * 2.0, pi2 = 2.0 * pi, inc = (1000.0 * pi2) / 22050.0;
  double phase = 0.0;
  for (int32_t k = 0; k < 2205; ++k) {
    if (k >= 23 && k <= 2180) {
      ASSERT_EQ(e.S(k), static_cast<int16_t>(static_cast<int32_t>(32767.0 * std::sin(phase)))) << "sample " << k;
    }
    phase += inc;
    if (phase > pi) phase -= pi2;
  }
  EXPECT_EQ(e.S(2203), 0);
  EXPECT_EQ(e.S(2204), 0);
  EXPECT_EQ(e.phase, phase);
}

// With the oscillator held at a phase of pi/2 (a tone of exactly the sample
// rate advances it by 2 pi per sample), each stored value is 32767 x level,
// so the samples show the envelope itself.
TEST(Synthesis, EnvelopeRisesAndFallsOverOneMillisecond) {
  for (int32_t n : {22, 24, 30, 48, 49, 2205}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    Engine e;
    e.phase = e.pi / 2.0;
    e.AddPortAudioTone(22050.0, MsFor(n), kRate);
    ASSERT_EQ(e.memBlockIndex, n);
    const std::vector<double> levels = EnvelopeLevels(n);
    for (int32_t k = 0; k < n; ++k)
      ASSERT_EQ(e.S(k), static_cast<int32_t>(32767.0 * levels[k])) << "sample " << k;
    EXPECT_EQ(e.S(0), 0);
  }
  {
    // A 1 ms segment (22 samples) ends inside its attack, at 21 steps.
    Engine e;
    e.phase = e.pi / 2.0;
    e.AddPortAudioTone(22050.0, 1.0, kRate);
    ASSERT_EQ(e.memBlockIndex, 22);
    EXPECT_EQ(e.S(21), static_cast<int32_t>(32767.0 * (21.0 / 22.05)));
    EXPECT_LT(e.S(21), 32767);
  }
  {
    // At a rate of 1000 the ramp is one sample and the release test meets a
    // whole number: it switches at i = n - 5 exactly (the test is "at or past").
    Engine e;
    e.phase = e.pi / 2.0;
    e.AddPortAudioTone(1000.0, 10.0, 1000.0);
    ASSERT_EQ(e.memBlockIndex, 10);
    const int16_t expected[10] = {0, 32767, 32767, 32767, 32767, 32767, 32767, 0, 0, 0};
    for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(e.S(k), expected[k]) << "sample " << k;
  }
  for (int32_t n : {49, 2205}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    Engine e;
    e.phase = e.pi / 2.0;
    e.AddPortAudioTone(22050.0, MsFor(n), kRate);
    EXPECT_NEAR(e.S(22), 32767.0 * 0.99773, 1.0);  // the last sample of the attack
    EXPECT_EQ(e.S(23), 32767);                      // the first at full level
    EXPECT_EQ(e.S(n - 25), 32767);                  // the last at full level
    EXPECT_LT(e.S(n - 24), 32767);
    EXPECT_GT(e.S(n - 24), e.S(n - 23));
    EXPECT_NEAR(e.S(n - 3), 32767.0 * 0.00227, 1.0);
    EXPECT_EQ(e.S(n - 2), 0);
    EXPECT_EQ(e.S(n - 1), 0);
  }
}

TEST(Synthesis, PhaseResetsAtOneHertzOrLess) {
  struct Case {
    Op op;
    double f1, f2;
    bool resets;
  } cases[] = {
      {Op::Tone, 0.0, 0, true},       {Op::Tone, 1.0, 0, true},       {Op::Tone, 1.5, 0, false},
      {Op::Tone, -5.0, 0, true},      {Op::NoRamp, 1.0, 0, true},     {Op::NoRamp, 1.5, 0, false},
      {Op::Tone1, 1.0, 0, true},      {Op::Tone1, 1.5, 0, false},     {Op::Tones, 0.0, 1633.0, true},
      {Op::Tones, 1.0, 1633.0, true}, {Op::Tones, 941.0, 0.0, false}, {Op::Tones, 941.0, -1.0, true},
      {Op::Tones, 1.5, 1633.0, false}, {Op::Tones1, 0.0, 1633.0, true}, {Op::Tones1, 941.0, -1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.op)) + " " + std::to_string(c.f1) + " / " + std::to_string(c.f2));
    // A segment of no samples still applies the reset.
    Engine e;
    e.phase = 0.7;
    e.phase1 = 0.5;
    e.phase2 = 0.3;
    Append(e, c.op, c.f1, c.f2, 0.0);
    EXPECT_EQ(e.memBlockIndex, 0);
    if (IsPair(c.op)) {
      EXPECT_EQ(e.phase1, c.resets ? 0.0 : 0.5);
      EXPECT_EQ(e.phase2, c.resets ? 0.0 : 0.3);
      EXPECT_EQ(e.phase, 0.7);
    } else {
      EXPECT_EQ(e.phase, c.resets ? 0.0 : 0.7);
      EXPECT_EQ(e.phase1, 0.5);
      EXPECT_EQ(e.phase2, 0.3);
    }
  }
}

TEST(Synthesis, SilenceAndAStandingSecondOscillator) {
  // A single tone of 0 Hz is silence, and its phase stays 0.
  Engine e;
  e.phase = 2.0;
  e.AddPortAudioTone(0.0, 10.0, kRate);
  ASSERT_EQ(e.memBlockIndex, 220);
  for (int32_t k = 0; k < 220; ++k) ASSERT_EQ(e.S(k), 0) << k;
  EXPECT_EQ(e.phase, 0.0);

  // 941 and 0 Hz resets neither phase; the second oscillator stands still at
  // its phase, so its term is 0.5 x level x sin(phase2), not 0.
  Engine t;
  t.phase1 = 0.0;
  t.phase2 = 0.3;
  t.AddPortAudioTones(941.0, 0.0, 10.0, kRate);
  EXPECT_EQ(t.phase2, 0.3);
  Reference r;
  r.phase2 = 0.3;
  r.Add(Op::Tones, 941.0, 0.0, 10.0, kRate);
  for (int32_t k = 0; k < 220; ++k) ASSERT_EQ(t.S(k), r.stored[k]) << k;
}

TEST(Synthesis, ValuesTruncateTowardZero) {
  // One unramped sample (rate 1000, 1 ms) at a chosen phase.
  struct Case {
    double phase;
    int16_t stored;
  } cases[] = {
      {std::asin(12345.9 / 32767.0), 12345},
      {-std::asin(12345.9 / 32767.0), -12345},
      {std::asin(1.0), 32767},
      {-std::asin(1.0), -32767},
      {std::asin(0.9 / 32767.0), 0},
      {-std::asin(0.9 / 32767.0), 0},
  };
  for (const Case& c : cases) {
    Engine e;
    e.phase = c.phase;
    e.AddPortAudioToneNoRamp(2.0, 1.0, 1000.0);
    ASSERT_EQ(e.memBlockIndex, 1);
    EXPECT_EQ(e.S(0), c.stored) << "phase " << c.phase;
  }
}

TEST(Synthesis, PhaseWrapsOnlyAbovePi) {
  // 2 Hz at a rate of 8 advances the phase by exactly pi/2 per sample.
  Engine e;
  e.AddPortAudioToneNoRamp(2.0, 250.0, 8.0);  // two samples: 0, pi/2, then pi
  ASSERT_EQ(e.memBlockIndex, 2);
  EXPECT_EQ(e.phase, e.pi);  // exactly pi is not wrapped
  e.AddPortAudioToneNoRamp(2.0, 125.0, 8.0);  // one more: 3 pi/2, wrapped once
  ASSERT_EQ(e.memBlockIndex, 3);
  EXPECT_EQ(e.phase, (e.pi + e.pi / 2.0) - e.pi2);
  EXPECT_EQ(e.S(0), 0);
  EXPECT_EQ(e.S(1), 32767);
  EXPECT_EQ(e.S(2), 0);  // sin(pi) is a hair above 0

  // A negative frequency runs the phase down without wrapping.
  Engine d;
  d.phase = 2.0;
  d.AddPortAudioToneNoRamp(-5000.0, 100.0, kRate);  // resets the phase first
  EXPECT_NEAR(d.phase, -5000.0 * d.pi2 * 2205 / kRate, 1e-6);
  Engine t;
  t.AddPortAudioTones(1000.0, -500.0, 100.0, kRate);
  EXPECT_NEAR(t.phase2, -500.0 * t.pi2 * 2205 / kRate, 1e-6);
  EXPECT_GT(t.phase1, -t.pi);
  EXPECT_LE(t.phase1, t.pi);
}

TEST(Synthesis, UnrampedSegmentsJoinWithoutAPhaseJump) {
  Engine e;
  e.AddPortAudioToneNoRamp(2150.0, 10.0, kRate);
  const double carried = e.phase;
  e.AddPortAudioToneNoRamp(1945.0, 10.0, kRate);
  ASSERT_EQ(e.memBlockIndex, 440);
  // The 1945 Hz segment starts where the 2150 Hz one stopped, not at 0.
  EXPECT_NE(carried, 0.0);
  EXPECT_EQ(e.S(220), static_cast<int16_t>(static_cast<int32_t>(32767.0 * std::sin(carried))));
  double phase = carried;
  const double inc = (1945.0 * e.pi2) / kRate;
  for (int32_t k = 220; k < 440; ++k) {
    ASSERT_EQ(e.S(k), static_cast<int16_t>(static_cast<int32_t>(32767.0 * std::sin(phase)))) << k;
    phase += inc;
    if (phase > e.pi) phase -= e.pi2;
  }
}

// Calls as the encoders make them, every operation and phase rule mixed:
// the engine matches the plain rendering sample for sample.
TEST(Synthesis, CallsMatchAPlainRendering) {
  struct Step {
    Op op;
    double f1, f2, ms;
  };
  const std::vector<std::vector<Step>> calls = {
      // 16-bit: key tones with gaps and a pause, DTMF pairs, an ICAO pair,
      // FSK bits, and the phase rules at 0, 1 and 1.5 Hz.
      {{Op::Tone, 1060.0, 0, 100}, {Op::Tone, 0.0, 0, 4},       {Op::Tone, 1160.0, 0, 33},
       {Op::Tone, 0.0, 0, 100},    {Op::Tones, 697.0, 1209.0, 100}, {Op::Tone, 0.0, 0, 4},
       {Op::Tones, 941.0, 1633.0, 100}, {Op::Tones, 941.0, 0.0, 40}, {Op::Tones, 0.0, 1633.0, 10},
       {Op::Tones, 312.6, 1153.4, 1000}, {Op::Tone, 0.0, 0, 200}, {Op::Tones, 941.0, -1.0, 10},
       {Op::NoRamp, 2150.0, 0, 10}, {Op::NoRamp, 1945.0, 0, 10}, {Op::NoRamp, 1785.0, 0, 10},
       {Op::NoRamp, 1615.0, 0, 10}, {Op::Tone, 1.0, 0, 5},       {Op::Tone, 1.5, 0, 5},
       {Op::Tone, 2.0, 0, 3},      {Op::NoRamp, 11025.0, 0, 5},  {Op::Tone, 22050.0, 0, 2}},
      // Float variants: the same envelope and phases at full scale 1.0.
      {{Op::Tone1, 1000.0, 0, 100}, {Op::Tone1, 0.0, 0, 4}, {Op::Tones1, 697.0, 1209.0, 100},
       {Op::Tones1, 941.0, 0.0, 40}, {Op::Tone1, 1.5, 0, 10}, {Op::Tones1, 0.0, 1633.0, 33}},
  };
  for (std::size_t c = 0; c < calls.size(); ++c) {
    SCOPED_TRACE("call " + std::to_string(c));
    Engine e;
    Reference r;
    for (const Step& s : calls[c]) {
      Append(e, s.op, s.f1, s.f2, s.ms);
      r.Add(s.op, s.f1, s.f2, s.ms, kRate);
    }
    ASSERT_EQ(e.memBlockIndex, static_cast<int32_t>(r.stored.size()));
    const bool asFloat = IsFloat(calls[c].front().op);
    for (int32_t k = 0; k < e.memBlockIndex; ++k) {
      const double got = asFloat ? static_cast<double>(e.F(k)) : static_cast<double>(e.S(k));
      ASSERT_EQ(got, r.stored[k]) << "sample " << k;
    }
    EXPECT_EQ(e.phase, r.phase);
    EXPECT_EQ(e.phase1, r.phase1);
    EXPECT_EQ(e.phase2, r.phase2);
  }
}

TEST(Synthesis, FloatVariantsStoreFourByteSamplesAtFullScaleOne) {
  Engine e;
  e.phase = e.pi / 2.0;
  e.AddPortAudioTone1(22050.0, 100.0, kRate);  // sin held at 1: the samples are the levels
  ASSERT_EQ(e.memBlockIndex, 2205);
  const std::vector<double> levels = EnvelopeLevels(2205);
  for (int32_t k = 0; k < 2205; ++k) ASSERT_EQ(e.F(k), static_cast<float>(levels[k])) << k;
  EXPECT_EQ(e.F(100), 1.0f);

  Engine t;
  t.AddPortAudioTones1(1000.0, 1000.0, 100.0, kRate);  // two equal halves make a full sine
  float peak = 0.0f;
  for (int32_t k = 0; k < 2205; ++k) peak = std::max(peak, std::fabs(t.F(k)));
  EXPECT_GT(peak, 0.99f);
  EXPECT_LE(peak, 1.0f);
}

TEST(Synthesis, BufferGrowsOneStepWhenASegmentDoesNotFit) {
  struct Case {
    Op op;
    int32_t index, n;
    std::size_t size;
  } cases[] = {
      {Op::NoRamp, 999900, 100, 2000000},  // 2,000,000 is not less than 2,000,000
      {Op::NoRamp, 999900, 101, 2500000},
      {Op::Tone, 999900, 101, 2500000},
      {Op::Tones, 999900, 101, 2500000},
      {Op::Tone1, 499950, 50, 2000000},  // 4 bytes per sample
      {Op::Tones1, 499950, 51, 2500000},
      {Op::NoRamp, 0, 1300000, 3000000},  // more than one step: grows as far as needed
      {Op::NoRamp, 999900, 300000, 3000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.op)) + " at " + std::to_string(c.index) + " + " + std::to_string(c.n));
    Engine e;
    const std::size_t width = IsFloat(c.op) ? 4 : 2;
    e.memBlockIndex = c.index;
    // The bytes already written survive the growth.
    if (c.index > 0) {
      e.m->Data()[width * c.index - 1] = 0x5A;
      e.m->Data()[0] = 0xA5;
    }
    Append(e, c.op, 1000.0, 1633.0, MsFor(c.n));
    ASSERT_EQ(e.memBlockIndex, c.index + c.n);
    EXPECT_EQ(e.m->Size(), c.size);
    if (c.index > 0) {
      EXPECT_EQ(e.m->Data()[width * c.index - 1], 0x5A);
      EXPECT_EQ(e.m->Data()[0], 0xA5);
    }
    e.ClearMemoryBlock();
    EXPECT_EQ(e.m->Size(), AudioEngine::kBlockBytes);
    EXPECT_EQ(e.memBlockIndex, 0);
  }
  // The last sample of the long segment was really written.
  Engine e;
  e.AddPortAudioToneNoRamp(1000.0, MsFor(1300000), kRate);
  Reference r;
  r.Add(Op::NoRamp, 1000.0, 0, MsFor(1300000), kRate);
  EXPECT_EQ(e.S(1299999), r.stored.back());
}

TEST(Synthesis, ClearMemoryBlockResetsBufferAndPhases) {
  struct Case {
    const char* name;
    std::function<void(Engine&)> before;
  } cases[] = {
      {"no block", [](Engine& e) { e.m.reset(); e.memBlockIndex = 77; }},
      {"grown block", [](Engine& e) { e.m->SetSize(3000000); e.memBlockIndex = 1200000; }},
      {"after a call", [](Engine& e) { e.AddPortAudioTones(697.0, 1209.0, 100.0, kRate); e.AddPortAudioTone(1000.0, 10.0, kRate); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    c.before(e);
    e.phase = 1.0;
    e.phase1 = 2.0;
    e.phase2 = -1.0;
    e.ClearMemoryBlock();
    ASSERT_TRUE(e.m);
    EXPECT_EQ(e.m->Size(), AudioEngine::kBlockBytes);
    EXPECT_EQ(e.memBlockIndex, 0);
    EXPECT_EQ(e.phase, 0.0);
    EXPECT_EQ(e.phase1, 0.0);
    EXPECT_EQ(e.phase2, 0.0);
    // The next tone starts at sample 0 with phase 0.
    e.AddPortAudioToneNoRamp(1000.0, 1.0, kRate);
    EXPECT_EQ(e.S(0), 0);
    EXPECT_EQ(e.memBlockIndex, 22);
  }
}

TEST(Synthesis, BadInputAppendsNothingOrOnlyWhatItCanStore) {
  struct Case {
    const char* name;
    double f1, f2, ms, rate;
    int32_t samples = 0;    // appended
    int32_t zerosFrom = 0;  // the first appended sample from which all are 0
  } cases[] = {
      {"zero duration", 1000, 1633, 0.0, kRate},
      {"below one sample", 1000, 1633, 0.04, kRate},
      {"negative duration", 1000, 1633, -10.0, kRate},
      {"NaN duration", 1000, 1633, kNaN, kRate},
      {"infinite duration", 1000, 1633, kInf, kRate},
      {"minus infinite duration", 1000, 1633, -kInf, kRate},
      // A frequency whose phase step is not a number or infinite keeps the
      // segment's length: the first sample is at the phase the segment
      // starts from, and every later sine is not a number, stored as 0.
      {"NaN frequency", kNaN, 1633, 100.0, kRate, 2205, 1},
      {"infinite frequency", kInf, 1633, 100.0, kRate, 2205, 1},
      {"minus infinite frequency", -kInf, 1633, 100.0, kRate, 2205, 1},
      {"phase step past the largest double", 1e308, 1e308, 100.0, kRate, 2205, 1},
      {"NaN second frequency", 1000, kNaN, 100.0, kRate, 2205, 1},
      {"infinite second frequency", 1000, kInf, 100.0, kRate, 2205, 1},
      {"zero rate", 1000, 1633, 100.0, 0.0},
      {"NaN rate", 1000, 1633, 100.0, kNaN},
      {"negative rate", 1000, 1633, 100.0, -kRate},
      {"past the largest buffer", 1000, 1633, 1e8, kRate},
      {"far past every limit", 1000, 1633, 1e300, kRate},
      // The phase passes the largest double after about 63,000 samples; from
      // there on every sine is not a number, and each such sample is 0.
      {"phase runs off to infinity", 1e307, 1e307, 3000.0, kRate, 66150, 66000},
  };
  for (Op op : kAllOps) {
    for (const Case& c : cases) {
      if (!IsPair(op) && (std::isnan(c.f2) || std::isinf(c.f2))) continue;
      SCOPED_TRACE(std::string(Name(op)) + ": " + c.name);
      Engine e;
      e.AddPortAudioToneNoRamp(440.0, 10.0, kRate);  // a call under way
      const std::string before(reinterpret_cast<const char*>(e.m->Data()), e.m->Size());
      Append(e, op, c.f1, c.f2, c.ms, c.rate);
      EXPECT_EQ(e.memBlockIndex, 220 + c.samples);
      if (c.samples == 0) {
        ASSERT_EQ(e.m->Size(), before.size());
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(e.m->Data()), e.m->Size()) == before);
      } else {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.m->Data()), 440), before.substr(0, 440));
        for (int32_t k = 220 + c.zerosFrom; k < 220 + c.samples; ++k) {
          ASSERT_EQ(IsFloat(op) ? e.F(k) : e.S(k), 0) << "sample " << k - 220;
        }
      }
    }
  }
  // A segment that would take the buffer past its largest size is refused
  // whole, wherever the buffer stands.
  Engine e;
  e.memBlockIndex = static_cast<int32_t>(AudioEngine::kMaxBufferBytes / 2) - 500;
  e.AddPortAudioToneNoRamp(1000.0, MsFor(1000), kRate);
  EXPECT_EQ(e.memBlockIndex, static_cast<int32_t>(AudioEngine::kMaxBufferBytes / 2) - 500);
  EXPECT_EQ(e.m->Size(), AudioEngine::kBlockBytes);
}

TEST(Synthesis, AppendWithoutABlockFailsBeforeItsFirstSample) {
  for (Op op : kAllOps) {
    Engine e;
    e.m.reset();
    EXPECT_THROW(Append(e, op, 1000.0, 1633.0, 10.0), std::exception) << Name(op);
    EXPECT_EQ(e.memBlockIndex, 0) << Name(op);
  }
}

}  // namespace
