#include "support/Scratch.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace mirovox::test {

std::filesystem::path UseScratchFolders() {
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "mirovox-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    std::filesystem::path dir = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "config");
    ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    // The folder goes when the process that made it ends; a child forked
    // by a death test leaves it to its parent.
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

}  // namespace mirovox::test
