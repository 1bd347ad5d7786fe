// The rack document's state: the chunk blocks it is written in, the binary
// rack section and the loads of a stored state.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/component/component.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/undo.h"
#include "rack/database/component_types.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "tests/rack/database/database_test_support.h"

using ampora_test::FixedProbe;
using ampora_test::kFixedProbeType;
using ampora_test::kMonoAmpType;
using ampora_test::kProbeType;
using ampora_test::kRunType;
using ampora_test::kStereoRunType;
using ampora_test::RackDocumentTest;
using ampora_test::RackWorld;
using ampora_test::RecordingOwner;
using ampora_test::RunProbe;
using VL::ORA::DB::ChunkBlockRead;
using VL::ORA::DB::ChunkBlockWrite;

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

// ---------------------------------------------------------------------------
// Loading a state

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

  // A section cut short fails and leaves the chain as it was, unsaved
  // changes still marked.
  const std::vector<VL::ORA::COMP::Component*> before = rack().components();
  db->soundDatabase()->setModified();
  EXPECT_FALSE(read(rackSection(5, 0, {int32_t(kProbeType), int32_t(kProbeType), int32_t(kProbeType)}, 3, true)));
  EXPECT_EQ(rack().components(), before);
  EXPECT_TRUE(db->soundDatabase()->modified());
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
    if (c.chainBefore.size() == 2) {
      EXPECT_EQ(chain, before) << "in place: nothing is created";
    }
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
