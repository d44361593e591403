#include "signalling/ToneEncoder.h"

#include <string>
#include <system_error>

#include "audio/AudioEngine.h"
#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "platform/Yield.h"
#include "signalling/ToneTables.h"

namespace mirovox::signalling {

namespace {

// The key index of a tone-string character: digits and capital A-F are keys,
// a space is the pause; anything else is no key.
bool KeyOfCharacter(unsigned char c, int32_t& index) {
  if (c >= '0' && c <= '9') {
    index = c - '0';
    return true;
  }
  if (c >= 'A' && c <= 'F') {
    index = c - 'A' + 10;
    return true;
  }
  if (c == ' ') {
    index = kPauseKey;
    return true;
  }
  return false;
}

// Samples the engine appends for a segment of `ms` at `rate`.
int64_t SamplesFor(double ms, double rate) {
  const double count = (ms / 1000.0) * rate;
  return count >= 1.0 ? static_cast<int64_t>(count) : 0;
}

// The longest tone any key of any system sends, in ms.
constexpr double LongestToneMs() {
  double longest = kDtmfToneLengthMs > kDefaultToneLengthMs ? kDtmfToneLengthMs : kDefaultToneLengthMs;
  for (const SequentialToneSystem& system : kSequentialToneSystems)
    if (system.toneLengthMs > longest) longest = system.toneLengthMs;
  return longest;
}

}  // namespace

ToneEncoder::ToneEncoder(AudioEngine& engine, std::function<int32_t()> toneSystemIndex)
    : engine_(engine), toneSystemIndex_(std::move(toneSystemIndex)) {}

int32_t ToneEncoder::ToneSystem() const { return toneSystemIndex_ ? toneSystemIndex_() : -1; }

void ToneEncoder::PlayTone(int32_t index) { SendKey(index, true); }

int32_t ToneEncoder::SendKey(int32_t index, bool repeatRule) {
  // A key equal to the previous one goes out as the repeat tone, so that a
  // receiver can tell two equal keys from one long one.
  if (repeatRule && index == lastIndex_) index = kRepeatKey;
  lastIndex_ = index;

  const int32_t system = ToneSystem();
  if (system == kDtmfSystem) {
    PlayDTMFTone(index);
    return system;
  }
  const SequentialToneSystem* row = SequentialSystemAt(system);
  const double length = row ? row->toneLengthMs : kDefaultToneLengthMs;
  if (!row) row = &kDefaultToneRow;
  const bool isKey = index >= 0 && index < kKeyCount;
  const double frequency = isKey ? static_cast<double>(row->frequencies[static_cast<std::size_t>(index)]) : 0.0;
  engine_.AddPortAudioTone(frequency, length, engine_.rate);
  engine_.AddPortAudioTone(0.0, kKeyGapMs, engine_.rate);
  return system;
}

void ToneEncoder::PlayDTMFTone(int32_t index) {
  if (index >= 0 && index < kKeyCount) {
    const DtmfPair& pair = kDtmfPairs[static_cast<std::size_t>(index)];
    engine_.AddPortAudioTones(pair.low, pair.high, kDtmfToneLengthMs, engine_.rate);
  } else {
    engine_.AddPortAudioTone(0.0, kDtmfToneLengthMs, engine_.rate);
  }
  engine_.AddPortAudioTone(0.0, kKeyGapMs, engine_.rate);
}

ToneEncoder::ToneStringResult ToneEncoder::PlayToneString(const std::string& s) {
  BufferHold hold(engine_.Guard());

  // A call is sent whole or not at all: when its keys would take the buffer
  // past what the engine accepts, it is refused before the first key rather
  // than cut off somewhere in the middle.
  ToneStringResult result;
  for (unsigned char c : s) {
    int32_t index;
    if (KeyOfCharacter(c, index)) ++result.keys;
  }
  // Keys are reckoned at the longest key of any system, since the system is
  // read anew for every key.
  const int64_t perKey = SamplesFor(LongestToneMs(), engine_.rate) + SamplesFor(kKeyGapMs, engine_.rate);
  const int64_t maxSamples = AudioEngine::kMaxBufferBytes / 2;
  if (engine_.memBlockIndex > maxSamples) return result;
  if (perKey > 0) {
    result.keysThatFit = (maxSamples - engine_.memBlockIndex) / perKey;
    if (result.keys > result.keysThatFit) return result;
  }

  for (unsigned char c : s) {
    int32_t index;
    if (KeyOfCharacter(c, index)) PlayTone(index);
    platform::Yield();
  }
  engine_.PlayMemoryBlock();
  result.sent = true;
  return result;
}

void ToneEncoder::GenerateToneWaveFiles() {
  BufferHold hold(engine_.Guard());
  // Until its file is written whole again, a key plays nothing: what lies in
  // the folder now may be of another system, or cut short.
  keyFileSystem_.fill(std::nullopt);
  int failed = 0;
  int reason = 0;
  auto folder = platform::SpecialFolder::Temporary(&reason);
  if (!folder) {
    failed = kKeyCount;
  } else {
    for (int32_t i = 0; i < kKeyCount; ++i) {
      engine_.ClearMemoryBlock();
      const int32_t system = SendKey(i, false);
      auto file = folder->Child("Tone_" + std::to_string(i) + ".wav");
      int error = 0;
      if (engine_.PlayMemoryBlockToWave(file.get(), &error)) {
        keyFileSystem_[static_cast<std::size_t>(i)] = system;
      } else if (failed++ == 0) {
        reason = error;
      }
      platform::Yield();
    }
  }
  if (failed == 0) return;
  // One line for the rendering, however many files failed.
  std::string report = "Mirovox: ";
  if (failed < kKeyCount) report += std::to_string(failed) + " of the " + std::to_string(kKeyCount) + " ";
  report += "key-tone files not written to '" + platform::SpecialFolder::TemporaryPath().string() +
            "': " + std::generic_category().message(reason);
  platform::ReportError(report.c_str());
}

bool ToneEncoder::KeyToneFileIsCurrent(int32_t index) const {
  if (index < 0 || index >= kKeyCount) return false;
  const std::optional<int32_t>& written = keyFileSystem_[static_cast<std::size_t>(index)];
  return written && *written == ToneSystem();
}

}  // namespace mirovox::signalling
