// Whole runs of the program in this process: start-up through the real
// main routine, some use of the window, then a quit; the settings must come
// back at the next start.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "app/App.h"
#include "app/Window1.h"
#include "platform/Controls.h"
#include "platform/FolderItem.h"
#include "platform/MenuBar.h"
#include "support/AlsaCapture.h"
#include "support/Wav.h"

namespace {

namespace fs = std::filesystem;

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

fs::path PrefsPath() { return platform::SpecialFolder::Preferences()->Path() / "Mirovox Prefs"; }

class mirovox::Window1* W() { return mirovox::Window1(); }

struct Shown {
  int page = -1;
  int popup = -1;
  std::string toneText, codanCall, codanOur, necodeCall, centre, necodeCalling;
  int segment = -1;
  std::string keyZeroCaption;
};

Shown ReadControls() {
  Shown s;
  s.page = W()->TabPanel1()->Value();
  s.popup = W()->PopupMenuToneMode()->ListIndex();
  s.toneText = W()->TonesTextField()->Text();
  s.codanCall = W()->CodanCallText()->Text();
  s.codanOur = W()->CodanOurText()->Text();
  s.necodeCall = W()->TextFieldNecode()->Text();
  s.centre = W()->CodanCenterFreqText()->Text();
  s.necodeCalling = W()->TextFieldNecodeCallingID()->Text();
  for (int i = 0; i <= W()->SegmentedCodan()->LastItemIndex(); ++i) {
    if (W()->SegmentedCodan()->Item(i)->Selected()) s.segment = i;
  }
  s.keyZeroCaption = W()->BevelButton1(0)->Caption();
  return s;
}

class AppRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mirovox::test::AlsaCapture::UseNoDevice(); }
  void SetUp() override {
    std::error_code ec;
    fs::remove(PrefsPath(), ec);
  }
};

TEST_F(AppRunTest, SettingsComeBackAfterQuitAndAfterClosingTheWindow) {
  // First run: no preferences file; change every setting, send a CODAN call
  // with one centre frequency, type another, then File > Quit.
  Shown first;
  int status = RunProgram([&first] {
    first = ReadControls();
    W()->TabPanel1()->SetValue(2);
    W()->PopupMenuToneMode()->SetListIndex(11);  // "ZVEI1"
    W()->TonesTextField()->SetText("12AB");
    W()->SegmentedCodan()->Item(4)->SetSelected(true);
    W()->CodanCallText()->SetText("4321");
    W()->CodanOurText()->SetText("8765");
    W()->TextFieldNecode()->SetText("23456");
    W()->TextFieldNecodeCallingID()->SetText("150");
    W()->CodanCenterFreqText()->SetText("2222.7");
    W()->PushButton1()->click();
    W()->CodanCenterFreqText()->SetText("3333");
    W()->FileQuit()->Action()->trigger();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first.page, 0);
  EXPECT_EQ(first.popup, 0);
  EXPECT_EQ(first.toneText, "1 123 456 7890");
  EXPECT_EQ(first.centre, "1785");
  EXPECT_EQ(first.segment, 0);
  ASSERT_TRUE(fs::exists(PrefsPath()));
  EXPECT_EQ(fs::file_size(PrefsPath()), 439u + 4u);
  const std::string afterFirst = mirovox::test::ReadBytes(PrefsPath());

  // Second run: the window opens as the first run left it (the NECODE IDs
  // as typed, the centre frequency as sent, cut to whole hertz); closing the
  // window ends the run and saves the same settings again.
  Shown second;
  bool keyFileOfZvei1 = false;
  status = RunProgram([&second, &keyFileOfZvei1] {
    second = ReadControls();
    const auto key1 = mirovox::test::ReadWav(platform::SpecialFolder::Temporary()->Path() / "Tone_1.wav");
    keyFileOfZvei1 = key1.ok && key1.samples.size() == 1543 + 88;  // 70 ms tone and 4 ms gap
    W()->close();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(second.page, 2);
  EXPECT_EQ(second.popup, 11);
  EXPECT_EQ(second.toneText, "12AB");
  EXPECT_EQ(second.segment, 4);
  EXPECT_EQ(second.codanCall, "4321");
  EXPECT_EQ(second.codanOur, "8765");
  EXPECT_EQ(second.necodeCall, "23456");
  EXPECT_EQ(second.necodeCalling, "150");
  EXPECT_EQ(second.centre, "2222");
  EXPECT_EQ(second.keyZeroCaption, "0");
  EXPECT_TRUE(keyFileOfZvei1);
  EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath()), afterFirst);
}

}  // namespace
