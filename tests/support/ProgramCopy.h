#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mirovox::test {

// A copy of the running test program in a new folder of its own, for tests
// that need the program's own folder (the folder of /proc/self/exe) to
// themselves: the build puts every test program in one folder. The copy runs
// one child test, which does the work only when the environment variable
// names its folder. The folder and what is in it go with this object.
class ProgramCopy {
 public:
  // Copies the program; Folder() is empty when that failed.
  explicit ProgramCopy(std::string variable);
  ~ProgramCopy();
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }

  // Runs the copy's tests that match `filter`, with the variable set to the
  // folder. Succeeds when the copy exited with status 0 and a child test
  // reported with ChildPassed that its checks ran and passed.
  ::testing::AssertionResult Run(const std::string& filter) const;

  // In a child test: the folder given through `variable`, or an empty path
  // when this process is not such a child.
  static std::filesystem::path ChildFolder(const char* variable);
  // In a child test, after its checks: tells the parent that they ran and
  // passed (nothing when one failed).
  static void ChildPassed(const char* variable);

 private:
  std::string variable_;
  std::filesystem::path folder_;
  std::filesystem::path program_;
};

}  // namespace mirovox::test
