#pragma once

#include <linux/capability.h>

namespace mirovox::test {

// While one lives, the calling thread goes without the rights that let root
// read, write and search any file, so a file or folder closed to its owner is
// closed to this thread too. Capabilities belong to a thread, and the program
// reads and writes its files on the thread that runs its main routine: this
// one. They stay permitted, so they are raised again at the end.
class WithoutReadOverride {
 public:
  WithoutReadOverride();
  ~WithoutReadOverride();
  WithoutReadOverride(const WithoutReadOverride&) = delete;
  WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool lowered_ = false;
};

}  // namespace mirovox::test
