// Key-tone files and tone strings: the cost of rendering and writing them,
// against plain writes of the same bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "platform/FolderItem.h"
#include "signalling/ToneEncoder.h"
#include "signalling/ToneTables.h"
#include "support/Scratch.h"
#include "support/Wav.h"

namespace {

std::filesystem::path KeyToneFile(int key) {
  return platform::SpecialFolder::Temporary()->Path() / ("Tone_" + std::to_string(key) + ".wav");
}

// The sixteen files' bytes, already made, written with one open, write and
// close each: the floor for writing them. Each file is replaced by a new one
// of the same name, as the program replaces its key-tone files.
void WritePlain(const std::vector<std::string>& paths, const std::vector<std::string>& bytes, benchmark::State& state) {
  for (std::size_t key = 0; key < paths.size(); ++key) {
    ::unlink(paths[key].c_str());
    int fd = ::open(paths[key].c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes[key].data(), bytes[key].size()) != static_cast<ssize_t>(bytes[key].size()))
      state.SkipWithError("write failed");
    if (fd >= 0) ::close(fd);
  }
}

struct KeyToneFiles {
  std::vector<std::string> paths, bytes;
};

KeyToneFiles RenderedFiles(mirovox::signalling::ToneEncoder& encoder) {
  encoder.GenerateToneWaveFiles();
  KeyToneFiles files;
  for (int key = 0; key < 16; ++key) {
    files.paths.push_back(KeyToneFile(key).string());
    files.bytes.push_back(mirovox::test::ReadBytes(files.paths.back()));
  }
  return files;
}

// Rendering and writing the sixteen key-tone files of a system. The counter
// "vs_plain" is its time over that of plain writes of the same bytes, the
// two taken in turn, so both meet the same state of the disk.
void GenerateToneWaveFiles(benchmark::State& state) {
  const auto system = static_cast<int32_t>(state.range(0));
  state.SetLabel(std::string(mirovox::signalling::kToneSystemNames[system]));
  mirovox::AudioEngine engine;
  engine.SetStartValues();
  mirovox::signalling::ToneEncoder encoder(engine, [system] { return system; });
  const KeyToneFiles files = RenderedFiles(encoder);
  using Clock = std::chrono::steady_clock;
  Clock::duration rendering{}, plain{};
  for (auto _ : state) {
    const auto start = Clock::now();
    encoder.GenerateToneWaveFiles();
    rendering += Clock::now() - start;
    state.PauseTiming();
    const auto plainStart = Clock::now();
    WritePlain(files.paths, files.bytes, state);
    plain += Clock::now() - plainStart;
    state.ResumeTiming();
  }
  state.counters["vs_plain"] = std::chrono::duration<double>(rendering).count() /
                               std::max(1e-12, std::chrono::duration<double>(plain).count());
  state.SetItemsProcessed(state.iterations() * 16);
}

void PlainWrites(benchmark::State& state) {
  const auto system = static_cast<int32_t>(state.range(0));
  state.SetLabel(std::string(mirovox::signalling::kToneSystemNames[system]));
  mirovox::AudioEngine engine;
  engine.SetStartValues();
  mirovox::signalling::ToneEncoder encoder(engine, [system] { return system; });
  const KeyToneFiles files = RenderedFiles(encoder);
  for (auto _ : state) WritePlain(files.paths, files.bytes, state);
  state.SetItemsProcessed(state.iterations() * 16);
}

// A 100-key tone string in CCIR1 (ten seconds of sound) rendered key by key
// and written as a WAV file, as "Play" does short of starting the player.
void ToneString100Keys(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "1234567890";
  mirovox::AudioEngine engine;
  engine.SetStartValues();
  mirovox::signalling::ToneEncoder encoder(engine, [] { return 1; });
  const auto file = platform::SpecialFolder::Temporary()->Child("string.wav");
  for (auto _ : state) {
    mirovox::BufferHold hold(engine.Guard());
    for (char c : text) encoder.PlayTone(c - '0');
    engine.PlayMemoryBlockToWave(file.get());
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

BENCHMARK(GenerateToneWaveFiles)->Arg(0)->Arg(11)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlainWrites)->Arg(0)->Arg(11)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ToneString100Keys)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Write into a folder of this run, not the user's temporary folder.
  mirovox::test::UseScratchFolders();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
