#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace platform {

// A resizable block of bytes. Stores put values at byte offsets in
// little-endian order; setting the size keeps the bytes below the smaller of
// the old and the new size. Offsets are the caller's to keep inside Size().
//
// Setting the size within the block's capacity moves no memory and clears
// nothing: bytes past the old size are whatever the block held there before
// (zero when first allocated), so cutting a block and setting it back costs
// nothing.
class MemoryBlock {
 public:
  explicit MemoryBlock(std::size_t size = 0);

  std::size_t Size() const { return size_; }
  void SetSize(std::size_t size);

  // Signed 16-bit value at a byte offset, low byte first.
  void Short(std::size_t offset, int16_t value) {
    uint8_t* p = data_.get() + offset;
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  int16_t Short(std::size_t offset) const {
    const uint8_t* p = data_.get() + offset;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }

  // 32-bit IEEE float at a byte offset, in the machine's byte order.
  void SingleValue(std::size_t offset, float value) { std::memcpy(data_.get() + offset, &value, sizeof value); }
  float SingleValue(std::size_t offset) const {
    float value;
    std::memcpy(&value, data_.get() + offset, sizeof value);
    return value;
  }

  // The bytes from offset to offset + length, as a byte string. The range is
  // cut to the block.
  std::string StringValue(std::size_t offset, std::size_t length) const;

  uint8_t* Data() { return data_.get(); }
  const uint8_t* Data() const { return data_.get(); }

 private:
  void Reallocate(std::size_t capacity);

  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  using Bytes = std::unique_ptr<uint8_t[], Free>;
  Bytes data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

inline std::shared_ptr<MemoryBlock> NewMemoryBlock(std::size_t size) { return std::make_shared<MemoryBlock>(size); }

}  // namespace platform
