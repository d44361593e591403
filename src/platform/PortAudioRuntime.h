#pragma once

#include <mutex>

namespace platform {

// The PortAudio library, initialised once for the process by whoever needs it
// first and terminated when the last user lets go. PortAudio and the sound
// systems under it (ALSA, JACK) print many lines while they probe devices;
// every call that can probe runs inside a QuietStderr.
namespace PortAudioRuntime {
// Pa_Initialize for one more user; returns PortAudio's error code (0: ready).
int Acquire();
// Pa_Terminate for a user whose Acquire returned 0.
void Release();
// PortAudio does not promise that streams may be opened, started, stopped
// or closed from two threads at once; every such call holds this lock.
std::recursive_mutex& CallMutex();
using CallLock = std::lock_guard<std::recursive_mutex>;
}  // namespace PortAudioRuntime

// While one of these lives, the process's standard error goes nowhere.
// The program's own error reports use OriginalStderr() and still get out.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
};

// A descriptor of the standard error the process started with. Call it once
// early (start-up does) so it is taken before anything is silenced.
int OriginalStderr();

// Writes a line to the original standard error, whatever is silenced.
void ReportError(const char* text);

}  // namespace platform
