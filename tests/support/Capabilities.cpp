/*
 * Lowers the calling thread's effective file-access override capabilities through raw capget and
 * capset calls, keeping the sets read first so the destructor can put them back.
 */
#include "support/Capabilities.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

namespace mirovox::test {

WithoutReadOverride::WithoutReadOverride() {
  if (::geteuid() != 0) return;
  if (::syscall(SYS_capget, &header_, saved_) != 0) return;
  __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
  }
  // Only a successful capset is undone later; for a non-root user or a failed capget nothing was
  // changed.
  lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
}

WithoutReadOverride::~WithoutReadOverride() {
  if (lowered_) ::syscall(SYS_capset, &header_, saved_);
}

}  // namespace mirovox::test
