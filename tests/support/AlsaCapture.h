#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Wav.h"

namespace mirovox::test {

// Real sound output without a sound card: an ALSA configuration whose default
// device converts whatever it is given to 16-bit mono at 22050 Hz and writes
// it to a WAV file, then hands it to a null device that throws it away. Each
// stream opened on the default device writes a file of its own:
// capture.wav, capture.wav.0001, capture.wav.0002, ... The null device takes
// audio faster than real time.
//
// ALSA reads its configuration when PortAudio is first initialised in the
// process, so the Use... functions must run before that (each test runs in a
// process of its own under ctest). They never point ALSA at a missing file,
// which makes PortAudio abort.
class AlsaCapture {
 public:
  // Writes the capture configuration into a folder of this process and points
  // ALSA_CONFIG_PATH at it. Returns the folder the capture files go to, which
  // starts empty. The files hold samples at `rate` (22050 Hz unless told).
  static std::filesystem::path UseCaptureDevice(unsigned rate = 22050);

  // Points ALSA_CONFIG_PATH at a configuration with no device at all, so
  // playing and opening streams fail the way they do on a machine without
  // sound hardware, whatever this machine has.
  static void UseNoDevice();

  // Points ALSA_CONFIG_PATH at a configuration whose default device is
  // sound card 7, which a machine without that many cards lacks: the default
  // output is named and cannot be opened.
  static void UseMissingCard();

  // True once PortAudio has been initialised in this process (and not yet
  // terminated): too late to choose the device.
  static bool PortAudioInitialised();

  // The capture files written so far, in the order they were opened.
  static std::vector<std::filesystem::path> Files();

  // Reads a capture file. A stream that is still open has not yet written
  // its final header; everything up to the end of the file is taken.
  static WavFile Read(const std::filesystem::path& file);

  // Waits until the number of capture files is at least `count`, or the time
  // is up; true when they are there.
  static bool WaitForFiles(std::size_t count, std::chrono::milliseconds timeout);

  // Waits until `file` holds at least `samples` 16-bit samples of data and
  // has then stopped growing for `quiet` (the stream has gone idle), or the
  // time is up; true when both happened.
  static bool WaitForSamples(const std::filesystem::path& file, std::size_t samples,
                             std::chrono::milliseconds timeout,
                             std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
};

// Sends the process's standard error (file descriptor 2) to a file while it
// lives, to check that nothing was printed there.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // What was printed so far.
  std::string Text() const;

 private:
  std::filesystem::path file_;
  int saved_ = -1;
};

}  // namespace mirovox::test
