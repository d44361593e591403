#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace mirovox {

class BufferGuard;

// A place in the queue for the sample buffer, taken when a call is asked for
// (a button press) and redeemed when the call is rendered, so calls get the
// buffer in the order they were asked for. A ticket dropped unused gives its
// turn up.
class BufferTicket {
 public:
  BufferTicket() = default;
  BufferTicket(BufferTicket&& other) noexcept : guard_(other.guard_), number_(other.number_) { other.guard_ = nullptr; }
  BufferTicket& operator=(BufferTicket&& other) noexcept;
  BufferTicket(const BufferTicket&) = delete;
  BufferTicket& operator=(const BufferTicket&) = delete;
  ~BufferTicket();

  bool Valid() const { return guard_ != nullptr; }

 private:
  friend class BufferGuard;
  friend class BufferHold;
  BufferTicket(BufferGuard* guard, uint64_t number) : guard_(guard), number_(number) {}
  BufferGuard* guard_ = nullptr;
  uint64_t number_ = 0;
};

// Holds the sample buffer for one call: from the call's first append through
// its play or write. Waits for its turn when constructed, gives the buffer to
// the next in line when destroyed.
class BufferHold {
 public:
  explicit BufferHold(BufferTicket ticket);
  explicit BufferHold(BufferGuard& guard);
  ~BufferHold();
  BufferHold(const BufferHold&) = delete;
  BufferHold& operator=(const BufferHold&) = delete;

 private:
  BufferGuard* guard_ = nullptr;
};

// One call in the sample buffer at a time, first come first served. The
// cost is one lock per call, nothing per sample.
class BufferGuard {
 public:
  // Takes the next place in the queue without waiting.
  BufferTicket Reserve();

 private:
  friend class BufferTicket;
  friend class BufferHold;
  void WaitForTurn(uint64_t number);
  void Finish(uint64_t number);   // the holder of `number` is done
  void Abandon(uint64_t number);  // `number` will never be used

  std::mutex mutex_;
  std::condition_variable turn_;
  uint64_t nextTicket_ = 0;
  uint64_t serving_ = 0;
  std::set<uint64_t> abandoned_;
};

}  // namespace mirovox
