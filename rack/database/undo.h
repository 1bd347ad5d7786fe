#pragma once

// The undo framework of the rack document, as far as the rack and the
// instrument use it: commands, transactions opened by a scope, subscribers
// that submit commands, and the buffer that runs, records, undoes and redoes
// them under one recursive lock. The buffer keeps a count limit; memory
// accounting, merging and its trimming worker belong to the full preset
// manager.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace VL::PM {

class UndoBuffer;
class UndoSubscriber;
class UndoTransaction;

class UndoCommand {
 public:
  virtual ~UndoCommand() = default;
  // mode 0 first execution (forward), 1 undo (backward), 2 redo (forward).
  virtual bool perform(bool forward, int mode) {
    (void)forward;
    (void)mode;
    return true;
  }
  virtual bool prepare() { return true; }
  virtual bool discard() { return true; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  bool applied() const { return applied_; }

 private:
  friend class UndoBuffer;
  friend class UndoTransaction;
  std::string name_;
  bool applied_ = false;
  UndoTransaction* parent_ = nullptr;
  UndoSubscriber* subscriber_ = nullptr;
};

class UndoTransaction : public UndoCommand {
 public:
  ~UndoTransaction() override;
  bool perform(bool forward, int mode) override;
  void add(std::unique_ptr<UndoCommand> command) { children_.push_back(std::move(command)); }
  size_t childCount() const { return children_.size(); }

 private:
  friend class UndoBuffer;
  std::vector<std::unique_ptr<UndoCommand>> children_;
};

// A command made of a callable, run in every mode.
template <class F>
class GenericUndoCommand : public UndoCommand {
 public:
  explicit GenericUndoCommand(F f) : f_(std::move(f)) {}
  bool perform(bool forward, int mode) override {
    f_(forward, mode);
    return true;
  }

 private:
  F f_;
};

// Raised for a command submitted while the strict buffer runs another one.
class UndoSyncError : public std::runtime_error {
 public:
  explicit UndoSyncError(const std::string& commandName) : std::runtime_error(commandName) {}
};

class UndoSubscriber {
 public:
  virtual ~UndoSubscriber() = default;
  virtual UndoBuffer* undoBuffer() = 0;
  // Runs the command through the buffer; true when it was recorded. The
  // caller holds the buffer lock (a scope or a rack lock that includes it).
  bool submit(std::unique_ptr<UndoCommand> command);

  bool recordsUndo = true;
};

class UndoBuffer {
 public:
  UndoBuffer() = default;
  ~UndoBuffer();
  UndoBuffer(const UndoBuffer&) = delete;
  UndoBuffer& operator=(const UndoBuffer&) = delete;

  std::recursive_mutex& mutex() { return mutex_; }
  void lock();
  void unlock();

  // Runs the command (prepare, then perform forward in mode 0; a failure is
  // rolled back) and records it in the open transaction or as the newest
  // undo entry when recording is on; otherwise destroys it. Throws
  // UndoSyncError in strict mode when a command is already running.
  bool submit(std::unique_ptr<UndoCommand> command, UndoSubscriber* subscriber, bool record);

  bool openTransaction(std::unique_ptr<UndoTransaction> transaction);
  bool closeTransaction();

  bool canUndo() const { return !undoStack_.empty(); }
  bool canRedo() const { return !redoStack_.empty(); }
  bool undoStep();
  bool redoStep();
  // Drops both histories (deferred while a transaction is open).
  void clear();

  size_t undoCount() const { return undoCount_.load(); }
  size_t redoCount() const { return redoCount_.load(); }

  void setRecording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  void setStrict(bool on) { strict_ = on; }
  void setCountLimit(int32_t limit) { countLimit_ = limit; }
  void setMemoryLimit(int32_t limit) { memoryLimit_ = limit; }
  int32_t countLimit() const { return countLimit_; }
  bool transactionOpen() const { return current_ != nullptr; }
  // Name of the newest undo entry ("" when none).
  std::string undoName() const;

 private:
  void record(std::unique_ptr<UndoCommand> command);
  void updateCounts();

  std::recursive_mutex mutex_;
  std::atomic<int32_t> nesting_{0};
  std::deque<std::unique_ptr<UndoCommand>> undoStack_;
  std::deque<std::unique_ptr<UndoCommand>> redoStack_;
  std::atomic<size_t> undoCount_{0};
  std::atomic<size_t> redoCount_{0};
  UndoTransaction* current_ = nullptr;
  int32_t executing_ = 0;
  int32_t countLimit_ = 100000;
  int32_t memoryLimit_ = 0x100000;
  bool enabled_ = true;
  bool recording_ = false;
  bool strict_ = false;
  bool clearPending_ = false;
};

// The record of one open transaction scope.
struct UndoTransactionScope {
  UndoSubscriber* subscriber = nullptr;
  UndoBuffer* buffer = nullptr;
  bool opened = false;
};

// Locks the subscriber's buffer and opens a transaction named `name`
// (unnamed inside another one) when the subscriber records.
void beginUndoTransaction(UndoTransactionScope& scope, UndoSubscriber* subscriber, const std::string& name);
// Closes the transaction and unlocks.
void endUndoTransaction(UndoTransactionScope& scope);

// begin / end as a scoped object.
class ScopedUndoTransaction {
 public:
  ScopedUndoTransaction(UndoSubscriber* subscriber, const std::string& name) {
    beginUndoTransaction(scope_, subscriber, name);
  }
  ~ScopedUndoTransaction() { endUndoTransaction(scope_); }
  ScopedUndoTransaction(const ScopedUndoTransaction&) = delete;
  ScopedUndoTransaction& operator=(const ScopedUndoTransaction&) = delete;

 private:
  UndoTransactionScope scope_;
};

}  // namespace VL::PM
