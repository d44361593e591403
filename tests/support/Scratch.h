#pragma once

#include <filesystem>

namespace mirovox::test {

// Points TMPDIR and XDG_CONFIG_HOME at a new folder of this process, so the
// program's temporary folder and preferences folder are the test's own.
// Returns that folder. Safe to call more than once: later calls return the
// same folder. When the folder cannot be made, the process stops at once
// with a line on standard error and a non-zero exit, and touches nothing.
std::filesystem::path UseScratchFolders();

}  // namespace mirovox::test
