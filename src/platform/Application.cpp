/*
 * Runs the Qt event loop around the registered application object and turns any exception that
 * escapes into a line on standard error and exit status 70. RunApplication quiets the sound
 * systems, installs a terminate handler and builds a GuardedApplication. It then calls the startup
 * hook, the Open event, the event loop, the Close event and the shutdown hook in that order. The
 * registered object and the version string are module-level state read through ApplicationObject
 * and ShortVersion.
 */
#include "platform/Application.h"

#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/PortAudioRuntime.h"

namespace platform {

namespace {

Application* g_application = nullptr;
std::string g_shortVersion;

// Exceptions thrown from event handlers end here rather than unwinding
// through Qt, which cannot carry them.
class GuardedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      ReportUnhandledException(std::current_exception());
      // The flag lets RunApplication skip the event loop and the Close event, and turn a zero
      // status into 70.
      failed = true;
      QCoreApplication::exit(70);
      return true;
    }
  }
  bool failed = false;
};

// Installed as the terminate handler: it reports what is in flight, if anything, and ends the
// process at once without running destructors or atexit handlers.
[[noreturn]] void OnTerminate() {
  ReportUnhandledException(std::current_exception());
  std::_Exit(70);
}

}  // namespace

void ReportError(const char* text) {
  // The line and its end go out in one write, so that what other threads
  // write meanwhile (a report can come from any thread) never splits it.
  const std::string line = std::string(text) + '\n';
  const char* at = line.data();
  std::size_t n = line.size();
  while (n > 0) {
    ssize_t w = ::write(2, at, n);
    // A write interrupted by a signal is retried; any other failure or a zero-length write drops
    // the rest of the line rather than loop.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    at += w;
    n -= static_cast<std::size_t>(w);
  }
}

void ReportUnhandledException(std::exception_ptr error) {
  std::string text = "Mirovox: unhandled exception";
  try {
    // Rethrowing is the only way to reach the exception's type; a null pointer means nothing was
    // in flight, as when terminate runs with no exception.
    if (error) std::rethrow_exception(error);
    text += " (none in flight)";
  } catch (const std::exception& e) {
    text += ": ";
    text += e.what();
  } catch (...) {
    text += " of an unknown kind";
  }
  ReportError(text.c_str());
}

void SetShortVersion(const std::string& version) { g_shortVersion = version; }

void RegisterApplicationObject(Application* app) { g_application = app; }
Application* ApplicationObject() { return g_application; }

void Application::SetAutoQuit(bool on) {
  autoQuit_ = on;
  // qApp is null before RunApplication builds the application, so until then only the flag is
  // kept.
  if (qApp) QApplication::setQuitOnLastWindowClosed(on);
}

std::string Application::ShortVersion() const { return g_shortVersion; }

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
}

bool Application::HandleMenuItem(const std::string& itemName) {
  auto it = menuHandlers_.find(itemName);
  if (it == menuHandlers_.end() || !it->second) return false;
  return it->second();
}

void Application::Quit() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && !w->close()) return;  // a window refused to close
  }
  QCoreApplication::quit();
}

int RunApplication(int& argc, char** argv, const StartupHooks& hooks) {
  PortAudioRuntime::QuietSoundSystems();
  std::set_terminate(OnTerminate);
  int status = 0;
  try {
    GuardedApplication qt(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    try {
      if (hooks.startup) hooks.startup();
      if (g_application) g_application->Event_Open();
      // Qt ignores exit() while no event loop runs, so a failure during startup or Open would
      // leave exec running; it is skipped instead.
      if (!qt.failed) status = QApplication::exec();
      if (!qt.failed && g_application) g_application->Event_Close();
    } catch (...) {
      ReportUnhandledException(std::current_exception());
      status = 70;
    }
    if (qt.failed && status == 0) status = 70;
    if (hooks.shutdown) hooks.shutdown();
  } catch (...) {
    ReportUnhandledException(std::current_exception());
    status = 70;
  }
  return status;
}

}  // namespace platform
