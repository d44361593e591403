#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mirovox::test {

// A WAV file as the tests see it: the header's fields and the samples.
struct WavFile {
  bool ok = false;          // a RIFF/WAVE file with a fmt and a data chunk
  uint16_t format = 0;      // 1: PCM
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;
  uint32_t dataSize = 0;    // as the header says
  std::vector<int16_t> samples;  // 16-bit samples (all channels interleaved)
};

// Reads a WAV file. A data size larger than the file (as a capture that was
// never closed may leave) is taken as "up to the end of the file".
WavFile ReadWav(const std::filesystem::path& path);

// The whole file as bytes.
std::string ReadBytes(const std::filesystem::path& path);

// The samples of the buffer of a rendered call, as 16-bit values.
std::vector<int16_t> SamplesOf(const uint8_t* data, std::size_t count);

}  // namespace mirovox::test
