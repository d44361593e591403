#include "platform/BinaryStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>

namespace platform {

namespace {

constexpr std::size_t kBufferLimit = 64 * 1024;

bool WriteAll(int fd, const char* data, std::size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

int CreateFile(const std::string& path, int extraFlags, mode_t mode = 0644) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | extraFlags, mode);
}

// True when `path` names the file open at `fd` itself (not a link, nor a
// file put at that name since), so removing it by name removes that file.
bool NamesOpenFile(const std::string& path, int fd) {
  struct stat atPath {}, open {};
  return ::lstat(path.c_str(), &atPath) == 0 && ::fstat(fd, &open) == 0 && atPath.st_dev == open.st_dev &&
         atPath.st_ino == open.st_ino;
}

}  // namespace

std::shared_ptr<BinaryStream> BinaryStream::OpenForReading(const std::string& path, int* error, std::size_t limit) {
  auto fail = [error](int reason) -> std::shared_ptr<BinaryStream> {
    if (error) *error = reason;
    return nullptr;
  };
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it has no
  // effect on a regular file, and anything else is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int reason = errno;
    ::close(fd);
    return fail(reason);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  std::shared_ptr<BinaryStream> s(new BinaryStream);
  // The size is only a hint (the file may grow or shrink while it is read),
  // and never more than was asked for: a huge or sparse file costs no more
  // memory than its first `limit` bytes.
  if (st.st_size > 0) s->content_.reserve(static_cast<std::size_t>(std::min<uintmax_t>(st.st_size, limit)));
  char chunk[65536];
  while (s->content_.size() < limit) {
    ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, limit - s->content_.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A file that cannot be read to its end (an I/O error) is refused
      // rather than handed out cut short.
      int reason = errno;
      ::close(fd);
      return fail(reason);
    }
    if (n == 0) break;
    s->content_.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return s;
}

std::shared_ptr<BinaryStream> BinaryStream::CreateForWriting(const std::string& path, int* error) {
  // The old file goes and a new one takes its name: whatever stands at the
  // name (a link, a file someone else holds open or linked elsewhere) is
  // never written through, and a sound still loaded from the old file keeps
  // what it loaded.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    if (error) *error = errno;
    return nullptr;
  }
  int fd = CreateFile(path, O_EXCL);
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  std::shared_ptr<BinaryStream> s(new BinaryStream);
  s->fd_ = fd;
  s->writing_ = true;
  s->finalPath_ = path;
  return s;
}

std::shared_ptr<BinaryStream> BinaryStream::CreateReplacing(const std::string& path, int* error) {
  // The new file takes the place of the old one, and so its permissions: a
  // file its owner made private stays private. It is made private at first,
  // before any byte is written, then given the old file's rights. Without an
  // old file it gets the rights of any new file.
  struct stat old {};
  const bool replaces = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string work = path + ".new-" + std::to_string(random() % 1000000u);
    int fd = CreateFile(work, O_EXCL, replaces ? 0600 : 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      if (error) *error = errno;
      return nullptr;
    }
    // Where the rights cannot be set (a file system without them), the file
    // is saved all the same, owner-only at worst.
    if (replaces) (void)::fchmod(fd, old.st_mode & 0777);
    std::shared_ptr<BinaryStream> s(new BinaryStream);
    s->fd_ = fd;
    s->writing_ = true;
    s->finalPath_ = path;
    s->workPath_ = work;
    return s;
  }
  if (error) *error = EEXIST;
  return nullptr;
}

BinaryStream::~BinaryStream() { Close(); }

uint64_t BinaryStream::Length() const {
  if (!writing_) return content_.size();
  struct stat st {};
  uint64_t onDisk = (fd_ >= 0 && ::fstat(fd_, &st) == 0) ? static_cast<uint64_t>(st.st_size) : 0;
  uint64_t buffered = bufferStart_ + pending_.size();
  return onDisk > buffered ? onDisk : buffered;
}

bool BinaryStream::EndOfFile() const { return !writing_ && position_ >= content_.size(); }

void BinaryStream::SetPosition(uint64_t position) {
  if (writing_ && position != bufferStart_ + pending_.size()) {
    Flush();
    bufferStart_ = position;
  }
  position_ = position;
}

void BinaryStream::Fail(int reason) {
  if (error_ == 0) error_ = reason != 0 ? reason : EIO;
  failed_ = true;
}

bool BinaryStream::Flush() {
  if (fd_ < 0 || pending_.empty()) return !failed_;
  if (!WriteAll(fd_, pending_.data(), pending_.size(), bufferStart_)) Fail(errno);
  bufferStart_ += pending_.size();
  pending_.clear();
  return !failed_;
}

void BinaryStream::Write(const void* data, std::size_t size) {
  if (!writing_ || fd_ < 0) {
    Fail(EBADF);
    return;
  }
  const char* bytes = static_cast<const char*>(data);
  if (pending_.size() + size > kBufferLimit) {
    Flush();
    if (size > kBufferLimit) {
      if (!WriteAll(fd_, bytes, size, bufferStart_)) Fail(errno);
      bufferStart_ += size;
      position_ = bufferStart_;
      return;
    }
  }
  pending_.append(bytes, size);
  position_ += size;
}

void BinaryStream::Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

void BinaryStream::WriteByte(int32_t value) {
  char byte = static_cast<char>(value & 0xFF);
  Write(&byte, 1);
}

void BinaryStream::WriteLong(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                   static_cast<char>(v)};
  Write(bytes, 4);
}

void BinaryStream::WritePString(const std::string& text) {
  std::size_t n = text.size() > 255 ? 255 : text.size();
  WriteByte(static_cast<int32_t>(n));
  Write(text.data(), n);
}

uint8_t BinaryStream::ReadByte() {
  if (writing_ || position_ >= content_.size()) {
    failed_ = true;
    return 0;
  }
  return static_cast<uint8_t>(content_[position_++]);
}

int32_t BinaryStream::ReadLong() {
  if (writing_ || content_.size() < 4 || position_ > content_.size() - 4) {
    position_ = content_.size();
    failed_ = true;
    return 0;
  }
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(content_[position_++]);
  return static_cast<int32_t>(v);
}

std::string BinaryStream::Read(std::size_t count) {
  if (writing_) {
    failed_ = true;
    return {};
  }
  std::size_t available = position_ < content_.size() ? content_.size() - position_ : 0;
  if (count > available) {
    failed_ = true;
    count = available;
  }
  std::string out = content_.substr(position_, count);
  position_ += count;
  return out;
}

std::string BinaryStream::ReadPString() {
  if (EndOfFile()) {
    failed_ = true;
    return {};
  }
  return Read(ReadByte());
}

bool BinaryStream::Close() {
  if (fd_ < 0) return !failed_;
  Flush();
  if (!workPath_.empty() && ::fsync(fd_) != 0) Fail(errno);
  // A file that failed is removed by its name, but only while the name is
  // still this file's: another writer (another copy of the program in the
  // same folder) may have put a whole file of its own there since.
  const std::string& name = workPath_.empty() ? finalPath_ : workPath_;
  const bool nameIsOurs = !name.empty() && NamesOpenFile(name, fd_);
  if (::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  if (!workPath_.empty()) {
    if (failed_ || ::rename(workPath_.c_str(), finalPath_.c_str()) != 0) {
      if (!failed_) Fail(errno);
      if (nameIsOurs) ::unlink(workPath_.c_str());
    }
    workPath_.clear();
  } else if (failed_ && nameIsOurs) {
    // A file cut short (a full disk) is no file at all: left behind, it
    // would claim to hold what it does not.
    ::unlink(finalPath_.c_str());
  }
  finalPath_.clear();
  return !failed_;
}

}  // namespace platform
