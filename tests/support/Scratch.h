#pragma once

#include <cstddef>
#include <filesystem>

namespace mirovox::test {

// Points TMPDIR and XDG_CONFIG_HOME at a new folder of this process, so the
// program's temporary folder and preferences folder are the test's own.
// Returns that folder. Safe to call more than once: later calls return the
// same folder. When the folder cannot be made, the process stops at once
// with a line on standard error and a non-zero exit, and touches nothing.
std::filesystem::path UseScratchFolders();

// How many entries a folder holds (files, folders, links, anything).
std::size_t EntryCount(const std::filesystem::path& folder);

}  // namespace mirovox::test
