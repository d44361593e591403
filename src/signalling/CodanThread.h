#pragma once

#include <QThread>

#include <functional>

#include "audio/BufferGuard.h"

namespace mirovox::signalling {

// The worker thread of one CODAN call. A call is nine seconds of audio, so
// it renders off the main thread while the window stays usable.
//
// How the CODAN "Send" handler uses it, on the main thread:
//
//   1. store the window's fields (centre frequency, addresses, category);
//   2. take a snapshot CodanCall of them and reserve the call's place for the
//      sample buffer NOW, with mirovox::App().Guard().Reserve();
//   3. start the thread with both and return at once:
//
//        CodanThread::Start(mirovox::App().Guard().Reserve(),
//                           [call](BufferTicket ticket) {
//                             mirovox::Window1()->DoCodanMirovox(call, std::move(ticket));
//                           });
//
// The body runs on the new thread and gets the ticket; DoCodanMirovox waits
// there for the ticket's turn, so a second Send pressed while a call renders
// is sent after it, never interleaved, never lost, and with the values it was
// pressed with. A call on the main thread that takes the guard later (NECODE,
// a tone string) waits behind every CODAN call reserved before it.
//
// The handler keeps no reference: the thread object lives until its thread
// has ended and is then freed, at the next Start or at WaitForAll (no event
// passes between the threads, so freeing needs no event loop). The body
// must not touch widgets. Start and WaitForAll belong to the main thread.
// Should the system refuse a new thread, the call is dropped and its ticket
// given up, so nothing waits for it.
class CodanThread : public QThread {
  Q_OBJECT

 public:
  using Body = std::function<void()>;
  using TicketBody = std::function<void(BufferTicket)>;

  // Creates a thread that runs `body` once, starts it and returns at once.
  static void Start(Body body);
  // The same, handing the body the ticket reserved for its call. A move-only
  // ticket cannot sit in a std::function capture, so the thread keeps it.
  static void Start(BufferTicket ticket, TicketBody body);

  // Waits until every started CodanThread has ended, and frees them all. Called on the main thread at shutdown, before the window that
  // the bodies render for is destroyed.
  static void WaitForAll();

  // The number of threads started and not yet freed: those still running,
  // and those ended since the last Start or WaitForAll.
  static int Pending();

  ~CodanThread() override;

 protected:
  // The thread's Run event: runs the body, once, on the thread.
  void Event_Run();
  void run() override;

 private:
  struct ExitNotice;

  CodanThread(TicketBody body, BufferTicket ticket);
  static void Launch(CodanThread* thread);
  // Frees the threads that have ended.
  static void FreeFinished();
  // Called on the thread itself as it exits, after QThread is done with it.
  void MarkEnded();

  TicketBody body_;
  BufferTicket ticket_;
  bool ended_ = false;  // guarded by the registry's mutex
};

}  // namespace mirovox::signalling
