#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/App.h"
#include "platform/Application.h"
#include "platform/BinaryStream.h"
#include "platform/FolderItem.h"
#include "platform/Yield.h"

namespace mirovox {

namespace {

constexpr const char* kPrefsName = "Mirovox Prefs";
constexpr const char* kPrefsFileType = "myprefs";
constexpr int kPrefixLongs = 100;
constexpr double kDefaultCenterFreq = 1785.0;

// A string as it fits behind a one-byte length: at most 255 bytes, cut
// before a UTF-8 character that would not fit whole.
std::string FitPString(const std::string& text) {
  if (text.size() <= 255) return text;
  std::size_t n = 255;
  // A continuation byte (10xxxxxx) at the cut belongs to a character that
  // starts before it; back off to that character's first byte. A UTF-8
  // character has at most three continuation bytes.
  for (int i = 0; i < 3 && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80; ++i) --n;
  return text.substr(0, n);
}

}  // namespace

void App::ReadPrefs() {
  modeTab = 0;
  tonePopupIndex = 0;
  toneText = "1 123 456 7890";
  codanType = 0;
  codanCall = 1234;
  codanOur = 5678;
  necodeCall = 1234;
  codanCenterFreq = kDefaultCenterFreq;
  necodeCalling = 56;

  prefsUnreadable_.clear();
  // The file in the program's own folder is read in place of the one in the
  // preferences folder, but only when it is there and opens as a file for
  // reading: a link to nothing, a folder or a file that cannot be read there
  // is no settings file.
  std::shared_ptr<platform::BinaryStream> s;
  auto local = platform::GetFolderItem(kPrefsName, 0);
  if (local && local->Exists()) s = local->OpenAsBinaryFile(false);
  if (!s) {
    auto folder = platform::SpecialFolder::Preferences();
    auto file = folder ? folder->Child(kPrefsName) : nullptr;
    if (file && file->Exists()) {
      int error = 0;
      s = file->OpenAsBinaryFile(false, &error);
      // A link to nothing is no file: the defaults hold, and quitting writes
      // the file as on a first start. Anything else that is there but cannot
      // be read may hold the user's settings, which quitting must not
      // replace with the defaults shown in their place.
      if (!s && error != ENOENT) {
        prefsUnreadable_ = "'" + file->Path().string() + "' could not be read at start (" +
                           std::generic_category().message(error != 0 ? error : EIO) + ")";
      }
    }
  }
  if (s) {
    // A short or damaged file must not stop the start: each field is taken
    // only when the file holds all of it; once the file runs out, every
    // field after that keeps its default. The stream reports a read past
    // the end through Failed(), which then stays set.
    auto readLong = [&s](int32_t& field) {
      int32_t value = s->ReadLong();
      if (!s->Failed()) field = value;
    };
    auto readString = [&s](std::string& field) {
      std::string value = s->ReadPString();
      if (!s->Failed()) field = value;
    };
    for (int i = 0; i < kPrefixLongs; ++i) {
      s->ReadLong();
      platform::Yield();
    }
    s->ReadPString();
    s->ReadPString();
    readLong(modeTab);
    readLong(tonePopupIndex);
    readString(toneText);
    readLong(codanType);
    readLong(codanCall);
    readLong(codanOur);
    readLong(necodeCall);
    s->ReadLong();  // reserved
    int32_t centerFreq = s->ReadLong();
    if (!s->Failed()) codanCenterFreq = static_cast<double>(centerFreq);
    readLong(necodeCalling);
  }

  if (!(codanCenterFreq > 0.0)) codanCenterFreq = kDefaultCenterFreq;
  if (!(5000.0 > codanCenterFreq)) codanCenterFreq = kDefaultCenterFreq;
}

void App::WritePrefs() {
  if (!prefsUnreadable_.empty()) {
    const std::string report = "Mirovox: settings not saved: " + prefsUnreadable_ + "; it is left as it is";
    platform::ReportError(report.c_str());
    return;
  }
  auto folder = platform::SpecialFolder::Preferences();
  if (!folder) return;
  std::error_code ec;
  std::filesystem::create_directories(folder->Path(), ec);
  auto file = folder->Child(kPrefsName);
  // The settings go to a new file beside the old one, which takes the old
  // one's place only once every byte is written; when anything fails on the
  // way, the old file stays as it was.
  auto s = file ? file->CreateBinaryFileReplacing(kPrefsFileType) : nullptr;
  if (!s) return;

  for (int i = 0; i < kPrefixLongs; ++i) {
    s->WriteLong(0);
    platform::Yield();
  }
  s->WritePString("");
  s->WritePString("");
  s->WriteLong(modeTab);
  s->WriteLong(tonePopupIndex);
  s->WritePString(FitPString(toneText));
  s->WriteLong(codanType);
  s->WriteLong(codanCall);
  s->WriteLong(codanOur);
  s->WriteLong(necodeCall);
  s->WriteLong(0);  // reserved
  s->WriteLong(TruncToInt32(codanCenterFreq));
  s->WriteLong(necodeCalling);
  // Close puts the new file in place only when every write succeeded, and
  // otherwise removes it; the settings have nowhere else to go, so a failed
  // write leaves the previous file in force for the next start.
  (void)s->Close();
}

}  // namespace mirovox
