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
// The longest file this program writes is 1,204 bytes (the prefix, and three
// strings of 255 bytes). No more than this is read of any file, so a huge or
// sparse file costs no memory to speak of; what lies beyond reads as the end
// of the file.
constexpr std::size_t kReadLimit = 64 * 1024;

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

// The file a write to `path` lands on when links are followed: `path` itself
// when it is no link, else the end of its chain of links, which need not
// exist. A relative target counts from the folder that holds the link.
// False, with the reason as an errno value, when a link cannot be read or the
// chain is longer than the system itself would follow (a loop).
bool FollowLinks(std::filesystem::path& path, int& error) {
  constexpr int kMaxLinks = 40;
  for (int links = 0; links <= kMaxLinks; ++links) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return true;
    std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) {
      error = ec.value();
      return false;
    }
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  error = ELOOP;
  return false;
}

// One line on standard error: the settings did not reach `path`, and why;
// `more`, when given, follows the system's reason in brackets.
void ReportNotSaved(const std::filesystem::path& path, int error, const char* more = nullptr) {
  std::string report = "Mirovox: settings not saved to '" + path.string() +
                       "': " + std::generic_category().message(error != 0 ? error : EIO);
  if (more) report += std::string(" (") + more + ")";
  platform::ReportError(report.c_str());
}

// The settings file in the user's preferences folder; none without a
// preferences folder.
std::shared_ptr<platform::FolderItem> PrefsFileInPreferencesFolder() {
  auto folder = platform::SpecialFolder::Preferences();
  return folder ? folder->Child(kPrefsName) : nullptr;
}

// Whether a failed open of the settings file means that something stands at
// its name that may hold the user's settings: anything but "not there" (a
// link to nothing, or a path through something that is no folder).
bool StandsThere(int error) { return error != ENOENT && error != ENOTDIR; }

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

  // The file in the program's own folder is read in place of the one in the
  // preferences folder, but only when it is there and opens as a file for
  // reading: a link to nothing, a folder or a file that cannot be read there
  // is no settings file. A file in the preferences folder that is there but
  // cannot be read leaves the defaults in force; it is noted, also when the
  // file beside the program is read instead, so that WritePrefs leaves it
  // alone even if it can be read by then.
  prefsUnreadableError_ = 0;
  std::shared_ptr<platform::BinaryStream> s;
  auto local = platform::GetFolderItem(kPrefsName, 0);
  if (local && local->Exists()) s = local->OpenAsBinaryFile(false, nullptr, kReadLimit);
  if (auto file = PrefsFileInPreferencesFolder(); file && file->Exists()) {
    int error = 0;
    auto own = file->OpenAsBinaryFile(false, &error, kReadLimit);
    if (!own && StandsThere(error)) prefsUnreadableError_ = error != 0 ? error : EIO;
    if (!s) s = own;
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
  auto file = PrefsFileInPreferencesFolder();
  if (!file) {
    platform::ReportError("Mirovox: settings not saved: there is no preferences folder (HOME is not set)");
    return;
  }
  // Whatever stands at the settings file's name, followed through links,
  // and could not be opened for reading (no permission, a read error, a
  // folder, a loop of links) may hold the user's settings, which must not be
  // replaced by settings the user never saw as theirs: so a file that could
  // not be read at start, whatever it has become since, and one that cannot
  // be read now. A file that opens is replaced; one that is not there (a
  // link to nothing, or through something that is no folder) is made.
  if (prefsUnreadableError_ != 0) {
    ReportNotSaved(file->Path(), prefsUnreadableError_, "it could not be read at start; it is left as it is");
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(file->Path().parent_path(), ec);
  if (ec) {
    ReportNotSaved(file->Path(), ec.value());
    return;
  }
  int error = 0;
  if (!file->OpenAsBinaryFile(false, &error, kReadLimit) && StandsThere(error)) {
    ReportNotSaved(file->Path(), error, "it could not be read at quit; it is left as it is");
    return;
  }
  // A link at the name is written through: the settings go where the user's
  // link points, and the link stays as it is.
  std::filesystem::path target = file->Path();
  if (!FollowLinks(target, error)) {
    ReportNotSaved(target, error);
    return;
  }
  // The settings go to a new file beside the old one, which takes the old
  // one's place only once every byte is written; when anything fails on the
  // way, the old file stays as it was.
  auto s = platform::FolderItem(target).CreateBinaryFileReplacing(kPrefsFileType, &error);
  if (!s) {
    ReportNotSaved(target, error);
    return;
  }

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
  if (!s->Close()) ReportNotSaved(target, s->Error());
}

}  // namespace mirovox
