#include "support/ProgramRun.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

#include "app/App.h"
#include "support/AlsaCapture.h"
#include "support/QtMessages.h"

namespace mirovox::test {

namespace {

// What a run does once its event loop is running.
std::function<void()> g_script;

// Runs when each QApplication is made: queues the script for the first turn
// of the event loop, after the application's Open event.
void QueueScript() {
  QTimer::singleShot(0, [] {
    std::function<void()> script = std::move(g_script);
    g_script = nullptr;
    if (script) script();
  });
}

}  // namespace

int RunProgram(std::function<void()> script) {
  static const bool hooked = [] {
    qAddPreRoutine(QueueScript);
    return true;
  }();
  (void)hooked;
  g_script = std::move(script);
  static char name[] = "mirovox";
  char* argv[] = {name, nullptr};
  int argc = 1;
  return mirovox::_Main(argc, argv);
}

int RunProgramCapturingStderr(std::function<void()> script, std::string& printed) {
  StderrCapture capture;
  QtMessageHandler previous = qInstallMessageHandler(DropQtMessages);
  int status = RunProgram(std::move(script));
  qInstallMessageHandler(previous);
  printed = capture.Text();
  return status;
}

}  // namespace mirovox::test
