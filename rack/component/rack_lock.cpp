#include "rack/component/rack_lock.h"

#include <cstddef>

#include "host/core/audio_worker.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/undo.h"

namespace VL::ORA::DB {

namespace {

// The shared holds this thread keeps, per lock. Initial-exec: the module is
// loaded with dlopen, and the audio thread tries shared holds; a
// dynamically allocated thread-local block would be allocated by the C
// library on that thread's first access.
struct SharedHolds {
  const RackLock* lock;
  uint32_t count;
};
constexpr size_t kSharedHoldSlots = 8;
thread_local SharedHolds tSharedHolds[kSharedHoldSlots] __attribute__((tls_model("initial-exec"))) = {};
// Holds that found every slot taken by other locks. While there are any,
// the thread counts as a reader of every lock: a waiting writer then may
// have to wait longer, but never for a reader that itself waits for it.
thread_local uint32_t tUntrackedSharedHolds __attribute__((tls_model("initial-exec"))) = 0;

bool threadReads(const RackLock* lock) noexcept {
  if (tUntrackedSharedHolds != 0) return true;
  for (const SharedHolds& h : tSharedHolds)
    if (h.lock == lock && h.count != 0) return true;
  return false;
}

void noteSharedHold(const RackLock* lock) noexcept {
  for (SharedHolds& h : tSharedHolds)
    if (h.lock == lock && h.count != 0) {
      ++h.count;
      return;
    }
  for (SharedHolds& h : tSharedHolds)
    if (h.count == 0) {
      h.lock = lock;
      h.count = 1;
      return;
    }
  ++tUntrackedSharedHolds;
}

void forgetSharedHold(const RackLock* lock) noexcept {
  for (SharedHolds& h : tSharedHolds)
    if (h.lock == lock && h.count != 0) {
      --h.count;
      return;
    }
  if (tUntrackedSharedHolds != 0) --tUntrackedSharedHolds;
}

}  // namespace

void RackLock::lockShared() {
  std::unique_lock<std::recursive_mutex> state(stateMutex_);
  // A writer that waits, or that the last reader let go, runs first; a
  // thread that already reads goes on, since the writer waits for it.
  if (!threadReads(this)) writerIn_.wait(state, [this] { return !exclusiveWaiting_ && !released_; });
  bool tookWriter = false;
  if (exclusiveCount_ != 0) {
    state.unlock();
    writerMutex_.lock();
    state.lock();
    tookWriter = true;
  }
  ++sharedCount_;
  noteSharedHold(this);
  state.unlock();
  if (tookWriter) writerMutex_.unlock();
}

bool RackLock::tryLockShared() {
  std::unique_lock<std::recursive_mutex> state(stateMutex_, std::try_to_lock);
  if (!state.owns_lock()) return false;
  if ((exclusiveWaiting_ || released_) && !threadReads(this)) return false;
  if (exclusiveCount_ != 0) {
    // Free only for the exclusive holder's own thread.
    if (!writerMutex_.try_lock()) return false;
    ++sharedCount_;
    noteSharedHold(this);
    writerMutex_.unlock();
    return true;
  }
  ++sharedCount_;
  noteSharedHold(this);
  return true;
}

void RackLock::lockExclusive() {
  writerMutex_.lock();
  std::unique_lock<std::recursive_mutex> state(stateMutex_);
  if (sharedCount_ > 0 && exclusiveCount_ == 0) {
    exclusiveWaiting_ = true;
    drained_.wait(state, [this] { return sharedCount_ == 0; });
    // Cleared under the state mutex, before any reader can look again; the
    // readers held back now queue for the writer's mutex.
    ++exclusiveCount_;
    exclusiveWaiting_ = false;
    released_ = false;
    writerIn_.notify_all();
    return;
  }
  ++exclusiveCount_;
}

bool RackLock::tryLockExclusive() {
  if (!writerMutex_.try_lock()) return false;
  std::unique_lock<std::recursive_mutex> state(stateMutex_, std::try_to_lock);
  if (!state.owns_lock() || (sharedCount_ > 0 && exclusiveCount_ == 0)) {
    if (state.owns_lock()) state.unlock();
    writerMutex_.unlock();
    return false;
  }
  ++exclusiveCount_;
  return true;
}

void RackLock::release(int32_t mode) {
  if (mode == 1) {
    std::lock_guard<std::recursive_mutex> state(stateMutex_);
    if (sharedCount_ == 0) return;
    --sharedCount_;
    forgetSharedHold(this);
    if (exclusiveWaiting_ && sharedCount_ == 0) {
      released_ = true;
      drained_.notify_all();
    }
  } else if (mode == 2) {
    {
      std::lock_guard<std::recursive_mutex> state(stateMutex_);
      if (exclusiveCount_ == 0) return;
      --exclusiveCount_;
    }
    writerMutex_.unlock();
  }
}

RackLock** RackLock::slotFor(RackAccessLock& record, RackLock* lock, int32_t mode, int32_t*& modeSlot) {
  if (record.lock1_ != nullptr && record.mode1_ != 0) {
    if ((record.lock1_ == lock && record.mode1_ == mode) || (record.lock2_ != nullptr && record.mode2_ != 0))
      return nullptr;
    modeSlot = &record.mode2_;
    return &record.lock2_;
  }
  modeSlot = &record.mode1_;
  return &record.lock1_;
}

void RackLock::acquire(RackAccessLock& record, int32_t mode) {
  int32_t* modeSlot = nullptr;
  RackLock** slot = slotFor(record, this, mode, modeSlot);
  if (slot == nullptr) return;
  if (mode == 1)
    lockShared();
  else
    lockExclusive();
  *slot = this;
  *modeSlot = mode;
}

bool RackLock::tryAcquire(RackAccessLock& record, int32_t mode) {
  int32_t* modeSlot = nullptr;
  RackLock** slot = slotFor(record, this, mode, modeSlot);
  if (slot == nullptr) return true;
  if (!(mode == 1 ? tryLockShared() : tryLockExclusive())) return false;
  *slot = this;
  *modeSlot = mode;
  return true;
}

void RackLock::acquireShared(RackAccessLock& record) { acquire(record, 1); }
void RackLock::acquireExclusive(RackAccessLock& record) { acquire(record, 2); }
bool RackLock::tryAcquireShared(RackAccessLock& record) { return tryAcquire(record, 1); }
bool RackLock::tryAcquireExclusive(RackAccessLock& record) { return tryAcquire(record, 2); }

uint32_t RackLock::sharedCount() const {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return sharedCount_;
}

uint32_t RackLock::exclusiveCount() const {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return exclusiveCount_;
}

bool RackLock::writerWaiting() const {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return exclusiveWaiting_;
}

void lockIfPresent(RackAccessLock& record, VL::PM::UndoBuffer* buffer) {
  if (buffer == nullptr || record.undoBuffer_ != nullptr) return;
  buffer->lock();
  record.undoBuffer_ = buffer;
}

bool RackAccessLock::holdGuard(VL::ORA::AUDIO::CallbackGuard& guard, VL::ORA::COMP::ComponentAudioBase* settle) {
  if (guard_ == &guard) return true;
  if (guard_ != nullptr) return false;
  VL::ORA::AUDIO::acquireGuardHold(guard);
  guard_ = &guard;
  settle_ = settle;
  guardEntered_ = false;
  return true;
}

bool RackAccessLock::enterGuard(VL::ORA::AUDIO::CallbackGuard& guard) noexcept {
  if (guard_ == &guard) return true;
  if (guard_ != nullptr || !guard.enterForEdit()) return false;
  guard_ = &guard;
  guardEntered_ = true;
  return true;
}

void RackAccessLock::releaseGuard() noexcept {
  if (guard_ == nullptr) return;
  if (guardEntered_)
    guard_->leave();
  else
    VL::ORA::AUDIO::releaseGuardHold(*guard_);
  VL::ORA::COMP::ComponentAudioBase* settle = settle_;
  guard_ = nullptr;
  settle_ = nullptr;
  guardEntered_ = false;
  if (settle != nullptr && settle->handOffPending()) {
    try {
      settle->settleHandOff();
    } catch (...) {
      // A failing wait leaves the writes marked; the next hold settles them.
    }
  }
}

RackAccessLock::~RackAccessLock() {
  releaseGuard();
  if (undoBuffer_ != nullptr) undoBuffer_->unlock();
  if (lock2_ != nullptr) lock2_->release(mode2_);
  if (lock1_ != nullptr) lock1_->release(mode1_);
}

}  // namespace VL::ORA::DB
