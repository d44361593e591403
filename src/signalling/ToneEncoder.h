#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "signalling/ToneTables.h"

namespace mirovox {
class AudioEngine;
}

namespace mirovox::signalling {

// Keys and tone strings of the sequential-tone systems and DTMF, and the
// sixteen key-tone files the keypad plays.
//
// One encoder serves the whole run: it keeps the repeat rule's state (the key
// recorded by the previous key), so a key equal to the one before it is sent
// as the repeat tone, across tone strings, system changes and renderings.
class ToneEncoder {
 public:
  // `toneSystemIndex` gives the tone popup's current selection (0 DTMF, 1-16
  // the sequential-tone systems, anything else the CCIR1 tones at 100 ms);
  // it is asked afresh for every key.
  ToneEncoder(AudioEngine& engine, std::function<int32_t()> toneSystemIndex);

  // Appends one key (0-15; -1 is a pause, any other value silence) of the
  // selected system and the 4 ms gap after it. Used within a call: the caller
  // holds the sample buffer.
  void PlayTone(int32_t index);
  // Appends one DTMF key (its pair for 100 ms, silence for a value outside
  // 0-15) and the gap. Used within a call, as PlayTone.
  void PlayDTMFTone(int32_t index);

  // What became of a tone string: sent, or refused with the number of its
  // keys and the most keys that would have fit.
  struct ToneStringResult {
    bool sent = false;
    int64_t keys = 0;         // keys in the string, pauses included
    int64_t keysThatFit = 0;  // set when the string was refused
  };

  // Sends the tone string: "0"-"9" and "A"-"F" are keys, a space is a pause,
  // anything else is skipped; then plays the buffer. Holds the sample buffer
  // for the whole call. A string whose keys would not fit in the largest
  // buffer the engine allows is refused whole: nothing is appended, nothing
  // is played and the result says how many keys would have fit.
  ToneStringResult PlayToneString(const std::string& s);

  // Writes "Tone_0.wav" to "Tone_15.wav" into the temporary folder, each one
  // key of the selected system with its gap. Keys are rendered as they are,
  // never as the repeat tone. Holds the sample buffer for all sixteen files.
  // Files that cannot be written whole are said in one line on standard
  // error.
  void GenerateToneWaveFiles();
  // True when the last rendering wrote the key-tone file of `index` whole, in
  // the tone system selected now. Any other file in the folder may be of
  // another system, or from an earlier run, and must not be played.
  bool KeyToneFileIsCurrent(int32_t index) const;

  // The key the repeat rule last recorded; -1 before the first key.
  int32_t lastIndex() const { return lastIndex_; }

 private:
  // Appends the key; returns the tone system it was sent in.
  int32_t SendKey(int32_t index, bool repeatRule);
  int32_t ToneSystem() const;

  AudioEngine& engine_;
  std::function<int32_t()> toneSystemIndex_;
  int32_t lastIndex_ = -1;
  // By key: the tone system its key-tone file was last written whole in;
  // none until then, and after a rendering that failed for that key.
  std::array<std::optional<int32_t>, kKeyCount> keyFileSystem_{};
};

}  // namespace mirovox::signalling
