// The undo framework: transactions, merging, limits, the buffer's worker
// and its events.

#include <gtest/gtest.h>

#include <pthread.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rack/component/undo.h"
#include "tests/rack/database/database_test_support.h"

using ampora_test::Subscriber;

namespace {

using VL::PM::UndoBuffer;
using VL::PM::UndoCommand;

// What happened to the commands of one test, filled from any thread.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> discarded;
  std::set<std::thread::id> discardThreads;
  std::set<std::string> discardThreadNames;
  std::vector<std::string> performed;

  void noteDiscard(const std::string& name) {
    char threadName[32] = {};
    pthread_getname_np(pthread_self(), threadName, sizeof threadName);
    std::lock_guard<std::mutex> lock(mutex);
    discarded.push_back(name);
    discardThreads.insert(std::this_thread::get_id());
    discardThreadNames.insert(threadName);
  }
  void notePerform(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    performed.push_back(what);
  }
};

// Sets one of the test's parameters; remembers the value it replaced, so a
// perform in either direction swaps the two. Parameter records are
// mergeable (kind 17268) with a record of the same name and parameter.
class SetParameter : public UndoCommand {
 public:
  static constexpr int kKind = 17268;
  SetParameter(std::map<int, int>& values, int parameter, int value, Journal* journal = nullptr, bool mergeable = true)
      : values_(values), parameter_(parameter), value_(value), journal_(journal), mergeable_(mergeable) {
    setName("Set " + std::to_string(parameter));
  }
  bool perform(bool forward, int mode) override {
    std::swap(values_[parameter_], value_);
    if (journal_ != nullptr)
      journal_->notePerform(name() + (forward ? " +" : " -") + std::to_string(mode) + "=" +
                            std::to_string(values_[parameter_]));
    return true;
  }
  bool discard() override {
    if (journal_ != nullptr) journal_->noteDiscard(name() + "=" + std::to_string(value_));
    return true;
  }
  bool isMergeable() const override { return mergeable_; }
  int mergeKind() const override { return kKind; }
  bool canMergeWith(const UndoCommand& next) const override {
    if (next.mergeKind() != kKind || next.name() != name()) return false;
    return static_cast<const SetParameter&>(next).parameter_ == parameter_;
  }

 private:
  std::map<int, int>& values_;
  int parameter_;
  int value_;
  Journal* journal_;
  bool mergeable_;
};

// A command with a scripted perform, prepare and discard.
class Scripted : public UndoCommand {
 public:
  explicit Scripted(std::string name, Journal* journal = nullptr) : journal_(journal) { setName(std::move(name)); }
  bool perform(bool forward, int mode) override {
    if (journal_ != nullptr) journal_->notePerform(name() + (forward ? " +" : " -") + std::to_string(mode));
    if (onPerform) onPerform(forward, mode);
    return mode == 1 ? !failUndo : true;
  }
  bool prepare() override { return !refusePrepare; }
  bool discard() override {
    if (journal_ != nullptr) journal_->noteDiscard(name());
    return true;
  }

  std::function<void(bool, int)> onPerform;
  bool failUndo = false;
  bool refusePrepare = false;

 private:
  Journal* journal_;
};

struct EventLog : VL::PM::UndoBufferObserver {
  std::mutex mutex;
  // Each event with the thread that posted it.
  std::vector<std::pair<int, std::thread::id>> events;
  std::set<std::thread::id> releaseThreads;
  void undoBufferEvent(int event, void*) override {
    std::lock_guard<std::mutex> lock(mutex);
    events.emplace_back(event, std::this_thread::get_id());
    if (event == VL::PM::UndoEventReleased) releaseThreads.insert(std::this_thread::get_id());
  }
  // Events posted on the calling thread (the worker posts 11309 after its
  // passes whenever it runs).
  int count(int event) {
    std::lock_guard<std::mutex> lock(mutex);
    return int(std::count(events.begin(), events.end(), std::make_pair(event, std::this_thread::get_id())));
  }
  int countAnywhere(int event) {
    std::lock_guard<std::mutex> lock(mutex);
    return int(std::count_if(events.begin(), events.end(), [event](const auto& e) { return e.first == event; }));
  }
  void reset() {
    std::lock_guard<std::mutex> lock(mutex);
    events.clear();
    releaseThreads.clear();
  }
};

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    subscriber.buffer = &buffer;
    buffer.setRecording(true);
    buffer.addObserver(&log);
  }
  void TearDown() override { buffer.removeObserver(&log); }

  bool submit(std::unique_ptr<UndoCommand> command) {
    std::lock_guard<UndoBuffer> lock(buffer);
    return subscriber.submit(std::move(command));
  }
  std::unique_ptr<Scripted> scripted(std::string name) { return std::make_unique<Scripted>(std::move(name), &journal); }
  std::unique_ptr<SetParameter> set(int parameter, int value) {
    return std::make_unique<SetParameter>(values, parameter, value, &journal);
  }

  Journal journal;
  EventLog log;
  std::map<int, int> values;
  Subscriber subscriber;
  // Last: destroyed first, while what its commands point at still exists.
  UndoBuffer buffer;
};

}  // namespace

TEST_F(UndoTest, TransactionsRecordUndoAndRedo) {
  {
    VL::PM::ScopedUndoTransaction transaction(&subscriber, "Load");
    subscriber.submit(set(1, 1));
    {
      // An inner scope adds an unnamed child; its commands join the outer
      // step.
      VL::PM::ScopedUndoTransaction inner(&subscriber, "Inner");
      subscriber.submit(std::make_unique<SetParameter>(values, 2, 5, &journal, false));
    }
  }
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(values[2], 5);
  EXPECT_EQ(buffer.undoCount(), 1u);
  EXPECT_EQ(buffer.undoName(), "Load");
  EXPECT_EQ(log.count(VL::PM::UndoEventRecorded), 1) << "only the outer transaction is a new entry";
  EXPECT_EQ(log.count(VL::PM::UndoEventReleased), 1) << "the outermost release only";
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_TRUE(buffer.undoStep());
  }
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(values[2], 0);
  EXPECT_EQ(buffer.redoName(), "Load");
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_TRUE(buffer.redoStep());
  }
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(values[2], 5);
  EXPECT_EQ(buffer.memoryTotal(), 5 * 80) << "two transactions, a merge group and two records";
  buffer.clear();
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_EQ(buffer.memoryTotal(), 0);
}

TEST_F(UndoTest, TheCountLimitDropsTheOldestEntriesOnTheWorker) {
  buffer.setCountLimit(20);
  buffer.flushWorker();
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    for (int i = 1; i <= 25; ++i) subscriber.submit(scripted(std::to_string(i)));
    // Nothing is dropped on the submitting thread.
    EXPECT_EQ(buffer.undoCount(), 25u);
    EXPECT_EQ(buffer.memoryTotal(), 25 * 80);
  }
  log.reset();
  ASSERT_TRUE(buffer.flushWorker());
  EXPECT_EQ(buffer.undoCount(), 20u);
  EXPECT_EQ(buffer.undoName(), "25");
  EXPECT_EQ(buffer.memoryTotal(), 20 * 80) << "each dropped command's 80 came off";
  EXPECT_EQ(journal.discarded, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  ASSERT_EQ(journal.discardThreads.size(), 1u);
  EXPECT_NE(*journal.discardThreads.begin(), std::this_thread::get_id());
  // The worker's name, cut to the 15 bytes Linux keeps.
  EXPECT_EQ(journal.discardThreadNames, (std::set<std::string>{"Media Lib Worke"}));
  // Each pass releases the lock: 11309 on the worker.
  EXPECT_GE(log.countAnywhere(VL::PM::UndoEventReleased), 1);
  EXPECT_EQ(log.releaseThreads, journal.discardThreads);

  // Undo the five newest; the oldest fifteen stay; a new entry drops the
  // redo history through the worker as well.
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(buffer.undo());
    EXPECT_EQ(buffer.redoCount(), 5u);
    subscriber.submit(scripted("new"));
    EXPECT_EQ(buffer.redoCount(), 0u);
    EXPECT_EQ(buffer.trashCount(), 5u);
  }
  ASSERT_TRUE(buffer.flushWorker());
  EXPECT_EQ(buffer.trashCount(), 0u);
  EXPECT_EQ(buffer.undoCount(), 16u);
  EXPECT_EQ(journal.discarded.size(), 10u);
  EXPECT_EQ(buffer.memoryTotal(), 16 * 80);
}

TEST_F(UndoTest, AnEntryAloneOverTheLimitsStaysAndTheBufferGoesOn) {
  struct Case {
    const char* what;
    int32_t countLimit;
    int32_t memoryLimit;
  };
  for (const Case& c : {Case{"count limit 0", 0, UndoBuffer::kDefaultMemoryLimit}, Case{"memory limit 10", 100, 10}}) {
    buffer.clear();
    buffer.setCountLimit(c.countLimit);
    buffer.setMemoryLimit(c.memoryLimit);
    EXPECT_TRUE(submit(scripted("only")));
    ASSERT_TRUE(buffer.flushWorker());
    EXPECT_EQ(buffer.undoCount(), 1u) << c.what;
    EXPECT_EQ(buffer.nestingCount(), 0) << c.what << ": the worker released the lock";
    EXPECT_TRUE(submit(scripted("next"))) << c.what;
    ASSERT_TRUE(buffer.flushWorker());
    EXPECT_EQ(buffer.undoCount(), 1u) << c.what;
    EXPECT_EQ(buffer.undoName(), "next") << c.what;
  }
}

TEST_F(UndoTest, MergeableRecordsOfOneParameterFoldIntoOneStep) {
  values[7] = 10;
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_TRUE(subscriber.submit(set(7, 11)));
    EXPECT_TRUE(subscriber.submit(set(7, 12)));
    EXPECT_TRUE(subscriber.submit(set(7, 13)));
  }
  EXPECT_EQ(values[7], 13);
  ASSERT_EQ(buffer.undoCount(), 1u);
  EXPECT_EQ(buffer.undoName(), "Set 7") << "the group is named like its first record";
  // The group keeps the first record and the latest; the middle one was
  // dropped at once.
  EXPECT_EQ(journal.discarded, (std::vector<std::string>{"Set 7=11"}));
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_TRUE(buffer.undo());
    EXPECT_EQ(values[7], 10) << "one undo restores the value from before the first";
    EXPECT_TRUE(buffer.redo());
    EXPECT_EQ(values[7], 13);
    // After an undo or redo a further record starts a new group, as does a
    // record of another parameter.
    EXPECT_TRUE(subscriber.submit(set(7, 14)));
    EXPECT_TRUE(subscriber.submit(set(8, 1)));
    EXPECT_TRUE(subscriber.submit(set(8, 2)));
  }
  EXPECT_EQ(buffer.undoCount(), 3u);
  EXPECT_EQ(buffer.memoryTotal(), 3 * 80 + 5 * 80) << "three groups, five records kept";

  // Inside a transaction the group is a child of the transaction.
  {
    VL::PM::ScopedUndoTransaction scope(&subscriber, "Drag");
    subscriber.submit(set(9, 1));
    subscriber.submit(set(9, 2));
    subscriber.submit(set(9, 3));
  }
  EXPECT_EQ(buffer.undoCount(), 4u);
  EXPECT_EQ(buffer.undoName(), "Drag");
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_TRUE(buffer.undo());
  }
  EXPECT_EQ(values[9], 0);
}

TEST_F(UndoTest, AStrictBufferReportsACommandSubmittedFromInsideAnother) {
  for (const bool strict : {true, false}) {
    buffer.setStrict(strict);
    journal.discarded.clear();
    auto outer = scripted("outer");
    outer->onPerform = [this](bool, int mode) {
      if (mode == 0) subscriber.submit(scripted("inner"));
    };
    std::string error;
    {
      std::lock_guard<UndoBuffer> lock(buffer);
      try {
        subscriber.submit(std::move(outer));
      } catch (const VL::PM::UndoSyncError& e) {
        error = e.commandName();
      }
    }
    EXPECT_EQ(error, strict ? "inner" : "") << "strict " << strict;
    // The inner command ran and was dropped at once.
    EXPECT_EQ(journal.discarded.size(), strict ? 2u : 1u) << "strict " << strict;
    EXPECT_EQ(journal.discarded.front(), "inner");
    EXPECT_EQ(buffer.undoName(), strict ? "" : "outer") << "the error leaves the outer command unrecorded";
    EXPECT_EQ(buffer.executing(), false);
    buffer.clear();
  }
}

TEST_F(UndoTest, AClearIsDeferredWhileATransactionIsOpenOrACommandRuns) {
  EXPECT_TRUE(submit(scripted("before")));
  log.reset();
  {
    VL::PM::ScopedUndoTransaction outer(&subscriber, "Outer");
    {
      VL::PM::ScopedUndoTransaction inner(&subscriber, "Inner");
      subscriber.submit(scripted("a"));
      buffer.clear();
    }
    EXPECT_EQ(buffer.undoCount(), 2u) << "nothing changes while a scope is open";
    EXPECT_TRUE(journal.discarded.empty());
  }
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_FALSE(buffer.canRedo());
  EXPECT_EQ(log.count(VL::PM::UndoEventReleased), 1) << "posted once, at the outermost close";
  EXPECT_EQ(buffer.memoryTotal(), 0);

  // A clear from inside a running command (an undo-synchronisation error
  // handler does this) waits until the command is done, then empties both
  // histories, the running command's entry included.
  EXPECT_TRUE(submit(scripted("old")));
  auto clearing = scripted("clearing");
  bool historyDuringPerform = false;
  clearing->onPerform = [&](bool, int mode) {
    if (mode != 0) return;
    buffer.clear();
    historyDuringPerform = buffer.canUndo();
  };
  submit(std::move(clearing));
  EXPECT_TRUE(historyDuringPerform);
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_EQ(journal.discarded.size(), 4u);

  // The same from inside an undo.
  auto undoing = scripted("undoing");
  undoing->onPerform = [&](bool, int mode) {
    if (mode == 1) buffer.clear();
  };
  submit(std::move(undoing));
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_TRUE(buffer.undoStep());
  }
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_FALSE(buffer.canRedo());
}

TEST_F(UndoTest, TransactionsUndoTheirChildrenInReverseAndStopAtAFailure) {
  // A transaction of three children whose middle child fails to undo: the
  // last is undone, the first untouched, and the entry is redone again.
  auto b = scripted("B");
  b->failUndo = true;
  {
    VL::PM::ScopedUndoTransaction scope(&subscriber, "T");
    subscriber.submit(scripted("A"));
    subscriber.submit(std::move(b));
    subscriber.submit(scripted("C"));
  }
  journal.performed.clear();
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_FALSE(buffer.undo());
  }
  EXPECT_EQ(journal.performed, (std::vector<std::string>{"C -1", "B -1", "A +2", "B +2", "C +2"}));
  EXPECT_EQ(buffer.undoCount(), 1u);
  EXPECT_EQ(log.count(VL::PM::UndoEventUndone), 0);

  // An empty transaction stays an entry; undo and redo succeed.
  { VL::PM::ScopedUndoTransaction scope(&subscriber, "Empty"); }
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_EQ(buffer.undoName(), "Empty");
    EXPECT_TRUE(buffer.undo());
    EXPECT_TRUE(buffer.redo());
  }

  // Dropping a transaction of three children takes 80 off for each child
  // and 80 for the transaction.
  EXPECT_EQ(buffer.memoryTotal(), 5 * 80);
  buffer.clear();
  EXPECT_EQ(buffer.memoryTotal(), 0);
  EXPECT_EQ(journal.discarded, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(UndoTest, DumpsListChildrenInTheOrderOfTheirMode) {
  {
    VL::PM::ScopedUndoTransaction scope(&subscriber, "T");
    subscriber.submit(scripted("A"));
    { VL::PM::ScopedUndoTransaction inner(&subscriber, "ignored"); }
    subscriber.submit(scripted("C"));
  }
  std::lock_guard<UndoBuffer> lock(buffer);
  const struct {
    int mode;
    const char* text;
  } cases[] = {
      {1, "T\n..C\n..<unspecified>\n..A\n"},
      {2, "T\n..A\n..<unspecified>\n..C\n"},
      {0, ""},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    VL::PM::UndoTransaction t;
    t.setName("T");
    t.add(std::make_unique<Scripted>("A"));
    t.add(std::make_unique<VL::PM::UndoTransaction>());
    t.add(std::make_unique<Scripted>("C"));
    t.dump(c.mode, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << "mode " << c.mode;
  }
  testing::internal::CaptureStdout();
  buffer.dump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "undo:\n..T\n....C\n....<unspecified>\n....A\nredo:\n");
}

TEST_F(UndoTest, WhatRunsUnrecordedAndWhatIsRefused) {
  // Recording off: the command runs and is dropped; 11308 is still posted.
  buffer.setRecording(false);
  EXPECT_FALSE(submit(set(1, 5)));
  EXPECT_EQ(values[1], 5);
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_EQ(log.count(VL::PM::UndoEventExecuted), 1);
  EXPECT_EQ(buffer.memoryTotal(), 0);
  buffer.setRecording(true);

  // A subscriber that does not record: its scope opens nothing, still
  // holds the lock and posts 11309 when it ends.
  log.reset();
  subscriber.recordsUndo = false;
  {
    VL::PM::ScopedUndoTransaction scope(&subscriber, "Quiet");
    EXPECT_EQ(buffer.nestingCount(), 1);
    EXPECT_FALSE(subscriber.submit(set(1, 6)));
    EXPECT_FALSE(buffer.transactionOpen());
  }
  EXPECT_EQ(log.count(VL::PM::UndoEventReleased), 1);
  EXPECT_FALSE(buffer.canUndo());
  subscriber.recordsUndo = true;

  // A command whose prepare refuses is not performed and is discarded, at
  // top level and inside a transaction.
  for (const bool inTransaction : {false, true}) {
    journal.performed.clear();
    journal.discarded.clear();
    auto refused = scripted("refused");
    refused->refusePrepare = true;
    {
      VL::PM::ScopedUndoTransaction scope(inTransaction ? &subscriber : nullptr, "T");
      EXPECT_FALSE(submit(std::move(refused)));
    }
    EXPECT_TRUE(journal.performed.empty());
    EXPECT_EQ(journal.discarded, (std::vector<std::string>{"refused"}));
  }
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    ASSERT_TRUE(buffer.undo());
    EXPECT_TRUE(journal.performed.empty()) << "the transaction holds nothing to undo";
  }

  // Undo on an empty history posts nothing; after shut-down undo and redo
  // are refused and commands run unrecorded.
  buffer.clear();
  log.reset();
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_FALSE(buffer.undo());
    EXPECT_FALSE(buffer.redo());
  }
  EXPECT_EQ(log.count(VL::PM::UndoEventUndone) + log.count(VL::PM::UndoEventRedone), 0);
  EXPECT_TRUE(submit(scripted("kept")));
  buffer.shutdown();
  EXPECT_FALSE(buffer.enabled());
  EXPECT_FALSE(buffer.canUndo());
  EXPECT_FALSE(submit(set(2, 1)));
  EXPECT_EQ(values[2], 1);
  std::lock_guard<UndoBuffer> lock(buffer);
  EXPECT_FALSE(buffer.undo());
}

TEST_F(UndoTest, UndoAndRedoAreRefusedWhileTheNewestEntryIsBusy) {
  // Inside an open transaction, and from inside a running command, the
  // newest entry cannot move to the redo history.
  VL::PM::ScopedUndoTransaction scope(&subscriber, "Open");
  subscriber.submit(scripted("a"));
  EXPECT_FALSE(buffer.undo());
  EXPECT_FALSE(buffer.undoStep());
  EXPECT_EQ(buffer.undoName(), "Open");
  bool undoneInside = true;
  auto command = scripted("b");
  command->onPerform = [&](bool, int) { undoneInside = buffer.undo(); };
  subscriber.submit(std::move(command));
  EXPECT_FALSE(undoneInside);
}

TEST_F(UndoTest, UndoStepTakesTwoStepsAcrossTwoSoundNameChanges) {
  const struct {
    std::vector<std::string> names;  // oldest first
    size_t left;
  } cases[] = {
      {{"x", "change sound name", "change sound name"}, 1},
      {{"x", "change sound name"}, 1},
      {{"change sound name", "x"}, 1},
      {{"change sound name", "change sound name", "change sound name"}, 1},
  };
  for (const auto& c : cases) {
    buffer.clear();
    for (const std::string& n : c.names) submit(scripted(n));
    std::lock_guard<UndoBuffer> lock(buffer);
    EXPECT_TRUE(buffer.undoStep());
    EXPECT_EQ(buffer.undoCount(), c.left) << c.names.back();
    EXPECT_TRUE(buffer.redoStep());
    EXPECT_EQ(buffer.undoCount(), c.names.size());
  }
}

TEST_F(UndoTest, TrimsRunWhileOtherThreadsEditUndoAndRead) {
  // Run under ThreadSanitizer: edits and undo/redo from two threads, the
  // worker trimming and discarding concurrently, and readers of the counts.
  // An observer that looks at the buffer on every event (on the worker after
  // each trim pass) must not deadlock with a thread posting events.
  struct Looking : VL::PM::UndoBufferObserver {
    UndoBuffer* buffer = nullptr;
    std::atomic<int> looks{0};
    void undoBufferEvent(int, void*) override {
      (void)buffer->canUndo();
      looks.fetch_add(1);
    }
  } looking;
  looking.buffer = &buffer;
  buffer.addObserver(&looking);
  buffer.setCountLimit(5);
  std::atomic<bool> stop{false};
  std::atomic<int> edits{0};
  std::thread editor([&] {
    for (int i = 0; i < 400; ++i) {
      VL::PM::ScopedUndoTransaction scope(&subscriber, "edit");
      subscriber.submit(set(i % 3, i));
      subscriber.submit(scripted("s"));
      edits.fetch_add(1);
    }
  });
  std::thread undoer([&] {
    while (!stop.load()) {
      std::lock_guard<UndoBuffer> lock(buffer);
      if (buffer.canUndo()) buffer.undoStep();
      if (buffer.canRedo() && (edits.load() & 1)) buffer.redoStep();
    }
  });
  std::thread reader([&] {
    while (!stop.load()) {
      (void)buffer.undoCount();
      (void)buffer.redoCount();
      (void)buffer.memoryTotal();
      (void)buffer.undoName();
    }
  });
  editor.join();
  stop.store(true);
  undoer.join();
  reader.join();
  ASSERT_TRUE(buffer.flushWorker());
  {
    std::lock_guard<UndoBuffer> lock(buffer);
    buffer.removeObserver(&looking);
  }
  EXPECT_GT(looking.looks.load(), 0);
  EXPECT_LE(buffer.undoCount(), 5u);
  EXPECT_EQ(buffer.trashCount(), 0u);
  const int32_t held = int32_t(buffer.undoCount() + buffer.redoCount());
  EXPECT_GE(buffer.memoryTotal(), held * 80);
  buffer.clear();
  ASSERT_TRUE(buffer.flushWorker());
  EXPECT_EQ(buffer.memoryTotal(), 0) << "every charge came off again";
}
