// Many CODAN calls on their worker threads, pressed while tone strings and
// NECODE calls are sent from the main thread, and calls from threads that
// take the buffer whenever they get to it: every sound played must be
// exactly one whole call that decodes, and the calls that reserved their
// place are played in the order they were asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "signalling/CodanEncoder.h"
#include "signalling/CodanThread.h"
#include "signalling/NecodeEncoder.h"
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

// A stand-in tone string: a few ramped tones of 40 ms, each followed by a
// 4 ms gap, rendered under the guard like every call.
constexpr double kToneFreqs[] = {1060.0, 1160.0, 1270.0, 1400.0};
constexpr std::size_t kToneSlot = 882 + 88;  // samples of a tone and its gap
constexpr std::size_t kToneStringSamples = 4 * kToneSlot;

void SendToneString(AudioEngine& engine) {
  BufferHold hold(engine.Guard());
  for (double f : kToneFreqs) {
    engine.AddPortAudioTone(f, 40.0, engine.rate);
    engine.AddPortAudioTone(0.0, 4.0, engine.rate);
  }
  engine.PlayMemoryBlock();
}

bool IsToneString(const std::vector<float>& x) {
  if (x.size() != kToneStringSamples) return false;
  for (std::size_t k = 0; k < 4; ++k) {
    // The steady middle of each tone, clear of its ramps.
    const std::size_t at = k * kToneSlot + 100;
    const double f = t::MeasureFrequency(x, at, 600, 900, 1500, t::kRate);
    if (std::abs(f - kToneFreqs[k]) > 0.5) return false;
  }
  return true;
}

// What a sound was heard as: "C<called>/<own>", "N<number>", "T", or "?".
std::string Identify(const std::vector<float>& x) {
  if (x.size() == 198000) {
    const auto heard = t::HearCodan(x, 1870.0, 1700.0);
    if (!heard.wellFormed) return "?";
    const auto& m = heard.message;
    return "C" + std::to_string(m[2] * 100 + m[4]) + "/" + std::to_string(m[8] * 100 + m[10]);
  }
  if (x.size() == 36345) {
    const int n = t::HearNecode(x);
    return n < 0 ? "?" : "N" + std::to_string(n);
  }
  return IsToneString(x) ? "T" : "?";
}

TEST(CodanStress, EveryPlayIsOneWholeCallInPressOrder) {
  // No sound device: what is played is taken from the player's observer,
  // and no audio back end's threads join in.
  t::AlsaCapture::UseNoDevice();
  AudioEngine engine;
  engine.SetStartValues();
  double one = 0.0;  // the window's codan1Tone and codan0Tone
  double zero = 0.0;
  t::PlayCapture capture;

  auto pressCodan = [&](int32_t called, int32_t own) {
    const CodanCall call{1785.0, called, own, 0};
    CodanThread::Start(engine.Guard().Reserve(), [&engine, &one, &zero, call](BufferTicket ticket) {
      mirovox::signalling::DoCodanMirovox(engine, call, CodanTones{one, zero}, std::move(ticket));
    });
  };
  // A thread that takes the buffer whenever it gets there: its place among
  // the others is not fixed, only that it plays whole, once.
  auto startFreeCodan = [&](int32_t called) {
    const CodanCall call{1785.0, called, 9999, 0};
    CodanThread::Start([&engine, &one, &zero, call, called] {
      std::this_thread::sleep_for(std::chrono::milliseconds(called % 7));
      mirovox::signalling::DoCodanMirovox(engine, call, CodanTones{one, zero}, engine.Guard().Reserve());
    });
  };

  constexpr int kRounds = 6;
  std::vector<std::string> ordered;  // the calls with a reserved place, as pressed
  std::vector<std::string> free;
  for (int round = 0; round < kRounds; ++round) {
    for (int k = 0; k < 3; ++k) {
      const int32_t called = round * 10 + k;
      pressCodan(called, 1111);
      ordered.push_back("C" + std::to_string(called) + "/1111");
    }
    startFreeCodan(5000 + round);
    free.push_back("C" + std::to_string(5000 + round) + "/9999");

    SendToneString(engine);
    ordered.push_back("T");
    mirovox::signalling::sendNecode(engine, 100000 + round);
    ordered.push_back("N" + std::to_string(100000 + round));
    pressCodan(round * 10 + 5, 2222);
    ordered.push_back("C" + std::to_string(round * 10 + 5) + "/2222");
    mirovox::signalling::SendNecodeAcknowledge(engine);
  }
  CodanThread::WaitForAll();
  EXPECT_EQ(CodanThread::Pending(), 0);

  const auto sounds = capture.Sounds();
  ASSERT_EQ(sounds.size(), ordered.size() + free.size() + kRounds);
  std::vector<std::string> heardOrdered;
  std::vector<std::string> heardFree;
  int acknowledgements = 0;
  for (const auto& x : sounds) {
    if (x.size() == 36603) {
      const std::vector<std::size_t> cells = {14553, 22050};
      EXPECT_EQ(t::DecodeFsk(x, 0, cells, t::kNecodeOne, t::kNecodeZero, t::kRate), "01");
      ++acknowledgements;
      continue;
    }
    const std::string id = Identify(x);
    ASSERT_NE(id, "?") << "a sound of " << x.size() << " samples that is no whole call";
    (id.ends_with("/9999") ? heardFree : heardOrdered).push_back(id);
  }
  EXPECT_EQ(acknowledgements, kRounds);
  EXPECT_EQ(heardOrdered, ordered);
  std::sort(heardFree.begin(), heardFree.end());
  EXPECT_EQ(heardFree, free);
}

}  // namespace
