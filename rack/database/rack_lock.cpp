#include "rack/database/rack_lock.h"

#include <thread>

#include "rack/database/undo.h"

namespace VL::ORA::DB {

void RackLock::lockShared() {
  std::unique_lock<std::recursive_mutex> state(stateMutex_);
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

void RackLock::lockExclusive() {
  writerMutex_.lock();
  std::unique_lock<std::recursive_mutex> state(stateMutex_);
  if (sharedCount_ > 0 && exclusiveCount_ == 0) {
    exclusiveWaiting_ = true;
    drained_.wait(state, [this] { return sharedCount_ == 0; });
    ++exclusiveCount_;
    exclusiveWaiting_ = false;
    released_ = false;
    return;
  }
  ++exclusiveCount_;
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

void RackLock::acquire(RackAccessLock& record, int32_t mode) {
  if (record.lock1_ != nullptr && record.mode1_ != 0) {
    if ((record.lock1_ == this && record.mode1_ == mode) || (record.lock2_ != nullptr && record.mode2_ != 0)) return;
    record.lock2_ = this;
    record.mode2_ = mode;
  } else {
    record.lock1_ = this;
    record.mode1_ = mode;
  }
  if (mode == 1)
    lockShared();
  else
    lockExclusive();
}

void RackLock::acquireShared(RackAccessLock& record) { acquire(record, 1); }
void RackLock::acquireExclusive(RackAccessLock& record) { acquire(record, 2); }

uint32_t RackLock::sharedCount() const {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return sharedCount_;
}

uint32_t RackLock::exclusiveCount() const {
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return exclusiveCount_;
}

void RackAccessLock::lockUndoBuffer(VL::PM::UndoBuffer* buffer) {
  if (buffer == nullptr || undoBuffer_ != nullptr) return;
  buffer->lock();
  undoBuffer_ = buffer;
}

RackAccessLock::~RackAccessLock() {
  if (undoBuffer_ != nullptr) undoBuffer_->unlock();
  if (lock2_ != nullptr) lock2_->release(mode2_);
  if (lock1_ != nullptr) lock1_->release(mode1_);
}

}  // namespace VL::ORA::DB
