/*
 * Wraps a file-system path and hands file work to BinaryStream and Sound, passing them the path as
 * a string. GetFolderItem resolves relative paths against the running program's folder.
 * SpecialFolder finds the per-user temporary, preferences and program folders. Temporary creates
 * its folder and checks that it belongs to this user alone before returning it.
 */
#include "platform/FolderItem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/BinaryStream.h"
#include "platform/Sound.h"

namespace platform {

namespace fs = std::filesystem;

bool FolderItem::Exists() const {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as existing. Any error
  // leaves the status "not found", which reads as false.
  return fs::exists(fs::symlink_status(path_, ec));
}

std::shared_ptr<FolderItem> FolderItem::Child(const std::string& name) const {
  // These names would step outside the folder or reach a deeper folder, so they are refused.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return nullptr;
  return std::make_shared<FolderItem>(path_ / name);
}

// The file-type name is ignored, and only the item's own path is used.
std::shared_ptr<BinaryStream> FolderItem::CreateBinaryFile(const std::string&, int* error) const {
  return BinaryStream::CreateForWriting(path_.string(), error);
}

std::shared_ptr<BinaryStream> FolderItem::CreateBinaryFileReplacing(const std::string&, int* error) const {
  return BinaryStream::CreateReplacing(path_.string(), error);
}

std::shared_ptr<BinaryStream> FolderItem::OpenAsBinaryFile(bool readWrite, int* error, std::size_t limit) const {
  // Write access is refused with EINVAL before the file is touched.
  if (readWrite) {
    if (error) *error = EINVAL;
    return nullptr;
  }
  return BinaryStream::OpenForReading(path_.string(), error, limit);
}

std::shared_ptr<Sound> FolderItem::OpenAsSound() const { return Sound::FromFile(path_.string()); }

std::shared_ptr<FolderItem> GetFolderItem(const std::string& path, int pathMode) {
  // With mode 0 and the program in /opt/app, "a.wav" becomes /opt/app/a.wav. Without a base
  // folder, the relative path stays relative to the working directory.
  if (pathMode != 0 || path.empty()) return nullptr;
  fs::path p(path);
  if (p.is_absolute()) return std::make_shared<FolderItem>(p);
  auto base = SpecialFolder::ApplicationDefault();
  return std::make_shared<FolderItem>(base ? base->Path() / p : p);
}

namespace SpecialFolder {

namespace {

// 0 when `dir` is a real folder (not a link) of this user that no one else
// may enter, else why not as an errno value. A folder of ours with wider
// rights is narrowed.
int PrivateFolderProblem(const fs::path& dir) {
  struct stat st {};
  // lstat is used instead of stat so that a link is seen as a link, not as its target.
  if (::lstat(dir.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return ELOOP;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != ::geteuid()) return EPERM;
  // For example, mode 0755 gives 0755 & 077 = 055, which is not zero, so the folder is narrowed to
  // 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return errno;
  return 0;
}

}  // namespace

fs::path TemporaryPath() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = (tmp && *tmp) ? fs::path(tmp) : fs::path("/tmp");
  // The effective uid makes the name per user, for example a name ending in "-1000" under /tmp for
  // uid 1000 when TMPDIR is unset or empty.
  return base / ("mirovox-" + std::to_string(::geteuid()));
}

std::shared_ptr<FolderItem> Temporary(int* error) {
  const fs::path dir = TemporaryPath();
  int problem = 0;
  // EEXIST is accepted because an existing folder is then checked like a new one. The errno is
  // read straight after mkdir, before any other call can change it.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) problem = errno;
  else problem = PrivateFolderProblem(dir);
  if (problem != 0) {
    if (error) *error = problem;
    return nullptr;
  }
  return std::make_shared<FolderItem>(dir);
}

std::shared_ptr<FolderItem> Preferences() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and falls through to HOME.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return std::make_shared<FolderItem>(fs::path(xdg));
  const char* home = std::getenv("HOME");
  if (home && *home) return std::make_shared<FolderItem>(fs::path(home) / ".config");
  return nullptr;
}

std::shared_ptr<FolderItem> ApplicationDefault() {
  std::error_code ec;
  // This reads the Linux /proc link to the executable. On failure the working directory is used
  // instead, and if that also fails, the result is an item with an empty path.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::make_shared<FolderItem>(fs::current_path(ec));
  return std::make_shared<FolderItem>(exe.parent_path());
}

}  // namespace SpecialFolder

}  // namespace platform
