#include "rack/database/undo.h"

namespace VL::PM {

UndoTransaction::~UndoTransaction() {
  for (auto& child : children_) {
    try {
      child->discard();
    } catch (...) {
    }
  }
}

bool UndoTransaction::perform(bool forward, int mode) {
  (void)forward;
  if (mode == 1) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      const bool ok = (*it)->perform(false, 1);
      (*it)->applied_ = false;
      if (!ok) return false;
    }
  } else if (mode == 2) {
    for (auto& child : children_) {
      const bool ok = child->perform(true, 2);
      child->applied_ = true;
      if (!ok) return false;
    }
  }
  return true;
}

bool UndoSubscriber::submit(std::unique_ptr<UndoCommand> command) {
  UndoBuffer* buffer = undoBuffer();
  if (!command) return false;
  if (buffer == nullptr) {
    // Without a buffer the command still runs, unrecorded.
    if (command->prepare()) command->perform(true, 0);
    return false;
  }
  return buffer->submit(std::move(command), this, recordsUndo);
}

UndoBuffer::~UndoBuffer() {
  enabled_ = false;
  undoStack_.clear();
  redoStack_.clear();
}

void UndoBuffer::lock() {
  mutex_.lock();
  nesting_.fetch_add(1);
}

void UndoBuffer::unlock() {
  nesting_.fetch_sub(1);
  mutex_.unlock();
}

void UndoBuffer::updateCounts() {
  undoCount_.store(undoStack_.size());
  redoCount_.store(redoStack_.size());
}

void UndoBuffer::record(std::unique_ptr<UndoCommand> command) {
  redoStack_.clear();
  undoStack_.push_front(std::move(command));
  while (countLimit_ > 0 && undoStack_.size() > size_t(countLimit_)) undoStack_.pop_back();
  updateCounts();
}

bool UndoBuffer::submit(std::unique_ptr<UndoCommand> command, UndoSubscriber* subscriber, bool recordIt) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!command) return false;
  if (strict_ && executing_ > 0) throw UndoSyncError(command->name());
  command->subscriber_ = subscriber;
  if (!command->prepare()) return false;
  bool ok = false;
  ++executing_;
  try {
    ok = command->perform(true, 0);
  } catch (...) {
    --executing_;
    throw;
  }
  --executing_;
  if (!ok) {
    command->perform(false, 1);
    command->applied_ = false;
    return false;
  }
  command->applied_ = true;
  if (!recordIt || !enabled_ || !recording_) return false;
  if (current_ != nullptr) {
    current_->add(std::move(command));
    return true;
  }
  record(std::move(command));
  return true;
}

bool UndoBuffer::openTransaction(std::unique_ptr<UndoTransaction> transaction) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (executing_ > 0 || !enabled_ || !recording_) return false;
  transaction->parent_ = current_;
  transaction->applied_ = true;
  UndoTransaction* raw = transaction.get();
  if (current_ != nullptr)
    current_->add(std::move(transaction));
  else
    record(std::move(transaction));
  current_ = raw;
  return true;
}

bool UndoBuffer::closeTransaction() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (current_ == nullptr || executing_ > 0 || !enabled_ || !recording_) return false;
  current_ = current_->parent_;
  if (current_ == nullptr && clearPending_) {
    clearPending_ = false;
    clear();
  }
  return true;
}

bool UndoBuffer::undoStep() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (undoStack_.empty() || current_ != nullptr) return false;
  std::unique_ptr<UndoCommand> command = std::move(undoStack_.front());
  undoStack_.pop_front();
  ++executing_;
  bool ok = false;
  try {
    ok = command->perform(false, 1);
  } catch (...) {
    --executing_;
    updateCounts();
    throw;
  }
  --executing_;
  command->applied_ = false;
  if (ok) redoStack_.push_front(std::move(command));
  updateCounts();
  return ok;
}

bool UndoBuffer::redoStep() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (redoStack_.empty() || current_ != nullptr) return false;
  std::unique_ptr<UndoCommand> command = std::move(redoStack_.front());
  redoStack_.pop_front();
  ++executing_;
  bool ok = false;
  try {
    ok = command->perform(true, 2);
  } catch (...) {
    --executing_;
    updateCounts();
    throw;
  }
  --executing_;
  command->applied_ = true;
  if (ok) undoStack_.push_front(std::move(command));
  updateCounts();
  return ok;
}

void UndoBuffer::clear() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (current_ != nullptr) {
    clearPending_ = true;
    return;
  }
  undoStack_.clear();
  redoStack_.clear();
  updateCounts();
}

std::string UndoBuffer::undoName() const { return undoStack_.empty() ? std::string() : undoStack_.front()->name(); }

void beginUndoTransaction(UndoTransactionScope& scope, UndoSubscriber* subscriber, const std::string& name) {
  scope.subscriber = subscriber;
  scope.buffer = subscriber != nullptr ? subscriber->undoBuffer() : nullptr;
  scope.opened = false;
  if (scope.buffer == nullptr) return;
  scope.buffer->lock();
  if (subscriber->recordsUndo) {
    auto transaction = std::make_unique<UndoTransaction>();
    if (!scope.buffer->transactionOpen()) transaction->setName(name);
    scope.opened = scope.buffer->openTransaction(std::move(transaction));
  }
}

void endUndoTransaction(UndoTransactionScope& scope) {
  if (scope.buffer == nullptr) return;
  if (scope.opened) scope.buffer->closeTransaction();
  scope.opened = false;
  scope.buffer->unlock();
  scope.buffer = nullptr;
}

}  // namespace VL::PM
