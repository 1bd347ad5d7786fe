#pragma once

// The undo framework of the rack document.
//
// Every edit the user can take back runs as an undo command. The owner of
// the edited data is an undo subscriber; it hands each command to the undo
// buffer of the rack document, which runs it once, records it (as the newest
// undo entry, inside the open transaction, or folded into a merge group),
// undoes and redoes it on request and finally drops it. Several commands of
// one user action form a transaction, opened and closed by a transaction
// scope (`beginUndoTransaction` / `endUndoTransaction`).
//
// Threads and locking: the buffer lock is one recursive mutex with an atomic
// holder count. A transaction scope holds it from begin to end; the rack
// locks that include it hold it for their span; undo and redo from the user
// interface run under it. Dropped history (the redo entries a new entry
// replaces, and entries beyond the count and memory limits) is discarded and
// deleted on the buffer's worker thread ("Media Lib Worker"), one entry per
// pass, also under the lock, so `discard` and destructors of commands must
// not assume the user-interface thread.
//
// Ownership: a command belongs to the buffer once it is submitted; it ends
// in the undo or redo history, inside a transaction, or destroyed at once
// (not recorded, or failed). A transaction owns its children.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/asyncer.h"

namespace VL::PM {

class UndoBuffer;
class UndoSubscriber;
class UndoTransaction;
struct UndoTransactionScope;
void beginUndoTransaction(UndoTransactionScope& scope, UndoSubscriber* subscriber, const std::string& name);

class UndoCommand {
 public:
  // State bits of `flags`; bits are only ever added.
  enum StateBits : uint32_t {
    StateCreated = 1,
    // The first execution was attempted and its memory charged.
    StateExecuted = 2,
    // Done or redone.
    StateDone = 4,
    // Undone or rolled back.
    StateUndone = 8,
    // Its `discard` has run (never twice).
    StateDiscarded = 32,
  };
  // What every command is charged against the buffer's memory limit.
  static constexpr int kDefaultMemorySize = 80;

  UndoCommand() = default;
  virtual ~UndoCommand() = default;
  UndoCommand(const UndoCommand&) = delete;
  UndoCommand& operator=(const UndoCommand&) = delete;

  // mode 0: first execution (forward true); 1: undo, or the rollback of a
  // failed first execution (forward false); 2: redo, or the rollback of a
  // failed undo (forward true). Returns whether it succeeded.
  virtual bool perform(bool forward, int mode) {
    (void)forward;
    (void)mode;
    return true;
  }
  // Asked once, just before the first execution; false: the command is not
  // run at all and is discarded at once.
  virtual bool prepare() { return true; }
  // Releases what the command keeps for undo and redo when the buffer drops
  // it for good; runs before the destructor and at most once.
  virtual bool discard() { return true; }
  // Debug listing on standard output: two full stops per depth level, then
  // the name (or "<unspecified>"), then a line end. The mode only matters
  // to transactions.
  virtual void dump(int mode, unsigned depth) const;
  // Whether successive commands of this kind may fold into one undo step.
  virtual bool isMergeable() const { return false; }
  // Asked of the first command of an open merge group when a further
  // mergeable command arrives; implementations compare `mergeKind` first.
  virtual bool canMergeWith(const UndoCommand& next) const {
    (void)next;
    return false;
  }
  // A constant per mergeable class; -1 for the others.
  virtual int mergeKind() const { return -1; }
  // The amount charged against the buffer's memory limit.
  virtual int memorySize() const { return kDefaultMemorySize; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // True after the command was done or redone, false after it was undone
  // or rolled back (and before it ran).
  bool applied() const { return applied_; }
  uint32_t flags() const { return flags_; }
  // For a transaction: the transaction that was open when it was opened.
  UndoTransaction* parent() const { return parent_; }
  // The buffer that charges and owns the command (set on submission).
  UndoBuffer* buffer() const { return buffer_; }
  // The subscriber that submitted it.
  UndoSubscriber* subscriber() const { return subscriber_; }

 protected:
  // The line of one command in a dump.
  void dumpLine(unsigned depth) const;

 private:
  friend class UndoBuffer;
  friend class UndoTransaction;
  friend class UndoSubscriber;
  friend void beginUndoTransaction(UndoTransactionScope&, UndoSubscriber*, const std::string&);
  void markDone() {
    flags_ |= StateDone;
    applied_ = true;
  }
  void markUndone() {
    flags_ |= StateUndone;
    applied_ = false;
  }

  uint32_t flags_ = StateCreated;
  UndoTransaction* parent_ = nullptr;
  UndoBuffer* buffer_ = nullptr;
  UndoSubscriber* subscriber_ = nullptr;
  std::string name_;
  bool applied_ = false;
};

// A group of commands undone and redone as one step. Its first execution
// runs nothing (its children ran one by one as they were added); undo runs
// the children from the last to the first, redo from the first to the last,
// each stopping at the first failure. Never mergeable; charged 80.
class UndoTransaction : public UndoCommand {
 public:
  UndoTransaction() = default;
  ~UndoTransaction() override;
  bool perform(bool forward, int mode) override;
  // Discards the children in order (each charged off its buffer); false at
  // the first child that refuses, whose followers the destructor discards.
  bool discard() override;
  // Mode 1 lists the children from the last to the first, mode 2 from the
  // first to the last, one level deeper; other modes print nothing.
  void dump(int mode, unsigned depth) const override;

  void add(std::unique_ptr<UndoCommand> command) { children_.push_back(std::move(command)); }
  size_t childCount() const { return children_.size(); }
  const UndoCommand* child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

 private:
  friend class UndoBuffer;
  std::vector<std::unique_ptr<UndoCommand>> children_;
};

// A command made of a callable F (called with forward and mode), run in
// every mode; always succeeds.
template <class F>
class GenericUndoCommand : public UndoCommand {
 public:
  explicit GenericUndoCommand(F f) : f_(std::move(f)) {}
  GenericUndoCommand(std::string name, F f) : f_(std::move(f)) { setName(std::move(name)); }
  bool perform(bool forward, int mode) override {
    f_(forward, mode);
    return true;
  }

 private:
  F f_;
};

// Raised by a strict buffer for a recording command submitted while the
// buffer runs another one (from inside its perform, or during an undo or
// redo). The command has already run and been destroyed; `what()` is its
// name.
class UndoSyncError : public std::runtime_error {
 public:
  explicit UndoSyncError(const std::string& commandName) : std::runtime_error(commandName) {}
  std::string commandName() const { return what(); }
};

// Every owner of undoable data.
class UndoSubscriber {
 public:
  virtual ~UndoSubscriber() = default;
  virtual UndoBuffer* undoBuffer() = 0;
  // Marks the command as this subscriber's and runs it through the buffer
  // with `recordsUndo`. True when it was recorded (also into an open
  // transaction or a merge group), false when it ran unrecorded or failed.
  // Without a buffer the command runs unrecorded. The caller holds the
  // buffer lock (a scope, or a rack lock that includes it). UndoSyncError
  // passes through.
  bool submit(std::unique_ptr<UndoCommand> command);

  // False: the subscriber's commands run without being recorded and its
  // scopes open no transaction.
  bool recordsUndo = true;
};

// Events of the buffer's observers.
enum UndoEvent : int {
  UndoEventRecorded = 11305,  // a new top-level undo entry (redo history dropped)
  UndoEventRedone = 11306,
  UndoEventUndone = 11307,
  UndoEventExecuted = 11308,  // a first execution succeeded (any level)
  UndoEventReleased = 11309,  // the last lock holder left
};

class UndoBufferObserver {
 public:
  virtual ~UndoBufferObserver() = default;
  // Called synchronously on the posting thread: 11305 to 11308 while that
  // thread holds the buffer lock, 11309 right after it released it (on the
  // worker thread after a trim pass). `data` carries nothing.
  virtual void undoBufferEvent(int event, void* data) = 0;
};

class UndoBuffer {
 public:
  static constexpr int32_t kDefaultCountLimit = 100000;
  static constexpr int32_t kDefaultMemoryLimit = 0x100000;

  // Starts the worker and waits until it runs. Recording is off.
  UndoBuffer();
  // Stops the worker, then disables and clears the buffer under its lock.
  // Must not be called while this thread holds the buffer lock.
  virtual ~UndoBuffer();
  UndoBuffer(const UndoBuffer&) = delete;
  UndoBuffer& operator=(const UndoBuffer&) = delete;

  // The buffer lock (also usable with std::lock_guard<UndoBuffer>). unlock
  // posts 11309 when the last holder leaves.
  void lock();
  void unlock();
  // Current number of lock holders (nesting of the holding thread).
  int32_t nestingCount() const { return nestingCount_.load(); }

  // Runs the command once and records it (see the file comment); false when
  // it ran unrecorded, was refused by `prepare`, or failed at top level.
  // A recording command submitted while another command, an undo or a redo
  // runs is run, destroyed, and reported with UndoSyncError when the buffer
  // is strict.
  bool submit(std::unique_ptr<UndoCommand> command, bool record);

  // The first execution of a command: prepare, charge, perform forward in
  // mode 0 (11308 on success), roll back on failure.
  bool executeCommand(UndoCommand& command);
  // Calls the command's `discard` once and takes its charge off the memory
  // total; returns what `discard` returned.
  bool discardCommand(UndoCommand& command);
  // Discards the command (when not yet discarded, with recording switched
  // off meanwhile) and deletes it. Never throws.
  void destroyCommand(std::unique_ptr<UndoCommand> command) noexcept;

  // The buffer's side of a transaction scope: only beginUndoTransaction and
  // endUndoTransaction call them. openTransaction returns whether the
  // transaction became the open one; closeTransaction closes the innermost
  // open transaction.
  bool openTransaction(std::unique_ptr<UndoTransaction> transaction);
  bool closeTransaction();

  bool canUndo() const;
  bool canRedo() const;
  // One undo or redo of the newest entry. False, and nothing changes, while
  // a transaction is open or a command runs, or when there is nothing to
  // undo (redo); a failed entry is rolled back and stays where it was.
  bool undo();
  bool redo();
  // An undo (redo) for the user: across two successive entries named
  // "change sound name" it takes one more step. True when the first step
  // succeeded. An exception clears the buffer.
  bool undoStep();
  bool redoStep();
  // Runs the newest undo entry backwards and drops it (no redo entry): the
  // rollback of a step that failed half-way, so that nothing of it stays
  // and nothing can bring it back. False when there is none, a transaction
  // is open or a command runs.
  bool rollBackNewest();
  // Drops both histories (every command discarded). Deferred while a
  // transaction is open or a command runs: it then happens when the
  // outermost transaction closes or the running step ends.
  void clear();
  // Ends the merge group, disables the buffer (undo and redo refused,
  // submissions unrecorded) and clears it.
  void shutdown();

  // Names of the newest undo and redo entries ("" when none).
  std::string undoName() const;
  std::string redoName() const;
  // Entry counts, readable from any thread.
  size_t undoCount() const { return undoCount_.load(); }
  size_t redoCount() const { return redoCount_.load(); }
  // Sum of the charges of executed, not yet discarded commands.
  int32_t memoryTotal() const { return memoryTotal_.load(); }
  // Dropped entries waiting for the worker.
  size_t trashCount() const;

  // The limits take effect on the worker's next pass, which they request.
  void setCountLimit(int32_t limit);
  void setMemoryLimit(int32_t limit);
  int32_t countLimit() const { return countLimit_.load(); }
  int32_t memoryLimit() const { return memoryLimit_.load(); }
  void setStrict(bool on) { strict_.store(on); }
  bool strict() const { return strict_.load(); }
  void setRecording(bool on) { recording_.store(on); }
  bool isRecording() const { return recording_.load(); }
  bool enabled() const { return enabled_.load(); }
  bool transactionOpen() const;
  bool executing() const { return executingDepth_.load() > 0; }

  // Observers join and leave at any time. A notification running on another
  // thread when an observer leaves may still reach it once (waiting for it
  // could deadlock with an observer that takes the buffer lock); remove an
  // observer under the buffer lock and after flushWorker() to be sure.
  void addObserver(UndoBufferObserver* observer);
  void removeObserver(UndoBufferObserver* observer);
  // Calls every observer with the event, in the set's order.
  void notify(int event);

  // Debug listing of both stacks on standard output.
  void dump() const;

  // One worker step: discards the dropped entries, then trims the oldest
  // entry while a limit is exceeded, one per pass with the lock released
  // between passes. The newest entry is never trimmed.
  void trim();
  // The worker's entry point.
  void asyncStep() { trim(); }
  // Asks the worker for a pass and waits until it ran (tests, shut-down).
  bool flushWorker() { return worker_.wakeAndWait(); }

 protected:
  // Post 11308, 11307, 11306 and 11305.
  virtual void commandExecuted() { notify(UndoEventExecuted); }
  virtual void undoPerformed() { notify(UndoEventUndone); }
  virtual void redoPerformed() { notify(UndoEventRedone); }
  virtual void entryRecorded() { notify(UndoEventRecorded); }

 private:
  class ExecutionGuard;
  class PendingClear;
  using Stack = std::deque<std::unique_ptr<UndoCommand>>;

  void wakeWorker() { worker_.wake(); }
  // Recording on, and no discard running.
  bool recordingNow() const;
  void dropRedoHistory();
  void updateCounts();
  void runUnrecorded(std::unique_ptr<UndoCommand> command);
  bool step(Stack& from, Stack& to, bool forward);
  void clearNow();
  // One pass of trim; true when another pass is wanted.
  bool trimPass();

  const std::string emptyName_ = "Error!";
  const std::string coalescedName_ = "change sound name";
  Stack trash_;
  Stack undoStack_;
  Stack redoStack_;
  std::atomic<int32_t> executingDepth_{0};
  UndoTransaction* currentTransaction_ = nullptr;
  UndoTransaction* mergeGroup_ = nullptr;
  std::atomic<int32_t> memoryTotal_{0};
  std::atomic<int32_t> memoryLimit_{kDefaultMemoryLimit};
  std::atomic<int32_t> countLimit_{kDefaultCountLimit};
  std::atomic<bool> enabled_{true};
  std::atomic<bool> recording_{false};
  std::atomic<bool> strict_{false};
  bool clearPending_ = false;
  // Buffer operations under way on the lock-holding thread, and discards
  // under way (guarded by the lock).
  int operationDepth_ = 0;
  int discardingDepth_ = 0;
  std::atomic<size_t> undoCount_{0};
  std::atomic<size_t> redoCount_{0};
  mutable std::recursive_mutex mutex_;
  std::atomic<int32_t> nestingCount_{0};
  std::mutex observerMutex_;
  std::set<UndoBufferObserver*> observers_;
  // Last member: started by the constructor once everything above exists,
  // stopped first by the destructor.
  vl::ampora::media::Asyncer<UndoBuffer> worker_;
};

// The record of one transaction scope, filled by beginUndoTransaction and
// emptied by endUndoTransaction. Callers keep it on the stack and end it
// from a scope guard (ScopedUndoTransaction), so an exception still closes
// the transaction and releases the buffer.
struct UndoTransactionScope {
  UndoSubscriber* subscriber = nullptr;
  UndoBuffer* buffer = nullptr;
  // Whether this scope opened a transaction (it then closes exactly that).
  bool opened = false;
};

// Locks the subscriber's buffer and, when the subscriber records, opens a
// transaction: named `name` at the outermost level, unnamed inside another.
void beginUndoTransaction(UndoTransactionScope& scope, UndoSubscriber* subscriber, const std::string& name);
// Closes the transaction the scope opened and unlocks; the outermost
// release posts 11309.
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
