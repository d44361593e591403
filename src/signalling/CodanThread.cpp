#include "signalling/CodanThread.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace mirovox::signalling {

namespace {

// Every CodanThread from its start until it is freed. Whether a thread has
// ended is tracked here, under a standard mutex, rather than read from
// QThread: that orders everything the thread did before the code that
// frees it, in a way that thread checkers can follow too.
struct Registry {
  std::mutex mutex;
  std::condition_variable ended;
  std::vector<CodanThread*> threads;
};

Registry& Threads() {
  static Registry registry;
  return registry;
}

}  // namespace

// Reports the end of a thread from the thread's own exit, which comes after
// QThread's finishing work (the finished signal, waking waiters) that still
// uses the object.
struct CodanThread::ExitNotice {
  CodanThread* thread = nullptr;
  ~ExitNotice() {
    if (thread) thread->MarkEnded();
  }
};

CodanThread::CodanThread(TicketBody body, BufferTicket ticket) : body_(std::move(body)), ticket_(std::move(ticket)) {}

CodanThread::~CodanThread() = default;

void CodanThread::Start(Body body) {
  Start(BufferTicket(), [body = std::move(body)](BufferTicket) {
    if (body) body();
  });
}

void CodanThread::Start(BufferTicket ticket, TicketBody body) {
  FreeFinished();
  Launch(new CodanThread(std::move(body), std::move(ticket)));
}

void CodanThread::Launch(CodanThread* thread) {
  {
    Registry& r = Threads();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.threads.push_back(thread);
  }
  thread->start();
  if (!thread->isRunning() && !thread->isFinished()) {
    // No thread could be made: the call is dropped, and its place in the
    // queue given up with its ticket, so later calls and WaitForAll do not
    // wait for a thread that never runs.
    {
      Registry& r = Threads();
      std::lock_guard<std::mutex> lock(r.mutex);
      r.threads.erase(std::find(r.threads.begin(), r.threads.end(), thread));
    }
    delete thread;
  }
}

void CodanThread::run() {
  thread_local ExitNotice notice;
  notice.thread = this;
  Event_Run();
}

void CodanThread::Event_Run() {
  if (body_) body_(std::move(ticket_));
  // The body may have left the ticket unused; give its turn up now rather
  // than when the object is freed.
  ticket_ = BufferTicket();
}

void CodanThread::MarkEnded() {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  ended_ = true;
  r.ended.notify_all();
}

void CodanThread::FreeFinished() {
  std::vector<CodanThread*> ended;
  {
    Registry& r = Threads();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto split = std::stable_partition(r.threads.begin(), r.threads.end(), [](CodanThread* t) { return !t->ended_; });
    ended.assign(split, r.threads.end());
    r.threads.erase(split, r.threads.end());
  }
  for (CodanThread* t : ended) {
    t->wait();  // returns at once: the thread is past its run
    delete t;
  }
}

void CodanThread::WaitForAll() {
  Registry& r = Threads();
  {
    std::unique_lock<std::mutex> lock(r.mutex);
    r.ended.wait(lock, [&] {
      return std::all_of(r.threads.begin(), r.threads.end(), [](CodanThread* t) { return t->ended_; });
    });
  }
  FreeFinished();
}

int CodanThread::Pending() {
  Registry& r = Threads();
  std::lock_guard<std::mutex> lock(r.mutex);
  return static_cast<int>(r.threads.size());
}

}  // namespace mirovox::signalling
