// The whole start-up and quit of the program, in this process: the
// framework's initialisation with the program's start-up callback, the
// application object's Open event, the event loop, a quit, the Close event
// and the shutdown. Sound goes to ALSA's file-writing device. Runs that must
// end the process (an exception that escapes, a check of everything printed
// on standard error) run in a child process.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/App.h"
#include "app/Window1.h"
#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "support/AlsaCapture.h"
#include "support/QtMessages.h"
#include "support/Wav.h"

namespace {

using mirovox::test::AlsaCapture;

// The audio state when the main window begins to be built.
struct StateAtWindow {
  bool seen = false;
  std::size_t blockBytes = 0;
  int32_t index = -1;
  double rate = 0.0;
};

class WindowWatch : public QObject {
 public:
  explicit WindowWatch(StateAtWindow* state) : state_(state) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!state_->seen && qobject_cast<QMainWindow*>(watched)) {
      class mirovox::App& app = mirovox::App();
      state_->seen = true;
      state_->blockBytes = app.m ? app.m->Size() : 0;
      state_->index = app.memBlockIndex;
      state_->rate = app.rate;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  StateAtWindow* state_;
};

// Starts the program as its main routine does, runs `whileRunning` from the
// event loop once it runs, then quits through the application object (as
// the File menu's quit does). Returns the exit status.
int RunProgram(const std::function<void()>& whileRunning, StateAtWindow* atWindow = nullptr) {
  static char name[] = "mirovox";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  StateAtWindow ignored;
  WindowWatch watch(atWindow ? atWindow : &ignored);
  platform::StartupHooks hooks;
  hooks.startup = [&] {
    mirovox::_Startup();
    qApp->installEventFilter(&watch);
    QTimer::singleShot(0, [&] {
      whileRunning();
      platform::ApplicationObject()->Quit();
    });
  };
  hooks.shutdown = mirovox::_Shutdown;
  return platform::RunApplication(argc, argv, hooks);
}

TEST(Startup, OpensTheOutputStreamAndClosesItAtQuit) {
  ASSERT_FALSE(AlsaCapture::PortAudioInitialised());
  AlsaCapture::UseCaptureDevice();
  StateAtWindow atWindow;
  std::shared_ptr<mirovox::PortAudioStreamMBS2> stream;
  int activeWhileRunning = 0;
  bool windowShown = false;
  const int status = RunProgram(
      [&] {
        class mirovox::App& app = mirovox::App();
        app.WaitForOutputStream();
        stream = app.stream;
        activeWhileRunning = stream ? stream->IsStreamActive() : 0;
        windowShown = mirovox::ExistingWindow1() && mirovox::ExistingWindow1()->isVisible();
      },
      &atWindow);
  EXPECT_EQ(status, 0);

  // The start values were set before the main window was built.
  ASSERT_TRUE(atWindow.seen);
  EXPECT_EQ(atWindow.blockBytes, 2000000u);
  EXPECT_EQ(atWindow.index, 0);
  EXPECT_EQ(atWindow.rate, 22050.0);
  EXPECT_TRUE(windowShown);

  // Opened and started at start-up, on the default device...
  ASSERT_TRUE(stream);
  EXPECT_EQ(activeWhileRunning, 1);
  EXPECT_EQ(stream->soundBuf.size(), 500001u);
  // ...stopped and closed at quit.
  EXPECT_LT(stream->IsStreamActive(), 0);
  const auto files = AlsaCapture::Files();
  ASSERT_EQ(files.size(), 1u) << "one stream opened on the device, and nothing played at start-up";
  const auto wav = AlsaCapture::Read(files[0]);
  ASSERT_TRUE(wav.ok);
  EXPECT_EQ(wav.dataSize, 2 * wav.samples.size()) << "the device was closed";
  EXPECT_EQ(wav.sampleRate, 22050u);
  for (std::size_t k = 0; k < wav.samples.size(); ++k)
    ASSERT_EQ(wav.samples[k], 0) << "the stream is never written; sample " << k;

  // The shutdown let go of everything.
  EXPECT_EQ(platform::ApplicationObject(), nullptr);
  EXPECT_EQ(mirovox::ExistingWindow1(), nullptr);
  // The settings were written at quit.
  auto prefs = platform::SpecialFolder::Preferences();
  ASSERT_TRUE(prefs);
  EXPECT_TRUE(prefs->Child("Mirovox Prefs")->Exists());
  EXPECT_FALSE(AlsaCapture::PortAudioInitialised()) << "PortAudio was shut down";
}

bool ExitedWithFailure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST(StartupProcess, ExceptionFromAnEventHandlerReachesTheUnhandledExceptionHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    AlsaCapture::UseCaptureDevice();
    std::exit(RunProgram([] {
      // Were the exception lost, the run would end normally.
      QTimer::singleShot(10000, [] { platform::ApplicationObject()->Quit(); });
      throw std::runtime_error("thrown by a timer");
    }));
  };
  EXPECT_EXIT(run(), ExitedWithFailure, "unhandled exception.*thrown by a timer");
}

TEST(StartupProcess, DeviceProbingPrintsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With the system's own sound configuration (every device of this machine
  // probed) and with the capture device: a whole run that plays nothing
  // prints nothing, also on a machine with no sound output at all.
  auto run = [](bool systemDevices) {
    if (systemDevices) {
      ::unsetenv("ALSA_CONFIG_PATH");
    } else {
      AlsaCapture::UseCaptureDevice();
    }
    qInstallMessageHandler(mirovox::test::DropQtMessages);
    std::exit(RunProgram([] { mirovox::App().WaitForOutputStream(); }));
  };
  EXPECT_EXIT(run(true), ::testing::ExitedWithCode(0), ::testing::Eq(std::string()));
  EXPECT_EXIT(run(false), ::testing::ExitedWithCode(0), ::testing::Eq(std::string()));
}

}  // namespace
