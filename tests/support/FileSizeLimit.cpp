/*
 * Lowers only the soft RLIMIT_FSIZE, keeping the hard limit so the destructor can raise it again,
 * and ignores SIGXFSZ until then.
 */
#include "support/FileSizeLimit.h"

#include <csignal>
#include <stdexcept>

namespace mirovox::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("cannot read the file size limit");
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved_;
  small.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &small) != 0) {
    // A throwing constructor runs no destructor, so the handler is put back here.
    std::signal(SIGXFSZ, savedHandler_);
    throw std::runtime_error("cannot set the file size limit");
  }
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}

}  // namespace mirovox::test
