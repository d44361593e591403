#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class BinaryStream;
class Sound;

// A file or folder by its path; it need not exist.
class FolderItem {
 public:
  explicit FolderItem(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& Path() const { return path_; }
  std::string Name() const { return path_.filename().string(); }
  bool Exists() const;

  // The item of that name inside this folder, or none when the name is not a
  // plain file name (empty, ".", "..", or holding a slash).
  std::shared_ptr<FolderItem> Child(const std::string& name) const;

  // A new, empty binary file in place of an existing one; none when it
  // cannot be created, with the reason in `error`, when given, as an errno
  // value. A link at this name is not followed. A file that cannot be written
  // whole is removed when the stream closes. The file-type name has no
  // meaning on this platform.
  std::shared_ptr<BinaryStream> CreateBinaryFile(const std::string& fileType, int* error = nullptr) const;
  // As CreateBinaryFile, but the old file is replaced only once the new one
  // is completely written and closed.
  std::shared_ptr<BinaryStream> CreateBinaryFileReplacing(const std::string& fileType, int* error = nullptr) const;
  // The file opened for reading (the platform has no shared read-write mode
  // here, so `readWrite` must be false); none when it cannot be opened as a
  // regular file and read, with the reason in `error` as for
  // BinaryStream::OpenForReading. No more than the first `limit` bytes are
  // read.
  std::shared_ptr<BinaryStream> OpenAsBinaryFile(bool readWrite = false, int* error = nullptr,
                                                 std::size_t limit = SIZE_MAX) const;
  // The file as a playable sound; none when it is not a 16-bit PCM WAV file.
  std::shared_ptr<Sound> OpenAsSound() const;

 private:
  std::filesystem::path path_;
};

// A FolderItem made from a path. Path mode 0 takes a bare name as a file in
// the application's default folder.
std::shared_ptr<FolderItem> GetFolderItem(const std::string& path, int pathMode = 0);

namespace SpecialFolder {
// Where the program's temporary folder is, whether or not it can be made.
std::filesystem::path TemporaryPath();
// The program's temporary folder: a folder of this user alone under the
// system's temporary folder, created with owner-only rights. None when it
// cannot be made, or not made safe (it is a link, or belongs to someone
// else), with the reason in `error`, when given, as an errno value: ELOOP for
// a link, ENOTDIR for anything else that is not a folder, EPERM for a folder
// of someone else.
std::shared_ptr<FolderItem> Temporary(int* error = nullptr);
// The user's preferences folder: $XDG_CONFIG_HOME, else ~/.config.
std::shared_ptr<FolderItem> Preferences();
// The folder of the running program.
std::shared_ptr<FolderItem> ApplicationDefault();
}  // namespace SpecialFolder

}  // namespace platform
