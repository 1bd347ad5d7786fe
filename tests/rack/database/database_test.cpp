#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/chunk_block.h"
#include "rack/component/metronome.h"
#include "rack/database/audio_rack.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_lock.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "rack/database/undo.h"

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

TEST(RackLock, KindsLockWhatTheyNameAndReleaseInOrder) {
  RackLock lock;
  VL::PM::UndoBuffer undo;
  {
    RackAccessLock record;
    record.lockUndoBuffer(&undo);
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

TEST(UndoBuffer, TransactionsRecordUndoAndRedo) {
  struct Buffer : VL::PM::UndoSubscriber {
    VL::PM::UndoBuffer buffer;
    VL::PM::UndoBuffer* undoBuffer() override { return &buffer; }
  } subscriber;
  subscriber.buffer.setRecording(true);
  int value = 0;
  auto set = [&](int to) {
    int from = value;
    return std::make_unique<VL::PM::GenericUndoCommand<std::function<void(bool, int)>>>(
        [&value, from, to](bool forward, int) { value = forward ? to : from; });
  };
  {
    VL::PM::ScopedUndoTransaction transaction(&subscriber, "Load");
    subscriber.submit(set(1));
    subscriber.submit(set(2));
  }
  EXPECT_EQ(value, 2);
  EXPECT_EQ(subscriber.buffer.undoCount(), 1u);
  EXPECT_EQ(subscriber.buffer.undoName(), "Load");
  EXPECT_TRUE(subscriber.buffer.undoStep());
  EXPECT_EQ(value, 0);
  EXPECT_EQ(subscriber.buffer.redoCount(), 1u);
  EXPECT_TRUE(subscriber.buffer.redoStep());
  EXPECT_EQ(value, 2);
  subscriber.buffer.clear();
  EXPECT_EQ(subscriber.buffer.undoCount(), 0u);
}

namespace {

// An owner that records what the rack asks of it.
class RecordingOwner : public VL::ORA::DB::RackOwner {
 public:
  bool processesAudio() const noexcept override { return processing; }
  void suspendHostProcessing() override { ++suspensions; }
  void setHostTimeInfoEnabled(bool enabled) noexcept override { timeInfo = enabled; }
  void dispatchQueuedEvents() noexcept override { ++dispatches; }

  bool processing = false;
  int suspensions = 0;
  bool timeInfo = true;
  int dispatches = 0;
};

}  // namespace

TEST(RackOwner, TheRackReachesItsOwnerThroughTheOwnerInterfaceAlone) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  RecordingOwner owner;
  VL::ORA::DB::Database db;
  db.setOwner(&owner);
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
  metronome->metronomAudio()->findParameter("Sn")->setBool(false);
  EXPECT_FALSE(owner.timeInfo);
  metronome->metronomAudio()->findParameter("Sn")->setBool(true);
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
