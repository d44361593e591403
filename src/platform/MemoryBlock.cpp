#include "platform/MemoryBlock.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace platform {

namespace {
// A block that once grew far beyond this gives the memory back when it is
// set small again.
constexpr std::size_t kKeepCapacity = 16u * 1024u * 1024u;
}  // namespace

MemoryBlock::MemoryBlock(std::size_t size) { SetSize(size); }

void MemoryBlock::Reallocate(std::size_t capacity) {
  // Zeroed, so no byte of the block is ever uninitialised memory; calloc
  // leaves a large block's pages to the system to clear as they are used.
  Bytes fresh(static_cast<uint8_t*>(std::calloc(capacity, 1)));
  if (!fresh) throw std::bad_alloc();
  if (size_ > 0) std::memcpy(fresh.get(), data_.get(), std::min(size_, capacity));
  data_ = std::move(fresh);
  capacity_ = capacity;
}

void MemoryBlock::SetSize(std::size_t size) {
  if (size > capacity_) {
    // Grow geometrically, so a block that grows step by step copies its
    // content a few times, not once per step.
    Reallocate(std::max(size, capacity_ + capacity_ / 2));
  } else if (capacity_ > kKeepCapacity && size * 4 < capacity_) {
    Reallocate(std::max<std::size_t>(size, 1));
  }
  size_ = size;
}

std::string MemoryBlock::StringValue(std::size_t offset, std::size_t length) const {
  if (offset >= size_) return {};
  length = std::min(length, size_ - offset);
  return std::string(reinterpret_cast<const char*>(data_.get() + offset), length);
}

}  // namespace platform
