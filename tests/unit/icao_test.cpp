// ICAO two-tone calls, checked by decoding the rendered call: which letters'
// tones each pair holds, at what level, and where the silences lie.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "signalling/IcaoEncoder.h"
#include "signalling/ToneTables.h"
#include "support/ToneDetect.h"
#include "support/Wav.h"

namespace {

using mirovox::test::Span;

constexpr std::size_t kPairSamples = 22050;    // 1000 ms
constexpr std::size_t kSilenceSamples = 4410;  // 200 ms
constexpr std::size_t kCallSamples = 2 * (kPairSamples + kSilenceSamples);

// The tones of one pair as a receiver hears them: the ICAO letter tones
// present, sorted, a letter sent twice listed twice. A 0 Hz partner adds no
// tone but leaves its letter's tone at half level.
std::vector<double> DecodePair(const std::vector<int16_t>& s, Span pair) {
  const Span steady = mirovox::test::Steady(pair);
  std::vector<double> candidates;
  for (const auto& letter : mirovox::signalling::kIcaoLetters) candidates.push_back(letter.frequency);
  const std::vector<double> energy = mirovox::test::Energies(s, steady, candidates);
  const double strongest = *std::max_element(energy.begin(), energy.end());
  std::vector<double> present;
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (strongest > 0.0 && energy[i] > 0.01 * strongest) present.push_back(candidates[i]);
  if (present.empty()) return {};

  // The exact tones must explain the whole pair; their levels tell a letter
  // sent twice (full level) from one with a 0 Hz partner (half level).
  const auto fit = mirovox::test::FitTones(s, steady, present);
  EXPECT_LT(fit.residual, 1e-6);
  std::vector<double> heard;
  for (std::size_t i = 0; i < present.size(); ++i) {
    const double units = fit.amplitudes[i] / (32767.0 / 2.0);
    EXPECT_NEAR(units, std::round(units), 0.001) << present[i] << " Hz";
    for (int k = 0; k < static_cast<int>(std::round(units)); ++k) heard.push_back(present[i]);
  }
  if (heard.size() == 1) heard.insert(heard.begin(), 0.0);
  std::sort(heard.begin(), heard.end());
  return heard;
}

struct IcaoCase {
  const char* name;
  std::string text;
  // Each pair's tones, sorted; 0 stands for a 0 Hz partner. Empty: no call.
  std::vector<std::vector<double>> pairs;
};

void PrintTo(const IcaoCase& c, std::ostream* os) { *os << c.name; }

class IcaoCalls : public ::testing::TestWithParam<IcaoCase> {
 protected:
  void SetUp() override { engine.SetStartValues(); }
  mirovox::AudioEngine engine;
};

TEST_P(IcaoCalls, AppendsTwoPairsEachFollowedBySilence) {
  const IcaoCase& c = GetParam();
  mirovox::signalling::PlayICAOTone(engine, c.text);
  const auto s = mirovox::test::SamplesOf(engine.m->Data(), engine.memBlockIndex);
  if (c.pairs.empty()) {
    EXPECT_TRUE(s.empty());
    return;
  }
  ASSERT_EQ(s.size(), kCallSamples);
  for (std::size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE("pair " + std::to_string(p + 1));
    const std::size_t start = p * (kPairSamples + kSilenceSamples);
    const Span tone{start, start + kPairSamples}, silence{start + kPairSamples, start + kPairSamples + kSilenceSamples};
    EXPECT_TRUE(std::all_of(s.begin() + silence.begin, s.begin() + silence.end, [](int16_t v) { return v == 0; }));
    const bool silent = std::all_of(s.begin() + tone.begin, s.begin() + tone.end, [](int16_t v) { return v == 0; });
    if (c.pairs[p] == std::vector<double>{0.0, 0.0}) {
      EXPECT_TRUE(silent);
      continue;
    }
    ASSERT_FALSE(silent);
    // Ramped: silent at the first sample and the last two, sound in between.
    EXPECT_EQ(s[tone.begin], 0);
    EXPECT_NE(s[tone.begin + 1], 0);
    EXPECT_EQ(s[tone.end - 1], 0);
    const auto heard = DecodePair(s, tone);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_DOUBLE_EQ(heard[0], c.pairs[p][0]);
    EXPECT_DOUBLE_EQ(heard[1], c.pairs[p][1]);
  }
}

constexpr double A = 312.6, B = 346.7, C = 384.6, D = 424.6, P = 1083.9, Q = 1202.3, R = 1333.5, S = 1479.1;

const IcaoCase kCases[] = {
    {"ABCD", "ABCD", {{A, B}, {C, D}}},
    {"LowerCase", "abcd", {{A, B}, {C, D}}},
    {"OnlyFirstFour", "ABCDEF", {{A, B}, {C, D}}},
    {"MixedWithPunctuation", "AbCd!?", {{A, B}, {C, D}}},
    {"PQRS", "PQRS", {{P, Q}, {R, S}}},
    {"NotALetterGivesZeroHertz", "AIBC", {{0, A}, {B, C}}},
    {"EqualLettersSentAsTheyCome", "AABB", {{A, A}, {B, B}}},
    {"PairInAnyOrder", "BADC", {{A, B}, {C, D}}},
    {"MultiByteCharacterIsOne", "\xC3\xA4" "BCD", {{0, B}, {C, D}}},
    {"BrokenByteIsOneCharacter", "\xFF" "ABC", {{0, A}, {B, C}}},
    {"NoLettersAtAll", "1234", {{0, 0}, {0, 0}}},
    {"ThreeLetters", "ABC", {}},
    {"OneLetter", "A", {}},
    {"Empty", "", {}},
    {"ThreeCharactersInSixBytes", "\xC3\xA4\xC3\xB6\xC3\xBC", {}},
};

INSTANTIATE_TEST_SUITE_P(Texts, IcaoCalls, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<IcaoCase>& info) { return std::string(info.param.name); });

}  // namespace
