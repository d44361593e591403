#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/FolderItem.h"
#include "support/AlsaCapture.h"
#include "support/FileSizeLimit.h"
#include "support/ProgramCopy.h"
#include "support/Scratch.h"
#include "support/Wav.h"

namespace {

namespace fs = std::filesystem;
using AppObject = class mirovox::App;

fs::path PrefsFolder() { return platform::SpecialFolder::Preferences()->Path(); }
fs::path PrefsPath() { return PrefsFolder() / "Mirovox Prefs"; }

void Long(std::string& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  out += static_cast<char>(u >> 24);
  out += static_cast<char>(u >> 16);
  out += static_cast<char>(u >> 8);
  out += static_cast<char>(u);
}

void PString(std::string& out, const std::string& s) {
  out += static_cast<char>(s.size());
  out += s;
}

struct Fields {
  int32_t modeTab = 0;
  int32_t tonePopupIndex = 0;
  std::string toneText = "1 123 456 7890";
  int32_t codanType = 0;
  int32_t codanCall = 1234;
  int32_t codanOur = 5678;
  int32_t necodeCall = 1234;
  int32_t reserved = 0;
  int32_t centerFreq = 1785;
  int32_t necodeCalling = 56;
};

// A preferences file in the layout the program reads, built independently of
// the program's writer.
std::string PrefsBytes(const Fields& f, const std::string& reserved1 = "", const std::string& reserved2 = "") {
  std::string out(400, '\0');
  PString(out, reserved1);
  PString(out, reserved2);
  Long(out, f.modeTab);
  Long(out, f.tonePopupIndex);
  PString(out, f.toneText);
  Long(out, f.codanType);
  Long(out, f.codanCall);
  Long(out, f.codanOur);
  Long(out, f.necodeCall);
  Long(out, f.reserved);
  Long(out, f.centerFreq);
  Long(out, f.necodeCalling);
  return out;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    fs::remove_all(PrefsFolder(), ec);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(PrefsFolder(), ec);
  }
};

// The application object holds the settings of `f`; Fields{} holds the
// defaults.
void ExpectSettings(const AppObject& app, const Fields& f) {
  EXPECT_EQ(app.modeTab, f.modeTab);
  EXPECT_EQ(app.tonePopupIndex, f.tonePopupIndex);
  EXPECT_EQ(app.toneText, f.toneText);
  EXPECT_EQ(app.codanType, f.codanType);
  EXPECT_EQ(app.codanCall, f.codanCall);
  EXPECT_EQ(app.codanOur, f.codanOur);
  EXPECT_EQ(app.necodeCall, f.necodeCall);
  EXPECT_EQ(app.codanCenterFreq, f.centerFreq);
  EXPECT_EQ(app.necodeCalling, f.necodeCalling);
}

void ExpectDefaults(const AppObject& app) { ExpectSettings(app, Fields{}); }

TEST_F(PrefsTest, FirstRunHasDefaultsAndWritesThe453ByteFile) {
  AppObject app;
  app.ReadPrefs();
  ExpectDefaults(app);
  app.WritePrefs();

  std::string expected(400, '\0');
  expected += std::string("\x00\x00", 2);                          // two empty reserved strings
  expected += std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8);  // modeTab, tonePopupIndex
  expected += "\x0e" "1 123 456 7890";
  expected += std::string("\x00\x00\x00\x00", 4);                  // codanType
  expected += std::string("\x00\x00\x04\xd2", 4);                  // codanCall 1234
  expected += std::string("\x00\x00\x16\x2e", 4);                  // codanOur 5678
  expected += std::string("\x00\x00\x04\xd2", 4);                  // necodeCall 1234
  expected += std::string("\x00\x00\x00\x00", 4);                  // reserved
  expected += std::string("\x00\x00\x06\xf9", 4);                  // centre 1785
  expected += std::string("\x00\x00\x00\x38", 4);                  // necodeCalling 56
  ASSERT_EQ(expected.size(), 453u);
  EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath()), expected);
  // No work file is left beside it.
  EXPECT_EQ(mirovox::test::EntryCount(PrefsFolder()), 1u);
  // A new file has the rights of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(PrefsPath()).permissions()), 0644 & ~mask);
}

TEST_F(PrefsTest, SettingsRoundTripAndDeletingTheFileBringsDefaultsBack) {
  {
    AppObject app;
    app.ReadPrefs();
    app.modeTab = 2;
    app.tonePopupIndex = 17;
    app.toneText = "";
    app.codanType = 4;
    app.codanCall = -7;
    app.codanOur = 2147483647;
    app.necodeCall = 123456;
    app.codanCenterFreq = 2000.0;
    app.necodeCalling = -2147483647 - 1;
    app.WritePrefs();
  }
  EXPECT_EQ(fs::file_size(PrefsPath()), 439u);  // an empty tone string is its length byte alone
  {
    AppObject app;
    app.ReadPrefs();
    EXPECT_EQ(app.modeTab, 2);
    EXPECT_EQ(app.tonePopupIndex, 17);
    EXPECT_EQ(app.toneText, "");
    EXPECT_EQ(app.codanType, 4);
    EXPECT_EQ(app.codanCall, -7);
    EXPECT_EQ(app.codanOur, 2147483647);
    EXPECT_EQ(app.necodeCall, 123456);
    EXPECT_EQ(app.codanCenterFreq, 2000.0);
    EXPECT_EQ(app.necodeCalling, -2147483647 - 1);
  }
  fs::remove(PrefsPath());
  AppObject app;
  app.ReadPrefs();
  ExpectDefaults(app);
}

TEST_F(PrefsTest, CentreFrequencyIsTruncatedAndBroughtIntoRange) {
  struct Case {
    double written;
    double readBack;
  } cases[] = {
      {0.0, 1785.0},    {-1.0, 1785.0},  {-2500.7, 1785.0}, {5000.0, 1785.0}, {5000.9, 1785.0},
      {70000.0, 1785.0}, {1.0, 1.0},     {4999.0, 4999.0},  {4999.99, 4999.0}, {1234.56, 1234.0},
      {0.5, 1785.0},     // truncated to 0, which is out of range
      // Values that no text typed into the field should have turned into,
      // but must still be written as some whole number and read back in range.
      {std::nan(""), 1785.0}, {1e300, 1785.0}, {-1e300, 1785.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    AppObject writer;
    writer.ReadPrefs();
    writer.codanCenterFreq = c.written;
    writer.WritePrefs();
    AppObject reader;
    reader.ReadPrefs();
    EXPECT_EQ(reader.codanCenterFreq, c.readBack);
  }
}

TEST_F(PrefsTest, ReservedStringsAreSkippedByTheirLength) {
  Fields f;
  f.modeTab = 1;
  f.tonePopupIndex = 9;
  f.toneText = "ABC";
  f.codanType = 3;
  f.codanCall = 42;
  f.codanOur = 43;
  f.necodeCall = 44;
  f.reserved = 99;
  f.centerFreq = 1500;
  f.necodeCalling = 45;
  WriteFile(PrefsPath(), PrefsBytes(f, "first reserved", std::string(255, 'x')));
  AppObject app;
  app.ReadPrefs();
  ExpectSettings(app, f);
}

// A file cut short at any byte: every field the file holds whole is taken,
// every field after the cut keeps its default.
TEST_F(PrefsTest, FileCutAtEveryOffsetKeepsDefaultsForWhatIsMissing) {
  Fields f;
  f.modeTab = 2;
  f.tonePopupIndex = 5;
  f.toneText = "CUT";
  f.codanType = 1;
  f.codanCall = 11;
  f.codanOur = 22;
  f.necodeCall = 33;
  f.centerFreq = 1600;
  f.necodeCalling = 44;
  const std::string full = PrefsBytes(f);
  // Offsets at which each field ends, with an empty pair of reserved strings
  // and a three-byte tone string.
  const std::size_t modeEnd = 406, popupEnd = 410, textEnd = 414, typeEnd = 418, callEnd = 422,
                    ourEnd = 426, necodeEnd = 430, centreEnd = 438, callingEnd = 442;
  ASSERT_EQ(full.size(), callingEnd);
  for (std::size_t len = 0; len <= full.size(); ++len) {
    SCOPED_TRACE(len);
    WriteFile(PrefsPath(), full.substr(0, len));
    AppObject app;
    app.ReadPrefs();
    EXPECT_EQ(app.modeTab, len >= modeEnd ? 2 : 0);
    EXPECT_EQ(app.tonePopupIndex, len >= popupEnd ? 5 : 0);
    EXPECT_EQ(app.toneText, len >= textEnd ? "CUT" : "1 123 456 7890");
    EXPECT_EQ(app.codanType, len >= typeEnd ? 1 : 0);
    EXPECT_EQ(app.codanCall, len >= callEnd ? 11 : 1234);
    EXPECT_EQ(app.codanOur, len >= ourEnd ? 22 : 5678);
    EXPECT_EQ(app.necodeCall, len >= necodeEnd ? 33 : 1234);
    EXPECT_EQ(app.codanCenterFreq, len >= centreEnd ? 1600.0 : 1785.0);
    EXPECT_EQ(app.necodeCalling, len >= callingEnd ? 44 : 56);
  }
}

TEST_F(PrefsTest, RandomBytesNeverStopTheStart) {
  std::mt19937 random(12345);
  for (int round = 0; round < 300; ++round) {
    std::size_t len = random() % 1200;
    std::string bytes(len, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    WriteFile(PrefsPath(), bytes);
    AppObject app;
    app.ReadPrefs();
    EXPECT_GT(app.codanCenterFreq, 0.0);
    EXPECT_LT(app.codanCenterFreq, 5000.0);
    EXPECT_LE(app.toneText.size(), 255u);
  }
  // A folder where the file should be is no file at all: defaults.
  fs::remove(PrefsPath());
  fs::create_directories(PrefsPath());
  AppObject app;
  app.ReadPrefs();
  ExpectDefaults(app);
}

TEST_F(PrefsTest, LongToneTextIsCutAtACharacterBoundary) {
  struct Case {
    std::string text;
    std::string stored;
  };
  const std::string euro = "\xe2\x82\xac";  // three bytes in UTF-8
  std::vector<Case> cases = {
      {std::string(255, 'a'), std::string(255, 'a')},
      {std::string(300, '7'), std::string(255, '7')},
      // 254 bytes, then a three-byte character that would end at byte 257.
      {std::string(254, '1') + euro + "99", std::string(254, '1')},
      // 252 bytes and the character ends exactly at 255.
      {std::string(252, '1') + euro + "99", std::string(252, '1') + euro},
      // 253 bytes, then a two-byte character that would end at byte 255: fits.
      {std::string(253, '1') + "\xc3\xa9" + "x", std::string(253, '1') + "\xc3\xa9"},
      // 254 bytes, then a two-byte character that does not fit.
      {std::string(254, '1') + "\xc3\xa9", std::string(254, '1')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    AppObject writer;
    writer.ReadPrefs();
    writer.toneText = c.text;
    writer.WritePrefs();
    const std::string bytes = mirovox::test::ReadBytes(PrefsPath());
    ASSERT_GT(bytes.size(), 410u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[410]), c.stored.size());
    EXPECT_EQ(bytes.size(), 439u + c.stored.size());
    AppObject reader;
    reader.ReadPrefs();
    EXPECT_EQ(reader.toneText, c.stored);
    EXPECT_EQ(reader.necodeCalling, 56);  // the fields after it are where they belong
  }
}

TEST_F(PrefsTest, FailedWriteKeepsTheOldFile) {
  Fields old;
  old.modeTab = 1;
  old.toneText = "OLD";
  const std::string oldBytes = PrefsBytes(old);
  WriteFile(PrefsPath(), oldBytes);

  // The system refuses to let any file grow past 300 bytes, so the new file
  // can only be written in part.
  std::string printed;
  {
    mirovox::test::FileSizeLimit small(300);
    mirovox::test::StderrCapture capture;
    AppObject app;
    app.ReadPrefs();
    app.toneText = "NEW";
    app.WritePrefs();
    printed = capture.Text();
  }

  EXPECT_EQ(printed, "Mirovox: settings not saved to '" + PrefsPath().string() + "': File too large\n");
  EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath()), oldBytes);
  EXPECT_EQ(mirovox::test::EntryCount(PrefsFolder()), 1u) << "the partly written file is removed";
}

TEST_F(PrefsTest, PreferencesFolderThatIsAFileIsLeftAlone) {
  fs::create_directories(PrefsFolder().parent_path());
  WriteFile(PrefsFolder(), "not a folder");
  AppObject app;
  app.ReadPrefs();
  ExpectDefaults(app);
  mirovox::test::StderrCapture capture;
  app.WritePrefs();  // nowhere to write: nothing is written, and one line says so
  EXPECT_EQ(capture.Text(), "Mirovox: settings not saved to '" + PrefsPath().string() + "': Not a directory\n");
  EXPECT_EQ(mirovox::test::ReadBytes(PrefsFolder()), "not a folder");
  fs::remove(PrefsFolder());
}

// Without a home folder there is no preferences folder: nothing is written,
// and one line says so.
TEST_F(PrefsTest, NoPreferencesFolderIsReported) {
  const std::string xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("HOME");
  std::string printed;
  {
    mirovox::test::StderrCapture capture;
    AppObject app;
    app.ReadPrefs();
    ExpectDefaults(app);
    app.WritePrefs();
    printed = capture.Text();
  }
  ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(printed, "Mirovox: settings not saved: there is no preferences folder (HOME is not set)\n");
  EXPECT_FALSE(fs::exists(PrefsPath()));
}

// The settings file in the preferences folder is a link, as a user leaves it
// who keeps the settings in a folder of their own: the settings are read and
// written through it, at the end of its chain of links, and every link stays
// as it was. A link whose target's folder is not there (a volume not
// mounted) or that never ends is left alone, with one line saying so.
TEST_F(PrefsTest, SettingsFileThatIsALinkIsWrittenThrough) {
  const fs::path root = PrefsFolder().parent_path();
  const fs::path mine = root / "mine";
  const fs::path unmounted = root / "unmounted";
  Fields kept;
  kept.modeTab = 2;
  kept.toneText = "KEPT";
  struct Link {
    fs::path at, to;
  };
  struct Case {
    const char* what;
    std::vector<Link> links;
    fs::path target;      // the file the settings are written to
    bool targetThere;     // it holds `kept` at start
    std::string printed;  // empty when the settings are saved
  } cases[] = {
      {"a link into another folder", {{PrefsPath(), mine / "Mirovox Prefs"}}, mine / "Mirovox Prefs", true, ""},
      {"relative links, one through another",
       {{PrefsPath(), "../mine/second link"}, {mine / "second link", "settings"}},
       mine / "settings",
       true,
       ""},
      {"a link to nothing in a folder that is there",
       {{PrefsPath(), mine / "Mirovox Prefs"}},
       mine / "Mirovox Prefs",
       false,
       ""},
      {"a link into a folder that is not there",
       {{PrefsPath(), unmounted / "Mirovox Prefs"}},
       unmounted / "Mirovox Prefs",
       false,
       "Mirovox: settings not saved to '" + (unmounted / "Mirovox Prefs").string() + "': No such file or directory\n"},
      {"a loop of links",
       {{PrefsPath(), "other"}, {PrefsFolder() / "other", "Mirovox Prefs"}},
       "",
       false,
       "Mirovox: settings not saved to '" + PrefsPath().string() +
           "': Too many levels of symbolic links (it could not be read at start; it is left as it is)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    for (const fs::path& folder : {PrefsFolder(), mine, unmounted}) fs::remove_all(folder, ec);
    fs::create_directories(PrefsFolder());
    fs::create_directories(mine);
    for (const Link& link : c.links) fs::create_symlink(link.to, link.at);
    if (c.targetThere) WriteFile(c.target, PrefsBytes(kept));

    std::string printed;
    {
      AppObject app;
      app.ReadPrefs();
      ExpectSettings(app, c.targetThere ? kept : Fields{});
      app.toneText = "CHANGED";
      mirovox::test::StderrCapture capture;
      app.WritePrefs();
      printed = capture.Text();
    }

    EXPECT_EQ(printed, c.printed);
    for (const Link& link : c.links) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link.at))) << link.at;
      EXPECT_EQ(fs::read_symlink(link.at, ec), link.to);
    }
    if (c.printed.empty()) {
      Fields changed = c.targetThere ? kept : Fields{};
      changed.toneText = "CHANGED";
      EXPECT_EQ(mirovox::test::ReadBytes(c.target), PrefsBytes(changed));
    }
    EXPECT_FALSE(fs::exists(unmounted));
    // Nothing else is left in either folder: no work file, no plain file in
    // place of a link.
    const std::size_t entries = mirovox::test::EntryCount(PrefsFolder()) + mirovox::test::EntryCount(mine);
    EXPECT_EQ(entries, c.links.size() + (c.printed.empty() || c.targetThere ? 1u : 0u));
  }
  std::error_code ec;
  fs::remove_all(mine, ec);
}

// A settings file its owner made private, in the preferences folder or at
// the end of a link, stays as private as it was once the settings are saved
// over it.
TEST_F(PrefsTest, SavingKeepsTheFilesRights) {
  const fs::path mine = PrefsFolder().parent_path() / "mine";
  struct Case {
    const char* what;
    bool throughALink;
    fs::perms rights;
  } cases[] = {
      {"a plain file, owner only", false, fs::perms::owner_read | fs::perms::owner_write},
      {"a plain file, owner and group", false,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {"the target of a link, owner only", true, fs::perms::owner_read | fs::perms::owner_write},
      {"the target of a link, owner and group", true,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(PrefsFolder(), ec);
    fs::remove_all(mine, ec);
    fs::create_directories(PrefsFolder());
    const fs::path target = c.throughALink ? mine / "Mirovox Prefs" : PrefsPath();
    WriteFile(target, PrefsBytes(Fields{}));
    if (c.throughALink) fs::create_symlink(target, PrefsPath());
    fs::permissions(target, c.rights);

    AppObject app;
    app.ReadPrefs();
    app.toneText = "CHANGED";
    app.WritePrefs();

    Fields changed;
    changed.toneText = "CHANGED";
    EXPECT_EQ(mirovox::test::ReadBytes(target), PrefsBytes(changed));
    EXPECT_EQ(fs::status(target).permissions(), c.rights);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(PrefsPath())), c.throughALink);
  }
  std::error_code ec;
  fs::remove_all(mine, ec);
}

// The file in the program's own folder is read before the one in the
// preferences folder, and writing still goes to the preferences folder.
// Run in a copy of this test program placed in a folder of its own, so no
// other test program that shares this program's folder ever sees the file.
constexpr const char* kChildVariable = "MIROVOX_PREFS_TEST_CHILD";
using mirovox::test::ProgramCopy;

TEST(PrefsLocalFileChild, ReadsTheProgramFolderFileFirst) {
  if (ProgramCopy::ChildFolder(kChildVariable).empty()) GTEST_SKIP() << "runs only inside LocalFileTakesPrecedence";
  Fields inPrefsFolder;
  inPrefsFolder.toneText = "PREFS FOLDER";
  WriteFile(PrefsPath(), PrefsBytes(inPrefsFolder));

  AppObject app;
  app.ReadPrefs();
  EXPECT_EQ(app.toneText, "PROGRAM FOLDER");
  EXPECT_EQ(app.modeTab, 2);
  app.toneText = "WRITTEN";
  app.WritePrefs();
  AppObject again;
  again.ReadPrefs();
  EXPECT_EQ(again.toneText, "PROGRAM FOLDER");  // still the program folder's file
  Fields written;
  written.modeTab = 2;
  written.toneText = "WRITTEN";
  EXPECT_EQ(mirovox::test::ReadBytes(PrefsPath()), PrefsBytes(written));
  ProgramCopy::ChildPassed(kChildVariable);
}

TEST(PrefsLocalFile, LocalFileTakesPrecedence) {
  if (!ProgramCopy::ChildFolder(kChildVariable).empty()) GTEST_SKIP();
  ProgramCopy copy(kChildVariable);
  ASSERT_FALSE(copy.Folder().empty());
  Fields local;
  local.modeTab = 2;
  local.toneText = "PROGRAM FOLDER";
  const std::string localBytes = PrefsBytes(local);
  WriteFile(copy.Folder() / "Mirovox Prefs", localBytes);

  EXPECT_TRUE(copy.Run("PrefsLocalFileChild.*"));
  EXPECT_EQ(mirovox::test::ReadBytes(copy.Folder() / "Mirovox Prefs"), localBytes)
      << "the program folder's file is never written";
}

}  // namespace
