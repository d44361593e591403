// Sequential tones and DTMF, checked by decoding what was rendered: each key's
// frequency (or DTMF pair), amplitude, position and length.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/FolderItem.h"
#include "signalling/ToneEncoder.h"
#include "signalling/ToneTables.h"
#include "support/PlayCapture.h"
#include "support/ToneDetect.h"
#include "support/Wav.h"

namespace {

using mirovox::signalling::kDtmfPairs;
using mirovox::signalling::kToneSystemNames;
using mirovox::signalling::ToneEncoder;
using mirovox::test::Band;
using mirovox::test::DecodeKeys;
using mirovox::test::Key;

constexpr int32_t kPause = -1;
constexpr std::size_t kGapSamples = 88;  // 4 ms at 22050 Hz

// What a tone system sends: its tone length and each key's tones.
int32_t ToneLengthMs(int32_t system) {
  if (system == 0) return 100;
  const auto* row = mirovox::signalling::SequentialSystemAt(system);
  return row ? row->toneLengthMs : 100;
}
std::vector<double> TonesOf(int32_t system, int32_t key) {
  if (system == 0) return {kDtmfPairs[key].low, kDtmfPairs[key].high};
  const auto* row = mirovox::signalling::SequentialSystemAt(system);
  if (!row) row = &mirovox::signalling::kSequentialToneSystems[0];  // CCIR1
  return {static_cast<double>(row->frequencies[key])};
}
std::size_t ToneSamples(int32_t system) { return static_cast<std::size_t>(ToneLengthMs(system) / 1000.0 * 22050.0); }
std::vector<Band> BandsOf(int32_t system) {
  if (system == 0) return {{600.0, 1000.0}, {1150.0, 1700.0}};
  return {{5.0, 3000.0}};
}

// Checks one decoded key slot against what should have been sent there: a
// tone of `n` samples with these frequencies (to a twentieth of a hertz), at
// full level (shared out between the tones of a pair), from the slot's second
// sample on, then silence; or, with no frequencies, silence throughout.
void ExpectKey(const Key& got, std::size_t n, const std::vector<double>& want, const std::string& where) {
  SCOPED_TRACE(where);
  if (want.empty()) {
    EXPECT_TRUE(got.silent()) << "sound at " << got.sound.begin << ".." << got.sound.end;
    return;
  }
  ASSERT_FALSE(got.silent());
  // A ramped tone's first sample and last two are 0; the falling level
  // takes the last few near zero.
  EXPECT_EQ(got.sound.begin, got.start + 1);
  EXPECT_GE(got.sound.end, got.start + n - 6);
  EXPECT_LE(got.sound.end, got.start + n - 2);
  ASSERT_EQ(got.tones.frequencies.size(), want.size());
  const double level = 32767.0 / static_cast<double>(want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got.tones.frequencies[i], want[i], 0.05) << "tone " << i;
    EXPECT_NEAR(got.tones.amplitudes[i], level, 2.0) << "tone " << i;
  }
  EXPECT_LT(got.tones.residual, 1e-6);
}

void ExpectKey(const Key& got, int32_t system, int32_t key, const std::string& where) {
  ExpectKey(got, ToneSamples(system), key >= 0 && key <= 15 ? TonesOf(system, key) : std::vector<double>{}, where);
}

// Decodes a whole rendering of `keys` in `system`: slot by slot, and the
// rendering must be exactly as long as its keys.
void ExpectKeys(const std::vector<int16_t>& samples, int32_t system, const std::vector<int32_t>& keys) {
  const std::size_t slot = ToneSamples(system) + kGapSamples;
  ASSERT_EQ(samples.size(), keys.size() * slot);
  const std::vector<Key> got = DecodeKeys(samples, slot, BandsOf(system));
  ASSERT_EQ(got.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) ExpectKey(got[i], system, keys[i], "key " + std::to_string(i));
}

// The sounds played, as 16-bit samples.
std::vector<std::vector<int16_t>> Played(const mirovox::test::PlayCapture& capture) {
  std::vector<std::vector<int16_t>> out;
  for (const auto& sound : capture.Sounds()) {
    std::vector<int16_t> samples(sound.size());
    for (std::size_t i = 0; i < sound.size(); ++i) samples[i] = static_cast<int16_t>(std::lround(sound[i]));
    out.push_back(std::move(samples));
  }
  return out;
}

std::filesystem::path TempFile(const std::string& name) { return platform::SpecialFolder::Temporary()->Path() / name; }

class Tones : public ::testing::Test {
 protected:
  void SetUp() override { engine.SetStartValues(); }

  std::vector<int16_t> Buffer() const { return mirovox::test::SamplesOf(engine.m->Data(), engine.memBlockIndex); }

  mirovox::AudioEngine engine;
  int32_t system = 1;  // CCIR1
  ToneEncoder encoder{engine, [this] { return system; }};
  mirovox::test::PlayCapture played;
};

// ---- The key-tone files of every system -----------------------------------

class KeyToneFiles : public Tones, public ::testing::WithParamInterface<int32_t> {};

TEST_P(KeyToneFiles, EachFileHoldsItsKeyOnceWithItsGap) {
  system = GetParam();
  encoder.GenerateToneWaveFiles();
  for (int32_t key = 0; key < 16; ++key) {
    const std::string name = "Tone_" + std::to_string(key) + ".wav";
    SCOPED_TRACE(name);
    const auto wav = mirovox::test::ReadWav(TempFile(name));
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_EQ(wav.sampleRate, 22050u);
    ExpectKeys(wav.samples, system, {key});
  }
  EXPECT_EQ(encoder.lastIndex(), 15);
  EXPECT_TRUE(Played(played).empty());
  EXPECT_EQ(engine.memBlockIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(AllSystems, KeyToneFiles, ::testing::Range(0, 17),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return std::string(kToneSystemNames[info.param]);
                         });

TEST_F(Tones, RenderingSendsEveryKeyAsItselfAndRecordsF) {
  encoder.PlayTone(0);  // the last key sent before the rendering is 0
  engine.ClearMemoryBlock();
  encoder.GenerateToneWaveFiles();
  ExpectKeys(mirovox::test::ReadWav(TempFile("Tone_0.wav")).samples, system, {0});
  // F is the last key rendered, so a string starting with F repeats it.
  encoder.PlayToneString("F1");
  ASSERT_EQ(Played(played).size(), 1u);
  ExpectKeys(Played(played)[0], system, {14, 1});
}

// ---- Tone strings -----------------------------------------------------------

struct StringCase {
  const char* name;
  int32_t system;
  std::string text;
  std::vector<int32_t> keys;  // as sent: the repeat tone is 14, a pause -1
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.name; }

class ToneStrings : public Tones, public ::testing::WithParamInterface<StringCase> {};

TEST_P(ToneStrings, SendsTheKeysAndPlaysOnce) {
  const StringCase& c = GetParam();
  system = c.system;
  EXPECT_TRUE(encoder.PlayToneString(c.text).sent);
  const auto sounds = Played(played);
  ASSERT_EQ(sounds.size(), 1u);
  ExpectKeys(sounds[0], c.system, c.keys);
  // The played call is also what "temp.wav" holds.
  EXPECT_EQ(mirovox::test::ReadWav(TempFile("temp.wav")).samples, sounds[0]);
  EXPECT_EQ(engine.memBlockIndex, 0);
}

const StringCase kStringCases[] = {
    {"KeyTwiceIsRepeatTone", 1, "11", {1, 14}},
    {"KeyThriceAlternates", 1, "111", {1, 14, 1}},
    {"PauseBreaksRepeat", 1, "1 1", {1, kPause, 1}},
    {"RepeatToneTwice", 1, "EE", {14, 14}},
    {"TwoSpacesSecondIsRepeat", 1, "1  2", {1, kPause, 14, 2}},
    {"ThreeSpacesThirdIsPause", 1, "1   2", {1, kPause, 14, kPause, 2}},
    {"SpaceAtStartIsRepeat", 1, "  1", {14, kPause, 1}},
    {"OtherCharactersSkipped", 1, "1x!a\t1", {1, 14}},
    {"NonAsciiSkipped", 1, "1\xC3\xA9\xE2\x82\xAC" "1", {1, 14}},
    {"AllDigitsAndLetters", 1, "0123456789ABCDEF", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"Empty", 1, "", {}},
    {"NoKeysAtAll", 1, "abc-?", {}},
    {"Ccir7", 2, "12", {1, 2}},
    {"DtmfRepeatIsStarPair", 0, "55", {5, 14}},
    {"DtmfPause", 0, "1 1", {1, kPause, 1}},
    {"Eia0", 4, "0", {0}},
    {"ModatAIsTenHertz", 10, "A", {10}},
    {"CcittKey6", 6, "6", {6}},
    {"PdzveiBandD", 16, "BD", {11, 13}},
    {"IcaoSelectedSendsCcir1", 17, "1", {1}},
    {"NothingSelectedSendsCcir1", -1, "1", {1}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ToneStrings, ::testing::ValuesIn(kStringCases),
                         [](const ::testing::TestParamInfo<StringCase>& info) { return std::string(info.param.name); });

// Keys whose tones are known by heart, written out rather than taken from the
// tables: the neighbours that differ by a hertz, the 10 Hz entries, each tone
// length.
struct KnownKey {
  int32_t system;
  int32_t key;
  std::size_t samples;  // tone length at 22050 Hz
  std::vector<double> tones;
};

TEST_F(Tones, KnownKeysSoundAsTheyShould) {
  const KnownKey known[] = {
      {1, 1, 2205, {1124}},         {1, 14, 2205, {2110}},       {2, 0, 1543, {1981}},
      {3, 10, 2205, {1050}},        {4, 0, 727, {600}},          {5, 15, 882, {2247}},
      {6, 6, 2205, {1335}},         {6, 15, 2205, {10}},         {7, 8, 1543, {1336}},
      {8, 14, 2205, {1063}},        {10, 10, 2205, {10}},        {11, 13, 1543, {885}},
      {16, 11, 1543, {886}},        {16, 13, 1543, {856}},       {0, 5, 2205, {770, 1336}},
      {0, 14, 2205, {941, 1209}},   {0, 15, 2205, {941, 1477}},  {0, 10, 2205, {697, 1633}},
  };
  for (const KnownKey& k : known) {
    const std::string where = std::string(kToneSystemNames[k.system]) + " key " + std::to_string(k.key);
    system = k.system;
    engine.ClearMemoryBlock();
    encoder.PlayTone(k.key);
    encoder.PlayTone(-1);  // keeps the next case clear of the repeat rule
    const auto s = Buffer();
    ASSERT_EQ(s.size(), 2 * (k.samples + kGapSamples)) << where;
    const auto keys = DecodeKeys({s.begin(), s.begin() + k.samples + kGapSamples}, k.samples + kGapSamples,
                                 BandsOf(k.system));
    ASSERT_EQ(keys.size(), 1u) << where;
    ExpectKey(keys[0], k.samples, k.tones, where);
  }
}

TEST_F(Tones, RepeatRuleCarriesOverFromOneStringToTheNext) {
  encoder.PlayToneString("12");
  encoder.PlayToneString("23");
  system = 11;  // and across a change of system
  encoder.PlayToneString("3");
  const auto sounds = Played(played);
  ASSERT_EQ(sounds.size(), 3u);
  ExpectKeys(sounds[1], 1, {14, 3});
  ExpectKeys(sounds[2], 11, {14});
}

TEST_F(Tones, KeysOutsideTheKeypadAreSilentAndRecorded) {
  encoder.PlayTone(16);
  encoder.PlayTone(16);  // equal to the one recorded: the repeat tone
  encoder.PlayTone(-2);
  EXPECT_EQ(encoder.lastIndex(), -2);
  ExpectKeys(Buffer(), system, {16, 14, -2});

  engine.ClearMemoryBlock();
  system = 0;  // in DTMF a silent key lasts the DTMF tone length
  encoder.PlayTone(99);
  ExpectKeys(Buffer(), 0, {99});
}

TEST_F(Tones, SystemIsReadAtEveryKey) {
  // Each key goes out in the system selected when it is sent.
  std::vector<int32_t> systems = {11, 0, 4};
  std::size_t next = 0;
  ToneEncoder switching(engine, [&] { return systems[std::min(next++, systems.size() - 1)]; });
  switching.PlayTone(1);
  switching.PlayTone(2);
  switching.PlayTone(3);
  const auto s = Buffer();
  const std::size_t zvei = ToneSamples(11) + kGapSamples, dtmf = ToneSamples(0) + kGapSamples;
  ASSERT_EQ(s.size(), zvei + dtmf + ToneSamples(4) + kGapSamples);
  ExpectKeys({s.begin(), s.begin() + zvei}, 11, {1});
  ExpectKeys({s.begin() + zvei, s.begin() + zvei + dtmf}, 0, {2});
  ExpectKeys({s.begin() + zvei + dtmf, s.end()}, 4, {3});
}

TEST_F(Tones, StringLongerThanTheBufferPlaysWhole) {
  // 500 keys of 2293 samples: past the 1,000,000 samples of the first block,
  // which key 436 straddles.
  std::string text;
  for (int i = 0; i < 50; ++i) text += "1234567890";
  EXPECT_TRUE(encoder.PlayToneString(text).sent);
  const auto sounds = Played(played);
  ASSERT_EQ(sounds.size(), 1u);
  const std::vector<int16_t>& s = sounds[0];
  const std::size_t slot = ToneSamples(system) + kGapSamples;
  ASSERT_EQ(s.size(), 500 * slot);
  EXPECT_EQ(mirovox::test::SoundSpans(s).size(), 500u);
  for (std::size_t first : {0, 430, 490}) {
    SCOPED_TRACE("keys from " + std::to_string(first));
    ExpectKeys({s.begin() + first * slot, s.begin() + (first + 10) * slot}, system, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
  }
  EXPECT_EQ(engine.m->Size(), mirovox::AudioEngine::kBlockBytes);
}

TEST_F(Tones, StringTooLongForAnyBufferIsRefusedWhole) {
  encoder.PlayTone(3);
  engine.ClearMemoryBlock();
  // 250,000 keys of 2293 samples would pass the engine's limit, which
  // 234,134 keys fit.
  const std::string text(250000, '1');
  const auto result = encoder.PlayToneString(text);
  EXPECT_FALSE(result.sent);
  EXPECT_EQ(result.keys, 250000);
  EXPECT_EQ(result.keysThatFit, 234134);
  EXPECT_TRUE(Played(played).empty());
  EXPECT_EQ(engine.memBlockIndex, 0);
  EXPECT_EQ(encoder.lastIndex(), 3);
  // The encoder goes on as before.
  EXPECT_TRUE(encoder.PlayToneString("3").sent);
  ASSERT_EQ(Played(played).size(), 1u);
  ExpectKeys(Played(played)[0], system, {14});
}

}  // namespace
