// CODAN and NECODE calls: a whole call rendered, written as "temp.wav" and
// handed to the player, as multiples of real time, against the bare
// synthesis loop of the same samples (a sine per sample, a 16-bit store,
// phase running on from bit to bit) in the same run. The ratios are printed
// at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "signalling/CodanEncoder.h"
#include "signalling/M493.h"
#include "signalling/NecodeEncoder.h"
#include "support/AlsaCapture.h"
#include "support/FskDecode.h"
#include "support/Scratch.h"

namespace {

namespace sig = mirovox::signalling;
namespace t = mirovox::test;
using t::kRate;
using t::ToneSegment;

// The segments of the default CODAN call (1785 Hz, 1234 to 5678, Routine).
std::vector<ToneSegment> CodanSegments() {
  std::string bits;
  for (int i = 0; i < 300; ++i) bits += "01";
  auto word = [&bits](int32_t symbol) {
    for (int b : sig::m493::CodeWordBits(symbol)) bits += b ? '1' : '0';
  };
  for (int32_t rx : sig::m493::kPhasingRx) {
    word(sig::m493::kPhasingDx);
    word(rx);
  }
  for (int32_t symbol : sig::CodanMessage({1785.0, 1234, 5678, 0})) word(symbol);
  return t::SegmentsOf(bits, std::vector<std::size_t>(bits.size(), t::kBitCell), 1870.0, 1700.0);
}

// The segments of the NECODE call 123456: the preamble, then three frames
// of a marker, the digits' 24 bits, a marker and the closing bit.
std::vector<ToneSegment> NecodeSegments() {
  std::string bits = "0";
  for (int frame = 0; frame < 3; ++frame) bits += "1" "000100100011010001010110" "10";
  return t::SegmentsOf(bits, t::NecodeCallCells(), t::kNecodeOne, t::kNecodeZero);
}

std::size_t SampleCount(const std::vector<ToneSegment>& segments) {
  std::size_t n = 0;
  for (const ToneSegment& s : segments) n += s.length;
  return n;
}

// The yardstick: the same samples, computed and stored with nothing else.
void BareSynthesis(benchmark::State& state, const std::vector<ToneSegment>& segments) {
  std::vector<int16_t> out(SampleCount(segments));
  const double pi = std::numbers::pi;
  for (auto _ : state) {
    double phase = 0.0;
    std::size_t k = 0;
    for (const ToneSegment& s : segments) {
      const double inc = s.frequency * 2.0 * pi / kRate;
      for (std::size_t i = 0; i < s.length; ++i) {
        out[k++] = static_cast<int16_t>(static_cast<int32_t>(32767.0 * std::sin(phase)));
        phase += inc;
        if (phase > pi) phase -= 2.0 * pi;
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["xRealTime"] = benchmark::Counter(static_cast<double>(out.size()) / kRate,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void BareCodanSynthesis(benchmark::State& state) { BareSynthesis(state, CodanSegments()); }
void BareNecodeSynthesis(benchmark::State& state) { BareSynthesis(state, NecodeSegments()); }

void CodanCall(benchmark::State& state) {
  mirovox::AudioEngine engine;
  engine.SetStartValues();
  double one = 0.0;
  double zero = 0.0;
  const sig::CodanCall call{1785.0, 1234, 5678, 0};
  for (auto _ : state) {
    sig::DoCodanMirovox(engine, call, sig::CodanTones{one, zero}, engine.Guard().Reserve());
  }
  state.counters["xRealTime"] = benchmark::Counter(198000.0 / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void NecodeCall(benchmark::State& state) {
  mirovox::AudioEngine engine;
  engine.SetStartValues();
  for (auto _ : state) sig::sendNecode(engine, 123456);
  state.counters["xRealTime"] = benchmark::Counter(36345.0 / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BareCodanSynthesis)->Unit(benchmark::kMillisecond);
BENCHMARK(CodanCall)->Unit(benchmark::kMillisecond);
BENCHMARK(BareNecodeSynthesis)->Unit(benchmark::kMillisecond);
BENCHMARK(NecodeCall)->Unit(benchmark::kMillisecond);

// Prints, after the table, each call's time as a multiple of its bare loop.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // One run's time, or the median of repeated runs when there is one.
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if ((run.run_type == Run::RT_Iteration && run.iterations > 0) || median) {
        Times& t = times_[run.run_name.function_name];
        if (median || !t.median) t = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime(), median};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    Ratio("CodanCall", "BareCodanSynthesis");
    Ratio("NecodeCall", "BareNecodeSynthesis");
  }

 private:
  void Ratio(const std::string& call, const std::string& bare) {
    if (!times_.count(call) || !times_.count(bare)) return;
    const Times& c = times_[call];
    const Times& b = times_[bare];
    if (b.real <= 0.0 || b.cpu <= 0.0) return;
    std::printf("%s / %s: %.3fx real time, %.3fx CPU time\n", call.c_str(), bare.c_str(), c.real / b.real,
                c.cpu / b.cpu);
  }
  struct Times {
    double real = 0.0;
    double cpu = 0.0;
    bool median = false;
  };
  std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // "temp.wav" goes to a folder of this process; no sound device is opened,
  // so what is measured is the rendering and writing, not a device.
  mirovox::test::UseScratchFolders();
  mirovox::test::AlsaCapture::UseNoDevice();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
