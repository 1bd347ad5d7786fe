#include "rack/component/undo.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace VL::PM {

namespace {

// A charge is never negative, and the total stays within 0 .. INT32_MAX.
int32_t chargeOf(const UndoCommand& command) { return std::max(0, command.memorySize()); }

int32_t addCharge(int32_t total, int64_t delta) {
  const int64_t sum = int64_t(total) + delta;
  if (sum < 1) return 0;
  return int32_t(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// Discards one child of a transaction through its buffer (charge taken off),
// or directly when it never reached a buffer.
bool discardChild(UndoCommand& child, UndoBuffer* buffer) {
  if (buffer != nullptr) return buffer->discardCommand(child);
  return child.discard();
}

}  // namespace

// ---------------------------------------------------------------------------
// Commands

void UndoCommand::dumpLine(unsigned depth) const {
  std::string line(size_t(depth) * 2, '.');
  line += name_.empty() ? std::string("<unspecified>") : name_;
  line += '\n';
  std::fputs(line.c_str(), stdout);
}

void UndoCommand::dump(int mode, unsigned depth) const {
  (void)mode;
  dumpLine(depth);
}

UndoTransaction::~UndoTransaction() {
  for (auto& child : children_) {
    if (!child) continue;
    if ((child->flags_ & StateDiscarded) == 0) {
      try {
        discardChild(*child, child->buffer_);
      } catch (...) {
      }
      child->flags_ |= StateDiscarded;
    }
    child.reset();
  }
}

bool UndoTransaction::perform(bool forward, int mode) {
  (void)forward;
  if (mode == 1) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      const bool ok = (*it)->perform(false, 1);
      (*it)->markUndone();
      if (!ok) return false;
    }
  } else if (mode == 2) {
    for (auto& child : children_) {
      const bool ok = child->perform(true, 2);
      child->markDone();
      if (!ok) return false;
    }
  }
  return true;
}

bool UndoTransaction::discard() {
  for (auto& child : children_) {
    if ((child->flags_ & StateDiscarded) != 0) continue;
    if (!discardChild(*child, child->buffer_)) return false;
    child->flags_ |= StateDiscarded;
  }
  return true;
}

void UndoTransaction::dump(int mode, unsigned depth) const {
  if (mode == 1) {
    dumpLine(depth);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->dump(mode, depth + 1);
  } else if (mode == 2) {
    dumpLine(depth);
    for (const auto& child : children_) child->dump(mode, depth + 1);
  }
}

bool UndoSubscriber::submit(std::unique_ptr<UndoCommand> command) {
  if (!command) return false;
  command->subscriber_ = this;
  UndoBuffer* buffer = undoBuffer();
  if (buffer == nullptr) {
    // Without a buffer the command still runs, unrecorded.
    if (command->prepare()) {
      if (command->perform(true, 0))
        command->markDone();
      else {
        command->perform(false, 1);
        command->markUndone();
      }
    }
    command->discard();
    return false;
  }
  return buffer->submit(std::move(command), recordsUndo);
}

// ---------------------------------------------------------------------------
// Buffer guards

// Raises the executing depth for the span of a first execution, an undo or
// a redo.
class UndoBuffer::ExecutionGuard {
 public:
  explicit ExecutionGuard(UndoBuffer& buffer) : buffer_(buffer) { buffer_.executingDepth_.fetch_add(1); }
  ~ExecutionGuard() { buffer_.executingDepth_.fetch_sub(1); }
  ExecutionGuard(const ExecutionGuard&) = delete;
  ExecutionGuard& operator=(const ExecutionGuard&) = delete;

 private:
  UndoBuffer& buffer_;
};

// Marks the span of one buffer operation on the lock-holding thread. A clear
// requested inside it (from a command, a discard or an observer) is only
// noted; it runs when the outermost operation ends, provided no command
// runs and no transaction is open then. Constructed after the mutex is
// taken, so it ends before the mutex is released.
class UndoBuffer::PendingClear {
 public:
  explicit PendingClear(UndoBuffer& buffer) : buffer_(buffer) { ++buffer_.operationDepth_; }
  ~PendingClear() {
    if (--buffer_.operationDepth_ != 0) return;
    if (!buffer_.clearPending_ || buffer_.executingDepth_.load() > 0 || buffer_.currentTransaction_ != nullptr) return;
    buffer_.clearPending_ = false;
    try {
      buffer_.clearNow();
    } catch (...) {
    }
  }
  PendingClear(const PendingClear&) = delete;
  PendingClear& operator=(const PendingClear&) = delete;

 private:
  UndoBuffer& buffer_;
};

// ---------------------------------------------------------------------------
// Buffer

UndoBuffer::UndoBuffer() { worker_.start(this, 0); }

UndoBuffer::~UndoBuffer() {
  worker_.stop();
  lock();
  mergeGroup_ = nullptr;
  enabled_.store(false);
  recording_.store(false);
  // A scope still open cannot close any more: its transaction goes with
  // the history.
  currentTransaction_ = nullptr;
  clearPending_ = false;
  try {
    clearNow();
    while (!trash_.empty()) {
      std::unique_ptr<UndoCommand> command = std::move(trash_.front());
      trash_.pop_front();
      destroyCommand(std::move(command));
    }
  } catch (...) {
  }
  updateCounts();
  unlock();
  std::lock_guard<std::mutex> guard(observerMutex_);
  observers_.clear();
}

void UndoBuffer::lock() {
  mutex_.lock();
  nestingCount_.fetch_add(1);
}

void UndoBuffer::unlock() {
  const int32_t before = nestingCount_.fetch_sub(1);
  mutex_.unlock();
  if (before == 1) notify(UndoEventReleased);
}

void UndoBuffer::updateCounts() {
  undoCount_.store(undoStack_.size());
  redoCount_.store(redoStack_.size());
}

bool UndoBuffer::recordingNow() const { return recording_.load() && discardingDepth_ == 0; }

bool UndoBuffer::executeCommand(UndoCommand& command) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  PendingClear pending(*this);
  ExecutionGuard executing(*this);
  const bool prepared = command.prepare();
  command.flags_ |= UndoCommand::StateExecuted;
  memoryTotal_.store(addCharge(memoryTotal_.load(), chargeOf(command)));
  if (!prepared) {
    discardCommand(command);
    return false;
  }
  const bool ok = command.perform(true, 0);
  command.markDone();
  if (ok) {
    commandExecuted();
    return true;
  }
  command.perform(false, 1);
  command.markUndone();
  return false;
}

bool UndoBuffer::discardCommand(UndoCommand& command) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  struct Charge {
    UndoBuffer& buffer;
    UndoCommand& command;
    ~Charge() {
      command.flags_ |= UndoCommand::StateDiscarded;
      buffer.memoryTotal_.store(addCharge(buffer.memoryTotal_.load(), -int64_t(chargeOf(command))));
    }
  } charge{*this, command};
  return command.discard();
}

void UndoBuffer::destroyCommand(std::unique_ptr<UndoCommand> command) noexcept {
  if (!command) return;
  try {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if ((command->flags_ & UndoCommand::StateDiscarded) == 0) {
      // Whatever a discard submits runs unrecorded. The recording switch
      // itself is left alone: the worker discards too, and flipping the
      // switch there would race with the owner's own switching.
      ++discardingDepth_;
      try {
        discardCommand(*command);
      } catch (...) {
      }
      --discardingDepth_;
    }
  } catch (...) {
  }
  try {
    command.reset();
  } catch (...) {
  }
}

void UndoBuffer::runUnrecorded(std::unique_ptr<UndoCommand> command) {
  try {
    executeCommand(*command);
  } catch (...) {
    destroyCommand(std::move(command));
    throw;
  }
  destroyCommand(std::move(command));
}

bool UndoBuffer::submit(std::unique_ptr<UndoCommand> command, bool record) {
  if (!command) return false;
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  PendingClear pending(*this);
  if (command->buffer_ == nullptr) command->buffer_ = this;

  // Unrecorded run.
  const bool busy = executingDepth_.load() > 0;
  if (busy || !enabled_.load() || !recordingNow() || !record) {
    const bool outOfStep = busy && recordingNow() && record;
    const std::string name = command->name();
    runUnrecorded(std::move(command));
    if (outOfStep && strict_.load()) throw UndoSyncError(name);
    return false;
  }

  UndoCommand* raw = command.get();
  const bool mergeable = raw->isMergeable();
  // The merge group ends unless this command continues it.
  if (mergeGroup_ != nullptr && mergeGroup_ != raw) {
    if (!mergeable)
      mergeGroup_ = nullptr;
    else if (!mergeGroup_->children_.empty() && !mergeGroup_->children_.front()->canMergeWith(*raw))
      mergeGroup_ = nullptr;
  }
  if (mergeable && mergeGroup_ == nullptr) {
    auto group = std::make_unique<UndoTransaction>();
    group->setName(raw->name());
    group->subscriber_ = raw->subscriber_;
    group->buffer_ = this;
    UndoTransaction* groupRaw = group.get();
    mergeGroup_ = groupRaw;
    if (!submit(std::move(group), true) && mergeGroup_ == groupRaw) mergeGroup_ = nullptr;
  }

  // Into the merge group or the open transaction: the command runs and
  // stays a child whether or not its execution succeeded; a command that
  // its own prepare refused has not run and is dropped instead.
  UndoTransaction* into = mergeable && mergeGroup_ != nullptr ? mergeGroup_ : currentTransaction_;
  if (into != nullptr) {
    bool executed = false;
    try {
      executed = executeCommand(*raw);
    } catch (...) {
      destroyCommand(std::move(command));
      throw;
    }
    if (!executed && (raw->flags_ & UndoCommand::StateDiscarded) != 0) {
      destroyCommand(std::move(command));
      return false;
    }
    if (into == mergeGroup_ && into->children_.size() > 1) {
      // A merge group keeps the first command of the series and the latest.
      std::unique_ptr<UndoCommand> replaced = std::move(into->children_.back());
      into->children_.pop_back();
      destroyCommand(std::move(replaced));
    }
    into->add(std::move(command));
    return true;
  }

  // A new top-level entry.
  undoStack_.push_front(std::move(command));
  updateCounts();
  wakeWorker();
  auto removeEntry = [this, raw] {
    auto it = std::find_if(undoStack_.begin(), undoStack_.end(), [raw](const auto& c) { return c.get() == raw; });
    if (it == undoStack_.end()) return;
    std::unique_ptr<UndoCommand> entry = std::move(*it);
    undoStack_.erase(it);
    updateCounts();
    destroyCommand(std::move(entry));
  };
  bool ok = false;
  try {
    ok = executeCommand(*raw);
  } catch (...) {
    removeEntry();
    throw;
  }
  if (!ok) {
    removeEntry();
    return false;
  }
  dropRedoHistory();
  entryRecorded();
  return true;
}

void UndoBuffer::dropRedoHistory() {
  while (!redoStack_.empty()) {
    trash_.push_front(std::move(redoStack_.front()));
    redoStack_.pop_front();
  }
  updateCounts();
  wakeWorker();
}

bool UndoBuffer::openTransaction(std::unique_ptr<UndoTransaction> transaction) {
  if (!transaction) return false;
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  PendingClear pending(*this);
  mergeGroup_ = nullptr;
  transaction->parent_ = currentTransaction_;
  transaction->buffer_ = this;
  if (executingDepth_.load() > 0 || !enabled_.load() || !recordingNow()) {
    runUnrecorded(std::move(transaction));
    return false;
  }
  UndoTransaction* raw = transaction.get();
  if (currentTransaction_ != nullptr) {
    // A nested transaction is a child of the enclosing one.
    try {
      executeCommand(*raw);
    } catch (...) {
      destroyCommand(std::move(transaction));
      throw;
    }
    currentTransaction_->add(std::move(transaction));
  } else {
    // The newest undo entry at once, before any of its children runs.
    if (!submit(std::move(transaction), true)) return false;
  }
  currentTransaction_ = raw;
  return true;
}

bool UndoBuffer::closeTransaction() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  PendingClear pending(*this);
  mergeGroup_ = nullptr;
  if (currentTransaction_ == nullptr) return false;
  // A clear requested while the transaction was open runs when the
  // outermost one closes (at the end of this operation).
  currentTransaction_ = currentTransaction_->parent_;
  return true;
}

bool UndoBuffer::canUndo() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return !undoStack_.empty();
}

bool UndoBuffer::canRedo() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return !redoStack_.empty();
}

bool UndoBuffer::transactionOpen() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return currentTransaction_ != nullptr;
}

bool UndoBuffer::undo() { return step(undoStack_, redoStack_, false); }

bool UndoBuffer::redo() { return step(redoStack_, undoStack_, true); }

// Moves the newest entry of `from` to `to`, running it backwards (undo) or
// forwards (redo). An entry that fails is run the other way again and stays
// where it was.
bool UndoBuffer::step(Stack& from, Stack& to, bool forward) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  PendingClear pending(*this);
  mergeGroup_ = nullptr;
  if (!enabled_.load()) return false;
  // The newest entry may be the open transaction, or the command that is
  // running: neither can move to the other history.
  if (currentTransaction_ != nullptr || executingDepth_.load() > 0) return false;
  ExecutionGuard executing(*this);
  if (from.empty()) return false;
  UndoCommand* entry = from.front().get();
  // Undo runs with phase 1, redo with phase 2.
  const auto run = [entry](bool redo) {
    const bool ok = entry->perform(redo, redo ? 2 : 1);
    redo ? entry->markDone() : entry->markUndone();
    return ok;
  };
  if (!run(forward)) {
    run(!forward);
    return false;
  }
  to.push_front(std::move(from.front()));
  from.pop_front();
  updateCounts();
  forward ? redoPerformed() : undoPerformed();
  return true;
}

bool UndoBuffer::rollBackNewest() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  PendingClear pending(*this);
  mergeGroup_ = nullptr;
  if (!enabled_.load() || currentTransaction_ != nullptr || executingDepth_.load() > 0 || undoStack_.empty())
    return false;
  bool ok = false;
  {
    ExecutionGuard executing(*this);
    UndoCommand* entry = undoStack_.front().get();
    ok = entry->perform(false, 1);
    entry->markUndone();
  }
  trash_.push_front(std::move(undoStack_.front()));
  undoStack_.pop_front();
  updateCounts();
  wakeWorker();
  undoPerformed();
  return ok;
}

bool UndoBuffer::undoStep() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  PendingClear pending(*this);
  try {
    const std::string before = undoStack_.empty() ? emptyName_ : undoStack_.front()->name();
    const bool ok = undo();
    const std::string after = undoStack_.empty() ? emptyName_ : undoStack_.front()->name();
    if (ok && before == after && before == coalescedName_) undo();
    return ok;
  } catch (...) {
    clear();
    return false;
  }
}

bool UndoBuffer::redoStep() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  PendingClear pending(*this);
  try {
    const std::string before = redoStack_.empty() ? emptyName_ : redoStack_.front()->name();
    const bool ok = redo();
    const std::string after = redoStack_.empty() ? emptyName_ : redoStack_.front()->name();
    if (ok && before == after && before == coalescedName_) redo();
    return ok;
  } catch (...) {
    clear();
    return false;
  }
}

void UndoBuffer::clear() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (currentTransaction_ != nullptr || executingDepth_.load() > 0 || operationDepth_ > 0) {
    // Clearing now could free the open transaction or the command that is
    // running; it happens when they are done.
    clearPending_ = true;
    return;
  }
  clearPending_ = false;
  clearNow();
}

void UndoBuffer::clearNow() {
  lock();
  try {
    PendingClear pending(*this);
    mergeGroup_ = nullptr;
    while (!redoStack_.empty()) {
      std::unique_ptr<UndoCommand> command = std::move(redoStack_.front());
      redoStack_.pop_front();
      destroyCommand(std::move(command));
    }
    while (!undoStack_.empty()) {
      std::unique_ptr<UndoCommand> command = std::move(undoStack_.front());
      undoStack_.pop_front();
      destroyCommand(std::move(command));
    }
    updateCounts();
  } catch (...) {
    unlock();
    throw;
  }
  unlock();
}

void UndoBuffer::shutdown() {
  lock();
  try {
    mergeGroup_ = nullptr;
    enabled_.store(false);
    recording_.store(false);
    clear();
  } catch (...) {
    unlock();
    throw;
  }
  unlock();
}

std::string UndoBuffer::undoName() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return undoStack_.empty() ? std::string() : undoStack_.front()->name();
}

std::string UndoBuffer::redoName() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return redoStack_.empty() ? std::string() : redoStack_.front()->name();
}

size_t UndoBuffer::trashCount() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return trash_.size();
}

void UndoBuffer::setCountLimit(int32_t limit) {
  countLimit_.store(limit);
  wakeWorker();
}

void UndoBuffer::setMemoryLimit(int32_t limit) {
  memoryLimit_.store(limit);
  wakeWorker();
}

void UndoBuffer::addObserver(UndoBufferObserver* observer) {
  if (observer == nullptr) return;
  std::lock_guard<std::mutex> guard(observerMutex_);
  observers_.insert(observer);
}

void UndoBuffer::removeObserver(UndoBufferObserver* observer) {
  std::lock_guard<std::mutex> guard(observerMutex_);
  observers_.erase(observer);
}

void UndoBuffer::notify(int event) {
  // The observers are called without any lock of the set held: an observer
  // called on the worker may take the buffer lock while another thread,
  // holding it, posts the next event.
  std::vector<UndoBufferObserver*> observers;
  {
    std::lock_guard<std::mutex> guard(observerMutex_);
    observers.assign(observers_.begin(), observers_.end());
  }
  // A scratch block the receiver must not read.
  char scratch[16] = {};
  for (UndoBufferObserver* observer : observers) {
    {
      // One removed by an earlier observer of this round is skipped.
      std::lock_guard<std::mutex> guard(observerMutex_);
      if (observers_.count(observer) == 0) continue;
    }
    try {
      observer->undoBufferEvent(event, scratch);
    } catch (...) {
      // A failing observer neither stops the others nor the buffer.
    }
  }
}

void UndoBuffer::dump() const {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  std::fputs("undo:\n", stdout);
  for (const auto& entry : undoStack_) entry->dump(1, 1);
  std::fputs("redo:\n", stdout);
  for (const auto& entry : redoStack_) entry->dump(2, 1);
}

bool UndoBuffer::trimPass() {
  lock();
  bool again = false;
  {
    PendingClear pending(*this);
    while (!trash_.empty()) {
      std::unique_ptr<UndoCommand> command = std::move(trash_.front());
      trash_.pop_front();
      destroyCommand(std::move(command));
    }
    const bool overMemory = memoryTotal_.load() > memoryLimit_.load();
    const bool overCount = int64_t(undoStack_.size()) > int64_t(countLimit_.load());
    // The newest entry is never trimmed, however far it exceeds the limits.
    if ((overMemory || overCount) && undoStack_.size() > 1) {
      std::unique_ptr<UndoCommand> oldest = std::move(undoStack_.back());
      undoStack_.pop_back();
      updateCounts();
      destroyCommand(std::move(oldest));
      again = undoStack_.size() > 1;
    }
    updateCounts();
  }
  unlock();
  return again;
}

void UndoBuffer::trim() {
  while (trimPass()) {
  }
}

// ---------------------------------------------------------------------------
// Transaction scopes

void beginUndoTransaction(UndoTransactionScope& scope, UndoSubscriber* subscriber, const std::string& name) {
  scope.subscriber = subscriber;
  scope.buffer = subscriber != nullptr ? subscriber->undoBuffer() : nullptr;
  scope.opened = false;
  if (scope.buffer == nullptr) return;
  // The whole scope runs under the buffer lock, recording or not.
  scope.buffer->lock();
  if (!subscriber->recordsUndo) return;
  try {
    auto transaction = std::make_unique<UndoTransaction>();
    transaction->subscriber_ = subscriber;
    if (!scope.buffer->transactionOpen()) transaction->setName(name);
    scope.opened = scope.buffer->openTransaction(std::move(transaction));
  } catch (...) {
    scope.buffer->unlock();
    scope.buffer = nullptr;
    throw;
  }
}

void endUndoTransaction(UndoTransactionScope& scope) {
  if (scope.buffer == nullptr) return;
  UndoBuffer* buffer = scope.buffer;
  scope.buffer = nullptr;
  if (scope.opened) {
    scope.opened = false;
    try {
      buffer->closeTransaction();
    } catch (...) {
    }
  }
  buffer->unlock();
}

}  // namespace VL::PM
