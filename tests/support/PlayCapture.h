#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace mirovox::test {

// Records every sound handed to the platform's player while it lives (from
// any thread, also without a sound device), as the player's float samples
// scaled back to 16-bit values. Only one may live at a time, and it must
// outlive every play in progress (wait for the threads that play first).
class PlayCapture {
 public:
  PlayCapture();
  ~PlayCapture();
  PlayCapture(const PlayCapture&) = delete;
  PlayCapture& operator=(const PlayCapture&) = delete;

  // The sounds played so far, in the order they were played.
  std::vector<std::vector<float>> Sounds() const;
  std::size_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::vector<float>> sounds_;
};

}  // namespace mirovox::test
