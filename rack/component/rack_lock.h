#pragma once

// The rack's engine lock and the scoped access record around every change
// of the rack document and every access to a component's DSP data from
// outside the audio thread.
//
// RackLock is a reader/writer lock: shared holds coexist, an exclusive hold
// has the rack alone; both mutexes are recursive, so the exclusive holder's
// own thread may take shared holds inside. A writer that finds readers
// waits for the last one to leave and then runs before new readers: from
// the moment it waits, a thread that holds no shared hold of the lock waits
// (tryLockShared fails) until the writer has had its turn, so readers that
// come and go can never keep a writer out. A thread that already holds a
// shared hold can always take another at once (nested edits do; the writer
// waits for that thread anyway). Each thread counts its own shared holds
// per lock; a thread must release a shared hold on the thread that took it.
// A thread must not ask for an exclusive hold while it holds only a shared
// hold of the same lock: it would wait for itself.
//
// The counters and flags are only touched under the lock's own state mutex.
//
// Access kinds (undo-buffer lock, engine hold):
//   0 no, shared      1 yes, exclusive   2 no, none   3 yes, none
//   4 no, none        5 no, shared       6 yes, shared 7 yes, exclusive
// Kinds above 7 lock nothing. The audio thread uses kinds 2 and 4, which
// lock nothing. On the audio thread Rack::lock never waits: an engine hold
// is only tried, and the undo buffer (whose release calls its observers) is
// never taken there, so kinds 1, 3, 6 and 7 are refused; it answers whether
// the record got everything the kind names.
//
// A record may also keep one component's callback guard for the duration of
// an edit of that component's live DSP copy (ComponentAudioBase::
// audioDataForEdit): off the audio thread as a hold (the audio thread skips
// the component's callbacks meanwhile), on the audio thread as an entry (the
// same exclusion from the audio side). The guard is let go first.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace VL::PM {
class UndoBuffer;
}
namespace VL::ORA::AUDIO {
struct CallbackGuard;
}
namespace VL::ORA::COMP {
class ComponentAudioBase;
}

namespace VL::ORA::DB {

class RackAccessLock;

class RackLock {
 public:
  RackLock() = default;
  RackLock(const RackLock&) = delete;
  RackLock& operator=(const RackLock&) = delete;

  void lockShared();
  void lockExclusive();
  // The same without waiting: false (nothing taken) when the hold is not
  // free at once.
  bool tryLockShared();
  bool tryLockExclusive();
  // mode 1 shared, 2 exclusive; other modes nothing.
  void release(int32_t mode);

  // Record the hold in the access record (at most two per record; the same
  // lock and mode twice is taken once, a third hold is not taken), then
  // take it.
  void acquireShared(RackAccessLock& record);
  void acquireExclusive(RackAccessLock& record);
  // The same without waiting; false when the hold was not free (the record
  // is then unchanged). True also when the record already holds it.
  bool tryAcquireShared(RackAccessLock& record);
  bool tryAcquireExclusive(RackAccessLock& record);

  uint32_t sharedCount() const;
  uint32_t exclusiveCount() const;
  // A writer waits for the readers to leave.
  bool writerWaiting() const;

 private:
  // The record's slot for a hold of this lock and mode: null when the
  // record already holds it or is full.
  static RackLock** slotFor(RackAccessLock& record, RackLock* lock, int32_t mode, int32_t*& modeSlot);
  void acquire(RackAccessLock& record, int32_t mode);
  bool tryAcquire(RackAccessLock& record, int32_t mode);

  mutable std::recursive_mutex stateMutex_;
  std::recursive_mutex writerMutex_;
  std::condition_variable_any drained_;
  // Signalled when a waiting writer has taken its hold.
  std::condition_variable_any writerIn_;
  uint32_t sharedCount_ = 0;
  uint32_t exclusiveCount_ = 0;
  bool released_ = false;
  bool exclusiveWaiting_ = false;
};

class RackAccessLock {
 public:
  RackAccessLock() = default;
  // Lets the component guard go, then releases the undo-buffer lock, the
  // second hold and the first.
  ~RackAccessLock();
  RackAccessLock(const RackAccessLock&) = delete;
  RackAccessLock& operator=(const RackAccessLock&) = delete;

  bool holdsUndoBuffer() const { return undoBuffer_ != nullptr; }
  bool empty() const { return lock1_ == nullptr && lock2_ == nullptr && undoBuffer_ == nullptr; }
  int32_t mode1() const { return mode1_; }
  int32_t mode2() const { return mode2_; }

  // Keeps the guard until the record goes: a hold off the audio thread
  // (waits for a running callback to end), false only when the record
  // already keeps another guard. A record keeps the guard of one
  // component at most; keeping the same guard again is a no-op. When the
  // hold ends, the audio half's handed-off writes are settled
  // (ComponentAudioBase::settleHandOff): the audio thread hands a write
  // off when it finds the component held.
  bool holdGuard(VL::ORA::AUDIO::CallbackGuard& guard, VL::ORA::COMP::ComponentAudioBase* settle = nullptr);
  // The audio side: enters the guard for an edit; false (nothing kept) when
  // another thread holds the component or the record keeps another guard.
  bool enterGuard(VL::ORA::AUDIO::CallbackGuard& guard) noexcept;
  VL::ORA::AUDIO::CallbackGuard* keptGuard() const { return guard_; }
  // Lets the kept guard go now.
  void releaseGuard() noexcept;

 private:
  friend class RackLock;
  friend void lockIfPresent(RackAccessLock& record, VL::PM::UndoBuffer* buffer);
  RackLock* lock1_ = nullptr;
  int32_t mode1_ = 0;
  RackLock* lock2_ = nullptr;
  int32_t mode2_ = 0;
  VL::PM::UndoBuffer* undoBuffer_ = nullptr;
  VL::ORA::AUDIO::CallbackGuard* guard_ = nullptr;
  VL::ORA::COMP::ComponentAudioBase* settle_ = nullptr;
  bool guardEntered_ = false;
};

// When a buffer is given (and the record holds none yet): locks it and
// keeps it in the record, which unlocks it first when it goes.
void lockIfPresent(RackAccessLock& record, VL::PM::UndoBuffer* buffer);

}  // namespace VL::ORA::DB
