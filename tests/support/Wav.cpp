/*
 * Reads a RIFF/WAVE file by walking its chunks from byte 12: the "fmt " chunk fills in the format
 * fields, and the first "data" chunk is decoded as 16-bit little-endian samples, after which the
 * function returns. ok is set only when a format chunk came before the data.
 */
#include "support/Wav.h"

#include <fstream>
#include <iterator>

namespace mirovox::test {

namespace {
// The caller must make sure that bytes at through at + 3 lie inside b.
uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}
uint16_t Le16(const std::string& b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
}  // namespace

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

WavFile ReadWav(const std::filesystem::path& path) {
  WavFile w;
  std::string b = ReadBytes(path);
  // A file shorter than 12 bytes, or one without the RIFF and WAVE tags, gives w unchanged.
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return w;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    uint32_t size = Le32(b, at + 4);
    std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      w.format = Le16(b, body);
      w.channels = Le16(b, body + 2);
      w.sampleRate = Le32(b, body + 4);
      w.bitsPerSample = Le16(b, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      w.dataSize = size;
      std::size_t available = b.size() - body;
      // A size of 0, or one larger than the bytes that remain, takes everything up to the end of
      // the file; a size of 1000 with 600 bytes left yields 300 samples.
      std::size_t n = (size == 0 || size > available) ? available : size;
      w.samples = SamplesOf(reinterpret_cast<const uint8_t*>(b.data() + body), n / 2);
      w.ok = haveFormat;
      return w;
    }
    // Chunk bodies are padded to an even length, so a chunk with size 5 moves the reader 6 bytes
    // past its body start.
    at = body + size + (size & 1u);
  }
  return w;
}

std::vector<int16_t> SamplesOf(const uint8_t* data, std::size_t count) {
  std::vector<int16_t> s(count);
  for (std::size_t i = 0; i < count; ++i)
    s[i] = static_cast<int16_t>(static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
  return s;
}

}  // namespace mirovox::test
