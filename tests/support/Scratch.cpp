#include "support/Scratch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace mirovox::test {

namespace {

// Stops the process at once: no folder of its own means nowhere it may write
// or clean up, and running on would put the tests' files among the system's.
[[noreturn]] void StopWithoutScratchFolder(const std::string& where, const std::string& why) {
  std::fprintf(stderr, "Mirovox tests: no scratch folder could be made in '%s': %s; stopping\n", where.c_str(),
               why.c_str());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

}  // namespace

std::filesystem::path UseScratchFolders() {
  static const std::filesystem::path root = [] {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) {
      const char* tmp = std::getenv("TMPDIR");
      StopWithoutScratchFolder(tmp ? tmp : "/tmp", ec.message());
    }
    std::string pattern = (base / "mirovox-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      const int reason = errno;
      StopWithoutScratchFolder(base.string(), std::strerror(reason));
    }
    const std::filesystem::path dir(pattern);
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "config");
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // The folder goes when the process that made it ends; a child forked
    // by a death test leaves it to its parent. Only this folder, made here,
    // is ever removed.
    static const pid_t owner = ::getpid();
    static std::filesystem::path folder;
    folder = dir;
    std::atexit([] {
      if (::getpid() != owner) return;
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return dir;
  }();
  return root;
}

std::size_t EntryCount(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

}  // namespace mirovox::test
