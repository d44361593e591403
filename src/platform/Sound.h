#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// A sound loaded from a 16-bit PCM WAV file, held in memory as mono float
// samples, so the file can change or go away while the sound plays.
class Sound {
 public:
  // The sound of a WAV file; none when the file cannot be read, or is not a
  // well-formed RIFF/WAVE file with 16-bit PCM samples.
  static std::shared_ptr<Sound> FromFile(const std::string& path);
  // The same from the bytes of a WAV file.
  static std::shared_ptr<Sound> FromWavBytes(const std::string& bytes);

  // Starts playing and returns at once. Playback goes on to the end of the
  // sound after the caller drops it; other sounds playing go on alongside.
  void Play();

  int32_t SampleRate() const { return sampleRate_; }
  const std::vector<float>& Samples() const { return *samples_; }

 private:
  Sound() = default;
  int32_t sampleRate_ = 0;
  std::shared_ptr<const std::vector<float>> samples_;
};

// The player behind Sound::Play: one output stream of its own on the default
// device, opened at the first play and kept (at the program's rate, else at
// the device's own); its callback mixes every sound still playing. A sound
// that cannot be played (no output device, no stream at either rate) is
// dropped, and standard error says once in the run that sound cannot be
// heard (PortAudioRuntime::ReportNoOutput).
class SoundPlayer {
 public:
  static constexpr double kStreamRate = 22050.0;

  static SoundPlayer& Instance();

  void Play(std::shared_ptr<const std::vector<float>> samples, int32_t sampleRate);

  // Opens the stream now if it is not open yet; true when it is open. When it
  // cannot be opened, `error`, when given, receives PortAudio's code.
  bool Open(int* error = nullptr);
  bool IsOpen() const;
  // Closes the stream; the next play opens it again.
  void Close();
  // True when no sound is playing.
  bool Idle() const;

  // For tests and benchmarks: called on every play, before anything else,
  // with the sound's samples and rate (also when there is no device).
  using PlayObserver = std::function<void(const std::vector<float>& samples, int32_t sampleRate)>;
  void SetPlayObserver(PlayObserver observer);
  // For tests and benchmarks: called on the audio thread when a sound's first
  // sample is mixed into the output.
  void SetFirstSampleHook(std::function<void()> hook);

  ~SoundPlayer();

 private:
  SoundPlayer() = default;
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    double position = 0.0;
    double step = 1.0;
    bool started = false;
  };
  static int Callback(const void* input, void* output, unsigned long frames, const void* timeInfo,
                      unsigned long statusFlags, void* self);
  int Mix(float* out, unsigned long frames);

  std::mutex controlMutex_;  // opening, starting, closing the stream
  mutable std::mutex voicesMutex_;  // voices_, running_, hooks
  void* stream_ = nullptr;
  bool runtimeHeld_ = false;
  double streamRate_ = kStreamRate;
  bool running_ = false;
  std::vector<Voice> voices_;
  PlayObserver observer_;
  std::function<void()> firstSampleHook_;
};

}  // namespace platform
