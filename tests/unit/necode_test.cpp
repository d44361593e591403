// NECODE calls and acknowledgements read back from what the player was
// given: every cell of the preamble and the three frames, the tones, the
// lengths, and phase continuity across every boundary.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "signalling/NecodeEncoder.h"
#include "support/AlsaCapture.h"
#include "support/FskDecode.h"
#include "support/PlayCapture.h"

namespace {

namespace t = mirovox::test;

class NecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t::AlsaCapture::UseNoDevice();  // what is played is read from the observer
    engine.SetStartValues();
  }

  std::vector<float> LastPlayed(std::size_t expectedCount) {
    auto sounds = capture.Sounds();
    EXPECT_EQ(sounds.size(), expectedCount);
    return sounds.empty() ? std::vector<float>{} : sounds.back();
  }

  mirovox::AudioEngine engine;
  t::PlayCapture capture;
};

TEST_F(NecodeTest, CallNumbersFrameByFrame) {
  struct Case {
    int32_t n;
    const char* digits;  // the 24 bits of each frame
    int32_t heardAs;
  };
  const Case cases[] = {
      {123456, "000100100011010001010110", 123456},
      {0, "000000000000000000000000", 0},
      {5, "000000000000000000000101", 5},
      {100000, "000100000000000000000000", 100000},
      {999999, "100110011001100110011001", 999999},
      // Outside 0..999,999: clamped to the nearer end.
      {-1, "000000000000000000000000", 0},
      {1000000, "100110011001100110011001", 999999},
      {INT_MAX, "100110011001100110011001", 999999},
  };
  std::size_t played = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    mirovox::signalling::sendNecode(engine, c.n);
    const auto x = LastPlayed(++played);
    ASSERT_EQ(x.size(), 36345u);

    // Preamble (0 tone), then per frame: marker (1 tone), 24 bits, marker,
    // closing bit (0 tone).
    std::string expected = "0";
    for (int frame = 0; frame < 3; ++frame) expected += std::string("1") + c.digits + "10";
    const std::string bits = t::DecodeFsk(x, 0, t::NecodeCallCells(), t::kNecodeOne, t::kNecodeZero, t::kRate);
    EXPECT_EQ(bits, expected);
    EXPECT_EQ(t::HearNecode(x), c.heardAs);

    const auto segments = t::SegmentsOf(bits, t::NecodeCallCells(), t::kNecodeOne, t::kNecodeZero);
    EXPECT_LT(t::MaxPhaseJump(x, 0, segments, t::kRate), 0.06);
  }
}

TEST_F(NecodeTest, TonesAreExact) {
  mirovox::signalling::sendNecode(engine, 0);
  const auto x = LastPlayed(1);
  ASSERT_EQ(x.size(), 36345u);
  EXPECT_NEAR(t::MeasureFrequency(x, 0, 14553, 1850, 2250, t::kRate), 1945.0, 0.1);     // preamble
  EXPECT_NEAR(t::MeasureFrequency(x, 14553, 882, 1850, 2250, t::kRate), 2150.0, 0.1);   // first marker
  EXPECT_NEAR(t::MeasureFrequency(x, 15435, 5280, 1850, 2250, t::kRate), 1945.0, 0.1);  // digits of 0
}

TEST_F(NecodeTest, Acknowledgement) {
  mirovox::signalling::SendNecodeAcknowledge(engine);
  const auto x = LastPlayed(1);
  ASSERT_EQ(x.size(), 36603u);
  const std::vector<std::size_t> cells = {14553, 22050};
  const std::string bits = t::DecodeFsk(x, 0, cells, t::kNecodeOne, t::kNecodeZero, t::kRate);
  EXPECT_EQ(bits, "01");
  EXPECT_NEAR(t::MeasureFrequency(x, 0, 14553, 1850, 2250, t::kRate), 1945.0, 0.1);
  EXPECT_NEAR(t::MeasureFrequency(x, 14553, 22050, 1850, 2250, t::kRate), 2150.0, 0.1);
  EXPECT_LT(t::MaxPhaseJump(x, 0, t::SegmentsOf(bits, cells, t::kNecodeOne, t::kNecodeZero), t::kRate), 0.06);
}

TEST_F(NecodeTest, WaitsForTheCallHoldingTheBuffer) {
  // A call that holds the buffer is played whole before the NECODE call
  // starts appending; nothing of either leaks into the other.
  std::future<void> necode;
  {
    mirovox::BufferHold hold(engine.Guard());
    engine.AddPortAudioToneNoRamp(1000.0, 100.0, engine.rate);
    necode = std::async(std::launch::async, [this] { mirovox::signalling::sendNecode(engine, 123456); });
    EXPECT_EQ(necode.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    engine.PlayMemoryBlock();
  }
  necode.get();
  const auto sounds = capture.Sounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].size(), 2205u);
  EXPECT_EQ(t::HearNecode(sounds[1]), 123456);
}

}  // namespace
