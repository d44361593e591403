#include "platform/PortAudioRuntime.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {
std::mutex g_quietMutex;
int g_quietDepth = 0;
int g_savedStderr = -1;

int g_users = 0;
}  // namespace

int OriginalStderr() {
  static const int fd = [] {
    // Never start a JACK server just to look for devices. Set here, once,
    // while start-up is still on one thread.
    ::setenv("JACK_NO_START_SERVER", "1", 0);
    int copy = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    return copy >= 0 ? copy : 2;
  }();
  return fd;
}

void ReportError(const char* text) {
  int fd = OriginalStderr();
  std::size_t n = std::strlen(text);
  while (n > 0) {
    ssize_t w = ::write(fd, text, n);
    if (w <= 0) break;
    text += w;
    n -= static_cast<std::size_t>(w);
  }
  if (::write(fd, "\n", 1) < 0) return;
}

QuietStderr::QuietStderr() {
  OriginalStderr();
  std::lock_guard<std::mutex> lock(g_quietMutex);
  if (g_quietDepth++ > 0) return;
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devnull < 0) return;
  g_savedStderr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  ::dup2(devnull, 2);
  ::close(devnull);
}

QuietStderr::~QuietStderr() {
  std::lock_guard<std::mutex> lock(g_quietMutex);
  if (--g_quietDepth > 0) return;
  if (g_savedStderr >= 0) {
    ::dup2(g_savedStderr, 2);
    ::close(g_savedStderr);
    g_savedStderr = -1;
  }
}

namespace PortAudioRuntime {

std::recursive_mutex& CallMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

int Acquire() {
  CallLock lock(CallMutex());
  QuietStderr quiet;
  int err = Pa_Initialize();
  if (err == paNoError) ++g_users;
  return err;
}

void Release() {
  CallLock lock(CallMutex());
  if (g_users == 0) return;
  --g_users;
  QuietStderr quiet;
  Pa_Terminate();
}

}  // namespace PortAudioRuntime

}  // namespace platform
