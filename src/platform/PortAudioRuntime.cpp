/*
 * Shares one PortAudio initialisation across users in the process. Acquire silences ALSA and JACK
 * first, then calls Pa_Initialize under the shared recursive lock and counts only successful calls
 * in g_users. Release terminates once per counted user and ignores calls beyond the count.
 */
#include "platform/PortAudioRuntime.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/Application.h"

namespace platform {

namespace {
int g_users = 0;

void NoAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void NoJackMessage(const char*) {}
}  // namespace

namespace PortAudioRuntime {

void QuietSoundSystems() {
  static std::once_flag once;
  std::call_once(once, [] {
    ::setenv("JACK_NO_START_SERVER", "1", 0);
    snd_lib_error_set_handler(NoAlsaMessage);
    jack_set_error_function(NoJackMessage);
    jack_set_info_function(NoJackMessage);
  });
}

std::recursive_mutex& CallMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

int Acquire() {
  QuietSoundSystems();
  CallLock lock(CallMutex());
  int err = Pa_Initialize();
  // Failed initialisations are not counted, so their callers must not call Release.
  if (err == paNoError) ++g_users;
  return err;
}

void Release() {
  CallLock lock(CallMutex());
  // A Release with no counted user left does nothing, so Pa_Terminate is never called more often
  // than Pa_Initialize succeeded.
  if (g_users == 0) return;
  --g_users;
  Pa_Terminate();
}

void ReportNoOutput(int error) {
  static std::once_flag once;
  std::call_once(once, [error] {
    const std::string line = std::string("Mirovox: no sound output: ") + Pa_GetErrorText(error);
    ReportError(line.c_str());
  });
}

}  // namespace PortAudioRuntime

}  // namespace platform
