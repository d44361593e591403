// Whole runs of the program: start-up through the real main routine, some
// use of the window, then a quit; the settings must come back at the next
// start, and settings that cannot be read must not be lost. Runs happen in
// this process, or in a copy of it where the program's own folder matters.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <QtGlobal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/App.h"
#include "app/Window1.h"
#include "platform/Controls.h"
#include "platform/FolderItem.h"
#include "platform/MenuBar.h"
#include "support/AlsaCapture.h"
#include "support/Capabilities.h"
#include "support/ProgramCopy.h"
#include "support/Scratch.h"
#include "support/ProgramRun.h"
#include "support/Wav.h"

namespace {

namespace fs = std::filesystem;

using mirovox::test::RunProgram;
using mirovox::test::RunProgramCapturingStderr;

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
  static void SetUpTestSuite() { mirovox::test::AlsaCapture::UseCaptureDevice(); }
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

using mirovox::test::WithoutReadOverride;

void ExpectDefaultsShown(const Shown& s) {
  EXPECT_EQ(s.page, 0);
  EXPECT_EQ(s.popup, 0);
  EXPECT_EQ(s.toneText, "1 123 456 7890");
  EXPECT_EQ(s.segment, 0);
  EXPECT_EQ(s.codanCall, "1234");
  EXPECT_EQ(s.codanOur, "5678");
  EXPECT_EQ(s.necodeCall, "1234");
  EXPECT_EQ(s.centre, "1785");
  EXPECT_EQ(s.necodeCalling, "56");
}

// What stands at a path, as far as replacing or rewriting it would change it.
struct Entry {
  mode_t mode = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  bool operator==(const Entry& o) const {
    return mode == o.mode && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

Entry EntryAt(const fs::path& path) {
  struct stat st {};
  Entry e;
  if (::lstat(path.c_str(), &st) != 0) return e;
  e.mode = st.st_mode;
  e.inode = st.st_ino;
  e.size = st.st_size;
  e.modified = st.st_mtim;
  return e;
}

// Something stands in the preferences folder under the settings file's name
// but could not be read at start, or cannot be read at quit: a file closed to
// everyone, a folder, a FIFO, a file closed at start and opened while the
// window is up, a file closed while the window is up. The window shows the
// settings read at start (checked by `expectShown`); quitting leaves that
// entry as it was (never replaced by settings the user did not see as
// theirs) and says why in one line on standard error.
void ExpectUnreadableSettingsLeftAlone(const std::function<void(const Shown&)>& expectShown) {
  enum class Kind { File, Folder, Fifo };
  constexpr int kUnchanged = -1;
  struct Case {
    const char* what;
    Kind kind;
    mode_t rights;            // a file's rights at start
    int rightsWhileRunning;   // a file's rights once the window is up, or kUnchanged
    const char* reason;
    const char* found;  // when it could not be read: "start" or "quit"
  } cases[] = {
      {"a closed file", Kind::File, 0000, kUnchanged, "Permission denied", "start"},
      {"a folder", Kind::Folder, 0, kUnchanged, "Is a directory", "start"},
      {"a FIFO", Kind::Fifo, 0, kUnchanged, "Invalid argument", "start"},
      {"a closed file opened while running", Kind::File, 0000, 0600, "Permission denied", "start"},
      {"a file closed while running", Kind::File, 0600, 0000, "Permission denied", "quit"},
  };
  const std::string kept = "settings the user kept";
  // A file whose rights are none must be closed to this thread.
  auto readable = [] {
    int fd = ::open(PrefsPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(PrefsPath(), ec);
    switch (c.kind) {
      case Kind::File:
        std::ofstream(PrefsPath(), std::ios::binary) << kept;
        ASSERT_EQ(::chmod(PrefsPath().c_str(), c.rights), 0);
        break;
      case Kind::Folder:
        fs::create_directories(PrefsPath());
        std::ofstream(PrefsPath() / "inside", std::ios::binary) << kept;
        break;
      case Kind::Fifo:
        ASSERT_EQ(::mkfifo(PrefsPath().c_str(), 0600), 0);
        break;
    }
    Entry expected = EntryAt(PrefsPath());
    // Rights changed while the window is up are all the entry may differ in
    // at the end.
    const bool rightsChange = c.rightsWhileRunning != kUnchanged;
    if (rightsChange) expected.mode = S_IFREG | static_cast<mode_t>(c.rightsWhileRunning);

    Shown shown;
    int status = -1;
    bool closedToUs = true;
    std::string printed;
    {
      WithoutReadOverride lowered;
      if (c.kind == Kind::File && c.rights == 0) {
        ASSERT_FALSE(readable()) << "a file with no rights at all is still readable here";
      }
      status = RunProgramCapturingStderr(
          [&] {
            shown = ReadControls();
            if (rightsChange) {
              ::chmod(PrefsPath().c_str(), static_cast<mode_t>(c.rightsWhileRunning));
              if (c.rightsWhileRunning == 0) closedToUs = !readable();
            }
            W()->TonesTextField()->SetText("RETYPED");
            W()->FileQuit()->Action()->trigger();
          },
          printed);
    }

    ASSERT_TRUE(closedToUs) << "a file with no rights at all is still readable here";
    EXPECT_EQ(status, 0);
    expectShown(shown);
    EXPECT_EQ(printed, "Mirovox: settings not saved to '" + PrefsPath().string() + "': " + c.reason +
                           " (it could not be read at " + c.found + "; it is left as it is)\n");
    EXPECT_TRUE(EntryAt(PrefsPath()) == expected) << "it was replaced, or its contents or rights changed";
    EXPECT_EQ(mirovox::test::EntryCount(PrefsPath().parent_path()), 1u) << "nothing is written beside it";
    if (c.kind == Kind::Folder) {
      EXPECT_EQ(mirovox::test::EntryCount(PrefsPath()), 1u);
      EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath() / "inside"), kept);
    } else if (c.kind == Kind::File) {
      fs::permissions(PrefsPath(), fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath()), kept);
    }
    fs::remove_all(PrefsPath(), ec);
  }
}

TEST_F(AppRunTest, SettingsThatCannotBeReadAreLeftAloneAtQuit) {
  ExpectUnreadableSettingsLeftAlone(ExpectDefaultsShown);
}

// The same when a readable settings file beside the program is read at start
// in place of the unreadable one: what stands in the preferences folder is
// still left as it is. Runs in a copy of this program in a folder of its
// own, where the parent has put that file.
constexpr const char* kBesideVariable = "MIROVOX_APP_RUN_TEST_BESIDE";

class AppRunBesideChild : public AppRunTest {};

TEST_F(AppRunBesideChild, UnreadableSettingsAreLeftAloneWhenTheProgramFolderFileIsRead) {
  if (mirovox::test::ProgramCopy::ChildFolder(kBesideVariable).empty()) {
    GTEST_SKIP() << "runs only inside UnreadableSettingsAreLeftAloneWhenAFileBesideTheProgramIsRead";
  }
  ExpectUnreadableSettingsLeftAlone([](const Shown& shown) {
    EXPECT_EQ(shown.toneText, "BESIDE THE PROGRAM");
    EXPECT_EQ(shown.necodeCalling, "56");
  });
  mirovox::test::ProgramCopy::ChildPassed(kBesideVariable);
}

TEST_F(AppRunTest, UnreadableSettingsAreLeftAloneWhenAFileBesideTheProgramIsRead) {
  mirovox::test::ProgramCopy copy(kBesideVariable);
  ASSERT_FALSE(copy.Folder().empty());
  // A settings file cut short after the tone string: the fields after it
  // keep their defaults.
  std::ofstream(copy.Folder() / "Mirovox Prefs", std::ios::binary)
      << std::string(410, '\0') << '\x12' << "BESIDE THE PROGRAM";
  EXPECT_TRUE(copy.Run("AppRunBesideChild.*"));
}

// Settings that cannot be saved at quit, because no folder can be made where
// the preferences folder should be or the folder is closed to writing, leave
// what was there as it was; one line says where they were not saved and why,
// and the exit status stays 0.
TEST_F(AppRunTest, SettingsThatCannotBeSavedAreReported) {
  const fs::path folder = platform::SpecialFolder::Preferences()->Path();
  const fs::path plainFile = folder.parent_path() / "a file";
  std::ofstream(plainFile, std::ios::binary) << "not a folder";
  std::ofstream(PrefsPath(), std::ios::binary) << "old settings";
  struct Case {
    const char* what;
    fs::path configHome;
    fs::perms folderRights;
    const char* reason;
  } cases[] = {
      {"XDG_CONFIG_HOME is a file", plainFile, fs::perms::owner_all, "Not a directory"},
      {"the preferences folder is read-only", folder, fs::perms::owner_read | fs::perms::owner_exec,
       "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("XDG_CONFIG_HOME", c.configHome.c_str(), 1);
    fs::permissions(folder, c.folderRights);
    const Entry before = EntryAt(c.configHome / "Mirovox Prefs");
    std::string printed;
    int status = -1;
    {
      WithoutReadOverride lowered;
      status = RunProgramCapturingStderr(
          [] {
            W()->TonesTextField()->SetText("CHANGED");
            W()->FileQuit()->Action()->trigger();
          },
          printed);
    }
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    fs::permissions(folder, fs::perms::owner_all);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed,
              "Mirovox: settings not saved to '" + (c.configHome / "Mirovox Prefs").string() + "': " + c.reason + "\n");
    EXPECT_TRUE(EntryAt(c.configHome / "Mirovox Prefs") == before);
    EXPECT_EQ(mirovox::test::EntryCount(folder), 1u) << "nothing is written beside the old file";
  }
  EXPECT_EQ(mirovox::test::ReadBytes(plainFile), "not a folder");
  EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath()), "old settings");
  fs::remove(plainFile);
}

// A settings file far larger than any this program writes, here a sparse
// file of 1 TB, costs no more than its first bytes: the program starts on the
// settings they hold, and quitting writes the settings as for any damaged
// file.
TEST_F(AppRunTest, HugeSettingsFileIsReadAsItsFirstBytes) {
  int status = RunProgram([] {
    W()->TonesTextField()->SetText("12AB");
    W()->FileQuit()->Action()->trigger();
  });
  ASSERT_EQ(status, 0);
  const std::string settings = mirovox::test::ReadBytes(PrefsPath());
  ASSERT_EQ(::truncate(PrefsPath().c_str(), off_t{1} << 40), 0);

  Shown shown;
  status = RunProgram([&shown] {
    shown = ReadControls();
    W()->FileQuit()->Action()->trigger();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown.toneText, "12AB");
  ASSERT_EQ(fs::file_size(PrefsPath()), settings.size());
  EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath()), settings);
}

// A link to nothing named like the settings file beside the executable is
// no settings file: the settings in the preferences folder are shown, and
// quitting writes them back unchanged. The program's own folder is shared by
// every test program of the build, so this runs in a copy of this program in
// a folder of its own, where the parent has put the link.
constexpr const char* kChildVariable = "MIROVOX_APP_RUN_TEST_CHILD";
using mirovox::test::ProgramCopy;

class AppRunChild : public AppRunTest {};

TEST_F(AppRunChild, DanglingLinkBesideTheProgramIsPassedOver) {
  const fs::path folder = ProgramCopy::ChildFolder(kChildVariable);
  if (folder.empty()) GTEST_SKIP() << "runs only inside DanglingLinkBesideTheProgramKeepsTheSettings";
  ASSERT_TRUE(fs::is_symlink(folder / "Mirovox Prefs"));

  // The user's settings, put in the preferences folder by a run of their own.
  int status = RunProgram([] {
    W()->TabPanel1()->SetValue(2);
    W()->PopupMenuToneMode()->SetListIndex(11);
    W()->TonesTextField()->SetText("12AB");
    W()->TextFieldNecode()->SetText("23456");
    W()->FileQuit()->Action()->trigger();
  });
  ASSERT_EQ(status, 0);
  const std::string settings = mirovox::test::ReadBytes(PrefsPath());
  ASSERT_FALSE(settings.empty());

  Shown shown;
  status = RunProgram([&shown] {
    shown = ReadControls();
    W()->FileQuit()->Action()->trigger();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown.page, 2);
  EXPECT_EQ(shown.popup, 11);
  EXPECT_EQ(shown.toneText, "12AB");
  EXPECT_EQ(shown.necodeCall, "23456");
  EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath()), settings);
  ProgramCopy::ChildPassed(kChildVariable);
}

TEST_F(AppRunTest, DanglingLinkBesideTheProgramKeepsTheSettings) {
  ProgramCopy copy(kChildVariable);
  ASSERT_FALSE(copy.Folder().empty());
  fs::create_symlink(copy.Folder() / "no such file", copy.Folder() / "Mirovox Prefs");
  EXPECT_TRUE(copy.Run("AppRunChild.*"));
  EXPECT_TRUE(fs::is_symlink(copy.Folder() / "Mirovox Prefs"));
  EXPECT_FALSE(fs::exists(copy.Folder() / "no such file"));
}

}  // namespace
