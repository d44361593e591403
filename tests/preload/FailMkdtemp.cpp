// Loaded in front of the C library (LD_PRELOAD), makes every mkdtemp fail as
// on a full disk, so a program's handling of that can be tried for real.
#include <cerrno>

extern "C" char* mkdtemp(char*) {
  errno = ENOSPC;
  return nullptr;
}
