#pragma once

#include <cstdint>
#include <memory>

#include "audio/BufferGuard.h"
#include "audio/PortAudioMBS.h"
#include "platform/BinaryStream.h"
#include "platform/FolderItem.h"
#include "platform/MemoryBlock.h"

namespace mirovox {

// The audio engine of the application object: the shared sample buffer with
// its oscillators, the tone operations that fill it, the WAV writer, playback
// of the buffer, and the audio output stream. Plain C++: tests drive it
// without a window or an event loop.
//
// The buffer holds one call at a time. A caller that renders a call holds
// BufferHold(Guard()) from the call's first append through PlayMemoryBlock or
// PlayMemoryBlockToWave; the operations themselves take no lock.
class AudioEngine {
 public:
  static constexpr std::size_t kBlockBytes = 2000000;   // size after start-up and every reset
  static constexpr std::size_t kGrowthStep = 500000;    // one growth step, in bytes
  static constexpr int64_t kMaxBufferBytes = 1LL << 30;  // a segment that would pass this is refused

  AudioEngine() = default;
  virtual ~AudioEngine() = default;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // The start values of a run: rate, pi, 2 pi, pi/2, the phase, the sample
  // counter and a new buffer of 2,000,000 bytes with its index at 0.
  void SetStartValues();

  // Tone operations. Frequencies in Hz, durations in ms, rates in Hz.
  void AddPortAudioTone(double frequency, double duration, double rate);
  void AddPortAudioTones(double frequency1, double frequency2, double duration, double rate);
  void AddPortAudioToneNoRamp(double frequency, double duration, double rate);
  void ClearMemoryBlock();
  void AddPortAudioTone1(double frequency, double duration, double rate);
  void AddPortAudioTones1(double frequency1, double frequency2, double duration, double rate);

  // WAV writer. The header's numbers are written one byte at a time, least
  // significant first.
  void WriteWaveHeader(platform::BinaryStream* stream, double rate, int32_t bits, int32_t ch, int32_t n);
  void WriteShort(platform::BinaryStream* stream, int32_t v);
  void WriteLong(platform::BinaryStream* stream, int32_t v);
  void WriteByte(platform::BinaryStream* stream, int32_t v);
  // Creates the file and writes the block as 16-bit mono samples; true when
  // the file was created and every byte written. A file written only in part
  // is removed. When it fails, `error`, when given, receives why as an errno
  // value.
  bool WriteWaveFile(const platform::FolderItem* file, const platform::MemoryBlock& block, double rate,
                     int* error = nullptr);
  void WriteTone(double frequency, double duration, double rate);

  // Writes the buffer as "temp.wav" in the temporary folder, plays it without
  // waiting and resets the buffer. A call that cannot be written or opened is
  // not played, and is dropped all the same; one that cannot be written is
  // named on standard error with the reason.
  void PlayMemoryBlock();
  // Writes the buffer to the file and resets it; with no file nothing is
  // written, and the buffer is reset all the same. True when the file was
  // written whole; otherwise as WriteWaveFile.
  bool PlayMemoryBlockToWave(const platform::FolderItem* file, int* error = nullptr);

  // The audio output stream.
  void OpenPortAudio();
  void ClosePortAudio();
  void PlayMemoryBlock1();

  BufferGuard& Guard() { return guard_; }

  // Fields, in the application object's order.
  std::shared_ptr<platform::BinaryStream> b;
  double pi = 0.0;
  double pi2 = 0.0;
  double phase = 0.0;
  double piHalf = 0.0;
  int32_t numSamples = 0;
  std::shared_ptr<PortAudioMBS> p;
  std::shared_ptr<PortAudioStreamMBS2> stream;
  double rate = 0.0;
  std::shared_ptr<platform::MemoryBlock> m;
  int32_t memBlockIndex = 0;
  double phase1 = 0.0;
  double phase2 = 0.0;

 private:
  enum class Kind { Tone, Tones, NoRamp };
  template <Kind kind, bool asFloat>
  void Append(double frequency1, double frequency2, double duration, double rate);
  void ResetBuffer();

  BufferGuard guard_;
};

// A double to a 32-bit integer, the fraction dropped toward zero; values
// past the range give its ends, and a value that is not a number gives 0.
int32_t TruncToInt32(double value);

}  // namespace mirovox
