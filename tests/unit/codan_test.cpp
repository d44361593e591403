// CODAN calls read back from what the player was given: every bit of the dot
// pattern, phasing and message, the keying tones, the length, and phase
// continuity across every bit; and the worker thread that sends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "signalling/CodanEncoder.h"
#include "signalling/CodanThread.h"
#include "signalling/M493.h"
#include "support/AlsaCapture.h"
#include "support/FskDecode.h"
#include "support/PlayCapture.h"

namespace {

using mirovox::AudioEngine;
using mirovox::BufferHold;
using mirovox::BufferTicket;
using mirovox::signalling::CodanCall;
using mirovox::signalling::CodanThread;
using mirovox::signalling::CodanTones;
namespace t = mirovox::test;
namespace m493 = mirovox::signalling::m493;

constexpr std::size_t kCallSamples = 198000;

class CodanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t::AlsaCapture::UseNoDevice();  // what is played is read from the observer
    engine.SetStartValues();
  }

  // Renders one call the way the window does and returns what was played.
  std::vector<float> Send(const CodanCall& call) {
    const std::size_t before = capture.Count();
    mirovox::signalling::DoCodanMirovox(engine, call, CodanTones{one, zero}, engine.Guard().Reserve());
    auto sounds = capture.Sounds();
    EXPECT_EQ(sounds.size(), before + 1) << "one call, one play";
    return sounds.empty() ? std::vector<float>{} : sounds.back();
  }

  AudioEngine engine;
  double one = 0.0;
  double zero = 0.0;
  t::PlayCapture capture;
};

std::string Word(const std::string& bits, std::size_t word) { return bits.substr(600 + 10 * word, 10); }

TEST(M493, CodeWordsOfTheFixedSymbolsAndAddressHalves) {
  struct Case {
    int32_t symbol;
    const char* word;
  };
  const Case cases[] = {
      {125, "1011111001"}, {109, "1011011010"}, {108, "0011011011"}, {107, "1101011010"},
      {106, "0101011011"}, {105, "1001011011"}, {104, "0001011100"}, {120, "0001111011"},
      {117, "1010111010"}, {100, "0010011100"}, {110, "0111011010"}, {112, "0000111100"},
      {0, "0000000111"},   {99, "1100011011"},
  };
  for (const Case& c : cases) {
    std::string word;
    for (int bit : m493::CodeWordBits(c.symbol)) word += bit ? '1' : '0';
    EXPECT_EQ(word, c.word) << "symbol " << c.symbol;
  }
  EXPECT_EQ(m493::CategorySymbol(5), 100);
  EXPECT_EQ(m493::CategorySymbol(-1), 100);
}

TEST_F(CodanTest, DefaultCallDecodesBitForBit) {
  const auto x = Send({1785.0, 1234, 5678, 0});
  ASSERT_EQ(x.size(), kCallSamples);

  const t::CodanHeard heard = t::HearCodan(x, 1870.0, 1700.0);
  EXPECT_TRUE(heard.wellFormed) << heard.bits;
  EXPECT_EQ(heard.bits.substr(0, 2), "01") << "the call opens with a 0 bit";
  EXPECT_EQ(heard.message, (std::vector<int>{120, 120, 12, 120, 34, 120, 100, 12, 56, 34, 78, 100, 117, 56, 117, 78,
                                             117, 117}));
  // The phasing words, bit for bit as sent.
  EXPECT_EQ(Word(heard.bits, 0), "1011111001");
  EXPECT_EQ(Word(heard.bits, 1), "1011011010");
  EXPECT_EQ(Word(heard.bits, 11), "0001011100");
  // The first message word (120).
  EXPECT_EQ(Word(heard.bits, 12), "0001111011");

  // The keying tones themselves, measured over the dot pattern's cells.
  EXPECT_NEAR(t::MeasureFrequency(x, 0, 220, 1600, 1950, t::kRate), 1700.0, 0.1);
  EXPECT_NEAR(t::MeasureFrequency(x, 220, 220, 1600, 1950, t::kRate), 1870.0, 0.1);
  // The last bit closes 117's check bits 010.
  EXPECT_NEAR(t::MeasureFrequency(x, kCallSamples - 220, 220, 1600, 1950, t::kRate), 1700.0, 0.1);
}

TEST_F(CodanTest, PhaseRunsOnAcrossEveryBit) {
  const auto x = Send({1785.0, 1234, 5678, 0});
  const auto heard = t::HearCodan(x, 1870.0, 1700.0);
  ASSERT_TRUE(heard.wellFormed);
  const auto segments = t::SegmentsOf(heard.bits, std::vector<std::size_t>(900, t::kBitCell), 1870.0, 1700.0);
  EXPECT_LT(t::MaxPhaseJump(x, 0, segments, t::kRate), 0.06);
}

TEST_F(CodanTest, AddressesAndCategories) {
  struct Case {
    int32_t called, own, format;
    std::vector<int> message;
  };
  const Case cases[] = {
      {0, 0, 0, {120, 120, 0, 120, 0, 120, 100, 0, 0, 0, 0, 100, 117, 0, 117, 0, 117, 117}},
      {5, 9999, 4, {120, 120, 0, 120, 5, 120, 112, 0, 99, 5, 99, 112, 117, 99, 117, 99, 117, 117}},
      {9999, 5, 5, {120, 120, 99, 120, 99, 120, 100, 99, 0, 99, 5, 100, 117, 0, 117, 5, 117, 117}},
      {1234, 5678, -1, {120, 120, 12, 120, 34, 120, 100, 12, 56, 34, 78, 100, 117, 56, 117, 78, 117, 117}},
      {1234, 5678, 1, {120, 120, 12, 120, 34, 120, 106, 12, 56, 34, 78, 106, 117, 56, 117, 78, 117, 117}},
      {1234, 5678, 2, {120, 120, 12, 120, 34, 120, 108, 12, 56, 34, 78, 108, 117, 56, 117, 78, 117, 117}},
      {1234, 5678, 3, {120, 120, 12, 120, 34, 120, 110, 12, 56, 34, 78, 110, 117, 56, 117, 78, 117, 117}},
      // Out of range: clamped into 0..9999.
      {-5, 12345, 0, {120, 120, 0, 120, 0, 120, 100, 0, 99, 0, 99, 100, 117, 99, 117, 99, 117, 117}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.called << "/" << c.own << " category " << c.format);
    const auto x = Send({1785.0, c.called, c.own, c.format});
    EXPECT_EQ(x.size(), kCallSamples);
    const auto heard = t::HearCodan(x, 1870.0, 1700.0);
    EXPECT_TRUE(heard.wellFormed);
    EXPECT_EQ(heard.message, c.message);
  }
}

TEST_F(CodanTest, AddressHalvesAsSent) {
  // Address 0: both halves 0000000 111; address 9999: both 1100011 011.
  const auto heard = t::HearCodan(Send({1785.0, 0, 9999, 0}), 1870.0, 1700.0);
  ASSERT_TRUE(heard.wellFormed);
  EXPECT_EQ(Word(heard.bits, 12 + 2), "0000000111");
  EXPECT_EQ(Word(heard.bits, 12 + 4), "0000000111");
  EXPECT_EQ(Word(heard.bits, 12 + 8), "1100011011");
  EXPECT_EQ(Word(heard.bits, 12 + 10), "1100011011");
}

TEST_F(CodanTest, CentreFrequencySetsBothTones) {
  const auto x = Send({1000.0, 1234, 5678, 0});
  EXPECT_EQ(one, 1085.0);
  EXPECT_EQ(zero, 915.0);
  const auto heard = t::HearCodan(x, 1085.0, 915.0);
  EXPECT_TRUE(heard.wellFormed);
  EXPECT_EQ(heard.message[2], 12);
  EXPECT_NEAR(t::MeasureFrequency(x, 0, 220, 800, 1200, t::kRate), 915.0, 0.1);
  EXPECT_NEAR(t::MeasureFrequency(x, 220, 220, 800, 1200, t::kRate), 1085.0, 0.1);
  const auto segments = t::SegmentsOf(heard.bits, std::vector<std::size_t>(900, t::kBitCell), 1085.0, 915.0);
  EXPECT_LT(t::MaxPhaseJump(x, 0, segments, t::kRate), 0.06);
}

// A centre frequency too large for the tones to be computed still gives a
// call of its full length: from where the phase step is infinite on, every
// sample is 0.
TEST_F(CodanTest, HugeCentreFrequencyKeepsTheCallsLength) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double centre;
    bool silent;
  } cases[] = {{"1e307", 1e307, false}, {"1e308", 1e308, true}, {"infinity", kInf, true}, {"-infinity", -kInf, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto x = Send({c.centre, 1234, 5678, 0});
    EXPECT_EQ(x.size(), kCallSamples);
    if (c.silent) {
      EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float v) { return v == 0.0f; }));
    }
  }
}

TEST_F(CodanTest, SingleCodeWordsAsSent) {
  // 125 and 120 on their own, as SendCCIR493 renders them.
  for (auto [symbol, word] : {std::pair{125, "1011111001"}, std::pair{120, "0001111011"}}) {
    one = 1870.0;
    zero = 1700.0;
    {
      BufferHold hold(engine.Guard());
      mirovox::signalling::SendCCIR493(engine, CodanTones{one, zero}, symbol);
      engine.PlayMemoryBlock();
    }
    const auto x = capture.Sounds().back();
    ASSERT_EQ(x.size(), 2200u);
    EXPECT_EQ(t::DecodeFskBits(x, 0, 10, t::kBitCell, 1870.0, 1700.0, t::kRate), word) << symbol;
  }
}

// --- The worker thread --------------------------------------------------

TEST(CodanThreadTest, RunsTheBodyOnAnotherThreadAndIsFreed) {
  std::promise<std::thread::id> ran;
  auto id = ran.get_future();
  CodanThread::Start([&ran] { ran.set_value(std::this_thread::get_id()); });
  CodanThread::WaitForAll();
  ASSERT_EQ(id.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_NE(id.get(), std::this_thread::get_id());
  EXPECT_EQ(CodanThread::Pending(), 0);
}

TEST(CodanThreadTest, WaitForAllWaitsForACallStillRendering) {
  std::atomic<bool> finished{false};
  CodanThread::Start([&finished] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    finished = true;
  });
  CodanThread::WaitForAll();
  EXPECT_TRUE(finished);
  EXPECT_EQ(CodanThread::Pending(), 0);
}

TEST_F(CodanTest, CallsAreSentInPressOrder) {
  // The first call is slow to reach the buffer; the later ones still wait
  // for it, because their places were reserved after its.
  for (int32_t k = 1; k <= 3; ++k) {
    const CodanCall call{1785.0, k, 0, 0};
    CodanThread::Start(engine.Guard().Reserve(), [this, call, k](BufferTicket ticket) {
      if (k == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
      mirovox::signalling::DoCodanMirovox(engine, call, CodanTones{one, zero}, std::move(ticket));
    });
  }
  CodanThread::WaitForAll();
  const auto sounds = capture.Sounds();
  ASSERT_EQ(sounds.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    const auto heard = t::HearCodan(sounds[static_cast<std::size_t>(k - 1)], 1870.0, 1700.0);
    EXPECT_TRUE(heard.wellFormed);
    EXPECT_EQ(heard.message[4], k) << "called low half of the call played " << k << "th";
  }
}

TEST(CodanThreadTest, AnUnusedTicketDoesNotHoldUpTheQueue) {
  AudioEngine engine;
  engine.SetStartValues();
  CodanThread::Start(engine.Guard().Reserve(), [](BufferTicket) {});
  CodanThread::WaitForAll();
  auto later = std::async(std::launch::async, [&engine] { BufferHold hold(engine.Guard()); });
  EXPECT_EQ(later.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(CodanThreadTest, EndedThreadsAreFreedWithoutWaitForAll) {
  // Each Start frees the threads that have ended by then, so a stream of
  // sends never piles up thread objects, while one still running is kept.
  std::promise<void> release;
  auto released = release.get_future().share();
  CodanThread::Start([released] { released.wait(); });
  for (int i = 0; i < 50; ++i) {
    CodanThread::Start([] {});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LT(CodanThread::Pending(), 10);
  EXPECT_GE(CodanThread::Pending(), 1) << "the running thread is kept";
  release.set_value();
  CodanThread::WaitForAll();
  EXPECT_EQ(CodanThread::Pending(), 0);
}

}  // namespace
