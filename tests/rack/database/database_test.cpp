#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/core/thread_helpers.h"
#include "platform/registry.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/chunk_block.h"
#include "rack/component/cmajor_engine_cache.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/content_locations.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"
#include "rack/component/parameter.h"
#include "rack/component/parameter_undo_record.h"
#include "rack/component/plain_component.h"
#include "rack/component/stompdeck_interface.h"
#include "rack/component/value_converter.h"
#include "dsp/models/audio_input_stage.h"
#include "rack/database/audio_rack.h"
#include "rack/database/component_commands.h"
#include "rack/database/component_types.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/parameter_change_notifier.h"
#include "rack/database/rack.h"
#include "rack/component/rack_lock.h"
#include "rack/database/rack_owner.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "rack/component/undo.h"
#include "support/rack_audio.h"
#include "support/quiet_effect.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

using namespace std::chrono_literals;
using VL::ORA::DB::ChunkBlockRead;
using VL::ORA::DB::ChunkBlockWrite;
using VL::ORA::DB::RackAccessLock;
using VL::ORA::DB::RackLock;

TEST(ChunkBlock, ReadersTakeWhatIsThereAndLandAfterTheBlock) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 64);
  stream.writeUInt32(0xDDDDDDDDu);  // 100 bytes before the block would do as well
  {
    ChunkBlockWrite outer(stream, 7);
    outer.writeInt32(-3);
    {
      ChunkBlockWrite inner(stream, 1);
      inner.writeString("inner");
      inner.finish();
    }
    outer.countValue();
    outer.writeFloat(2.5f);
    outer.finish();
  }
  stream.writeUInt32(0xEEEEEEEEu);
  const auto bytes = stream.writtenBytes();
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  EXPECT_EQ(in.readUInt32(), 0xDDDDDDDDu);
  {
    ChunkBlockRead outer(in);
    EXPECT_EQ(outer.tag(), 7u);
    EXPECT_EQ(outer.remaining(), 3);
    EXPECT_EQ(outer.end(), int64_t(bytes.size()) - 4) << "end counts from the stream's start";
    int32_t a = 0;
    EXPECT_TRUE(outer.read(a));
    EXPECT_EQ(a, -3);
    // The reader wants more than there is: the rest keeps its defaults.
    EXPECT_TRUE(outer.takeNested());
    { ChunkBlockRead inner(in); }
    float f = 0.0f;
    EXPECT_TRUE(outer.read(f));
    EXPECT_EQ(f, 2.5f);
    uint32_t missing = 42;
    EXPECT_FALSE(outer.read(missing));
    EXPECT_EQ(missing, 42u);
    EXPECT_TRUE(outer.skipToEnd());
  }
  EXPECT_EQ(in.readUInt32(), 0xEEEEEEEEu);

  // A headerless block: count, end.
  VL::GP::MemoryStream old(VL::GP::StorageMode::ReadWrite, 0, 16);
  old.writeUInt32(1);
  old.writeUInt32(12);
  old.writeUInt32(99);
  const auto oldBytes = old.writtenBytes();
  VL::GP::MemoryStream oldIn;
  oldIn.attach(VL::GP::StorageMode::Read, static_cast<const void*>(oldBytes.data()), oldBytes.size());
  ChunkBlockRead headerless(oldIn);
  EXPECT_EQ(headerless.tag(), 0u);
  uint32_t v = 0;
  EXPECT_TRUE(headerless.read(v));
  EXPECT_EQ(v, 99u);
}

TEST(ChunkBlock, CorruptHeadersAndLengthsAreRefusedWithoutAllocating) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 64);
  {
    ChunkBlockWrite block(stream, 1);
    block.writeString("abc");
    block.finish();
  }
  auto bytes = stream.writtenBytes();
  bytes[20] = 0xFF;  // the text's length: far beyond the data
  bytes[21] = 0xFF;
  bytes[22] = 0xFF;
  bytes[23] = 0x7F;
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  ChunkBlockRead block(in);
  std::string text = "kept";
  EXPECT_FALSE(block.readString(text));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(block.valid());

  // An end before the start makes the block invalid.
  std::vector<uint8_t> backwards(bytes.begin(), bytes.end());
  backwards[16] = 4;
  backwards[17] = backwards[18] = backwards[19] = 0;
  VL::GP::MemoryStream in2;
  in2.attach(VL::GP::StorageMode::Read, static_cast<const void*>(backwards.data()), backwards.size());
  ChunkBlockRead bad(in2);
  EXPECT_FALSE(bad.valid());
  EXPECT_FALSE(bad.skipToEnd());
}

TEST(ChunkBlock, UuidBlocksCountAsOneValueAndShortOnesKeepWhatTheyLack) {
  const std::array<uint8_t, 16> uuid = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8};
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 128);
  {
    ChunkBlockWrite block(stream, 5);
    block.writeUuid(uuid);
    block.writeInt32(77);
    block.finish();
  }
  const auto bytes = stream.writtenBytes();
  // Outer header, inner header, then u32, u16, u16 and eight bytes in the
  // order the uuid lies in memory.
  ASSERT_EQ(bytes.size(), 20u + 20u + 16u + 4u);
  EXPECT_EQ(bytes[12], 2) << "the uuid and the number: two values";
  EXPECT_EQ(bytes[20 + 12], 11) << "eleven values in the uuid block";
  EXPECT_TRUE(std::equal(uuid.begin(), uuid.end(), bytes.begin() + 40));
  {
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    ChunkBlockRead block(in);
    EXPECT_EQ(block.tag(), 5u);
    std::array<uint8_t, 16> read{};
    EXPECT_TRUE(block.readUuid(read));
    EXPECT_EQ(read, uuid);
    int32_t number = 0;
    EXPECT_TRUE(block.read(number));
    EXPECT_EQ(number, 77);
    std::array<uint8_t, 16> none{};
    EXPECT_FALSE(block.readUuid(none)) << "no value left";
    EXPECT_TRUE(block.skipToEnd());
  }

  // A uuid block of five values: the bytes it lacks keep their defaults,
  // and the reader lands after it.
  VL::GP::MemoryStream shortStream(VL::GP::StorageMode::ReadWrite, 0, 64);
  {
    ChunkBlockWrite outer(shortStream, 1);
    {
      ChunkBlockWrite inner(shortStream, 1);
      inner.writeUInt32(0x04030201u);
      inner.writeUInt16(0x0605);
      inner.writeUInt16(0x0807);
      inner.writeUInt8(9);
      inner.writeUInt8(10);
    }
    outer.countValue();
    outer.writeFloat(1.5f);
  }
  const auto shortBytes = shortStream.writtenBytes();
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(shortBytes.data()), shortBytes.size());
  ChunkBlockRead outer(in);
  std::array<uint8_t, 16> partial;
  partial.fill(0xEE);
  EXPECT_TRUE(outer.readUuid(partial));
  EXPECT_EQ(partial, (std::array<uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
  float f = 0.0f;
  EXPECT_TRUE(outer.read(f));
  EXPECT_EQ(f, 1.5f);

  // Cut at every offset, the reader neither crashes nor reads past the
  // bytes, and a uuid it could not finish is refused.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    VL::GP::MemoryStream part;
    part.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), cut);
    ChunkBlockRead block(part);
    std::array<uint8_t, 16> read{};
    int32_t number = 0;
    const bool whole = block.readUuid(read) && block.read(number);
    EXPECT_FALSE(whole && number == 77 && read == uuid) << cut;
  }
}

TEST(RackLock, KindsLockWhatTheyNameAndReleaseInOrder) {
  RackLock lock;
  VL::PM::UndoBuffer undo;
  {
    RackAccessLock record;
    VL::ORA::DB::lockIfPresent(record, &undo);
    lock.acquireShared(record);
    lock.acquireShared(record);  // the same hold twice is taken once
    EXPECT_EQ(lock.sharedCount(), 1u);
    EXPECT_TRUE(record.holdsUndoBuffer());
  }
  EXPECT_EQ(lock.sharedCount(), 0u);
  RackAccessLock none;
  EXPECT_TRUE(none.empty());
}

TEST(RackLock, AWriterWaitsForTheReadersAndExcludesOthers) {
  RackLock lock;
  std::atomic<bool> writerIn{false};
  auto reader = std::make_unique<RackAccessLock>();
  lock.acquireShared(*reader);
  std::thread writer([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    writerIn.store(true);
    std::this_thread::sleep_for(20ms);
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(writerIn.load()) << "the writer waits for the reader";
  reader.reset();
  writer.join();
  EXPECT_TRUE(writerIn.load());
  EXPECT_EQ(lock.exclusiveCount(), 0u);
}

// ---------------------------------------------------------------------------
// Undo framework

namespace {

using VL::PM::UndoBuffer;
using VL::PM::UndoCommand;

struct Subscriber : VL::PM::UndoSubscriber {
  UndoBuffer* buffer = nullptr;
  VL::PM::UndoBuffer* undoBuffer() override { return buffer; }
};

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

namespace {

// An owner that records what the rack asks of it.
class RecordingOwner : public VL::ORA::DB::RackOwner {
 public:
  bool processesAudio() const noexcept override { return processing; }
  void suspendHostProcessing() override { ++suspensions; }
  void resumeHostProcessing() override { ++resumptions; }
  void setHostTimeInfoEnabled(bool enabled) noexcept override { timeInfo = enabled; }
  void dispatchQueuedEvents() noexcept override { ++dispatches; }
  float cpuLoad() const noexcept override { return 12.5f; }
  float hostSampleRate() const noexcept override { return 48000.0f; }
  VL::ORA::COMP::CmajorEngineCache* applicationMember() const noexcept override { return cache; }

  VL::ORA::COMP::CmajorEngineCache* cache = nullptr;
  bool processing = false;
  int suspensions = 0;
  int resumptions = 0;
  bool timeInfo = true;
  int dispatches = 0;
};

}  // namespace

TEST(RackOwner, TheRackReachesItsOwnerThroughTheOwnerInterfaceAlone) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  RecordingOwner owner;
  VL::ORA::DB::Database db;
  db.setInstrument(&owner);
  db.initialise();
  VL::ORA::DB::SoundDatabase& sound = *db.soundDatabase();
  sound.rack().addFixedComponents();
  sound.setRunning();

  // The sound's run state counts only while the owner processes audio.
  EXPECT_EQ(sound.state(), VL::ORA::DB::SoundDatabase::kNotRunning);
  owner.processing = true;
  EXPECT_EQ(sound.state(), VL::ORA::DB::SoundDatabase::kRunning);

  // The metronome's sync switch decides whether the host's transport
  // reaches the rack.
  VL::ORA::COMP::Metronom* metronome = sound.rack().metronome();
  ASSERT_NE(metronome, nullptr);
  metronome->metronomAudio()->findParameter("Sn")->setValue(false);
  EXPECT_FALSE(owner.timeInfo);
  metronome->metronomAudio()->findParameter("Sn")->setValue(true);
  EXPECT_TRUE(owner.timeInfo);

  // Every internal block ends with the owner's queued events.
  std::vector<float> in(256, 0.0f), out(256, 0.0f);
  const float* inputs[] = {in.data(), in.data()};
  float* outputs[] = {out.data(), out.data()};
  VL::ORA::COMP::AudioSystemData slice;
  slice.mainInput = inputs;
  slice.mainInputChannels = 2;
  slice.output = outputs;
  slice.outputChannels = 2;
  slice.frames = 256;
  sound.rack().audioRack().process(slice);
  EXPECT_EQ(owner.dispatches, 2) << "two blocks of 128 frames";

  // The shutdown suspends the owner's host before the rack goes.
  db.shutdown();
  EXPECT_EQ(owner.suspensions, 1);
}

// ---------------------------------------------------------------------------
// The rack document: a private world of folders and settings, and a probe
// component type.

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kProbeType = 903000;
constexpr uint32_t kFixedProbeType = 904000;

struct ProbeCounters {
  std::atomic<int> prepares{0};
  std::atomic<int> destroyed{0};
};
ProbeCounters gProbe;

class ProbeAudio : public VL::ORA::COMP::ComponentAudioBase {
 public:
  void initialize() override {
    VL::ORA::COMP::createFloatParameter(*this, nullptr, "Gain", "Gn", nullptr, true, false)->setDefaultValue(0.5f);
  }
  void prepare(float, int32_t) override { ++gProbe.prepares; }
};

class Probe : public VL::ORA::COMP::Component {
 public:
  ~Probe() override { ++gProbe.destroyed; }
  uint32_t typeId() const override { return kProbeType; }
  std::string typeName() const override { return "Probe"; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<ProbeAudio>();
  }
};

class FixedProbe : public Probe {
 public:
  uint32_t typeId() const override { return kFixedProbeType; }
  bool isFix() const override { return true; }
};

// A component whose DSP object runs in the process lists: it scales the
// signal by its "Gn" and, with every block, touches heap memory of its
// audio half, so a component freed while a list still runs it is a use
// after free. Its destructor records a component destroyed while the
// watched audio rack's active list still holds it. The tests give it
// companions, a leader, a split role or stereo switching as they need.
constexpr uint32_t kRunType = 906000;
constexpr uint32_t kStereoRunType = 907000;
// One of the amplifiers kept in mono while their setting is on.
constexpr uint32_t kMonoAmpType = 150000;
constexpr uint32_t kLoopMachineType = 53000;

std::atomic<int> gRunDestroyed{0};
std::atomic<const VL::ORA::AUDIO::Rack*> gWatchedRack{nullptr};
std::atomic<int> gFreedWhileListed{0};

class RunDsp : public ampora_test::QuietEffect {
 public:
  using CopiedAsImage = RunDsp;

  void setGain(float g) { gain = g; }
  void process(float* const* in, float* const* out, int32_t frames) noexcept {
    canary[0] += 1.0f;
    for (int32_t i = 0; i < frames; ++i) {
      out[0][i] = in[0][i] * gain;
      out[1][i] = in[1][i] * gain;
    }
  }
  // A fade-out ends at the block's end.
  void advanceBypassFade() noexcept { finishFadeOut(); }
  float gain = 1.0f;
  float* canary = nullptr;
};

class RunAudio : public VL::ORA::COMP::ComponentAudio<RunAudio, RunDsp> {
 public:
  RunAudio() : canary_(new float[16]()) { dsp_.canary = canary_.get(); }
  void initialize() override {
    ComponentAudio::initialize();
    VL::ORA::COMP::createFloatParameter(*this, &gain_, "Gain", "Gn", nullptr, true, false)->setDefaultValue(0.5f);
    VL::ORA::COMP::createBoolParameter(*this, nullptr, "Stereo", "CASSt", nullptr, true, false);
  }

 private:
  std::unique_ptr<float[]> canary_;
  VL::ORA::COMP::EffectValueChangeAdaptor<float, RunDsp, &RunDsp::setGain> gain_;
};

class RunProbe : public VL::ORA::COMP::Component {
 public:
  explicit RunProbe(uint32_t type) : type_(type) {}
  ~RunProbe() override {
    ++gRunDestroyed;
    if (const VL::ORA::AUDIO::Rack* watched = gWatchedRack.load()) {
      const std::vector<VL::ORA::COMP::Component*>& listed = watched->activeList().components;
      if (std::find(listed.begin(), listed.end(), this) != listed.end()) ++gFreedWhileListed;
    }
  }
  uint32_t typeId() const override { return type_; }
  std::string typeName() const override { return "Run"; }
  bool isFix() const override { return false; }
  int32_t companionCount() const override { return int32_t(companions.size()); }
  Component* companionAt(int32_t i) const override {
    return i >= 0 && size_t(i) < companions.size() ? companions[size_t(i)] : nullptr;
  }
  Component* owner() override { return leader != nullptr ? leader : this; }
  int32_t splitRole() const override { return role; }
  void setSplitNumbers(int32_t d, int32_t o) override {
    depth = d;
    ordinal = o;
  }
  bool isStereoSwitchable() const override { return type_ == kStereoRunType || type_ == kMonoAmpType; }
  // A state element marked "fail" cannot be read.
  void readXml(const VL::GP::XmlNode& element) override {
    if (!element.getAttributeText("fail").empty()) throw std::runtime_error("unreadable state");
    Component::readXml(element);
  }
  int32_t loopPlacement() const override { return placement; }
  void setLoopPlacement(int32_t mode) override { placement = mode; }
  float gain() const { return audio()->findParameter("Gn")->asFloat(); }

  std::vector<Component*> companions;
  Component* leader = nullptr;
  int32_t role = 0;
  int32_t depth = 0;
  int32_t ordinal = 0;
  int32_t placement = 0;

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<RunAudio>();
  }

 private:
  uint32_t type_;
};

// Every folder the rack document reads or writes lies in a temporary
// folder: settings hives, local data (L), documents (D) and the install
// prefix whose "share" is the common program-files folder (C).
class RackWorld {
 public:
  RackWorld() {
    for (const char* sub : {"home", "user", "machine", "data", "documents", "install/share"})
      fs::create_directories(root / sub);
    environment.set("HOME", (root / "home").string());
    environment.set("XDG_CONFIG_HOME", (root / "user").string());
    environment.set("XDG_CONFIG_DIRS", (root / "machine").string());
    environment.set("XDG_DATA_HOME", (root / "data").string());
    environment.set("XDG_DOCUMENTS_DIR", (root / "documents").string());
    environment.set("VL_INSTALL_PREFIX", (root / "install").string());
    VL::GP::setRegistryHiveFolders(root / "user", root / "machine");
    VL::GP::registryInit("Ampora 6");
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    VL::ORA::DB::registerComponentType({kProbeType, "Test", "Probe", [] { return std::make_unique<Probe>(); }});
    VL::ORA::DB::registerComponentType(
        {kFixedProbeType, "Hidden", "Fixed Probe", [] { return std::make_unique<FixedProbe>(); }});
    for (uint32_t type : {kRunType, kStereoRunType, kLoopMachineType, kMonoAmpType})
      VL::ORA::DB::registerComponentType(
          {type, "Test", "Run " + std::to_string(type), [type] { return std::make_unique<RunProbe>(type); }});
  }
  ~RackWorld() {
    VL::ORA::DB::unregisterComponentType(kProbeType);
    VL::ORA::DB::unregisterComponentType(kFixedProbeType);
    for (uint32_t type : {kRunType, kStereoRunType, kLoopMachineType, kMonoAmpType})
      VL::ORA::DB::unregisterComponentType(type);
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  fs::path local() const { return root / "data" / "Ampora 6"; }
  fs::path common() const { return root / "install" / "share" / "Ampora 6"; }
  static void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ampora_test::TempFolder folder{"ampora-rack-document"};
  const fs::path root = folder.path();
  ampora_test::ScopedEnvironment environment;
};

// A command with a scripted perform.
class Step : public VL::PM::UndoCommand {
 public:
  explicit Step(std::string name, std::function<void()> work = {}) : work_(std::move(work)) {
    setName(std::move(name));
  }
  bool perform(bool, int mode) override {
    if (mode == 0 && work_) work_();
    return true;
  }

 private:
  std::function<void()> work_;
};

// An initialised rack document with its fixed components.
class RackDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gProbe.prepares = 0;
    gProbe.destroyed = 0;
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    rack().addFixedComponents();
    db->connectFootControllers();
    db->uiDatabase()->addMessageListener(
        1, [this](const std::string& text, const std::string& title) { messages.emplace_back(title, text); });
  }
  void TearDown() override { db.reset(); }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  VL::ORA::DB::ComponentsDatabase& components() { return *db->componentsDatabase(); }
  VL::PM::UndoBuffer& undo() { return *db->ownUndoBuffer(); }
  Probe* appendProbe() {
    auto* probe = static_cast<Probe*>(rack().appendComponent(components().createComponent(kProbeType)));
    rack().compile();
    return probe;
  }
  // A new run probe, not yet in the rack (the caller hands it over).
  RunProbe* createRun(uint32_t type = kRunType) {
    return static_cast<RunProbe*>(components().createComponent(type).release());
  }
  RunProbe* appendRun(uint32_t type = kRunType) {
    RunProbe* probe = createRun(type);
    rack().appendComponent(probe);
    return probe;
  }
  std::vector<VL::ORA::COMP::Component*> userChain() {
    std::vector<VL::ORA::COMP::Component*> chain;
    for (VL::ORA::COMP::Component* c : rack().components())
      if (!c->isFix()) chain.push_back(c);
    return chain;
  }
  bool stepBack() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undo();
  }
  bool stepForward() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().redo();
  }
  uint64_t swaps() { return rack().audioRack().swapCount(); }
  // One internal block of silence through the rack (handed-off writes and
  // power steps reach the live copies).
  void runBlock() { ampora_test::processSilentBlock(rack().audioRack()); }

  RackWorld world;
  RecordingOwner owner;
  std::unique_ptr<VL::ORA::DB::Database> db;
  std::vector<std::pair<std::string, std::string>> messages;
};

}  // namespace

// ---------------------------------------------------------------------------
// Rack lock

TEST_F(RackDocumentTest, LockKindsTakeWhatTheirTableNamesAndReleaseTheBufferFirst) {
  struct Case {
    int32_t kind;
    bool undo;
    uint32_t shared;
    uint32_t exclusive;
  };
  const Case cases[] = {{0, false, 1, 0}, {1, true, 0, 1}, {2, false, 0, 0}, {3, true, 0, 0},  {4, false, 0, 0},
                        {5, false, 1, 0}, {6, true, 1, 0}, {7, true, 0, 1},  {8, false, 0, 0}, {-1, false, 0, 0}};
  VL::ORA::DB::RackLock& engine = rack().engineLock();
  // The buffer's observers run when its outermost lock ends: the engine
  // hold must still be held then.
  // The buffer's worker posts the event too, after its passes: none may be
  // pending, and what the observer keeps is atomic.
  undo().flushWorker();
  struct HoldAtRelease : VL::PM::UndoBufferObserver {
    VL::ORA::DB::RackLock* engine = nullptr;
    std::atomic<uint32_t> holds{0};
    std::atomic<bool> seen{false};
    void undoBufferEvent(int event, void*) override {
      if (event != VL::PM::UndoEventReleased) return;
      seen = true;
      holds = engine->sharedCount() + engine->exclusiveCount();
    }
  } observer;
  observer.engine = &engine;
  undo().addObserver(&observer);
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    observer.seen = false;
    {
      RackAccessLock record;
      EXPECT_TRUE(rack().lock(record, c.kind));
      EXPECT_EQ(record.holdsUndoBuffer(), c.undo);
      EXPECT_EQ(undo().nestingCount(), c.undo ? 1 : 0);
      EXPECT_EQ(engine.sharedCount(), c.shared);
      EXPECT_EQ(engine.exclusiveCount(), c.exclusive);
      EXPECT_EQ(record.empty(), !c.undo && c.shared + c.exclusive == 0);
      // Asking again on the same record takes nothing more.
      rack().lock(record, c.kind);
      EXPECT_EQ(engine.sharedCount(), c.shared);
      EXPECT_EQ(engine.exclusiveCount(), c.exclusive);
    }
    EXPECT_EQ(engine.sharedCount() + engine.exclusiveCount(), 0u);
    EXPECT_EQ(undo().nestingCount(), 0);
    EXPECT_EQ(observer.seen.load(), c.undo);
    if (c.undo) EXPECT_EQ(observer.holds.load(), c.shared + c.exclusive) << "the hold outlives the buffer lock";
  }
  undo().removeObserver(&observer);

  // A record keeps two holds at most; a third is not taken.
  RackLock a, b, c;
  {
    RackAccessLock record;
    a.acquireShared(record);
    b.acquireExclusive(record);
    c.acquireShared(record);
    EXPECT_EQ(record.mode1(), 1);
    EXPECT_EQ(record.mode2(), 2);
    EXPECT_EQ(c.sharedCount(), 0u);
  }
  EXPECT_EQ(a.sharedCount() + b.exclusiveCount(), 0u);
}

TEST(RackLock, AWriterWaitsOutTheReadersThenRunsBeforeNewReaders) {
  RackLock lock;
  std::mutex orderMutex;
  std::vector<std::string> order;
  auto note = [&](const std::string& what) {
    std::lock_guard<std::mutex> guard(orderMutex);
    order.push_back(what);
  };
  std::vector<std::unique_ptr<RackAccessLock>> readers;
  for (int i = 0; i < 3; ++i) {
    readers.push_back(std::make_unique<RackAccessLock>());
    lock.acquireShared(*readers.back());
  }
  std::atomic<bool> writerIn{false};
  std::thread writer([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    writerIn.store(true);
    note("writer");
    std::this_thread::sleep_for(20ms);
  });
  while (!lock.writerWaiting()) std::this_thread::yield();
  readers[0].reset();
  readers[1].reset();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(writerIn.load()) << "one reader is still in";
  readers[2].reset();
  // A reader arriving right after the last one left comes after the writer.
  {
    RackAccessLock late;
    lock.acquireShared(late);
    note("late reader");
  }
  writer.join();
  EXPECT_EQ(order, (std::vector<std::string>{"writer", "late reader"}));

  // A second writer of another thread waits for the first record to go.
  auto first = std::make_unique<RackAccessLock>();
  lock.acquireExclusive(*first);
  std::atomic<bool> secondIn{false};
  std::thread second([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    secondIn.store(true);
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(secondIn.load());
  first.reset();
  second.join();
  EXPECT_TRUE(secondIn.load());
}

TEST(RackLock, AWaitingWriterHoldsBackNewReaderThreadsButNotTheNestedHoldsOfAReader) {
  RackLock lock;
  std::mutex orderMutex;
  std::vector<std::string> order;
  auto note = [&](const std::string& what) {
    std::lock_guard<std::mutex> guard(orderMutex);
    order.push_back(what);
  };
  auto reader = std::make_unique<RackAccessLock>();
  lock.acquireShared(*reader);
  std::thread writer([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    note("writer");
  });
  while (!lock.writerWaiting()) std::this_thread::yield();
  std::atomic<bool> newReaderIn{false};
  std::thread newReader([&] {
    RackAccessLock record;
    lock.acquireShared(record);
    newReaderIn.store(true);
    note("new reader");
  });
  // The audio thread only tries: refused at once while the writer waits.
  auto audioTry = std::async(std::launch::async, [&] {
    VL::AB::AudioContextScope audio;
    RackAccessLock record;
    return lock.tryAcquireShared(record);
  });
  ASSERT_EQ(audioTry.wait_for(2s), std::future_status::ready) << "the audio thread waited";
  EXPECT_FALSE(audioTry.get());
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(newReaderIn.load()) << "a thread that holds nothing queues behind the waiting writer";
  // The reader's own thread nests further holds at once, waiting or trying.
  {
    RackAccessLock nested;
    lock.acquireShared(nested);
    RackAccessLock tried;
    EXPECT_TRUE(lock.tryAcquireShared(tried));
    EXPECT_EQ(lock.sharedCount(), 3u);
  }
  EXPECT_TRUE(lock.writerWaiting());
  reader.reset();
  writer.join();
  newReader.join();
  EXPECT_EQ(order, (std::vector<std::string>{"writer", "new reader"}));
  EXPECT_EQ(lock.sharedCount() + lock.exclusiveCount(), 0u);
}

TEST(RackLock, ReadersThatTakeTurnsCannotKeepAWriterOut) {
  RackLock lock;
  // A reader leaves only while another one stays inside (or after a pause
  // no reader that is let in needs), so the readers are never all out at
  // once unless new ones are held back.
  std::atomic<bool> stop{false};
  std::atomic<bool> writerIn{false};
  std::atomic<int> inside{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        RackAccessLock record;
        lock.acquireShared(record);
        inside.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + 50ms;
        for (;;) {
          int now = inside.load();
          if (now >= 2 && inside.compare_exchange_weak(now, now - 1)) break;
          if (stop.load() || std::chrono::steady_clock::now() >= until) {
            inside.fetch_sub(1);
            break;
          }
          std::this_thread::yield();
        }
      }
    });
  }
  while (inside.load() < 2) std::this_thread::yield();
  std::thread writer([&] {
    RackAccessLock record;
    lock.acquireExclusive(record);
    writerIn.store(true);
  });
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  while (!writerIn.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(writerIn.load()) << "the writer starved";
  stop.store(true);
  writer.join();
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(lock.sharedCount() + lock.exclusiveCount(), 0u);
}

TEST_F(RackDocumentTest, TheAudioThreadOnlyTriesAndNeverTakesTheUndoBuffer) {
  // Another thread edits the rack alone.
  auto edit = std::make_unique<RackAccessLock>();
  rack().lock(*edit, 1);
  for (int32_t kind = 0; kind <= 8; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    auto answer = std::async(std::launch::async, [this, kind] {
      VL::AB::AudioContextScope audio;
      RackAccessLock record;
      const bool got = rack().lock(record, kind);
      return std::make_pair(got, record.empty());
    });
    ASSERT_EQ(answer.wait_for(2s), std::future_status::ready) << "the audio thread waited";
    const auto result = answer.get();
    const bool locksNothing = kind == 2 || kind == 4 || kind == 8;
    EXPECT_EQ(result.first, locksNothing);
    EXPECT_TRUE(result.second);
  }
  // With the rack free the audio thread gets its engine holds, never the
  // undo buffer.
  edit.reset();
  auto shared = std::async(std::launch::async, [this] {
    VL::AB::AudioContextScope audio;
    RackAccessLock record;
    const bool engine = rack().lock(record, 0);
    RackAccessLock withBuffer;
    const bool buffer = rack().lock(withBuffer, 6);
    return std::make_pair(engine, buffer);
  });
  EXPECT_EQ(shared.get(), std::make_pair(true, false));
}

TEST(RackLock, EightThreadsOfReadersAndWritersKeepTheLockConsistent) {
  RackLock lock;
  // Plain data: written only under an exclusive hold, read under a shared
  // one, so a broken lock is a data race ThreadSanitizer reports.
  int64_t total = 0;
  std::vector<int64_t> cells(64, 0);
  std::atomic<int> readersInside{0};
  std::atomic<int> writersInside{0};
  std::atomic<int> violations{0};
  constexpr int kThreads = 8;
  constexpr int kRounds = 1500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(uint32_t(t) * 7919u + 1u);
      for (int round = 0; round < kRounds; ++round) {
        const int choice = int(random() % 10);
        RackAccessLock record;
        if (choice < 3) {
          lock.acquireExclusive(record);
          if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) ++violations;
          ++total;
          for (int64_t& cell : cells) ++cell;
          {
            // The writer's own thread may read inside its hold.
            RackAccessLock nested;
            lock.acquireShared(nested);
            if (cells.front() != total) ++violations;
          }
          writersInside.fetch_sub(1);
        } else {
          lock.acquireShared(record);
          readersInside.fetch_add(1);
          if (writersInside.load() != 0) ++violations;
          const int64_t seen = total;
          for (int64_t cell : cells)
            if (cell != seen) ++violations;
          if (choice == 9) {
            // A reader nests another shared hold (composite edits do).
            RackAccessLock nested;
            lock.acquireShared(nested);
          }
          readersInside.fetch_sub(1);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(lock.sharedCount(), 0u);
  EXPECT_EQ(lock.exclusiveCount(), 0u);
  EXPECT_FALSE(lock.writerWaiting());
  EXPECT_EQ(cells.front(), total);
}

// ---------------------------------------------------------------------------
// Command execution

TEST_F(RackDocumentTest, ACommandRunInsideAnotherPostsOneErrorAndEmptiesBothHistories) {
  const std::string kExpected =
      "The Command Inner has caused a serious error in the Undo-System. The application may be instable now.\n";
  for (const bool insideTransaction : {false, true}) {
    SCOPED_TRACE(insideTransaction ? "inside a transaction" : "at the top level");
    messages.clear();
    // Some history in both directions.
    db->execute(std::make_unique<Step>("First"), 6);
    db->execute(std::make_unique<Step>("Second"), 6);
    {
      std::lock_guard<VL::PM::UndoBuffer> lock(undo());
      undo().undo();
    }
    ASSERT_EQ(undo().undoCount(), 1u);
    ASSERT_EQ(undo().redoCount(), 1u);

    // The outer command runs a recording command from inside its perform.
    VL::ORA::DB::Database* root = db.get();
    auto outer = std::make_unique<Step>("Outer", [root] {
      uint32_t exclusive = root->soundDatabase()->rack().engineLock().exclusiveCount();
      EXPECT_EQ(exclusive, 1u) << "kind 1 holds the rack alone";
      root->execute(std::make_unique<Step>("Inner"), 6);
    });
    {
      std::unique_ptr<VL::PM::ScopedUndoTransaction> transaction;
      if (insideTransaction) transaction = std::make_unique<VL::PM::ScopedUndoTransaction>(db.get(), "Edit");
      EXPECT_NO_THROW(db->execute(std::move(outer), 1));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "Error");
    EXPECT_EQ(messages[0].second.rfind(kExpected, 0), 0u) << messages[0].second;
    EXPECT_NE(messages[0].second.find("https://"), std::string::npos) << "the support address";
    EXPECT_EQ(undo().undoCount(), 0u);
    EXPECT_EQ(undo().redoCount(), 0u);
    EXPECT_EQ(rack().engineLock().exclusiveCount() + rack().engineLock().sharedCount(), 0u);
    // The buffer's worker takes the lock for its trimming passes: counted
    // once it is idle.
    ASSERT_TRUE(undo().flushWorker());
    EXPECT_EQ(undo().nestingCount(), 0);
  }

  // Other failures pass through with the locks released and no message.
  messages.clear();
  auto throwing = std::make_unique<Step>("Throws", [] { throw std::runtime_error("broken"); });
  EXPECT_THROW(db->execute(std::move(throwing), 6), std::runtime_error);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(rack().engineLock().sharedCount(), 0u);
  ASSERT_TRUE(undo().flushWorker());
  EXPECT_EQ(undo().nestingCount(), 0);
}

// ---------------------------------------------------------------------------
// The tree

TEST_F(RackDocumentTest, EveryObjectOfTheTreeReportsTheRoot) {
  VL::ORA::DB::Database* root = db.get();
  Probe* probe = appendProbe();
  const VL::ORA::DB::DatabaseOwner* owners[] = {db.get(),
                                                db->uiDatabase(),
                                                db->soundDatabase(),
                                                &rack(),
                                                &rack().audioRack(),
                                                &components(),
                                                &components().localPresets(),
                                                db->realTimeControlDatabase(),
                                                &db->realTimeControlDatabase()->hostAutomation(),
                                                probe,
                                                probe->audio(),
                                                probe->audio()->parameters().front().get(),
                                                rack().headerComponent()};
  for (const VL::ORA::DB::DatabaseOwner* o : owners) EXPECT_EQ(o->database(), root);
  EXPECT_EQ(db->subscriberDatabase(), root);
  EXPECT_EQ(components().localPresets().undoBuffer(), &undo());
  EXPECT_TRUE(undo().strict());
  EXPECT_EQ(undo().countLimit(), 20);
  EXPECT_EQ(undo().memoryLimit(), 0x200000);
  EXPECT_TRUE(undo().isRecording());
  EXPECT_EQ(db->stompdeck2Interface()->instrument(), &owner);
  EXPECT_EQ(db->stompdeck3Interface()->instrument(), &owner);
  EXPECT_EQ(db->stompdeck1Setting(), 2);
  EXPECT_FLOAT_EQ(db->cpuLoad(), 12.5f);
  EXPECT_FLOAT_EQ(db->hostSampleRate(), 48000.0f);
  EXPECT_EQ(db->applicationMember(), nullptr);
  VL::ORA::COMP::CmajorEngineCache cache;
  owner.cache = &cache;
  EXPECT_EQ(db->applicationMember(), &cache) << "the application's cache, through the instrument";
  owner.cache = nullptr;
}

TEST_F(RackDocumentTest, ARateChangeReachesTheFootControllersAndTheRackOnceAndARepeatNobody) {
  appendProbe();
  VL::ORA::COMP::Stompdeck2Interface* deck2 = db->stompdeck2Interface();
  VL::ORA::COMP::Stompdeck3Interface* deck3 = db->stompdeck3Interface();
  // Initialise applied 88,200 Hz: the interfaces have its values.
  EXPECT_FLOAT_EQ(deck2->blockRate(), 689.0625f);
  EXPECT_NEAR(deck2->speedDecay(), std::pow(0.5, 5.0 / 689.0625), 1e-7);
  const int before = gProbe.prepares.load();

  struct Case {
    float rate;
    int32_t block;
    bool reaches;
  };
  const Case cases[] = {{88200.0f, 128, false}, {44100.0f, 128, true}, {44100.0f, 128, false}, {44100.0f, 64, true}};
  int expectedPrepares = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " / " + std::to_string(c.block));
    // A marker the change would overwrite.
    deck2->setSampleRate(1.0f);
    deck3->setSampleRate(1.0f);
    db->setSampleRate(c.rate, c.block);
    if (c.reaches) ++expectedPrepares;
    EXPECT_EQ(gProbe.prepares.load(), expectedPrepares);
    const float expected = c.reaches ? c.rate / 128.0f : 1.0f / 128.0f;
    EXPECT_FLOAT_EQ(deck2->blockRate(), expected);
    EXPECT_FLOAT_EQ(deck3->blockRate(), expected);
  }
  // Rates that are not positive numbers never reach the smoother.
  deck2->setSampleRate(std::nanf(""));
  deck2->setSampleRate(-1.0f);
  EXPECT_FLOAT_EQ(deck2->blockRate(), 44100.0f / 128.0f);
}

TEST_F(RackDocumentTest, ShutdownRunsOnceAndTheHoldItRaisedEndsWithTheRoot) {
  Probe* probe = appendProbe();
  (void)probe;
  components().addFavorite("Probe");
  db->soundDatabase()->setRunning();
  owner.processing = true;
  EXPECT_EQ(db->soundDatabase()->state(), VL::ORA::DB::SoundDatabase::kRunning);
  db->shutdown();
  EXPECT_EQ(owner.suspensions, 1);
  EXPECT_EQ(owner.resumptions, 0) << "held while the root exists";
  EXPECT_FALSE(db->isInitialised());
  EXPECT_EQ(db->soundDatabase()->state(), VL::ORA::DB::SoundDatabase::kStopped)
      << "stopped while the instrument still processes";
  EXPECT_EQ(rack().first(), nullptr) << "the components were deleted";
  EXPECT_EQ(db->stompdeck2Interface(), nullptr);
  EXPECT_EQ(db->stompdeck3Interface(), nullptr);
  EXPECT_FALSE(undo().enabled());
  EXPECT_FALSE(components().started());
  EXPECT_EQ(components().createComponent(kProbeType), nullptr) << "the registry is empty after the reset";
  EXPECT_TRUE(fs::exists(world.local() / "Component Favorites.xml"));

  db->shutdown();
  EXPECT_EQ(owner.suspensions, 1) << "the second shutdown does nothing";
  db.reset();
  EXPECT_EQ(owner.resumptions, 1) << "every hold raised is lowered";

  // A root that was never initialised holds nothing and lowers nothing.
  RecordingOwner other;
  const int32_t live = VL::ORA::DB::Database::liveCount();
  {
    VL::ORA::DB::Database idle;
    idle.setInstrument(&other);
    EXPECT_EQ(VL::ORA::DB::Database::liveCount(), live + 1);
  }
  EXPECT_EQ(VL::ORA::DB::Database::liveCount(), live);
  EXPECT_EQ(other.suspensions + other.resumptions, 0);
}

// ---------------------------------------------------------------------------
// Components database

namespace {

class NamedDescriptor : public VL::ORA::COMP::ComponentDescriptor {
 public:
  using ComponentDescriptor::ComponentDescriptor;
  std::unique_ptr<VL::ORA::COMP::Component> create() const override { return std::make_unique<Probe>(); }
};

class EmptyRegistry : public VL::ORA::DB::ComponentsDatabase {
 public:
  void registerComponentTypes() override {}
};

std::vector<std::string> names(const std::vector<VL::ORA::COMP::ComponentDescriptor*>& list) {
  std::vector<std::string> out;
  for (const auto* d : list) out.push_back(d->name());
  return out;
}

}  // namespace

TEST(ComponentsDatabase, DescriptorsSortByBytesAndCategoriesCountInTheOrderSeen) {
  RackWorld world;
  EmptyRegistry registry;
  struct Entry {
    const char* name;
    uint32_t id;
    const char* category;
  };
  const Entry entries[] = {{"ZK 76", 171000, "Dynamics"},   {"Vov-Ezarud", 172000, "Distortion"},
                           {"Rack", 100, "Hidden"},         {"ZK 160", 173000, "Dynamics"},
                           {"Punchwell", 174000, "Legacy"}, {"VE Dor", 175000, "Amplifiers"},
                           {"ZK 2A", 176000, "Dynamics"},   {"AmpAnalyser", 177000, "Hidden"}};
  for (const Entry& e : entries) registry.addDescriptor(std::make_unique<NamedDescriptor>(e.name, e.id, e.category));

  EXPECT_EQ(names(registry.allDescriptors()), (std::vector<std::string>{"AmpAnalyser", "Punchwell", "Rack", "VE Dor",
                                                                        "Vov-Ezarud", "ZK 160", "ZK 2A", "ZK 76"}));
  EXPECT_EQ(names(registry.browsableDescriptors()),
            (std::vector<std::string>{"Punchwell", "VE Dor", "Vov-Ezarud", "ZK 160", "ZK 2A", "ZK 76"}));
  EXPECT_EQ(registry.categoryNames(),
            (std::map<int32_t, std::string>{
                {0, "Dynamics"}, {1, "Distortion"}, {2, "Hidden"}, {3, "Legacy"}, {4, "Amplifiers"}}));
  EXPECT_EQ(registry.browsableCategoryNames(),
            (std::map<int32_t, std::string>{{0, "Dynamics"}, {1, "Distortion"}, {2, "Legacy"}, {3, "Amplifiers"}}));
  EXPECT_EQ(registry.idForName("Punchwell"), 174000u);
  EXPECT_EQ(registry.idForName("punchwell"), 0u) << "names compare exactly";
  EXPECT_STREQ(registry.descriptorName(175000), "VE Dor");
  EXPECT_EQ(registry.descriptorName(1000), nullptr);
  for (uint32_t unknown : {0u, 1000u, 100001u}) EXPECT_EQ(registry.createComponent(unknown), nullptr);
  EXPECT_NE(registry.createComponent(100), nullptr) << "hidden types are created by id";

  // The process-wide names keep the first registration of an id.
  EmptyRegistry second;
  second.addDescriptor(std::make_unique<NamedDescriptor>("Renamed", 174000, "Legacy"));
  EXPECT_EQ(VL::ORA::DB::nameForTypeId(174000), "Punchwell");
  EXPECT_EQ(VL::ORA::DB::typeIdForName("Renamed"), 0u) << "a later registration names nothing";
  EXPECT_EQ(VL::ORA::DB::nameForTypeId(999999), "");
  EXPECT_EQ(VL::ORA::DB::typeIdForName("No Such Type"), 0u);
  // A name under two ids answers the smaller id, whatever the order of
  // registration.
  second.addDescriptor(std::make_unique<NamedDescriptor>("Twin", 179000, "Dynamics"));
  second.addDescriptor(std::make_unique<NamedDescriptor>("Twin", 178000, "Dynamics"));
  EXPECT_EQ(VL::ORA::DB::typeIdForName("Twin"), 178000u);
}

TEST(ComponentsDatabase, TheTypeTableRegistersEveryTypeByCategoryAndSortsByBytes) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  VL::ORA::DB::ComponentsDatabaseAQ registry;
  registry.registerComponentTypes();
  EXPECT_EQ(registry.allDescriptors().size(), 156u);
  EXPECT_EQ(registry.browsableDescriptors().size(), 134u) << "the 22 hidden types are left out";
  EXPECT_EQ(registry.categoryNames(), (std::map<int32_t, std::string>{{0, "Amplifiers"},
                                                                      {1, "Cabinets"},
                                                                      {2, "Delay & Echo"},
                                                                      {3, "Distortion"},
                                                                      {4, "Dynamics"},
                                                                      {5, "EQ"},
                                                                      {6, "Filters"},
                                                                      {7, "Modifier"},
                                                                      {8, "Modulation"},
                                                                      {9, "Pitch"},
                                                                      {10, "Reverb"},
                                                                      {11, "Special FX"},
                                                                      {12, "Tools"},
                                                                      {13, "Legacy"},
                                                                      {14, "Hidden"}}));
  EXPECT_EQ(registry.browsableCategoryNames().size(), 14u);
  EXPECT_EQ(registry.browsableCategoryNames().at(13), "Legacy");

  // Byte order of the names: every capital before every small letter, the
  // shorter of a common prefix first.
  const std::vector<std::string> all = names(registry.allDescriptors());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(all.front(), "AmpAnalyser");
  EXPECT_EQ(all.back(), "Zuroruzeduza");
  auto position = [&all](const char* name) { return std::find(all.begin(), all.end(), name) - all.begin(); };
  const std::pair<const char*, const char*> before[] = {
      {"Digital LoFi", "Distortion"}, {"Punchwell", "Vov-Ezarud"}, {"ZK 160", "ZK 2A"},     {"ZK 2A", "ZK 76"},
      {"VE Dor", "Vazo Zivo"},        {"Split", "SplitMS"},        {"SplitMS", "SplitMS B"}};
  for (const auto& pair : before) EXPECT_LT(position(pair.first), position(pair.second)) << pair.first;

  // Every type creates a component of its own id; ids and names are unique.
  std::set<uint32_t> ids;
  std::set<std::string> distinct;
  for (const VL::ORA::COMP::ComponentDescriptor* d : registry.allDescriptors()) {
    EXPECT_TRUE(ids.insert(d->typeId()).second) << d->typeId();
    EXPECT_TRUE(distinct.insert(d->name()).second) << d->name();
    std::unique_ptr<VL::ORA::COMP::Component> c = registry.createComponent(d->typeId());
    ASSERT_NE(c, nullptr) << d->name();
    EXPECT_EQ(c->typeId(), d->typeId()) << d->name();
    EXPECT_EQ(VL::ORA::DB::nameForTypeId(d->typeId()), d->name());
    EXPECT_EQ(c->isFix(), VL::ORA::DB::findComponentType(d->typeId())->fixed) << d->name();
  }
  EXPECT_EQ(ids.size(), VL::ORA::DB::componentTypeCount());
  for (uint32_t unknown : {0u, 1000u, 3000u, 5000u, 137000u, 100001u})
    EXPECT_EQ(registry.createComponent(unknown), nullptr) << unknown;
  EXPECT_NE(dynamic_cast<VL::ORA::COMP::InOutProcessorComp*>(registry.createComponent(100).get()), nullptr)
      << "hidden types are created by id";
  EXPECT_NE(dynamic_cast<VL::ORA::COMP::Metronom*>(registry.createComponent(12000).get()), nullptr);
  EXPECT_STREQ(registry.descriptorName(38000), "VE Dor");
  EXPECT_EQ(registry.createComponent(38000)->typeName(), "VE Dor");
  EXPECT_EQ(registry.idForName("Ruz Ozez"), 91000u);
  EXPECT_EQ(registry.idForName("ruz ozez"), 0u);
  EXPECT_STREQ(registry.descriptorName(166000), "Dir Arud");
  EXPECT_STREQ(registry.descriptorName(169000), "Vuv Azad Uzaverezud");

  // A second document registers again; the process-wide names stay.
  VL::ORA::DB::ComponentsDatabaseAQ second;
  second.registerComponentTypes();
  EXPECT_EQ(VL::ORA::DB::nameForTypeId(81000), "Vorovoraro");
  EXPECT_EQ(VL::ORA::DB::typeIdForName("Vorovoraro"), 81000u);

  // A type registered process-wide under a table id takes that row.
  class Replacement : public Probe {
   public:
    uint32_t typeId() const override { return 4000; }
  };
  VL::ORA::DB::registerComponentType({4000, "Hidden", "Tuner", [] { return std::make_unique<Replacement>(); }});
  VL::ORA::DB::ComponentsDatabaseAQ third;
  third.registerComponentTypes();
  VL::ORA::DB::unregisterComponentType(4000);
  EXPECT_EQ(third.allDescriptors().size(), 156u);
  EXPECT_NE(dynamic_cast<Replacement*>(third.createComponent(4000).get()), nullptr);
}

// ---------------------------------------------------------------------------
// Parameters in the rack document

namespace {

// Records what the parameters report.
class RecordingNotifier : public VL::ORA::DB::ParameterChangeNotifier {
 public:
  void parameterChanged(VL::ORA::COMP::ParameterBase& p) override { calls.push_back("changed " + p.id()); }
  bool beginGesture(VL::ORA::COMP::ParameterBase& p) override {
    calls.push_back("begin " + p.id());
    return true;
  }
  void endGesture(VL::ORA::COMP::ParameterBase& p) override { calls.push_back("end " + p.id()); }
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(RackDocumentTest, ComponentsComeAttachedAndTheRackHoldsItsFixedComponentsInTheirPlaces) {
  std::unique_ptr<VL::ORA::COMP::Component> amp = components().createComponent(38000);
  ASSERT_NE(amp, nullptr);
  EXPECT_EQ(amp->typeId(), 38000u);
  EXPECT_EQ(amp->database(), db.get()) << "the database link is the document's root";
  std::vector<uint32_t> fixed;
  for (VL::ORA::COMP::Component* c : rack().components()) fixed.push_back(c->typeId());
  // Created in the order macros, XK, the three foot-controller panels,
  // audio in, header, tape deck 1, side-chain input, tuner, metronome,
  // analyser, global effects, tape deck 2, preset volume; each closing one
  // goes in front of the closing ones before it, and the analyser stands
  // before the second tape deck while there is no user chain.
  EXPECT_EQ(fixed, (std::vector<uint32_t>{153000, 89000, 6000, 63000, 83000, 2000, 100, 69000, 141000, 4000, 12000,
                                          55000, 66000, 70000, 99000}));
  EXPECT_EQ(rack().userComponentCount(), 0);
  EXPECT_FALSE(undo().canUndo()) << "the fixed components can never be undone";
  for (size_t slot = 0; slot < VL::ORA::DB::Rack::kFixedSlotCount; ++slot)
    if (slot != VL::ORA::DB::Rack::kLoopMachine) EXPECT_NE(rack().fixedComponent(slot), nullptr) << slot;
}

TEST_F(RackDocumentTest, ParametersReportChangesUnlessQuietAndGesturesBecomeNamedUndoSteps) {
  RecordingNotifier notifier;
  db->realTimeControlDatabase()->setParameterChangeNotifier(&notifier);
  Probe* probe = appendProbe();
  ASSERT_NE(probe, nullptr);
  auto& gain = static_cast<VL::ORA::COMP::Parameter<float>&>(*probe->audio()->findParameter("Gn"));
  EXPECT_EQ(gain.changeNotifier(), &notifier);

  gain.setValue(0.25f);
  gain.setValue(0.3f, true);
  gain.addFlags(VL::ORA::COMP::ParameterBase::kNoNotify);
  gain.setValue(0.35f);
  gain.clearFlags(VL::ORA::COMP::ParameterBase::kNoNotify);
  gain.setEngineSyncGuard(true);
  gain.setValue(0.4f);
  gain.setEngineSyncGuard(false);
  gain.setNormalizedValue(0.45f);
  EXPECT_EQ(notifier.calls, (std::vector<std::string>{"changed Gn", "changed Gn"}))
      << "quiet writes, kNoNotify and the poll's guard report nothing";

  // A gesture reports its begin and end and becomes one step.
  undo().clear();
  notifier.calls.clear();
  gain.beginEdit();
  gain.setValue(0.5f);
  gain.setValue(0.6f);
  gain.endEdit();
  EXPECT_EQ(notifier.calls, (std::vector<std::string>{"begin Gn", "changed Gn", "changed Gn", "end Gn"}));
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_EQ(undo().undoName(), "Modify Gain");
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    ASSERT_TRUE(undo().undo());
  }
  EXPECT_FLOAT_EQ(gain.asFloat(), 0.45f) << "undo restores the start";
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    ASSERT_TRUE(undo().redo());
  }
  EXPECT_FLOAT_EQ(gain.asFloat(), 0.6f) << "redo restores the end";

  // A gesture that did not move, or not far enough, leaves no step; a
  // parameter that is not undoable neither.
  undo().clear();
  gain.beginEdit();
  gain.setValue(0.6f + 1e-7f);
  gain.endEdit();
  gain.addFlags(VL::ORA::COMP::ParameterBase::kBinary);
  gain.clearFlags(VL::ORA::COMP::ParameterBase::kUndoable);
  gain.beginEdit();
  gain.setValue(0.9f);
  gain.endEdit();
  EXPECT_EQ(undo().undoCount(), 0u);
  db->realTimeControlDatabase()->setParameterChangeNotifier(nullptr);
}

// Parameter records of one merge kind continue each other only for the same
// name and the same parameter object: equally named parameters of two
// components of one type stay apart, and so does a command of another kind.
TEST_F(RackDocumentTest, ParameterRecordsMergeOnlyForTheSameParameterObject) {
  VL::ORA::COMP::Parameter<float> first("Treble", "Tb", nullptr, nullptr);
  VL::ORA::COMP::Parameter<float> second("Treble", "Tb", nullptr, nullptr);
  db->attachChild(first);
  db->attachChild(second);
  using Record = VL::ORA::GUI::ParameterUndoRecord<float>;
  Record a(first, 0.1f), b(first, 0.2f), c(second, 0.3f);
  VL::PM::GenericUndoCommand other(a.name(), [](bool, int) {});
  EXPECT_EQ(a.mergeKind(), 17268);
  EXPECT_TRUE(a.isMergeable());
  EXPECT_TRUE(a.canMergeWith(b));
  EXPECT_FALSE(a.canMergeWith(c)) << "same name, another parameter object";
  EXPECT_FALSE(a.canMergeWith(other)) << "same name, another kind";

  // Four records of one parameter in one transaction keep the first and the
  // latest (the two in between are dropped and charged off); undo restores
  // the value before the first.
  undo().clear();
  const int32_t before = undo().memoryTotal();
  {
    VL::PM::ScopedUndoTransaction transaction(db.get(), "Edit");
    for (float v : {0.2f, 0.4f, 0.6f, 0.8f}) db->execute(std::make_unique<Record>(first, v), 6);
  }
  EXPECT_EQ(undo().undoCount(), 1u);
  EXPECT_FLOAT_EQ(first.asFloat(), 0.8f);
  EXPECT_EQ(undo().memoryTotal() - before, 4 * VL::PM::UndoCommand::kDefaultMemorySize)
      << "the transaction, its merge group and two records";
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    ASSERT_TRUE(undo().undo());
  }
  EXPECT_FLOAT_EQ(first.asFloat(), 0.0f);
}

TEST_F(RackDocumentTest, StepNamesKeepEighteenCharactersAndElideLongerNames) {
  struct Case {
    const char* name;
    const char* step;
  };
  const Case cases[] = {
      {"Gain", "Modify Gain"},
      {"Eighteen Character", "Modify Eighteen Character"},
      {"Twenty-five characters ok", "Modify Twenty-five cha..."},
      {"Überhöhung Äußere", "Modify Überhöhung Äußere"},
      {"Überhöhung Äußerer Stufen", "Modify Überhöhung Äuße..."},
      {"A long name that is \xFF not text", nullptr},
  };
  for (const Case& c : cases) {
    undo().clear();
    VL::ORA::COMP::Parameter<bool> p(c.name, "B", nullptr, nullptr);
    db->attachChild(p);
    p.beginEdit();
    p.setValue(true);
    p.endEdit();
    if (c.step == nullptr) {
      EXPECT_EQ(undo().undoCount(), 0u) << "a name that is not UTF-8 records no step";
      continue;
    }
    EXPECT_EQ(undo().undoCount(), 1u) << c.name;
    EXPECT_EQ(undo().undoName(), c.step);
    {
      std::lock_guard<VL::PM::UndoBuffer> lock(undo());
      ASSERT_TRUE(undo().undo());
    }
    EXPECT_FALSE(p.asBool()) << c.name;
    undo().clear();
  }
}

TEST_F(RackDocumentTest, FavouritesAreWrittenOncePerStartAndReadWithoutDuplicates) {
  const fs::path file = world.local() / "Component Favorites.xml";
  // An empty set: the root and an empty list.
  {
    EmptyRegistry empty;
    ASSERT_TRUE(empty.writeFavorites());
    VL::GP::Document written;
    ASSERT_TRUE(written.readFile(file));
    VL::GP::XmlNode node = written.rootElement();
    EXPECT_EQ(node.getName(), "component-favorites-root");
    ASSERT_TRUE(node.firstChildElement());
    EXPECT_EQ(node.getName(), "component-favorites");
    EXPECT_EQ(node.attributeCount(), 0);
    EXPECT_FALSE(node.nextSiblingElement());
  }
  components().addFavorite("B");
  components().addFavorite("C");
  components().addFavorite("A");
  components().addFavorite("A");
  components().removeFavorite("C");
  components().removeFavorite("D");
  EXPECT_TRUE(components().isFavorite("A"));
  EXPECT_FALSE(components().isFavorite("C"));
  components().reset();
  const std::string written = RackWorld::readFile(file);
  EXPECT_NE(written.find("favorite0=\"A\""), std::string::npos) << written;
  EXPECT_NE(written.find("favorite1=\"B\""), std::string::npos) << written;
  EXPECT_EQ(written.find("favorite2"), std::string::npos) << written;
  // A second reset (the root's destructor runs one) does not write again.
  fs::remove(file);
  components().reset();
  EXPECT_FALSE(fs::exists(file));
}

// Each file is read into a set that already holds "Kept".
TEST_F(RackDocumentTest, FavouritesAreAddedFromTheFileAndADamagedFileIsSetAside) {
  const fs::path file = world.local() / "Component Favorites.xml";
  const std::string list = "<component-favorites-root><component-favorites ";
  const std::string end = "/></component-favorites-root>";
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::set<std::string> names;
    bool setAside;
  };
  const Case cases[] = {
      {"no file", std::nullopt, {"Kept"}, false},
      {"two names", list + "favorite0=\"X\" favorite1=\"Y\"" + end, {"Kept", "X", "Y"}, false},
      {"a name already there", list + "favorite0=\"Kept\" favorite1=\"Y\"" + end, {"Kept", "Y"}, false},
      {"a gap, fewer other attributes", list + "favorite0=\"X\" favorite2=\"Z\"" + end, {"Kept", "X"}, false},
      {"a gap, another attribute counts",
       list + "favorite0=\"X\" other=\"Q\" favorite2=\"Z\"" + end,
       {"Kept", "X", "Z"},
       false},
      {"no list", "<component-favorites-root/>", {"Kept"}, false},
      {"not XML", "not xml", {"Kept"}, true},
      {"cut short", list + "favorite0=\"X\"", {"Kept"}, true},
      {"empty", "", {"Kept"}, true},
      {"too large", list + "favorite0=\"" + std::string(1 << 20, 'x') + "\"" + end, {"Kept"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(world.local());
    if (c.text) RackWorld::writeFile(file, *c.text);
    EmptyRegistry registry;
    registry.addFavorite("Kept");
    registry.readFavorites();
    registry.readFavorites();
    EXPECT_EQ(registry.favorites(), c.names);
    std::vector<fs::path> kept;
    if (fs::exists(world.local()))
      for (const auto& entry : fs::directory_iterator(world.local()))
        if (entry.path().filename().string().rfind("Component Favorites.xml.damaged-", 0) == 0)
          kept.push_back(entry.path());
    if (!c.setAside) {
      EXPECT_TRUE(kept.empty());
      EXPECT_EQ(fs::exists(file), c.text.has_value());
      continue;
    }
    // The second read found no file: one copy, with the bytes as they were.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(RackWorld::readFile(kept.front()), *c.text);
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST_F(RackDocumentTest, AFavouritesFileThatCannotBeReadIsNeverOverwritten) {
  const fs::path file = world.local() / "Component Favorites.xml";
  const auto keptCopies = [&] {
    std::set<std::string> texts;
    for (const auto& entry : fs::directory_iterator(world.local()))
      if (entry.path().filename().string().rfind("Component Favorites.xml.damaged-", 0) == 0)
        texts.insert(RackWorld::readFile(entry.path()));
    return texts;
  };
  // Two damaged files in a row (within the same second, as a rule): each is
  // kept under a name of its own, and each start's favourites are saved.
  for (const char* damaged : {"<component-favorites-root><component-fav", "\x01\x02 binary"}) {
    SCOPED_TRACE(damaged);
    RackWorld::writeFile(file, damaged);
    EmptyRegistry registry;
    registry.startUp();
    EXPECT_TRUE(registry.favorites().empty());
    registry.addFavorite("New");
    registry.reset();
    EmptyRegistry again;
    again.readFavorites();
    EXPECT_EQ(again.favorites(), std::set<std::string>{"New"});
  }
  EXPECT_EQ(keptCopies(), (std::set<std::string>{"<component-favorites-root><component-fav", "\x01\x02 binary"}));

  // Something that is no file and cannot be read: the save is refused and
  // it stays as it is.
  fs::remove(file);
  fs::create_directories(file / "inside");
  EmptyRegistry registry;
  registry.startUp();
  registry.addFavorite("New");
  EXPECT_FALSE(registry.writeFavorites());
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  // Once it is gone, the next start saves again.
  fs::remove_all(file);
  registry.readFavorites();
  EXPECT_TRUE(registry.writeFavorites());
  EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(RackDocumentTest, AnUnrecordedDeletionLeavesTheRecordingOfAnEditUnderWayAlone) {
  // An edit on this thread holds the buffer's lock while another thread
  // deletes a component unrecorded: the edit's commands are still recorded.
  Subscriber editor;
  editor.buffer = &undo();
  auto doomed = components().createComponent(kProbeType);
  ASSERT_TRUE(undo().isRecording());
  std::atomic<bool> deleting{false};
  std::thread deleter;
  {
    RackAccessLock edit;
    ASSERT_TRUE(rack().lock(edit, 6));
    deleter = std::thread([&] {
      deleting.store(true);
      components().deleteComponent(doomed.release(), true, false);
    });
    while (!deleting.load()) std::this_thread::yield();
    bool switchedOff = false;
    for (auto until = std::chrono::steady_clock::now() + 200ms;
         !switchedOff && std::chrono::steady_clock::now() < until;)
      switchedOff = !undo().isRecording();
    EXPECT_FALSE(switchedOff) << "the deletion switched recording off under the edit";
    bool ran = false;
    EXPECT_TRUE(editor.submit(std::make_unique<VL::PM::GenericUndoCommand<std::function<void(bool, int)>>>(
        "Edit", [&ran](bool, int) { ran = true; })));
    EXPECT_TRUE(ran);
  }
  deleter.join();
  EXPECT_EQ(undo().undoName(), "Edit") << "the deletion itself is not recorded";
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  EXPECT_TRUE(undo().isRecording());
  components().drainDeletionQueue();
}

TEST_F(RackDocumentTest, DeletedComponentsWaitForTheNextSwapAndAreFreedOnce) {
  // Not recorded: queued at once, freed after the next list swap.
  auto first = components().createComponent(kProbeType);
  components().deleteComponent(first.release(), true, false);
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  EXPECT_EQ(gProbe.destroyed.load(), 0);
  rack().compile();
  EXPECT_EQ(gProbe.destroyed.load(), 1);
  EXPECT_EQ(components().deletionQueueSize(), 0u);

  // Recorded: queued only when the buffer drops the applied command.
  auto second = components().createComponent(kProbeType);
  components().deleteComponent(second.release(), true, true);
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  EXPECT_EQ(undo().undoName(), "Delete Component");
  undo().clear();
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  components().drainDeletionQueue();
  EXPECT_EQ(gProbe.destroyed.load(), 2);

  // Undone first, then dropped: the deletion does not stand.
  auto third = components().createComponent(kProbeType);
  Probe* kept = static_cast<Probe*>(third.release());
  components().deleteComponent(kept, true, true);
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    undo().undo();
  }
  undo().clear();
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  delete kept;

  // The ring holds 1024; the next component stays allocated.
  std::vector<std::unique_ptr<VL::ORA::COMP::Component>> spare;
  for (int i = 0; i < 1025; ++i) spare.push_back(components().createComponent(kProbeType));
  for (int i = 0; i < 1024; ++i) EXPECT_TRUE(components().queueForDeletion(spare[size_t(i)].release()));
  EXPECT_FALSE(components().queueForDeletion(spare.back().get()));
  EXPECT_EQ(components().deletionQueueSize(), 1024u);
  const int before = gProbe.destroyed.load();
  components().drainDeletionQueue();
  EXPECT_EQ(gProbe.destroyed.load(), before + 1024);
}

// ---------------------------------------------------------------------------
// Stored settings, the UI and the sound database

TEST_F(RackDocumentTest, TogglesWriteTheOppositeOfTheStoredValueOrOfTheDefault) {
  struct Case {
    const char* name;
    bool (VL::ORA::DB::UIDatabase::*toggle)();
    bool defaultValue;
  };
  const Case cases[] = {
      {"ShowTooltips", &VL::ORA::DB::UIDatabase::toggleShowTooltips, true},
      {"ShowLegacyComponents", &VL::ORA::DB::UIDatabase::toggleShowLegacyComponents, false},
      {"ShowSidechainInToolbar", &VL::ORA::DB::UIDatabase::toggleShowSidechainInToolbar, false},
      {"WheelForControlsEnabled", &VL::ORA::DB::UIDatabase::toggleWheelForControls, false},
      {"TouchscreenModeEnabled", &VL::ORA::DB::UIDatabase::toggleTouchscreenMode, false},
  };
  VL::ORA::DB::UIDatabase& ui = *db->uiDatabase();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool stored = c.defaultValue;
    ASSERT_FALSE(VL::GP::registryReadBool(c.name, c.defaultValue, stored));
    EXPECT_TRUE((ui.*c.toggle)());
    ASSERT_TRUE(VL::GP::registryReadBool(c.name, c.defaultValue, stored));
    EXPECT_EQ(stored, !c.defaultValue);
    EXPECT_TRUE((ui.*c.toggle)());
    VL::GP::registryReadBool(c.name, c.defaultValue, stored);
    EXPECT_EQ(stored, c.defaultValue);
  }
  VL::GP::registryWriteBool("ShowLegacyComponents", true);
  EXPECT_TRUE(VL::ORA::DB::readShowLegacyComponentsSetting());
  EXPECT_FALSE(VL::ORA::DB::readTouchscreenModeSetting());
  EXPECT_FALSE(VL::ORA::DB::readWheelForControlsSetting());

  // The mono preference: read at start-up, written when set.
  EXPECT_TRUE(components().tavexDefaultMono());
  components().setTavexDefaultMono(false);
  bool mono = true;
  VL::GP::registryReadBool("Tavex Components Default To Mono", true, mono);
  EXPECT_FALSE(mono);
  EmptyRegistry fresh;
  fresh.startUp();
  EXPECT_FALSE(fresh.tavexDefaultMono());
}

TEST_F(RackDocumentTest, TheUiDatabaseReadsBothLayoutsAndItsChunk) {
  VL::ORA::DB::UIDatabase& ui = *db->uiDatabase();
  EXPECT_EQ(ui.viewSize(), 0);
  EXPECT_EQ(ui.editorHeight(), 0);
  EXPECT_TRUE(ui.browserVisible());

  VL::GP::Document current;
  ASSERT_TRUE(current.readFromString(
      "<root><uidatabase formmanager=\"false\" viewsize=\"3\" editorheight=\"640\" browservisible=\"false\"/></root>"));
  ui.readXml(current.rootElement());
  EXPECT_EQ(ui.viewSize(), 3);
  EXPECT_EQ(ui.editorHeight(), 640);
  EXPECT_FALSE(ui.browserVisible());

  // The older layout goes whole to the pending editor-layout data.
  VL::GP::Document older;
  ASSERT_TRUE(older.readFromString(
      "<root><uidatabase formmanager=\"true\" viewsize=\"9\"><form name=\"main\"/></uidatabase></root>"));
  ui.readXml(older.rootElement());
  EXPECT_EQ(ui.viewSize(), 3);
  EXPECT_TRUE(ui.formManagerDataPending());
  const std::string pending = ui.pendingFormManagerData().toString();
  EXPECT_NE(pending.find("pending-formmanager-data"), std::string::npos);
  EXPECT_NE(pending.find("<form name=\"main\"/>"), std::string::npos) << pending;

  // The chunk: one block of tag 2 with one byte, read back to its end.
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 64);
  ui.writeChunk(stream);
  stream.writeUInt32(0xABCD1234u);
  stream.seek(0, 0);
  ui.readChunk(stream);
  EXPECT_EQ(stream.readUInt32(), 0xABCD1234u) << "the reader stops at the block's end";

  // An empty listener is not kept; posting reaches the listeners in key
  // order.
  std::vector<int> calls;
  ui.addMessageListener(0, [&](const std::string&, const std::string&) { calls.push_back(0); });
  ui.addMessageListener(5, {});
  ui.addMessageListener(9, [&](const std::string&, const std::string&) { calls.push_back(9); });
  ui.postMessage("text", "title");
  EXPECT_EQ(calls, (std::vector<int>{0, 9}));
}

TEST_F(RackDocumentTest, DefaultInputSettingsComeFromTheSettingsOrTheParameters) {
  VL::ORA::COMP::ComponentAudioBase* header = rack().headerComponent()->audio();
  auto flag = [&](const char* id) { return header->findParameter(id)->asBool(); };
  // Nothing stored: every header parameter takes its own default.
  header->findParameter("G")->setValue(false);
  header->findParameter("RC")->setValue(true);
  db->soundDatabase()->applyDefaultInputSettings();
  EXPECT_TRUE(flag("G"));
  EXPECT_FALSE(flag("RC"));
  EXPECT_FALSE(db->soundDatabase()->stereoInput()) << "left on, right off";
  EXPECT_FALSE(rack().takesStereoInput(38000));

  // Stored: taken over; storing writes the present values.
  VL::GP::registryWriteBool("Default Right Channel", true);
  VL::GP::registryWriteBool("Default Limiter", false);
  db->soundDatabase()->applyDefaultInputSettings();
  EXPECT_TRUE(flag("RC"));
  EXPECT_FALSE(flag("L"));
  EXPECT_TRUE(db->soundDatabase()->stereoInput());
  // New components follow the stereo input, but for the amplifiers the
  // mono preference keeps in mono.
  EXPECT_TRUE(rack().takesStereoInput(38000));
  EXPECT_FALSE(rack().takesStereoInput(150000));
  header->findParameter("G")->setValue(false);
  db->soundDatabase()->storeDefaultInputSettings();
  bool gate = true;
  EXPECT_TRUE(VL::GP::registryReadBool("Default Gate", true, gate));
  EXPECT_FALSE(gate);

  // The global metronome: a change is stored, the same value changes
  // nothing.
  db->soundDatabase()->setGlobalMetronome(true);
  EXPECT_TRUE(db->soundDatabase()->globalMetronome());
  db->soundDatabase()->setGlobalMetronome(false);
  EXPECT_FALSE(db->soundDatabase()->globalMetronome());
}

namespace {

// A rack section of the binary state: version, state, name, the component
// blocks and one block per fixed component.
std::vector<uint8_t> rackSection(uint32_t version, int32_t state, const std::vector<int32_t>& types, int fixedBlocks,
                                 bool cutShort = false) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 256);
  {
    ChunkBlockWrite section(stream, version);
    section.writeInt32(state);
    section.writeString("A Sound");
    section.writeUInt32(uint32_t(types.size()));
    for (int32_t type : types) {
      ChunkBlockWrite block(stream, 1);
      block.writeInt32(type);
      if (type == int32_t(kProbeType)) {
        // The component's own chunk: no parameters.
        ChunkBlockWrite audio(stream, 1);
        audio.writeUInt32(0);
      }
    }
    for (int i = 0; i < fixedBlocks; ++i) {
      ChunkBlockWrite fixed(stream, 1);
      fixed.writeUInt32(7);
    }
  }
  std::vector<uint8_t> bytes = stream.writtenBytes();
  if (cutShort) bytes.resize(bytes.size() / 2);
  return bytes;
}

}  // namespace

TEST_F(RackDocumentTest, TheBinaryRackSectionRebuildsTheChainOrLeavesItAsItWas) {
  appendProbe();
  auto read = [this](const std::vector<uint8_t>& bytes) {
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return db->readChunk(in, false);
  };
  db->soundDatabase()->setModified();

  // No rack stored: nothing changes.
  EXPECT_TRUE(read(rackSection(5, -1, {int32_t(kProbeType), int32_t(kProbeType)}, 0)));
  EXPECT_EQ(rack().userComponentCount(), 1);

  // Two probes, an unknown type and a fixed type: the probes make the chain.
  EXPECT_TRUE(read(rackSection(5, 0, {int32_t(kProbeType), 555000, int32_t(kFixedProbeType), int32_t(kProbeType)}, 3)));
  EXPECT_EQ(rack().userComponentCount(), 2);
  EXPECT_FALSE(db->soundDatabase()->modified());
  EXPECT_EQ(undo().undoName(), "Load");

  // A section cut short fails and leaves the chain as it was.
  const std::vector<VL::ORA::COMP::Component*> before = rack().components();
  EXPECT_FALSE(read(rackSection(5, 0, {int32_t(kProbeType), int32_t(kProbeType), int32_t(kProbeType)}, 3, true)));
  EXPECT_EQ(rack().components(), before);
}

// ---------------------------------------------------------------------------
// Start-up of the preset folders and settings

TEST(PresetManagerFolders, RescanIsRequestedWhenTheVersionTheDatabaseOrTheManagerSaySo) {
  struct Case {
    const char* what;
    bool storedVersionCurrent;
    bool userDatabasePresent;
    bool managerAsks;
    bool rescan;
  };
  const Case cases[] = {{"nothing changed", true, true, false, false},
                        {"the manager asks", true, true, true, true},
                        {"another version", false, true, false, true},
                        {"no user database", true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RackWorld world;
    RackWorld::writeFile(world.common() / "Database" / "aq6db" / "entries", "factory");
    RackWorld::writeFile(world.common() / "Database" / "User.pmad", "definitions");
    RackWorld::writeFile(world.common() / "Controller Assignments" / "Controller Assignments.shm", "factory");
    if (c.storedVersionCurrent) VL::GP::registryWriteInt("version", VL::ORA::DB::kProductSettingsVersion);
    if (c.userDatabasePresent) RackWorld::writeFile(world.local() / "Database" / "aq6db" / "entries", "user");

    VL::ORA::DB::setUpPresetManagerFolders([&] { return c.managerAsks; });

    bool rescan = false;
    EXPECT_EQ(VL::GP::registryReadBool("RescanDatabase", false, rescan), c.rescan);
    EXPECT_EQ(rescan, c.rescan);
    int32_t version = 0;
    VL::GP::registryReadInt("version", 0, version);
    EXPECT_EQ(version, VL::ORA::DB::kProductSettingsVersion);
    EXPECT_EQ(VL::ORA::DB::userDatabaseRestored(), !c.userDatabasePresent);
    EXPECT_EQ(RackWorld::readFile(world.local() / "Database" / "aq6db" / "entries"),
              c.userDatabasePresent ? "user" : "factory");
    std::string directory;
    VL::GP::registryReadString("Ampora 6 PresetManagerDirectory", "", directory);
    EXPECT_EQ(fs::path(directory), world.local() / "Database");
    EXPECT_TRUE(fs::is_directory(world.root / "documents" / "Velorine" / "User Content" / "Ampora 6" / "Rack Presets"));
    EXPECT_TRUE(
        fs::is_directory(world.root / "documents" / "Velorine" / "User Content" / "Ampora 6" / "Component Presets"));
    EXPECT_EQ(RackWorld::readFile(world.local() / "Controller Assignments.shm"), "factory");
    VL::ORA::DB::clearUserDatabaseRestored();
  }
}

TEST(PresetManagerFolders, AResetRecreatesTheDatabaseFolderAndTouchesNothingOutsideIt) {
  RackWorld world;
  RackWorld::writeFile(world.common() / "Database" / "aq6db" / "entries", "factory");
  RackWorld::writeFile(world.common() / "Database" / "User.pmad", "definitions");
  VL::GP::registryWriteInt("version", VL::ORA::DB::kProductSettingsVersion);
  VL::GP::registryWriteBool("ResetDatabase", true);
  const fs::path database = world.local() / "Database";
  RackWorld::writeFile(database / "aq6db" / "entries", "user");
  RackWorld::writeFile(database / "stale.tmp", "stale");
  // What lies beside the folder, and what a link inside it points at, stay.
  RackWorld::writeFile(world.local() / "Controller Assignments.shm", "mine");
  RackWorld::writeFile(world.root / "elsewhere" / "keep.txt", "keep");
  fs::create_directory_symlink(world.root / "elsewhere", database / "link");

  VL::ORA::DB::setUpPresetManagerFolders({});

  bool reset = true;
  EXPECT_TRUE(VL::GP::registryReadBool("ResetDatabase", true, reset));
  EXPECT_FALSE(reset);
  bool rescan = false;
  VL::GP::registryReadBool("RescanDatabase", false, rescan);
  EXPECT_TRUE(rescan);
  EXPECT_TRUE(VL::ORA::DB::userDatabaseRestored());
  EXPECT_EQ(RackWorld::readFile(database / "aq6db" / "entries"), "factory");
  EXPECT_EQ(RackWorld::readFile(database / "User.pmad"), "definitions");
  EXPECT_FALSE(fs::exists(database / "stale.tmp"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(database / "link")));
  EXPECT_EQ(RackWorld::readFile(world.root / "elsewhere" / "keep.txt"), "keep");
  EXPECT_EQ(RackWorld::readFile(world.local() / "Controller Assignments.shm"), "mine");
  VL::ORA::DB::clearUserDatabaseRestored();

  // A "Database" that is itself a link is replaced by a folder of its own.
  fs::remove_all(database);
  fs::create_directory_symlink(world.root / "elsewhere", database);
  EXPECT_TRUE(VL::ORA::DB::restoreUserDatabase(true));
  EXPECT_FALSE(fs::is_symlink(database));
  EXPECT_EQ(RackWorld::readFile(world.root / "elsewhere" / "keep.txt"), "keep");
  EXPECT_EQ(RackWorld::readFile(database / "aq6db" / "entries"), "factory");
}

TEST(RackDocument, ALoadEndsWithTheMacrosRefreshInBothUndoDirections) {
  RackWorld world;
  class Macros : public FixedProbe {
   public:
    uint32_t typeId() const override { return 153000; }
  };
  VL::ORA::DB::registerComponentType({153000, "Hidden", "Macros", [] { return std::make_unique<Macros>(); }});
  RecordingOwner owner;
  {
    VL::ORA::DB::Database db;
    db.setInstrument(&owner);
    db.initialise();
    VL::ORA::DB::Rack& rack = db.soundDatabase()->rack();
    rack.addFixedComponents();
    ASSERT_NE(rack.fixedComponent(VL::ORA::DB::Rack::kMacros), nullptr);

    VL::GP::Document state;
    ASSERT_TRUE(state.create("aq-instrument-chunk"));
    VL::GP::XmlNode root = state.rootElement();
    db.writeXml(root);
    db.readXml(state.rootElement(), true);
    EXPECT_TRUE(rack.takeMacrosRefresh());
    EXPECT_FALSE(rack.takeMacrosRefresh()) << "taken once";
    VL::PM::UndoBuffer& undo = *db.ownUndoBuffer();
    EXPECT_EQ(undo.undoName(), "Load");
    {
      std::lock_guard<VL::PM::UndoBuffer> lock(undo);
      ASSERT_TRUE(undo.undo());
    }
    EXPECT_TRUE(rack.takeMacrosRefresh());
    {
      std::lock_guard<VL::PM::UndoBuffer> lock(undo);
      ASSERT_TRUE(undo.redo());
    }
    EXPECT_TRUE(rack.takeMacrosRefresh());
    db.shutdown();
  }
  VL::ORA::DB::unregisterComponentType(153000);
}

// ---------------------------------------------------------------------------
// The rack's chain: component commands and operations

TEST_F(RackDocumentTest, PendingSuppressionsCompileOnceWhenTheLastEnds) {
  const uint64_t before = swaps();
  rack().beginSuppressCompilation();
  rack().suppressCompilation(true);
  appendRun();
  rack().compile();
  EXPECT_EQ(swaps(), before) << "nothing compiles while two suppressions are pending";
  rack().suppressCompilation(false);
  EXPECT_EQ(swaps(), before);
  rack().endSuppressCompilation();
  EXPECT_EQ(swaps(), before + 1);
  EXPECT_EQ(rack().suppressCount(), 0);
}

TEST_F(RackDocumentTest, InsertUndoAndRedoRestorePlaceAndRunningState) {
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  ASSERT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume))
      << "a new component lands at the end of the user chain";
  struct Case {
    const char* what;
    RunProbe* reference;
    bool autoPosition;
    bool before;
    bool switchOff;
    std::vector<int> order;  // of a (0), b (1) and the new one (2)
  };
  const Case cases[] = {
      {"after the first", a, false, false, false, {0, 2, 1}},
      {"before the first", a, false, true, false, {2, 0, 1}},
      {"at the end of the chain", nullptr, true, true, false, {0, 1, 2}},
      {"switched off before the undo", b, false, false, true, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunProbe* n = createRun();
    rack().insertComponent(n, true, c.reference, c.autoPosition, true, c.before, true);
    const VL::ORA::COMP::Component* all[] = {a, b, n};
    std::vector<VL::ORA::COMP::Component*> expected;
    for (int i : c.order) expected.push_back(const_cast<VL::ORA::COMP::Component*>(all[i]));
    ASSERT_EQ(userChain(), expected);
    EXPECT_FALSE(n->isOff()) << "activated and processed";
    EXPECT_EQ(undo().undoName(), "insert Run 906000");
    if (c.switchOff) {
      n->audio()->findParameter("Pwr")->setValue(false);
      runBlock();
      ASSERT_TRUE(n->isOff());
    }
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
    EXPECT_TRUE(n->isOff()) << "out of the lists";
    ASSERT_TRUE(stepForward());
    EXPECT_EQ(userChain(), expected);
    EXPECT_EQ(n->isOff(), c.switchOff) << "it runs again only when it ran before";
    rack().removeComponent(n, true);
  }
  // A component already in the list is moved instead.
  rack().insertComponent(b, true, a, false, true, true, true);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b, a}));
  EXPECT_EQ(undo().undoName(), "move Run 906000");
}

TEST_F(RackDocumentTest, RemoveAndUndoRestoreNameBankParametersAndPlace) {
  for (const bool deleteIt : {false, true}) {
    SCOPED_TRACE(deleteIt);
    RunProbe* a = appendRun();
    RunProbe* b = appendRun();
    a->setTemplateNames("Crunch", "Factory", VL::ORA::COMP::kPackFactory);
    a->audio()->findParameter("Gn")->setValue(0.3f);
    rack().removeComponent(a, deleteIt);
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b}));
    EXPECT_EQ(undo().undoName(), "Remove Run 906000");
    // What happens to it meanwhile does not survive the undo.
    a->audio()->findParameter("Gn")->setValue(0.9f);
    a->setTemplateNames("Other", "User", VL::ORA::COMP::kPackUser);
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
    EXPECT_EQ(a->templateName(), "Crunch");
    EXPECT_EQ(a->templateBank(), "Factory");
    EXPECT_EQ(a->packId(), VL::ORA::COMP::kPackFactory);
    EXPECT_FLOAT_EQ(a->gain(), 0.3f);
    EXPECT_FALSE(a->isOff());
    ASSERT_TRUE(stepForward());
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b}));
    ASSERT_TRUE(stepBack());
    rack().removeComponent(a, true);
    rack().removeComponent(b, true);
  }
}

TEST_F(RackDocumentTest, ARecordedDeleteIsQueuedOnceWhenDroppedAndNeverWhenUndoneFirst) {
  gRunDestroyed = 0;
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  // Standing when the history drops it: queued once, freed after the next
  // list swap.
  rack().removeComponent(a, true);
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  undo().clear();
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  EXPECT_EQ(gRunDestroyed.load(), 0);
  rack().compile();
  EXPECT_EQ(gRunDestroyed.load(), 1);

  // Undone first, then dropped: nothing is queued, the component is back.
  rack().removeComponent(b, true);
  ASSERT_TRUE(stepBack());
  undo().clear();
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b}));

  // A creation undone whose redo step another command drops: the
  // remembered component is queued.
  RunProbe* c = appendRun();
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  rack().moveComponent(b, nullptr, true);
  // Dropped redo steps are discarded by the buffer's worker.
  undo().flushWorker();
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b}));
  (void)c;
  rack().compile();
  EXPECT_EQ(gRunDestroyed.load(), 2);
}

TEST_F(RackDocumentTest, ABatchCompilesOnceForEachOfDoUndoAndRedo) {
  RunProbe* a = appendRun();
  // A begin/end pair around two inserts and a move.
  const uint64_t before = swaps();
  RunProbe* x = createRun();
  RunProbe* y = createRun();
  {
    VL::PM::ScopedUndoTransaction transaction(&rack(), "Batch");
    VL::ORA::DB::SurpressCompilationScope batch(rack());
    rack().appendComponent(x);
    rack().appendComponent(y);
    rack().moveComponent(y, a, true);
  }
  EXPECT_EQ(swaps(), before + 1);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, x}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(swaps(), before + 2);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a}));
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(swaps(), before + 3);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, x}));

  // A group: the companions follow their leader, one compile, one undo
  // step takes the whole group out, removal goes last companion first.
  RunProbe* leader = createRun();
  RunProbe* first = createRun();
  RunProbe* second = createRun();
  leader->companions = {first, second};
  first->leader = second->leader = leader;
  const uint64_t group = swaps();
  rack().insertComponent(leader, true, a, false, true, false, true);
  EXPECT_EQ(swaps(), group + 1);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, leader, first, second, x}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, x}));
  ASSERT_TRUE(stepForward());
  const uint64_t removal = swaps();
  rack().removeComponent(leader, true);
  EXPECT_EQ(swaps(), removal + 1);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, x}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{y, a, leader, first, second, x}));
}

TEST_F(RackDocumentTest, AMoveAndItsUndoReturnTheComponentBeforeItsFormerNext) {
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  RunProbe* c = appendRun();
  rack().moveComponent(a, c, false);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b, c, a}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b, c}));
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{b, c, a}));
  // Without a reference: to the end of the user chain.
  rack().moveComponent(b, nullptr, false);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{c, a, b}));
  EXPECT_EQ(b->next, rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume));
  // The container move: where 0 before the first makes a new first, 1
  // after the last a new last.
  VL::ORA::DB::ComponentContainer list;
  RunProbe* p = createRun();
  RunProbe* q = createRun();
  list.append(p, false);
  list.append(q, false);
  list.move(q, p, 0, false);
  EXPECT_EQ(list.first(), q);
  list.move(q, p, 1, false);
  EXPECT_EQ(list.last(), q);
  list.clear();
  EXPECT_EQ(list.componentCount(), 0);
  delete p;
  delete q;
}

namespace {

// A container component: its children lie in a list of its own.
class Box : public VL::ORA::COMP::Component {
 public:
  explicit Box(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }
  bool isContainer() const override { return true; }
  Component* firstChild() const override { return inside.first(); }
  VL::ORA::DB::ComponentContainer inside;

 private:
  uint32_t type_;
};

}  // namespace

TEST(ComponentTreeIterator, WalksContainersDepthFirstByMode) {
  using VL::ORA::COMP::PlainComponent;
  PlainComponent x(1000, "x", false), y(2000, "y", false), z(3000, "z", false), w(4000, "w", false),
      v(5000, "v", false);
  Box box(90000), global(99000), empty(90000);
  VL::ORA::DB::ComponentContainer top;
  for (VL::ORA::COMP::Component* c : std::vector<VL::ORA::COMP::Component*>{&x, &box, &global, &v, &empty})
    top.append(c, false);
  box.inside.append(&y, false);
  box.inside.append(&z, false);
  global.inside.append(&w, false);
  auto walk = [&](int32_t mode) {
    std::vector<VL::ORA::COMP::Component*> seen;
    for (VL::ORA::DB::ComponentTreeIterator it(top.first(), mode); it.current() != nullptr; it.next())
      seen.push_back(it.current());
    return seen;
  };
  EXPECT_EQ(walk(0), (std::vector<VL::ORA::COMP::Component*>{&x, &box, &y, &z, &global, &w, &v, &empty}));
  EXPECT_EQ(walk(1), (std::vector<VL::ORA::COMP::Component*>{&x, &y, &z, &w, &v}));
  EXPECT_EQ(walk(2), (std::vector<VL::ORA::COMP::Component*>{&x, &box, &y, &z, &v, &empty}));
  top.clear();
  box.inside.clear();
  global.inside.clear();
}

TEST_F(RackDocumentTest, CompileNumbersTheSplittersAndPlacesTheAnalyserBeforeTheUserChain) {
  // Two splitters one inside the other, a third after both.
  const int32_t roles[] = {1, 1, 2, 2, 1, 2};
  std::vector<RunProbe*> parts;
  {
    VL::PM::ScopedUndoTransaction transaction(&rack(), "Splitters");
    VL::ORA::DB::SurpressCompilationScope batch(rack());
    for (int32_t role : roles) {
      parts.push_back(createRun());
      parts.back()->role = role;
      rack().appendComponent(parts.back());
    }
  }
  EXPECT_EQ(std::make_pair(parts[0]->depth, parts[0]->ordinal), std::make_pair(1, 1));
  EXPECT_EQ(std::make_pair(parts[1]->depth, parts[1]->ordinal), std::make_pair(2, 2));
  EXPECT_EQ(std::make_pair(parts[4]->depth, parts[4]->ordinal), std::make_pair(1, 3));
  // The analyser stands right before the first user component.
  EXPECT_EQ(rack().fixedComponent(VL::ORA::DB::Rack::kAmpAnalyser)->next, parts[0]);
  EXPECT_EQ(rack().componentAt(0, true), parts[0]);
  EXPECT_EQ(rack().indexOf(parts[2], true), 2);
  EXPECT_EQ(rack().findNthOfType(kRunType, 5), parts[4]);
  EXPECT_EQ(rack().findById(parts[3]->uuid()), parts[3]);
  EXPECT_EQ(rack().componentIds().size(), size_t(rack().componentCount()));
  EXPECT_EQ(rack().followingComponent(parts[5], false), rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume));
  parts[1]->switchAudioOff();
  EXPECT_EQ(rack().followingComponent(parts[0], true), parts[2]) << "only components whose DSP runs";
  EXPECT_EQ(rack().precedingComponent(parts[2], true), parts[0]);
}

TEST_F(RackDocumentTest, ClicksSelectGroupsAndTheSelectionIsDeletedInOneStep) {
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  RunProbe* c = appendRun();
  RunProbe* mate = createRun();
  c->companions = {mate};
  mate->leader = c;
  rack().insertComponent(mate, true, c, false, false, false, true);
  using Chain = std::vector<VL::ORA::COMP::Component*>;
  rack().select(a, false, false);
  EXPECT_EQ(rack().selection(), (Chain{a}));
  rack().select(a, false, false);
  EXPECT_EQ(rack().selection(), Chain{}) << "a plain click on the only selected group deselects it";
  rack().select(a, true, false);
  rack().select(mate, true, false);
  EXPECT_EQ(rack().selection(), (Chain{a, c, mate})) << "a companion's click acts on its whole group";
  rack().select(b, false, false);
  EXPECT_EQ(rack().selection(), (Chain{b}));
  rack().select(rack().fixedComponent(VL::ORA::DB::Rack::kMetronome), false, false);
  EXPECT_EQ(rack().selection(), (Chain{b})) << "a fixed component is never selected";
  EXPECT_EQ(rack().selectionAnchor(), b);
  rack().select(mate, false, true);
  EXPECT_EQ(rack().selection(), (Chain{b, c, mate})) << "shift extends from the first entry";

  rack().deleteSelectedComponents();
  EXPECT_EQ(userChain(), (Chain{a}));
  EXPECT_EQ(rack().selection(), Chain{}) << "entries out of the tree are no longer answered";
  EXPECT_EQ(undo().undoName(), "Delete Selected Components");
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (Chain{a, b, c, mate}));
  // The entries kept their identifiers: the objects back in the tree are
  // found again.
  rack().revalidateSelection();
  EXPECT_EQ(rack().selection(), (Chain{b, c, mate}));
}

TEST_F(RackDocumentTest, ClearRackAndStateLoadsOfTheSameLayoutAreSingleUndoSteps) {
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  a->audio()->findParameter("Gn")->setValue(0.2f);
  // A state of this layout is read in place: the same objects take the
  // stored state, and the load is undone through their snapshots.
  VL::GP::Document document;
  ASSERT_TRUE(document.create("state"));
  VL::GP::XmlNode root = document.rootElement();
  db->writeXml(root);
  a->audio()->findParameter("Gn")->setValue(0.7f);
  db->readXml(document.rootElement(), false);
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
  EXPECT_FLOAT_EQ(a->gain(), 0.2f);
  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(a->gain(), 0.7f);
  ASSERT_TRUE(stepForward());
  EXPECT_FLOAT_EQ(a->gain(), 0.2f);

  const uint64_t before = swaps();
  rack().clearRack();
  EXPECT_EQ(rack().userComponentCount(), 0);
  EXPECT_EQ(swaps(), before + 1);
  EXPECT_EQ(undo().undoName(), "Clear Rack");
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
}

TEST_F(RackDocumentTest, WhatAStateChangesDependsOnWhetherTheHostRestoresItOrAPresetIsLoaded) {
  VL::ORA::COMP::ComponentAudioBase* header = rack().headerComponent()->audio();
  auto stereo = [](VL::ORA::COMP::Component* c) { return c->audio()->findParameter("CASSt")->asBool(); };
  // The stored state: a stereo-switchable component and an amplifier kept
  // in mono, both in mono, on MIDI channel 5.
  appendRun(kStereoRunType);
  appendRun(kMonoAmpType);
  db->soundDatabase()->setMidiChannel(5);
  VL::GP::Document state;
  ASSERT_TRUE(state.create("aq-instrument-chunk"));
  VL::GP::XmlNode root = state.rootElement();
  db->writeXml(root);

  struct Case {
    const char* what;
    bool hostRestore;
    bool bothInputs;
    std::vector<uint32_t> chainBefore;  // the same types: read in place
    int32_t channel;
    bool stereoAmp;
    bool monoAmp;
  };
  const Case cases[] = {
      {"preset, both inputs, rebuilt", false, true, {kRunType}, 16, true, false},
      {"preset, both inputs, in place", false, true, {kStereoRunType, kMonoAmpType}, 16, true, false},
      {"preset, one input", false, false, {kRunType}, 16, false, false},
      {"host restore, both inputs", true, true, {kRunType}, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rack().clearRack();
    for (uint32_t type : c.chainBefore) appendRun(type);
    const std::vector<VL::ORA::COMP::Component*> before = userChain();
    db->soundDatabase()->setMidiChannel(16);
    header->findParameter("LC")->setValue(c.bothInputs);
    header->findParameter("RC")->setValue(true);
    const size_t steps = undo().undoCount();
    db->setChunkLoading(c.hostRestore);
    db->readXml(state.rootElement(), c.hostRestore);
    db->setChunkLoading(false);
    EXPECT_EQ(db->soundDatabase()->midiChannel(), c.channel);
    const std::vector<VL::ORA::COMP::Component*> chain = userChain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0]->typeId(), kStereoRunType);
    EXPECT_EQ(stereo(chain[0]), c.stereoAmp);
    EXPECT_EQ(stereo(chain[1]), c.monoAmp);
    if (c.chainBefore.size() == 2) EXPECT_EQ(chain, before) << "in place: nothing is created";
    EXPECT_EQ(undo().undoCount(), steps + 1);
    EXPECT_EQ(undo().undoName(), "Load");
  }

  // "browservisible" is shown only for the exact text "true".
  VL::ORA::DB::UIDatabase& ui = *db->uiDatabase();
  for (const auto& [text, visible] :
       std::vector<std::pair<std::string, bool>>{{"true", true}, {"TRUE", false}, {"1", false}, {"false", false}}) {
    VL::GP::Document d;
    ASSERT_TRUE(d.readFromString("<root><uidatabase formmanager=\"false\" browservisible=\"" + text + "\"/></root>"));
    ui.readXml(d.rootElement());
    EXPECT_EQ(ui.browserVisible(), visible) << text;
  }
}

TEST_F(RackDocumentTest, AStateThatFailsToReadLeavesTheRackAsItWas) {
  RunProbe* a = appendRun();
  RunProbe* b = appendRun();
  a->audio()->findParameter("Gn")->setValue(0.3f);
  b->audio()->findParameter("Gn")->setValue(0.4f);
  VL::GP::Document state;
  ASSERT_TRUE(state.create("aq-instrument-chunk"));
  VL::GP::XmlNode root = state.rootElement();
  db->writeXml(root);
  undo().clear();
  a->audio()->findParameter("Gn")->setValue(0.6f);
  const std::string text = state.toString();
  const std::string marker = "<component ";
  const size_t second = text.find(marker, text.find(marker, text.find("non-fix-components")) + 1);
  ASSERT_NE(second, std::string::npos);
  // The second component's element fails: read in place (same layout), and
  // rebuilt (a third element of another type first).
  const std::string failing = text.substr(0, second) + "<component fail=\"1\" " + text.substr(second + marker.size());
  const size_t third = failing.find("</non-fix-components>");
  const std::string rebuilt =
      failing.substr(0, third) + "<component id=\"" + std::to_string(kStereoRunType) + "\"/>" + failing.substr(third);
  for (const std::string& variant : {failing, rebuilt}) {
    VL::GP::Document d;
    ASSERT_TRUE(d.readFromString(variant));
    const size_t steps = undo().undoCount();
    EXPECT_THROW(db->readXml(d.rootElement(), false), std::runtime_error);
    EXPECT_EQ(userChain(), (std::vector<VL::ORA::COMP::Component*>{a, b}));
    EXPECT_FLOAT_EQ(a->gain(), 0.6f);
    EXPECT_EQ(undo().undoCount(), steps) << "no step is left";
    EXPECT_FALSE(undo().canRedo()) << "and none that could bring it back";
    EXPECT_FALSE(rack().loading());
  }
}

TEST_F(RackDocumentTest, TheLoopMachineMovesToTheStationItsPlacementNames) {
  RunProbe* a = appendRun();
  RunProbe* machine = createRun(kLoopMachineType);
  rack().insertComponent(machine, true, a, false, true, true, true);
  rack().setLoopMachine(machine);
  EXPECT_EQ(rack().loopMachineCount(), 1);
  // Placement 0 becomes 2: right before the preset volume.
  rack().placeLoopMachine();
  EXPECT_EQ(machine->placement, 2);
  EXPECT_EQ(machine->next, rack().fixedComponent(VL::ORA::DB::Rack::kPresetVolume));
  machine->placement = 1;
  rack().placeLoopMachine();
  EXPECT_EQ(machine->previous, rack().fixedComponent(VL::ORA::DB::Rack::kMetronome));
  // Removing it clears the rack's reference.
  rack().removeComponent(machine, true);
  EXPECT_EQ(rack().fixedComponent(VL::ORA::DB::Rack::kLoopMachine), nullptr);
}

// ---------------------------------------------------------------------------
// The rack header (the input/output component) in the rack

TEST_F(RackDocumentTest, TheInputChannelSelectorSwitchesBothChannelsAndTheStereoComponentsFollow) {
  VL::ORA::COMP::InOutProcessorCompAU& header = *rack().headerComponent()->inOutAudio();
  RunProbe* amp = appendRun(kStereoRunType);
  RunProbe* mono = appendRun();
  auto flag = [](VL::ORA::COMP::Component& c, const char* id) { return c.audio()->findParameter(id)->asBool(); };
  struct Case {
    int32_t mode;
    bool left, right;  // before
    bool leftAfter, rightAfter;
  };
  const Case cases[] = {
      {1, true, false, false, false},  // the active selection again: input off
      {3, true, false, true, true},    // both from any other state
      {3, false, true, true, true},   {2, true, true, false, true},
      {3, true, true, false, false},  {0, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    header.findParameter("LC")->setValue(c.left);
    header.findParameter("RC")->setValue(c.right);
    rack().updateStereoParameters();
    const bool stereoBefore = flag(*amp, "CASSt");
    undo().clear();
    header.setInputChannels(c.mode);
    EXPECT_EQ(flag(*rack().headerComponent(), "LC"), c.leftAfter);
    EXPECT_EQ(flag(*rack().headerComponent(), "RC"), c.rightAfter);
    EXPECT_EQ(flag(*amp, "CASSt"), c.leftAfter && c.rightAfter) << "a stereo-switchable component follows";
    EXPECT_FALSE(flag(*mono, "CASSt")) << "one that cannot switch is left alone";
    // One step undoes the channels and what followed them.
    EXPECT_EQ(undo().undoCount(), 1u);
    EXPECT_EQ(undo().undoName(), "Modify Input Channels");
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(flag(*rack().headerComponent(), "LC"), c.left);
    EXPECT_EQ(flag(*rack().headerComponent(), "RC"), c.right);
    EXPECT_EQ(flag(*amp, "CASSt"), stereoBefore);
  }
}

TEST_F(RackDocumentTest, AHeaderStateWithOnlyTheFiveSwitchesOfEarlierVersionsStillLoads) {
  // What the header wrote when it had only "G", "L", "LC", "RC" and "VBP":
  // a state of today's header with the other parameters taken out.
  VL::GP::Document document;
  ASSERT_TRUE(document.create("state"));
  VL::GP::XmlNode root = document.rootElement();
  VL::GP::XmlNode element = rack().headerComponent()->writeXml(root);
  VL::GP::XmlNode parameters = element;
  ASSERT_TRUE(parameters.firstChildElement());
  while (!parameters.hasName("component-audio")) ASSERT_TRUE(parameters.nextSiblingElement());
  ASSERT_TRUE(parameters.firstChildElement());
  ASSERT_TRUE(parameters.hasName("parameters"));
  const std::map<std::string, std::string> kept = {{"G", "0"}, {"L", "0"}, {"LC", "0"}, {"RC", "1"}, {"VBP", "1"}};
  std::vector<VL::GP::XmlNode> dropped;
  VL::GP::XmlNode p = parameters;
  ASSERT_TRUE(p.firstChildElement());
  do {
    std::string id;
    p.getAttribute("id", id);
    auto found = kept.find(id);
    if (found == kept.end())
      dropped.push_back(p);
    else
      p.setAttribute("value", found->second);
  } while (p.nextSiblingElement());
  for (VL::GP::XmlNode& d : dropped) parameters.removeChild(d);
  parameters.setAttribute("num-parameters", "5");

  std::unique_ptr<VL::ORA::COMP::Component> fresh = components().createComponent(100);
  ASSERT_NE(fresh, nullptr);
  fresh->readXml(element);
  VL::ORA::COMP::ComponentAudioBase& audio = *fresh->audio();
  EXPECT_FALSE(audio.findParameter("G")->asBool());
  EXPECT_FALSE(audio.findParameter("L")->asBool());
  EXPECT_FALSE(audio.findParameter("LC")->asBool());
  EXPECT_TRUE(audio.findParameter("RC")->asBool());
  EXPECT_TRUE(audio.findParameter("VBP")->asBool());
  // What the old state did not hold keeps its default.
  EXPECT_FLOAT_EQ(audio.findParameter("MV")->normalizedValue(), 0.8653675f);
  EXPECT_FLOAT_EQ(audio.findParameter("A")->normalizedValue(), 0.5f);
  EXPECT_NEAR(audio.findParameter("T")->normalizedValue(), 0.1f, 1e-6f);
}

namespace {

// "Audio In" with the input stage as its DSP object, in place of the
// type table's stand-in.
class InputStageAudio : public VL::ORA::COMP::ComponentAudio<InputStageAudio, VL::DSP::AudioInputStage> {};

class InputStageComponent : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return 2000; }
  bool isFix() const override { return true; }
  bool hasOnOffSwitch() const override { return false; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<InputStageAudio>();
  }
};

}  // namespace

TEST(RackHeader, TheInputParametersActOnTheAudioInputStageAndAWriteThatCannotReachItWaits) {
  VL::ORA::DB::registerComponentType(
      {2000, "Hidden", "Audio In", [] { return std::make_unique<InputStageComponent>(); }});
  {
    RackWorld world;
    RecordingOwner owner;
    VL::ORA::DB::Database db;
    db.setInstrument(&owner);
    db.initialise();
    VL::ORA::DB::Rack& rack = db.soundDatabase()->rack();
    rack.addFixedComponents();
    VL::ORA::COMP::InOutProcessorCompAU& header = *rack.headerComponent()->inOutAudio();
    VL::ORA::COMP::ComponentAudioBase& input = *rack.fixedComponent(VL::ORA::DB::Rack::kAudioIn)->audio();
    auto stage = [&] { return dynamic_cast<VL::DSP::AudioInputStage*>(input.audioDataForRead()); };
    ASSERT_NE(stage(), nullptr);
    // The header's values reached the stage when it joined the rack.
    EXPECT_TRUE(stage()->isLeftChannelOn());
    EXPECT_FALSE(stage()->isRightChannelOn());
    EXPECT_TRUE(stage()->gateOn());
    EXPECT_EQ(stage()->getAmp(), 0.5f);
    // Writes reach it (the processed header takes them at its next block
    // step), and the parameters read it back.
    auto block = [&] { ampora_test::processSilentBlock(rack.audioRack()); };
    header.findParameter("A")->setValue(0.8f);
    header.findParameter("RC")->setValue(true);
    header.findParameter("G")->setValue(false);
    EXPECT_EQ(header.findParameter("A")->asFloat(), 0.8f) << "the write on its way answers";
    block();
    EXPECT_EQ(stage()->getAmp(), 0.8f);
    EXPECT_TRUE(stage()->isRightChannelOn());
    EXPECT_FALSE(stage()->gateOn());
    EXPECT_TRUE(db.soundDatabase()->stereoInput());
    stage()->setLeftChannelOn(false);
    EXPECT_FALSE(header.findParameter("LC")->asBool()) << "the parameter answers what the stage holds";
    stage()->setLeftChannelOn(true);
    EXPECT_EQ(header.findParameter("Lmp")->asFloat(), stage()->displayGateLamp());

    // The audio thread's write while another thread holds the input stage
    // waits, and the header's next block step delivers it.
    auto* live = static_cast<VL::ORA::AUDIO::InOutProcessor*>(header.dspAddress(header.liveDsp()));
    ASSERT_NE(live, nullptr);
    {
      VL::ORA::AUDIO::GuardHold hold(input.guard);
      std::thread audio([&] {
        VL::AB::AudioContextScope scope;
        live->setAmp(0.2f);
      });
      audio.join();
      EXPECT_EQ(stage()->getAmp(), 0.8f);
    }
    std::thread audio([&] {
      VL::AB::AudioContextScope scope;
      live->updateGainRamp();
    });
    audio.join();
    EXPECT_EQ(stage()->getAmp(), 0.2f);
    db.shutdown();
  }
  VL::ORA::DB::unregisterComponentType(2000);
}

// ---------------------------------------------------------------------------
// Under load

// Twenty components run every 1.45 ms (128 frames at 88.2 kHz) on a
// simulated audio thread while the user interface makes a thousand edits:
// inserts, removals with deletion, moves, undo, redo and parameter
// changes, with the history trimmed to its twenty steps on the buffer's
// worker. No component is destroyed while the active list still holds it
// (the address sanitizer would also catch a list touching a freed
// component's memory); the thread sanitizer runs the same test.
TEST_F(RackDocumentTest, UnderLoadNoComponentIsFreedBeforeTheListsSwappedAwayFromIt) {
  gRunDestroyed = 0;
  gFreedWhileListed = 0;
  for (int i = 0; i < 20; ++i) appendRun();
  gWatchedRack = &rack().audioRack();
  owner.processing = true;
  db->soundDatabase()->setRunning();

  std::atomic<bool> stop{false};
  std::atomic<uint64_t> blocks{0};
  std::thread audio([&] {
    VL::AB::AudioContextScope scope;
    std::vector<float> in(128, 0.1f), left(128), right(128);
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {left.data(), right.data()};
    auto next = std::chrono::steady_clock::now();
    while (!stop.load()) {
      VL::ORA::COMP::AudioSystemData slice;
      slice.mainInput = inputs;
      slice.mainInputChannels = 2;
      slice.output = outputs;
      slice.outputChannels = 2;
      slice.frames = 128;
      rack().audioRack().process(slice);
      blocks.fetch_add(1);
      next += std::chrono::microseconds(1450);
      std::this_thread::sleep_until(next);
    }
  });

  std::mt19937 rng(16);
  auto pick = [&rng](const std::vector<VL::ORA::COMP::Component*>& chain) {
    return chain[std::uniform_int_distribution<size_t>(0, chain.size() - 1)(rng)];
  };
  int structural = 0;
  for (int edit = 0; edit < 1000; ++edit) {
    const std::vector<VL::ORA::COMP::Component*> chain = userChain();
    switch (rng() % 6) {
      case 0:
        if (chain.size() < 30) {
          rack().insertComponent(createRun(), true, chain.empty() ? nullptr : pick(chain), true, true, rng() % 2 == 0,
                                 true);
          ++structural;
        }
        break;
      case 1:
        if (chain.size() > 10) {
          rack().removeComponent(pick(chain), true);
          ++structural;
        }
        break;
      case 2:
        if (chain.size() > 1) {
          rack().moveComponent(pick(chain), pick(chain), rng() % 2 == 0);
          ++structural;
        }
        break;
      case 3:
        stepBack();
        break;
      case 4:
        stepForward();
        break;
      default:
        if (!chain.empty()) pick(chain)->audio()->findParameter("Gn")->setValue(float(rng() % 100) / 100.0f);
        break;
    }
  }
  stop.store(true);
  audio.join();
  gWatchedRack = nullptr;
  owner.processing = false;

  EXPECT_GT(structural, 300);
  EXPECT_GT(blocks.load(), 1000u) << "the audio thread ran throughout";
  EXPECT_GT(gRunDestroyed.load(), 0) << "steps dropped from the history freed their components";
  EXPECT_EQ(gFreedWhileListed.load(), 0);
  EXPECT_EQ(rack().audioRack().busySlices(), 0u) << "the audio thread never found the rack locked";
}
