// Real sound out: calls rendered by the audio engine go through the platform's
// sound player and PortAudio into ALSA, whose default device here writes what
// it is given to a file. The audio output stream is opened and closed on the
// same device. Without a device nothing plays, and one line on standard
// error says so, however many sounds fail.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/Sound.h"
#include "support/AlsaCapture.h"
#include "support/FskDecode.h"
#include "support/PlayCapture.h"
#include "support/Wav.h"

namespace {

using mirovox::AudioEngine;
using mirovox::test::AlsaCapture;
using mirovox::test::kRate;
using namespace std::chrono_literals;

// What a process without a sound device prints, once.
const std::string kNoOutputLine = "Mirovox: no sound output: Device unavailable\n";

struct Engine : AudioEngine {
  Engine() { SetStartValues(); }
  std::vector<int16_t> Samples() const {
    return mirovox::test::SamplesOf(m->Data(), static_cast<std::size_t>(memBlockIndex));
  }
};

// The amplitude (full scale 1.0) of `freq` in samples [from, from + count),
// by the Goertzel algorithm over a Hann window.
double Amplitude(const std::vector<int16_t>& s, std::size_t from, std::size_t count, double freq) {
  const double pi = std::acos(-1.0);
  const double coeff = 2.0 * std::cos(2.0 * pi * freq / kRate);
  double s1 = 0.0, s2 = 0.0, weights = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(count - 1));
    const double x = w * s[from + i] / 32768.0;
    const double s0 = x + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
    weights += w;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / weights;
}

// The first and one past the last sample that is not 0.
std::pair<std::size_t, std::size_t> Extent(const std::vector<int16_t>& s) {
  std::size_t first = 0, end = s.size();
  while (first < end && s[first] == 0) ++first;
  while (end > first && s[end - 1] == 0) --end;
  return {first, end};
}

// Every test chooses its device before PortAudio first starts in the process,
// and leaves the player closed (PortAudio terminated) for the next.
class SoundOut : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(AlsaCapture::PortAudioInitialised()) << "PortAudio is already running: too late to choose the device";
  }
  void TearDown() override {
    auto& player = platform::SoundPlayer::Instance();
    player.SetFirstSampleHook(nullptr);
    player.SetPlayObserver(nullptr);
    player.Close();
  }
  // Waits until the player's stream has written `samples` and gone idle,
  // closes it (which completes the file) and reads what it played.
  static std::vector<int16_t> Captured(std::size_t samples) {
    EXPECT_TRUE(AlsaCapture::WaitForFiles(1, 10s));
    const auto files = AlsaCapture::Files();
    if (files.empty()) return {};
    EXPECT_TRUE(AlsaCapture::WaitForSamples(files.back(), samples, 30s));
    platform::SoundPlayer::Instance().Close();
    auto wav = AlsaCapture::Read(files.back());
    EXPECT_TRUE(wav.ok);
    EXPECT_EQ(wav.sampleRate, 22050u);
    EXPECT_EQ(wav.channels, 1u);
    EXPECT_EQ(wav.bitsPerSample, 16u);
    EXPECT_EQ(wav.dataSize, 2 * wav.samples.size()) << "the device was closed and the file completed";
    return wav.samples;
  }
};

TEST_F(SoundOut, CallIsPlayedThroughTheDevice) {
  AlsaCapture::UseCaptureDevice();
  Engine e;
  e.AddPortAudioTone(1000.0, 500.0, kRate);          // 11025 samples
  e.AddPortAudioTones(697.0, 1209.0, 300.0, kRate);  // 6615 samples
  const std::vector<int16_t> call = e.Samples();
  ASSERT_EQ(call.size(), 17640u);
  e.PlayMemoryBlock();

  const std::vector<int16_t> out = Captured(call.size());
  auto [first, end] = Extent(out);
  ASSERT_LT(first, end) << "nothing was heard";
  // The call's first sample is 0 and so are its last two.
  ASSERT_GE(first, 1u);
  const std::size_t start = first - 1;
  EXPECT_EQ(end - start, call.size() - 2) << "the whole call and nothing more";
  ASSERT_LE(start + call.size(), out.size());

  // The tone, then the pair, at their frequencies.
  EXPECT_GT(Amplitude(out, start + 500, 10000, 1000.0), 0.9);
  EXPECT_LT(Amplitude(out, start + 500, 10000, 1209.0), 0.02);
  EXPECT_GT(Amplitude(out, start + 11025 + 300, 6000, 697.0), 0.45);
  EXPECT_GT(Amplitude(out, start + 11025 + 300, 6000, 1209.0), 0.45);
  EXPECT_LT(Amplitude(out, start + 11025 + 300, 6000, 1000.0), 0.02);

  // Sample for sample what was rendered (16-bit to the player's float and
  // back loses nothing).
  int worst = 0;
  for (std::size_t k = 0; k < call.size(); ++k) worst = std::max(worst, std::abs(out[start + k] - call[k]));
  EXPECT_LE(worst, 1);
}

TEST_F(SoundOut, SecondSoundIsMixedWithTheFirst) {
  AlsaCapture::UseCaptureDevice();
  // The device takes audio far faster than real time, so the player's
  // audio thread is held at the first sound's first sample until the second
  // call is on its way; then both are in the player together.
  std::mutex mutex;
  std::condition_variable cv;
  bool secondComing = false;
  int started = 0;
  platform::SoundPlayer::Instance().SetFirstSampleHook([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (++started != 1) return;
    cv.wait_for(lock, 5s, [&] { return secondComing; });
    std::this_thread::sleep_for(20ms);  // the second play is now waiting for the player
  });

  Engine e;
  e.AddPortAudioTone(1000.0, 10000.0, kRate);  // A: 220500 samples
  e.PlayMemoryBlock();
  e.AddPortAudioTone(1633.0, 500.0, kRate);  // B: 11025 samples
  {
    std::lock_guard<std::mutex> lock(mutex);
    secondComing = true;
  }
  cv.notify_all();
  e.PlayMemoryBlock();

  const std::vector<int16_t> out = Captured(220500);
  auto [first, end] = Extent(out);
  ASSERT_LT(first, end);
  const std::size_t start = first - 1;
  // A played to its end, and B within it: the total is A's length.
  EXPECT_NEAR(static_cast<double>(end - start), 220500.0, 3.0);

  const std::size_t window = 441;  // 20 ms
  std::size_t bothWindows = 0, bWindows = 0, aWindows = 0, windows = 0;
  std::size_t firstB = out.size();
  for (std::size_t at = start + window; at + 2 * window <= start + 220500; at += window) {
    const bool a = Amplitude(out, at, window, 1000.0) > 0.3;
    const bool b = Amplitude(out, at, window, 1633.0) > 0.3;
    ++windows;
    aWindows += a;
    bWindows += b;
    bothWindows += a && b;
    if (b && firstB == out.size()) firstB = at;
  }
  EXPECT_EQ(aWindows, windows) << "A was cut";
  EXPECT_NEAR(static_cast<double>(bWindows), 25.0, 2.0) << "B is 500 ms";
  EXPECT_EQ(bothWindows, bWindows) << "B was not mixed with A";
  EXPECT_LT(firstB, start + 220500 - 11025) << "B came after A";
}

TEST_F(SoundOut, WithoutADevicePlayDoesNothingAndSaysSoOnce) {
  AlsaCapture::UseNoDevice();
  mirovox::test::PlayCapture played;
  mirovox::test::StderrCapture err;
  Engine e;
  for (int call = 0; call < 2; ++call) {
    e.AddPortAudioTone(1000.0, 100.0, kRate);
    e.PlayMemoryBlock();
    EXPECT_EQ(e.memBlockIndex, 0);
  }
  EXPECT_EQ(played.Count(), 2u);  // both reached the player
  EXPECT_FALSE(platform::SoundPlayer::Instance().IsOpen());
  EXPECT_EQ(err.Text(), kNoOutputLine);
}

TEST_F(SoundOut, OutputStreamOpensStartsStopsAndCloses) {
  AlsaCapture::UseCaptureDevice();
  Engine e;
  e.OpenPortAudio();
  ASSERT_TRUE(e.p);
  ASSERT_TRUE(e.stream);
  EXPECT_EQ(e.stream->soundBuf.size(), 500001u);
  EXPECT_EQ(e.stream->soundBufInIndex, 0);
  EXPECT_EQ(e.stream->soundBufOutIndex, 0);
  EXPECT_EQ(e.stream->IsStreamActive(), 1) << "opened and started";
  EXPECT_FALSE(e.stream->UseSafeThreading);
  EXPECT_TRUE(AlsaCapture::WaitForFiles(1, 5s)) << "the device was opened";
  EXPECT_TRUE(e.m && e.memBlockIndex == 0) << "opening leaves the buffer alone";

  // The float path writes the buffer to the stream and resets it.
  e.AddPortAudioTone1(1000.0, 200.0, kRate);
  ASSERT_EQ(e.memBlockIndex, 4410);
  e.PlayMemoryBlock1();
  EXPECT_EQ(e.memBlockIndex, 0);
  EXPECT_EQ(e.m->Size(), AudioEngine::kBlockBytes);

  e.ClosePortAudio();
  EXPECT_LT(e.stream->IsStreamActive(), 0) << "closed";
  e.ClosePortAudio();  // again: no harm
  EXPECT_TRUE(e.stream) << "closing keeps the object";

  const auto files = AlsaCapture::Files();
  ASSERT_EQ(files.size(), 1u);
  auto wav = AlsaCapture::Read(files[0]);
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.dataSize, 2 * wav.samples.size()) << "the device was closed";
  auto [first, end] = Extent(wav.samples);
  ASSERT_LT(first, end) << "the float samples reached the device";
  EXPECT_NEAR(static_cast<double>(end - first), 4410.0, 4.0);
  EXPECT_GT(Amplitude(wav.samples, first + 200, 4000, 1000.0), 0.9);
}

TEST_F(SoundOut, WithoutADeviceTheOutputStreamFailsCleanly) {
  AlsaCapture::UseNoDevice();
  mirovox::test::StderrCapture err;
  Engine e;
  e.OpenPortAudio();
  ASSERT_TRUE(e.p);
  ASSERT_TRUE(e.stream) << "the object stays, unopened";
  EXPECT_EQ(e.stream->soundBuf.size(), 500001u);
  EXPECT_EQ(e.stream->soundBufInIndex, 0);
  EXPECT_EQ(e.stream->soundBufOutIndex, 0);
  EXPECT_NE(e.stream->IsStreamActive(), 1);
  EXPECT_TRUE(e.stream->UseSafeThreading) << "set only on a stream that opened";
  EXPECT_EQ(err.Text(), "") << "the stream is never played through: its failure is not the user's to hear of";
  // Stop and close on the unopened stream do no harm, at quit or again.
  EXPECT_NE(e.stream->Stop(), 0);
  EXPECT_NE(e.stream->Close(), 0);
  e.ClosePortAudio();
  e.ClosePortAudio();
  // The float path has nowhere to write and still resets the buffer.
  e.AddPortAudioTone1(1000.0, 10.0, kRate);
  e.PlayMemoryBlock1();
  EXPECT_EQ(e.memBlockIndex, 0);
  // Calls are still synthesised and handed to the player.
  mirovox::test::PlayCapture played;
  e.AddPortAudioTone(1000.0, 10.0, kRate);
  e.PlayMemoryBlock();
  EXPECT_EQ(played.Count(), 1u);
  EXPECT_EQ(err.Text(), kNoOutputLine) << "said once a call could not be played";
}

// Opening the stream probes every sound system of the machine, whose own
// messages are turned off; standard error itself stays where it is, so what
// another thread writes there meanwhile is never lost.
TEST_F(SoundOut, StandardErrorStaysOpenWhileTheStreamOpens) {
  ::unsetenv("ALSA_CONFIG_PATH");  // the machine's own devices, all probed
  mirovox::test::StderrCapture err;
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    while (!stop) {
      const std::string line = "line " + std::to_string(written.load()) + "\n";
      if (::write(2, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
      ++written;
      std::this_thread::sleep_for(20us);
    }
  });
  while (written == 0) std::this_thread::yield();
  Engine e;
  const int before = written;
  e.OpenPortAudio();
  const int after = written;
  e.ClosePortAudio();
  stop = true;
  writer.join();
  ASSERT_GT(after, before) << "nothing was written while the stream opened";

  std::string expected;
  for (int i = 0; i < written; ++i) expected += "line " + std::to_string(i) + "\n";
  // Whether or not the machine has a sound output: the stream is only opened,
  // never played through, so its opening says nothing either way.
  const std::string text = err.Text();
  EXPECT_TRUE(text == expected) << "lines written while the stream opened went missing, or the sound "
                                   "systems printed something:\n"
                                << text.substr(0, 2000);
}

TEST_F(SoundOut, ClosePortAudioWithoutAStreamReturns) {
  AlsaCapture::UseNoDevice();
  Engine e;
  e.ClosePortAudio();
  EXPECT_FALSE(e.stream);
}

}  // namespace
