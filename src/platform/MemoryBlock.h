#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A resizable block of bytes. Stores put values at byte offsets in
// little-endian order; setting the size keeps the bytes below the smaller of
// the old and the new size. Offsets are the caller's to keep inside Size().
class MemoryBlock {
 public:
  explicit MemoryBlock(std::size_t size = 0) : bytes_(size) {}

  std::size_t Size() const { return bytes_.size(); }
  void SetSize(std::size_t size);

  // Signed 16-bit value at a byte offset, low byte first.
  void Short(std::size_t offset, int16_t value) {
    uint8_t* p = bytes_.data() + offset;
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
  }
  int16_t Short(std::size_t offset) const {
    const uint8_t* p = bytes_.data() + offset;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }

  // 32-bit IEEE float at a byte offset, in the machine's byte order.
  void SingleValue(std::size_t offset, float value) { std::memcpy(bytes_.data() + offset, &value, sizeof value); }
  float SingleValue(std::size_t offset) const {
    float value;
    std::memcpy(&value, bytes_.data() + offset, sizeof value);
    return value;
  }

  // The bytes from offset to offset + length, as a byte string. The range is
  // cut to the block.
  std::string StringValue(std::size_t offset, std::size_t length) const;

  uint8_t* Data() { return bytes_.data(); }
  const uint8_t* Data() const { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
};

inline std::shared_ptr<MemoryBlock> NewMemoryBlock(std::size_t size) { return std::make_shared<MemoryBlock>(size); }

}  // namespace platform
