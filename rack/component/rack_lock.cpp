#include "rack/component/rack_lock.h"

#include <thread>

#include "host/core/audio_worker.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/undo.h"

namespace VL::ORA::DB {

void RackLock::lockShared() {
  std::unique_lock<std::recursive_mutex> state(stateMutex_);
  // A writer that the last reader let go runs first.
  while (released_) {
    state.unlock();
    std::this_thread::yield();
    state.lock();
  }
  bool tookWriter = false;
  if (exclusiveCount_ != 0) {
    state.unlock();
    writerMutex_.lock();
    state.lock();
    tookWriter = true;
  }
  ++sharedCount_;
  state.unlock();
  if (tookWriter) writerMutex_.unlock();
}

bool RackLock::tryLockShared() {
  std::unique_lock<std::recursive_mutex> state(stateMutex_, std::try_to_lock);
  if (!state.owns_lock() || released_) return false;
  if (exclusiveCount_ != 0) {
    // Free only for the exclusive holder's own thread.
    if (!writerMutex_.try_lock()) return false;
    ++sharedCount_;
    writerMutex_.unlock();
    return true;
  }
  ++sharedCount_;
  return true;
}

void RackLock::lockExclusive() {
  writerMutex_.lock();
  std::unique_lock<std::recursive_mutex> state(stateMutex_);
  if (sharedCount_ > 0 && exclusiveCount_ == 0) {
    exclusiveWaiting_ = true;
    drained_.wait(state, [this] { return sharedCount_ == 0; });
    // Cleared under the state mutex, before any reader can look again.
    ++exclusiveCount_;
    exclusiveWaiting_ = false;
    released_ = false;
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
