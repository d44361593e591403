#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/MemoryBlock.h"

namespace mirovox {

// A thin layer over the PortAudio library with the shape the application
// object uses: a library object held for the run, and a stream object that
// opens as a default-device stream and reports PortAudio's integer codes.

// The library object: PortAudio is initialised while one exists.
class PortAudioMBS {
 public:
  PortAudioMBS();
  ~PortAudioMBS();
  PortAudioMBS(const PortAudioMBS&) = delete;
  PortAudioMBS& operator=(const PortAudioMBS&) = delete;
  // PortAudio's code from initialising (0 when it is ready).
  int32_t InitResult() const { return initResult_; }

 private:
  int32_t initResult_;
};

// Start, stop and close of any stream. Each returns PortAudio's code; on a
// stream that never opened they do nothing and return paBadStreamPtr.
class PortAudioStreamBaseMBS {
 public:
  virtual ~PortAudioStreamBaseMBS();
  int32_t Start();
  int32_t IsStreamActive();
  int32_t Stop();
  int32_t Close();
  bool UseSafeThreading = true;

 protected:
  void* handle_ = nullptr;
};

// A blocking stream: opened on the default devices, written with Write.
class PortAudioStreamMBS : public PortAudioStreamBaseMBS {
 public:
  // sampleFormat uses PortAudio's codes (1: 32-bit float, 8: 16-bit integer);
  // framesPerBuffer 0 lets the library choose.
  int32_t OpenDefaultStream(int32_t numInputChannels, int32_t numOutputChannels, int32_t sampleFormat,
                            double sampleRate, int32_t framesPerBuffer, int32_t Flags);
  // Writes frameCount frames from the block (as many as it holds); blocks
  // until PortAudio has taken them.
  int32_t Write(const platform::MemoryBlock& buffer, int32_t frameCount);

 private:
  int32_t channels_ = 0;
  int32_t bytesPerSample_ = 0;
};

// The program's own stream class: the library stream plus three fields.
class PortAudioStreamMBS2 : public PortAudioStreamMBS {
 public:
  int32_t soundBufInIndex = 0;
  int32_t soundBufOutIndex = 0;
  std::vector<double> soundBuf;
};

}  // namespace mirovox
