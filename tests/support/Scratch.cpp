#include "support/Scratch.h"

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
    return dir;
  }();
  return root;
}

}  // namespace mirovox::test
