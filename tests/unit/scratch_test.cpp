// The tests' scratch folders: a test program that cannot make a folder of its
// own stops at once and leaves the system's temporary folder as it found it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/Scratch.h"
#include "support/Wav.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs this program again, running none of its tests, with `tmp` as TMPDIR,
// mkdtemp failing and standard error going to `log`; returns its wait status.
int RunWithoutMkdtemp(const fs::path& tmp, const fs::path& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("TMPDIR=", 0) != 0 && entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
      env.push_back(entry);
  }
  env.push_back("TMPDIR=" + tmp.string());
  env.push_back(std::string("LD_PRELOAD=") + MIROVOX_FAIL_MKDTEMP);
  // The sanitizers' runtime wants to be loaded first; here it cannot be.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::string program = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=-*";
  char* argv[] = {program.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return status;
}

TEST(ScratchFolders, ProgramThatCannotMakeItsFolderStopsAndTouchesNothing) {
  const fs::path tmp = mirovox::test::UseScratchFolders() / "system temporary folder";
  fs::create_directories(tmp / "someone's folder");
  std::ofstream(tmp / "someone's file") << "kept";
  const fs::path log = mirovox::test::UseScratchFolders() / "child-stderr.txt";

  const int status = RunWithoutMkdtemp(tmp, log);
  ASSERT_NE(status, -1) << "the program could not be run";
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_NE(WEXITSTATUS(status), 0);

  ASSERT_TRUE(fs::is_directory(tmp)) << "the temporary folder itself was removed";
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(tmp)) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"someone's file", "someone's folder"}));
  EXPECT_TRUE(fs::is_directory(tmp / "someone's folder"));
  EXPECT_EQ(mirovox::test::ReadBytes(tmp / "someone's file"), "kept");
  EXPECT_EQ(mirovox::test::ReadBytes(log), "Mirovox tests: no scratch folder could be made in '" + tmp.string() +
                                               "': No space left on device; stopping\n");
}

}  // namespace
