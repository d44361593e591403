#include <gtest/gtest.h>

#include "support/Scratch.h"

int main(int argc, char** argv) {
  // Every test process writes its temporary and preferences files into
  // folders of its own, so tests can run side by side.
  mirovox::test::UseScratchFolders();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
