#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A binary file open for writing or for reading. Writes are buffered and go
// to the file at Close (or when the stream is released). Integers written or
// read with WriteLong/ReadLong are 32-bit big-endian; strings with
// WritePString/ReadPString carry a one-byte length in front.
class BinaryStream {
 public:
  ~BinaryStream();
  BinaryStream(const BinaryStream&) = delete;
  BinaryStream& operator=(const BinaryStream&) = delete;

  // Opens an existing regular file for reading and reads it whole, or its
  // first `limit` bytes when it is longer: the rest reads as past the end.
  // None when it cannot be opened, is not a regular file (a folder, a FIFO,
  // a device) or cannot be read. Then `error`, when given, receives the
  // reason as an errno value: EISDIR for a folder, EINVAL for anything else
  // that is not a regular file.
  static std::shared_ptr<BinaryStream> OpenForReading(const std::string& path, int* error = nullptr,
                                                      std::size_t limit = SIZE_MAX);
  // Creates a new, empty file for writing in place of any file of that name,
  // without following a link at that name; none when it cannot be created,
  // with the reason in `error`, when given, as an errno value. When a write
  // fails, Close removes the file rather than leave it written in part, as
  // long as the name is still this file's (no other writer has put a file
  // of its own there since).
  static std::shared_ptr<BinaryStream> CreateForWriting(const std::string& path, int* error = nullptr);
  // Writes to a new file beside `path`; Close moves it over `path` only when
  // every byte was written, so an old file at `path` stays whole otherwise.
  // The new file has the old file's permissions (any new file's when there
  // is none). None when the new file cannot be created, with the reason in
  // `error`.
  static std::shared_ptr<BinaryStream> CreateReplacing(const std::string& path, int* error = nullptr);

  uint64_t Position() const { return position_; }
  void SetPosition(uint64_t position);
  uint64_t Length() const;
  bool EndOfFile() const;
  // True once a write failed, or a read ran past the end of the file.
  bool Failed() const { return failed_; }
  // Why the first write, flush, close or rename of a written file failed, as
  // an errno value; 0 while none has.
  int Error() const { return error_; }

  void WriteByte(int32_t value);
  void Write(const std::string& bytes);
  void Write(const void* data, std::size_t size);
  void WriteLong(int32_t value);
  void WritePString(const std::string& text);

  // Reads past the end give 0, or the empty string, and set Failed().
  uint8_t ReadByte();
  int32_t ReadLong();
  std::string ReadPString();
  std::string Read(std::size_t count);

  // Flushes and closes; true when every write reached the file.
  bool Close();

 private:
  BinaryStream() = default;
  bool Flush();
  // Marks the stream failed for the system's reason `reason`; the first
  // reason is kept.
  void Fail(int reason);

  int fd_ = -1;
  bool writing_ = false;
  bool failed_ = false;
  int error_ = 0;
  uint64_t position_ = 0;
  // Writing: bytes not yet written, starting at file offset bufferStart_.
  std::string pending_;
  uint64_t bufferStart_ = 0;
  // Reading: the whole file, or as much of it as was asked for.
  std::string content_;
  // Creating: the file's name, removed at Close when a write failed.
  // Replacing: the final name, and the name written to until Close.
  std::string finalPath_;
  std::string workPath_;
};

}  // namespace platform
