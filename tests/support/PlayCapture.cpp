/*
 * Sets the platform player's play observer while the object lives and clears it on destruction,
 * storing each played sound under a mutex so that Sounds and Count may be read while other threads
 * play.
 */
#include "support/PlayCapture.h"

#include "platform/Sound.h"

namespace mirovox::test {

PlayCapture::PlayCapture() {
  platform::SoundPlayer::Instance().SetPlayObserver([this](const std::vector<float>& samples, int32_t) {
    std::vector<float> scaled(samples.size());
    // Multiplying by 32768 turns the player's -1..1 floats back to 16-bit scale, so 0.5 becomes
    // 16384.
    for (std::size_t i = 0; i < samples.size(); ++i) scaled[i] = samples[i] * 32768.0f;
    std::lock_guard<std::mutex> lock(mutex_);
    sounds_.push_back(std::move(scaled));
  });
}

PlayCapture::~PlayCapture() { platform::SoundPlayer::Instance().SetPlayObserver(nullptr); }

std::vector<std::vector<float>> PlayCapture::Sounds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sounds_;
}

std::size_t PlayCapture::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sounds_.size();
}

}  // namespace mirovox::test
