#pragma once

#include <sys/resource.h>

namespace mirovox::test {

// While one lives, no file this process writes may grow past `bytes`: a write
// beyond that fails with EFBIG, part-way, as on a full disk. This holds for
// root too, where file rights cannot make a write fail. SIGXFSZ is ignored
// meanwhile, so the write fails instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit saved_ {};
  void (*savedHandler_)(int) = nullptr;
};

}  // namespace mirovox::test
