#include "audio/AudioEngine.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <limits>
#include <string>
#include <system_error>

#include "platform/Application.h"
#include "platform/Sound.h"
#include "platform/Yield.h"

namespace mirovox {

int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

namespace {

// A sample value as a 32-bit float: a value that is not a number gives 0,
// and values past the float's range give its ends. Every other value is
// converted as it is.
float ToSingle(double value) {
  if (std::isnan(value)) return 0.0f;
  if (value > static_cast<double>(std::numeric_limits<float>::max())) return std::numeric_limits<float>::max();
  if (value < -static_cast<double>(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace

void AudioEngine::SetStartValues() {
  rate = 22050.0;
  pi = std::asin(1.0) * 2.0;
  pi2 = 2.0 * pi;
  piHalf = 0.5 * pi;
  phase = 0.0;
  numSamples = 0;
  m = platform::NewMemoryBlock(kBlockBytes);
  memBlockIndex = 0;
}

template <AudioEngine::Kind kind, bool asFloat>
void AudioEngine::Append(double frequency1, double frequency2, double duration, double rate) {
  constexpr bool ramped = kind != Kind::NoRamp;
  constexpr bool twoTones = kind == Kind::Tones;
  constexpr int64_t bytesPerSample = asFloat ? 4 : 2;
  if (!m) throw std::logic_error("the sample buffer does not exist");

  // Set-up: phase increments, phase reset, sample count, envelope, growth.
  const double inc1 = (frequency1 * pi2) / rate;
  const double inc2 = twoTones ? (frequency2 * pi2) / rate : 0.0;
  if constexpr (twoTones) {
    if (!(frequency1 > 1.0) || frequency2 < 0.0) {
      phase1 = 0.0;
      phase2 = 0.0;
    }
  } else {
    if (!(frequency1 > 1.0)) phase = 0.0;
  }
  // The length comes from the duration alone: a frequency whose phase step
  // is infinite or not a number still gives every sample, each one whose
  // sine can't be computed stored as 0.
  const double count = (duration / 1000.0) * rate;
  if (!std::isfinite(count) || count < 1.0) return;
  if (count >= static_cast<double>(kMaxBufferBytes / bytesPerSample)) return;
  const int32_t n = static_cast<int32_t>(count);

  const int64_t need = (static_cast<int64_t>(memBlockIndex) + n) * bytesPerSample;
  if (need > kMaxBufferBytes) return;
  int64_t size = static_cast<int64_t>(m->Size());
  if (size < need) {
    size += static_cast<int64_t>(kGrowthStep);
    // One step is the rule; a segment larger than a step grows the block
    // as far as it needs, so nothing is ever written outside it.
    while (size < need) size += static_cast<int64_t>(kGrowthStep);
    m->SetSize(static_cast<std::size_t>(size));
  }

  const double rampLength = rate * 0.001;
  const double rampStep = 1.0 / rampLength;
  const double releaseAt = static_cast<double>(n - 1) - (rampLength + 3.0);
  enum { Attack, Hold, Release } state = Attack;
  double level = 0.0;
  const double full = asFloat ? 1.0 : 32767.0;

  uint8_t* const data = m->Data();
  double ph1 = twoTones ? phase1 : phase;
  double ph2 = phase2;
  const double wrapAt = pi;
  const double wrapBy = pi2;
  int32_t index = memBlockIndex;

  for (int32_t i = 0; i < n; ++i) {
    double value;
    if constexpr (twoTones) {
      value = full * ((0.5 * level) * std::sin(ph1) + (0.5 * level) * std::sin(ph2));
    } else if constexpr (ramped) {
      value = (full * level) * std::sin(ph1);
    } else {
      value = full * std::sin(ph1);
    }
    uint8_t* at = data + static_cast<int64_t>(index) * bytesPerSample;
    // A frequency far beyond the rate runs the phase off to infinity, whose
    // sine is not a number: such a sample is stored as 0.
    if constexpr (asFloat) {
      const float f = ToSingle(value);
      std::memcpy(at, &f, sizeof f);
    } else {
      const int32_t v = TruncToInt32(value);
      at[0] = static_cast<uint8_t>(v & 0xFF);
      at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    ++index;

    ph1 += inc1;
    if (ph1 > wrapAt) ph1 -= wrapBy;
    if constexpr (twoTones) {
      ph2 += inc2;
      if (ph2 > wrapAt) ph2 -= wrapBy;
    }

    if constexpr (ramped) {
      switch (state) {
        case Attack:
          level += rampStep;
          if (!(level < 1.0)) {
            level = 1.0;
            state = Hold;
          }
          break;
        case Hold:
          if (static_cast<double>(i) >= releaseAt) state = Release;
          break;
        case Release:
          level -= rampStep;
          if (level < 0.0) level = 0.0;
          break;
      }
    }
    platform::Yield();
  }

  memBlockIndex = index;
  if constexpr (twoTones) {
    phase1 = ph1;
    phase2 = ph2;
  } else {
    phase = ph1;
  }
}

void AudioEngine::AddPortAudioTone(double frequency, double duration, double rate) {
  Append<Kind::Tone, false>(frequency, 0.0, duration, rate);
}

void AudioEngine::AddPortAudioTones(double frequency1, double frequency2, double duration, double rate) {
  Append<Kind::Tones, false>(frequency1, frequency2, duration, rate);
}

void AudioEngine::AddPortAudioToneNoRamp(double frequency, double duration, double rate) {
  Append<Kind::NoRamp, false>(frequency, 0.0, duration, rate);
}

void AudioEngine::AddPortAudioTone1(double frequency, double duration, double rate) {
  Append<Kind::Tone, true>(frequency, 0.0, duration, rate);
}

void AudioEngine::AddPortAudioTones1(double frequency1, double frequency2, double duration, double rate) {
  Append<Kind::Tones, true>(frequency1, frequency2, duration, rate);
}

void AudioEngine::ResetBuffer() {
  memBlockIndex = 0;
  m->SetSize(kBlockBytes);
  phase = 0.0;
  phase1 = 0.0;
  phase2 = 0.0;
}

void AudioEngine::ClearMemoryBlock() {
  if (!m) {
    m = platform::NewMemoryBlock(kBlockBytes);
    memBlockIndex = 0;
  }
  ResetBuffer();
}

void AudioEngine::WriteShort(platform::BinaryStream* stream, int32_t v) {
  stream->WriteByte(v & 255);
  stream->WriteByte((v >> 8) & 255);
}

void AudioEngine::WriteLong(platform::BinaryStream* stream, int32_t v) {
  stream->WriteByte(v & 255);
  stream->WriteByte((v >> 8) & 255);
  stream->WriteByte((v >> 16) & 255);
  stream->WriteByte((v >> 24) & 255);
}

void AudioEngine::WriteByte(platform::BinaryStream* stream, int32_t v) { stream->WriteByte(v); }

namespace {
void WriteTag(platform::BinaryStream* stream, const char* tag) {
  for (int i = 0; i < 4; ++i) stream->WriteByte(static_cast<uint8_t>(tag[i]));
}
}  // namespace

void AudioEngine::WriteWaveHeader(platform::BinaryStream* stream, double rate, int32_t bits, int32_t ch, int32_t n) {
  if (!stream) return;
  const int32_t byteRate = TruncToInt32(rate * ch * bits / 8);
  const int32_t blockAlign = ch * bits / 8;
  const int32_t dataSize = static_cast<int32_t>(static_cast<int64_t>(n) * ch * bits / 8);
  const int32_t riffSize = static_cast<int32_t>(static_cast<int64_t>(dataSize) + 36);
  stream->SetPosition(0);
  WriteTag(stream, "RIFF");
  WriteLong(stream, riffSize);
  WriteTag(stream, "WAVE");
  WriteTag(stream, "fmt ");
  WriteLong(stream, 16);
  WriteShort(stream, 1);
  WriteShort(stream, ch);
  WriteLong(stream, TruncToInt32(rate));
  WriteLong(stream, byteRate);
  WriteShort(stream, blockAlign);
  WriteShort(stream, bits);
  WriteTag(stream, "data");
  WriteLong(stream, dataSize);
}

bool AudioEngine::WriteWaveFile(const platform::FolderItem* file, const platform::MemoryBlock& block, double rate,
                                int* error) {
  int reason = EINVAL;
  b = file ? file->CreateBinaryFile("WAVE", &reason) : nullptr;
  if (b) {
    const int32_t count = static_cast<int32_t>(block.Size() / 2);
    WriteWaveHeader(b.get(), rate, 16, 1, count);
    b->Write(block.Data(), block.Size());
    // A file cut short (a full disk) is removed as the stream closes.
    if (b->Close()) return true;
    reason = b->Error();
  }
  if (error) *error = reason;
  return false;
}

void AudioEngine::WriteTone(double frequency, double duration, double rate) {
  if (!b) return;
  const int32_t n = TruncToInt32(duration / 1000.0 * rate);
  for (int32_t i = 0; i < n; ++i) {
    WriteShort(b.get(), TruncToInt32(32767.0 * std::cos(phase)));
    ++numSamples;
    phase += frequency * pi2 / rate;
    if (phase > pi) phase -= pi2;
    platform::Yield();
  }
}

void AudioEngine::PlayMemoryBlock() {
  int error = 0;
  auto folder = platform::SpecialFolder::Temporary(&error);
  auto child = folder ? folder->Child("temp.wav") : nullptr;
  if (child) {
    // Cut to the call's samples; setting the size back at the reset moves
    // no memory.
    m->SetSize(static_cast<std::size_t>(memBlockIndex) * 2);
    if (WriteWaveFile(child.get(), *m, rate, &error)) {
      if (auto sound = child->OpenAsSound()) sound->Play();
    }
  }
  if (error != 0) {
    const std::string where = child ? child->Path().string() : platform::SpecialFolder::TemporaryPath().string();
    const std::string report =
        "Mirovox: call not written to '" + where + "': " + std::generic_category().message(error);
    platform::ReportError(report.c_str());
  }
  // Played or not, the call is over: nothing of it may reach the next one.
  ResetBuffer();
}

bool AudioEngine::PlayMemoryBlockToWave(const platform::FolderItem* file, int* error) {
  bool written = false;
  if (file) {
    m->SetSize(static_cast<std::size_t>(memBlockIndex) * 2);
    written = WriteWaveFile(file, *m, rate, error);
  }
  ResetBuffer();
  return written;
}

void AudioEngine::OpenPortAudio() {
  p = std::make_shared<PortAudioMBS>();
  stream = std::make_shared<PortAudioStreamMBS2>();
  stream->soundBufInIndex = 0;
  stream->soundBufOutIndex = 0;
  stream->soundBuf.resize(500001);
  const int32_t opened = stream->OpenDefaultStream(0, 1, 1, rate, 0, 0);
  // A stream that does not open is left unopened, without a word: nothing is
  // ever written to it, and calls are heard through the sound player, which
  // says so itself when they cannot be.
  if (opened == 0) {
    stream->Start();
    stream->IsStreamActive();
    stream->UseSafeThreading = false;
  }
}

void AudioEngine::ClosePortAudio() {
  if (!stream) return;
  stream->Stop();
  stream->Close();
}

void AudioEngine::PlayMemoryBlock1() {
  m->SetSize(static_cast<std::size_t>(memBlockIndex) * 4);
  if (stream) stream->Write(*m, memBlockIndex);
  ResetBuffer();
}

}  // namespace mirovox
