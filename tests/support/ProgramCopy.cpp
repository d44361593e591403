/*
 * Copies the running test binary into a new temporary folder, runs that copy with a gtest filter
 * and an environment variable naming the folder, and counts the run as passed only when it exits
 * with 0 and the child has written a marker file there through ChildPassed. The destructor removes
 * the folder and everything in it.
 */
#include "support/ProgramCopy.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

namespace mirovox::test {

namespace fs = std::filesystem;

namespace {
constexpr const char* kPassedName = "child-passed";
}  // namespace

ProgramCopy::ProgramCopy(std::string variable) : variable_(std::move(variable)) {
  std::error_code ec;
  // When the program's own path cannot be read, folder_ and program_ stay empty, so every later
  // Run fails.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return;
  std::string pattern = (fs::temp_directory_path() / "mirovox-copy-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the name of the folder it made.
  if (!::mkdtemp(pattern.data())) return;
  const fs::path program = fs::path(pattern) / self.filename();
  if (!fs::copy_file(self, program, ec)) {
    // A failed copy removes the new folder, so nothing is left behind.
    fs::remove_all(pattern, ec);
    return;
  }
  folder_ = pattern;
  program_ = program;
}

ProgramCopy::~ProgramCopy() {
  if (folder_.empty()) return;
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

::testing::AssertionResult ProgramCopy::Run(const std::string& filter) const {
  if (program_.empty()) return ::testing::AssertionFailure() << "the test program could not be copied";
  std::error_code ec;
  // A marker left by an earlier Run is removed first, so only this run's child can make the check
  // pass.
  fs::remove(folder_ / kPassedName, ec);
  std::string variable = variable_ + "=" + folder_.string();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(variable.data());
  env.push_back(nullptr);
  std::string program = program_.string();
  std::string filterArgument = "--gtest_filter=" + filter;
  char* argv[] = {program.data(), filterArgument.data(), nullptr};
  pid_t pid = 0;
  int err = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data());
  if (err != 0) return ::testing::AssertionFailure() << "the copy could not be started: " << std::strerror(err);
  int status = 0;
  // waitpid is retried when a signal interrupts it; any other error ends the wait.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return ::testing::AssertionFailure() << "waiting for the copy failed";
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return ::testing::AssertionFailure() << "the child's checks failed (wait status " << status << ")";
  }
  // An exit of 0 alone does not show that the child test ran, because a filter matching no test
  // also exits with 0.
  if (!fs::exists(folder_ / kPassedName)) return ::testing::AssertionFailure() << "the child's checks did not run";
  return ::testing::AssertionSuccess();
}

fs::path ProgramCopy::ChildFolder(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? fs::path(value) : fs::path();
}

void ProgramCopy::ChildPassed(const char* variable) {
  const fs::path folder = ChildFolder(variable);
  // Nothing is written outside a child process or once the current test has failed.
  if (folder.empty() || ::testing::Test::HasFailure()) return;
  std::ofstream(folder / kPassedName).flush();
}

}  // namespace mirovox::test
