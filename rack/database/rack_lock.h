#pragma once

// The rack's engine lock and the scoped access record around every change
// of the rack document and every access to a component's DSP data from
// outside the audio thread.
//
// RackLock is a reader/writer lock: shared holds coexist, an exclusive hold
// has the rack alone; both mutexes are recursive, so the exclusive holder's
// own thread may take shared holds inside. A writer that finds readers waits
// for the last one to leave and then runs before new readers.
//
// Access kinds (undo-buffer lock, engine hold):
//   0 no, shared      1 yes, exclusive   2 no, none   3 yes, none
//   4 no, none        5 no, shared       6 yes, shared 7 yes, exclusive
// Kinds above 7 lock nothing. The audio thread uses kinds 2 and 4 only.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace VL::PM {
class UndoBuffer;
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
  // mode 1 shared, 2 exclusive; other modes nothing.
  void release(int32_t mode);

  // Record the hold in the access record (at most two per record; the same
  // lock and mode twice is taken once), then take it.
  void acquireShared(RackAccessLock& record);
  void acquireExclusive(RackAccessLock& record);

  uint32_t sharedCount() const;
  uint32_t exclusiveCount() const;

 private:
  void acquire(RackAccessLock& record, int32_t mode);

  mutable std::recursive_mutex stateMutex_;
  std::recursive_mutex writerMutex_;
  std::condition_variable_any drained_;
  uint32_t sharedCount_ = 0;
  uint32_t exclusiveCount_ = 0;
  bool released_ = false;
  bool exclusiveWaiting_ = false;
};

class RackAccessLock {
 public:
  RackAccessLock() = default;
  // Releases the undo-buffer lock, then the second hold, then the first.
  ~RackAccessLock();
  RackAccessLock(const RackAccessLock&) = delete;
  RackAccessLock& operator=(const RackAccessLock&) = delete;

  // Stores and locks the undo buffer (when given and none is held yet).
  void lockUndoBuffer(VL::PM::UndoBuffer* buffer);
  bool holdsUndoBuffer() const { return undoBuffer_ != nullptr; }
  bool empty() const { return lock1_ == nullptr && lock2_ == nullptr && undoBuffer_ == nullptr; }
  int32_t mode1() const { return mode1_; }
  int32_t mode2() const { return mode2_; }

 private:
  friend class RackLock;
  RackLock* lock1_ = nullptr;
  int32_t mode1_ = 0;
  RackLock* lock2_ = nullptr;
  int32_t mode2_ = 0;
  VL::PM::UndoBuffer* undoBuffer_ = nullptr;
};

}  // namespace VL::ORA::DB
