/*
 * Reserve hands out rising numbers. A BufferHold waits until serving_ reaches its number. Finish
 * or Abandon move serving_ on, skipping numbers already given up, and wake every waiter. All of
 * this state sits under one mutex.
 */
#include "audio/BufferGuard.h"

namespace mirovox {

BufferTicket& BufferTicket::operator=(BufferTicket&& other) noexcept {
  if (this != &other) {
    // The place held before the move is given up, so it cannot stall the queue.
    if (guard_) guard_->Abandon(number_);
    guard_ = other.guard_;
    number_ = other.number_;
    other.guard_ = nullptr;
  }
  return *this;
}

BufferTicket::~BufferTicket() {
  if (guard_) guard_->Abandon(number_);
}

BufferHold::BufferHold(BufferTicket ticket) : guard_(ticket.guard_) {
  if (!guard_) return;
  uint64_t number = ticket.number_;
  // Cleared so the ticket's destructor does not abandon a number that is now in use.
  ticket.guard_ = nullptr;
  guard_->WaitForTurn(number);
}

BufferHold::BufferHold(BufferGuard& guard) : BufferHold(guard.Reserve()) {}

BufferHold::~BufferHold() {
  if (guard_) guard_->Finish(0);
}

BufferTicket BufferGuard::Reserve() {
  std::lock_guard<std::mutex> lock(mutex_);
  return BufferTicket(this, nextTicket_++);
}

void BufferGuard::WaitForTurn(uint64_t number) {
  std::unique_lock<std::mutex> lock(mutex_);
  turn_.wait(lock, [&] { return serving_ == number; });
}

void BufferGuard::Finish(uint64_t) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The argument is ignored: the current turn always ends.
  ++serving_;
  while (abandoned_.erase(serving_) > 0) ++serving_;
  turn_.notify_all();
}

void BufferGuard::Abandon(uint64_t number) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With serving_ at 3 and ticket 5 dropped, 5 is set aside. When 3 and 4 finish, serving_ steps
  // past 5 to 6. A number already passed is ignored.
  if (number == serving_) {
    ++serving_;
    while (abandoned_.erase(serving_) > 0) ++serving_;
    turn_.notify_all();
  } else if (number > serving_) {
    abandoned_.insert(number);
  }
}

}  // namespace mirovox
