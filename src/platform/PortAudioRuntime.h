#pragma once

#include <mutex>

namespace platform {

// The PortAudio library, initialised once for the process by whoever needs it
// first and terminated when the last user lets go.
namespace PortAudioRuntime {
// Pa_Initialize for one more user; returns PortAudio's error code (0: ready).
int Acquire();
// Pa_Terminate for a user whose Acquire returned 0.
void Release();
// PortAudio does not promise that streams may be opened, started, stopped
// or closed from two threads at once; every such call holds this lock.
std::recursive_mutex& CallMutex();
using CallLock = std::lock_guard<std::recursive_mutex>;
// The sound systems under PortAudio (ALSA, JACK) print many lines while
// PortAudio probes their devices. This turns their messages off at the
// source, and keeps JACK from starting a server just to look for devices.
// Runs once per process; start-up calls it while it is still on one thread,
// and Acquire calls it before PortAudio is first initialised.
void QuietSoundSystems();
// Says on standard error that sound cannot be heard, with PortAudio's text
// for `error`: "Mirovox: no sound output: <text>". Only the first call in the
// process prints; every later one, from any thread, does nothing, so a run
// without a device gets one line however many sounds fail after it.
void ReportNoOutput(int error);
}  // namespace PortAudioRuntime

}  // namespace platform
