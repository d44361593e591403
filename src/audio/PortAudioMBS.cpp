/*
 * Wraps the PortAudio library. PortAudioMBS acquires the shared runtime for its lifetime. The
 * stream classes keep an opaque PaStream handle. Opening, starting, stopping and closing all take
 * the runtime's call mutex. Any operation on a stream with no handle returns paBadStreamPtr.
 */
#include "audio/PortAudioMBS.h"

#include <portaudio.h>

#include "platform/PortAudioRuntime.h"

namespace mirovox {

PortAudioMBS::PortAudioMBS() : initResult_(platform::PortAudioRuntime::Acquire()) {}

PortAudioMBS::~PortAudioMBS() {
  // Released only when the acquire succeeded, so a failed acquire is never paired with a release.
  if (initResult_ == paNoError) platform::PortAudioRuntime::Release();
}

PortAudioStreamBaseMBS::~PortAudioStreamBaseMBS() {
  if (handle_) {
    platform::PortAudioRuntime::CallLock lock(platform::PortAudioRuntime::CallMutex());
    Pa_CloseStream(static_cast<PaStream*>(handle_));
  }
}

int32_t PortAudioStreamBaseMBS::Start() {
  if (!handle_) return paBadStreamPtr;
  platform::PortAudioRuntime::CallLock lock(platform::PortAudioRuntime::CallMutex());
  return Pa_StartStream(static_cast<PaStream*>(handle_));
}

int32_t PortAudioStreamBaseMBS::IsStreamActive() {
  if (!handle_) return paBadStreamPtr;
  return Pa_IsStreamActive(static_cast<PaStream*>(handle_));
}

int32_t PortAudioStreamBaseMBS::Stop() {
  if (!handle_) return paBadStreamPtr;
  platform::PortAudioRuntime::CallLock lock(platform::PortAudioRuntime::CallMutex());
  return Pa_StopStream(static_cast<PaStream*>(handle_));
}

int32_t PortAudioStreamBaseMBS::Close() {
  if (!handle_) return paBadStreamPtr;
  platform::PortAudioRuntime::CallLock lock(platform::PortAudioRuntime::CallMutex());
  PaError err = Pa_CloseStream(static_cast<PaStream*>(handle_));
  // Cleared even when closing fails, so the destructor never closes the handle a second time.
  handle_ = nullptr;
  return err;
}

int32_t PortAudioStreamMBS::OpenDefaultStream(int32_t numInputChannels, int32_t numOutputChannels,
                                              int32_t sampleFormat, double sampleRate, int32_t framesPerBuffer,
                                              int32_t Flags) {
  // An open stream must be closed before it can be opened again.
  if (handle_) return paStreamIsNotStopped;
  // paFloat32 and paInt32 use 4 bytes and paInt16 uses 2. Any other format is refused before the
  // library is called.
  int32_t bytes = sampleFormat == paFloat32 || sampleFormat == paInt32 ? 4 : sampleFormat == paInt16 ? 2 : 0;
  if (bytes == 0) return paSampleFormatNotSupported;
  platform::PortAudioRuntime::CallLock lock(platform::PortAudioRuntime::CallMutex());
  PaStream* stream = nullptr;
  PaError err = Pa_OpenDefaultStream(&stream, numInputChannels, numOutputChannels,
                                     static_cast<PaSampleFormat>(sampleFormat), sampleRate,
                                     static_cast<unsigned long>(framesPerBuffer), nullptr, nullptr);
  (void)Flags;  // default streams take no flags
  // On failure the handle stays null, so later calls return paBadStreamPtr.
  if (err != paNoError) return err;
  handle_ = stream;
  channels_ = numOutputChannels;
  bytesPerSample_ = bytes;
  return paNoError;
}

int32_t PortAudioStreamMBS::Write(const platform::MemoryBlock& buffer, int32_t frameCount) {
  if (!handle_) return paBadStreamPtr;
  // A count of zero or less writes nothing and reports success.
  if (frameCount <= 0 || channels_ <= 0) return paNoError;
  std::size_t frameBytes = static_cast<std::size_t>(channels_) * static_cast<std::size_t>(bytesPerSample_);
  std::size_t frames = static_cast<std::size_t>(frameCount);
  // Frames are capped at what the buffer holds. For mono float data, 4-byte frames in a 4,000-byte
  // block cap a request for 1,500 frames at 1,000.
  if (frames > buffer.Size() / frameBytes) frames = buffer.Size() / frameBytes;
  return Pa_WriteStream(static_cast<PaStream*>(handle_), buffer.Data(), static_cast<unsigned long>(frames));
}

}  // namespace mirovox
