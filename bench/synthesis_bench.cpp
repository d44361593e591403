// Speed of the audio engine: samples per second of every tone operation next
// to a bare loop of the same sines and stores, the writing of a full buffer
// as a WAV file, and the time from Sound::Play to the sound's first sample
// in the player's output.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/FolderItem.h"
#include "platform/Sound.h"
#include "support/AlsaCapture.h"
#include "support/FskDecode.h"
#include "support/Scratch.h"

namespace {

using mirovox::AudioEngine;
using mirovox::test::kRate;

constexpr int32_t kSamples = 22050;  // one second per iteration

struct Engine : AudioEngine {
  Engine() { SetStartValues(); }
};

// The floor: one sine per oscillator and one store per sample, with the
// engine's phase advance and wrap, and nothing else.
template <int oscillators, bool asFloat>
void BareLoop(benchmark::State& state) {
  std::vector<uint8_t> buffer(AudioEngine::kBlockBytes);
  const double pi = std::asin(1.0) * 2.0, pi2 = 2.0 * pi;
  const double inc1 = (1000.0 * pi2) / kRate, inc2 = (1633.0 * pi2) / kRate;
  double ph1 = 0.0, ph2 = 0.0;
  for (auto _ : state) {
    uint8_t* data = buffer.data();
    for (int32_t i = 0; i < kSamples; ++i) {
      constexpr double full = asFloat ? 1.0 : 32767.0;
      const double value = oscillators == 1 ? full * std::sin(ph1) : full * (0.5 * std::sin(ph1) + 0.5 * std::sin(ph2));
      if constexpr (asFloat) {
        const float f = static_cast<float>(value);
        std::memcpy(data + 4 * i, &f, 4);
      } else {
        const int32_t v = static_cast<int32_t>(value);
        data[2 * i] = static_cast<uint8_t>(v & 0xFF);
        data[2 * i + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
      }
      ph1 += inc1;
      if (ph1 > pi) ph1 -= pi2;
      if constexpr (oscillators == 2) {
        ph2 += inc2;
        if (ph2 > pi) ph2 -= pi2;
      }
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BareLoop<1, false>)->Name("BareLoop/OneSine/Int16");
BENCHMARK(BareLoop<2, false>)->Name("BareLoop/TwoSines/Int16");
BENCHMARK(BareLoop<1, true>)->Name("BareLoop/OneSine/Float");
BENCHMARK(BareLoop<2, true>)->Name("BareLoop/TwoSines/Float");

template <typename Append>
void Operation(benchmark::State& state, Append append) {
  Engine e;
  for (auto _ : state) {
    append(e);  // one second: 22050 samples
    benchmark::DoNotOptimize(e.m->Data());
    e.ClearMemoryBlock();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void AddPortAudioTone(benchmark::State& state) {
  Operation(state, [](AudioEngine& e) { e.AddPortAudioTone(1000.0, 1000.0, kRate); });
}
void AddPortAudioTones(benchmark::State& state) {
  Operation(state, [](AudioEngine& e) { e.AddPortAudioTones(1000.0, 1633.0, 1000.0, kRate); });
}
void AddPortAudioToneNoRamp(benchmark::State& state) {
  Operation(state, [](AudioEngine& e) { e.AddPortAudioToneNoRamp(1000.0, 1000.0, kRate); });
}
void AddPortAudioTone1(benchmark::State& state) {
  Operation(state, [](AudioEngine& e) { e.AddPortAudioTone1(1000.0, 1000.0, kRate); });
}
void AddPortAudioTones1(benchmark::State& state) {
  Operation(state, [](AudioEngine& e) { e.AddPortAudioTones1(1000.0, 1633.0, 1000.0, kRate); });
}
// A call as the FSK encoders make it: 10 ms bits switching frequency.
void AddPortAudioToneNoRampBits(benchmark::State& state) {
  Operation(state, [](AudioEngine& e) {
    for (int bit = 0; bit < 100; ++bit) e.AddPortAudioToneNoRamp(bit % 2 ? 2150.0 : 1945.0, 10.0, kRate);
  });
}
BENCHMARK(AddPortAudioTone);
BENCHMARK(AddPortAudioTones);
BENCHMARK(AddPortAudioToneNoRamp);
BENCHMARK(AddPortAudioToneNoRampBits);
BENCHMARK(AddPortAudioTone1);
BENCHMARK(AddPortAudioTones1);

// A full buffer of 1,000,000 samples written as a WAV file.
void PlayMemoryBlockToWave(benchmark::State& state) {
  Engine e;
  for (int second = 0; second < 45; ++second) e.AddPortAudioToneNoRamp(1000.0, 1000.0, kRate);
  e.AddPortAudioToneNoRamp(1000.0, (1000000.0 - e.memBlockIndex + 0.5) * 1000.0 / kRate, kRate);
  if (e.memBlockIndex != 1000000) {
    state.SkipWithError("the buffer does not hold 1,000,000 samples");
    return;
  }
  // The reset keeps the bytes, so the same samples are there to write again.
  std::vector<uint8_t> samples(e.m->Data(), e.m->Data() + 2000000);
  platform::FolderItem file(mirovox::test::UseScratchFolders() / "bench.wav");
  for (auto _ : state) {
    state.PauseTiming();
    if (e.m->Size() < samples.size()) e.m->SetSize(samples.size());
    std::memcpy(e.m->Data(), samples.data(), samples.size());
    e.memBlockIndex = 1000000;
    state.ResumeTiming();
    e.PlayMemoryBlockToWave(&file);
  }
  state.SetBytesProcessed(state.iterations() * (44 + 2000000));
}
BENCHMARK(PlayMemoryBlockToWave)->Unit(benchmark::kMillisecond);

// From Sound::Play of a key tone, with the player idle, to its first sample
// being mixed into the output (on the capture device, which takes audio as
// fast as it is given).
void PlayToFirstSample(benchmark::State& state) {
  Engine e;
  e.AddPortAudioTone(1000.0, 100.0, kRate);
  platform::FolderItem file(mirovox::test::UseScratchFolders() / "key.wav");
  e.PlayMemoryBlockToWave(&file);
  auto sound = file.OpenAsSound();
  if (!sound) {
    state.SkipWithError("no sound");
    return;
  }
  auto& player = platform::SoundPlayer::Instance();
  if (!player.Open()) {
    state.SkipWithError("no output device");
    return;
  }
  std::mutex mutex;
  std::condition_variable cv;
  bool heard = false;
  using Clock = std::chrono::steady_clock;
  Clock::time_point at;
  player.SetFirstSampleHook([&] {
    std::lock_guard<std::mutex> lock(mutex);
    at = Clock::now();
    heard = true;
    cv.notify_all();
  });
  for (auto _ : state) {
    // Let the previous sound end: the device consumes it within microseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    {
      std::lock_guard<std::mutex> lock(mutex);
      heard = false;
    }
    const auto start = Clock::now();
    sound->Play();
    std::unique_lock<std::mutex> lock(mutex);
    if (!cv.wait_for(lock, std::chrono::seconds(5), [&] { return heard; })) {
      state.SkipWithError("the sound never reached the player's output");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(at - start).count());
  }
  player.SetFirstSampleHook(nullptr);
  player.Close();
}
BENCHMARK(PlayToFirstSample)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Files go to a scratch folder of this run, sound to ALSA's file-writing
  // device (set up before PortAudio first starts).
  mirovox::test::UseScratchFolders();
  mirovox::test::AlsaCapture::UseCaptureDevice();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
