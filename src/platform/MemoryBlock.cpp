#include "platform/MemoryBlock.h"

#include <algorithm>

namespace platform {

namespace {
// A block that once grew far beyond its usual size gives the memory back
// when it is set small again.
constexpr std::size_t kKeepCapacity = 16u * 1024u * 1024u;
}  // namespace

void MemoryBlock::SetSize(std::size_t size) {
  bytes_.resize(size);
  if (bytes_.capacity() > kKeepCapacity && size * 2 < bytes_.capacity()) bytes_.shrink_to_fit();
}

std::string MemoryBlock::StringValue(std::size_t offset, std::size_t length) const {
  if (offset >= bytes_.size()) return {};
  length = std::min(length, bytes_.size() - offset);
  return std::string(reinterpret_cast<const char*>(bytes_.data() + offset), length);
}

}  // namespace platform
