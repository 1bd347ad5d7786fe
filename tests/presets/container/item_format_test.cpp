// The container's byte format: foreign types kept byte for byte, damaged
// records refused with their result, the writer's results and hooks, packed
// subtrees, and a tree of every type written, read and written again.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "container_fixtures.h"
#include "platform/fastlz.h"
#include "platform/stream.h"
#include "presets/container/generic_item.h"
#include "presets/container/items.h"
#include "support/temp_folder.h"

namespace {

using namespace VL::SOUND;
using namespace container_test;
using Bytes = std::vector<uint8_t>;

class ItemFormat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startLibrary(); }
};

void putU32(Bytes& bytes, std::size_t offset, uint32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }
void putU64(Bytes& bytes, std::size_t offset, uint64_t v) { std::memcpy(bytes.data() + offset, &v, 8); }

// The record with one more outer class level (domain, type, payload) around
// its frames.
Bytes wrapInForeignLevel(const Bytes& record, uint32_t domain, uint32_t type, const Bytes& payload) {
  const uint64_t frame = u64At(record, 40);
  Bytes out(record.begin(), record.begin() + 40);
  Bytes header(20);
  putU64(header, 0, frame + 20 + payload.size());
  putU32(header, 8, domain);
  putU32(header, 12, type);
  putU32(header, 16, 1);
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), record.begin() + 40, record.begin() + 40 + long(frame));
  out.insert(out.end(), payload.begin(), payload.end());
  out.insert(out.end(), record.begin() + 40 + long(frame), record.end());
  putU64(out, 0, out.size());
  return out;
}

// A plain parent record holding one child record under key 0 with the given
// entry type.
Bytes parentOf(const Bytes& child, uint32_t domain, uint32_t type) {
  Item parent;
  Bytes out = writeToMemory(parent).bytes;  // 72 bytes, children (1, 0) at 64
  putU32(out, 68, 1);
  Bytes entry(12);
  putU32(entry, 0, 0);
  putU32(entry, 4, domain);
  putU32(entry, 8, type);
  out.insert(out.end(), entry.begin(), entry.end());
  out.insert(out.end(), child.begin(), child.end());
  putU64(out, 0, out.size());
  return out;
}

constexpr uint32_t kOtherDomain = 0x4F544852;

TEST_F(ItemFormat, AForeignTypeLoadsAsItsKnownBaseAndIsWrittenBackByteForByte) {
  auto preset = makeItem<Preset>();
  const Bytes file =
      parentOf(wrapInForeignLevel(writeToMemory(*preset).bytes, kDomainVLSD, 119, {1, 0, 0, 0, 7}), kDomainVLSD, 119);
  Item parent;
  ASSERT_EQ(readFromMemory(file, parent), Result::Ok);
  ASSERT_EQ(parent.childCount(), 1u);
  Item* child = parent.childAt(0);
  EXPECT_EQ(child->typeName(), "GenericPreset");
  EXPECT_EQ(child->typeNumber(), 119u);
  EXPECT_TRUE(child->isA(119, kDomainVLSD));
  EXPECT_TRUE(child->isA(ItemType::Preset, kDomainVLSD));
  EXPECT_EQ(static_cast<GenericItem<Preset>*>(child)->keptBytes(), (Bytes{1, 0, 0, 0, 7}));
  EXPECT_EQ(writeToMemory(parent).bytes, file);

  // A foreign subclass of Module (another domain) keeps Module's level as
  // foreign bytes around its Authorization level.
  auto module = makeItem<Module>();
  module->componentTypeId = 77;
  const Bytes moduleFile =
      parentOf(wrapInForeignLevel(writeToMemory(*module).bytes, kOtherDomain, 5, {}), kOtherDomain, 5);
  Item moduleParent;
  ASSERT_EQ(readFromMemory(moduleFile, moduleParent), Result::Ok);
  Item* generic = moduleParent.childAt(0);
  EXPECT_EQ(generic->typeName(), "GenericAuthorization");
  EXPECT_TRUE(generic->isA(ItemType::Authorization, kDomainVLSD));
  EXPECT_FALSE(generic->isA(ItemType::Module, kDomainVLSD));
  EXPECT_TRUE(generic->isA(5, kOtherDomain));
  EXPECT_EQ(writeToMemory(moduleParent).bytes, moduleFile);
  // An entry that names an unknown type over a known record keeps its type:
  // written back as read, the record is read the same way again.
  const Bytes renamed = parentOf(writeToMemory(*module).bytes, kDomainVLSD, 5000);
  Item renamedParent;
  ASSERT_EQ(readFromMemory(renamed, renamedParent), Result::Ok);
  EXPECT_EQ(renamedParent.childAt(0)->typeName(), "GenericAuthorization");
  EXPECT_EQ(writeToMemory(renamedParent).bytes, renamed);
  // Its clone keeps the headers and the bytes.
  std::unique_ptr<Item> copy = generic->clone();
  EXPECT_EQ(static_cast<GenericItem<Authorization>*>(copy.get())->keptBytes(),
            static_cast<GenericItem<Authorization>*>(generic)->keptBytes());
  EXPECT_NE(copy->uuid(), generic->uuid());
}

TEST_F(ItemFormat, ForeignLevelsFollowTheKnownFramesSizeAndKeepTheirOrder) {
  auto bank = makeItem<Bank>();
  bank->bankName = "ab";
  const Bytes inner = {'I', 'N', 'N'};
  const Bytes outer = {'O', 'U', 'T', 'E', 'R'};
  const Bytes record = wrapInForeignLevel(wrapInForeignLevel(writeToMemory(*bank).bytes, kDomainVLSD, 140, inner),
                                          kDomainVLSD, 141, outer);
  const Bytes file = parentOf(record, kDomainVLSD, 141);
  Item parent;
  ASSERT_EQ(readFromMemory(file, parent), Result::Ok);
  auto* generic = dynamic_cast<GenericItem<Bank>*>(parent.childAt(0));
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->keptBytes(), (Bytes{'I', 'N', 'N', 'O', 'U', 'T', 'E', 'R'}));
  EXPECT_EQ(writeToMemory(parent).bytes, file);

  // Three more UTF-16 units grow every level by six bytes.
  generic->bankName = "abcde";
  const Bytes grown = writeToMemory(parent).bytes;
  const std::size_t child = 84;  // the child record in the parent
  EXPECT_EQ(u64At(grown, child + 40), u64At(file, child + 40) + 6);
  EXPECT_EQ(u64At(grown, child + 60), u64At(file, child + 60) + 6);
  EXPECT_EQ(u64At(grown, child + 80), u64At(file, child + 80) + 6);
  // The inner level's bytes come right after the bank frame, then the outer's.
  const std::size_t bankEnd = child + 80 + u64At(grown, child + 80);
  EXPECT_EQ(Bytes(grown.begin() + long(bankEnd), grown.begin() + long(bankEnd) + 8),
            (Bytes{'I', 'N', 'N', 'O', 'U', 'T', 'E', 'R'}));
  Item back;
  ASSERT_EQ(readFromMemory(grown, back), Result::Ok);
  EXPECT_EQ(static_cast<Bank*>(back.childAt(0))->bankName, "abcde");
}

// Counts the items whose reading began.
class CountingObserver : public ItemObserver {
 public:
  void itemBegin(Item&) override { ++begun; }
  int begun = 0;
};

TEST_F(ItemFormat, DamagedRecordsAreRefusedWithTheirResult) {
  Item plain;
  const Bytes item = writeToMemory(plain).bytes;
  auto subtree = makeItem<SubtreeItem>();
  const Bytes packed = writeToMemory(*subtree).bytes;
  auto picture = makeItem<PictureItem>();
  const Bytes pictureBytes = writeToMemory(*picture).bytes;
  struct Case {
    const char* name;
    Bytes bytes;
    std::size_t offset;
    uint32_t value;
    uint32_t type;
    uint32_t result;
  };
  const std::vector<Case> cases = {
      {"magic", item, 12, 0x766C7369, ItemType::Item, Result::BadMagic},
      {"children version 2", item, 64, 2, ItemType::Item, Result::BadVersion},
      {"item payload version", item, 60, 3, ItemType::Item, Result::BadVersion},
      {"picture version 3", pictureBytes, 124, 3, ItemType::PictureItem, Result::BadVersion},
      {"picture version 0", pictureBytes, 124, 0, ItemType::PictureItem, Result::Ok},
      {"picture version 1", pictureBytes, 124, 1, ItemType::PictureItem, Result::Ok},
      {"picture version 2", pictureBytes, 124, 2, ItemType::PictureItem, Result::Ok},
      {"unpacked size one over", packed, 89, 73, ItemType::SubtreeItem, Result::UnpackedSize},
      {"unpacked size one under", packed, 89, 71, ItemType::SubtreeItem, Result::UnpackedSize},
      {"packed size past the frame", packed, 93, 0xFFFFFFFF, ItemType::SubtreeItem, Result::BadData},
      {"record size past the end", item, 0, 73, ItemType::Item, Result::BadData},
      {"frame size past the record", item, 40, 0xFFFFFFF0, ItemType::Item, Result::BadData},
      {"children count 0xFFFFFFFF", item, 68, 0xFFFFFFFF, ItemType::Item, Result::BadData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = c.bytes;
    putU32(bytes, c.offset, c.value);
    std::unique_ptr<Item> target = makeItem(c.type);
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    ReadContext context;
    CountingObserver observer;
    context.firstObserver = &observer;
    EXPECT_EQ(readItem(*target, stream, context), c.result);
    if (c.result == Result::BadMagic) EXPECT_EQ(stream.tell(), 16);  // nothing after the magic
    EXPECT_EQ(context.currentDepth, 0);
  }
}

TEST_F(ItemFormat, ADuplicateKeyDropsTheSecondChildAndReadingGoesOn) {
  Item parent;
  for (uint32_t k : {0u, 1u, 2u}) ASSERT_TRUE(parent.attachChild(k, new Item()));
  Bytes bytes = writeToMemory(parent).bytes;
  const std::size_t second = 72 + 72 + 12;  // parent 72 + first entry and record
  ASSERT_EQ(u32At(bytes, second), 1u);
  putU32(bytes, second, 0);
  Item back;
  ASSERT_EQ(readFromMemory(bytes, back), Result::Ok);
  ASSERT_EQ(back.childCount(), 2u);
  EXPECT_EQ(back.childAt(0)->uuid(), parent.childAt(0)->uuid());
  EXPECT_EQ(back.keyOf(back.childAt(1)), 2);
  EXPECT_EQ(back.childAt(1)->uuid(), parent.childAt(2)->uuid());
}

TEST_F(ItemFormat, TheDepthLimitSkipsChildrenBySize) {
  Item root;
  Item* first = root.createChild(ItemType::Item);
  first->createChild(ItemType::Item);
  root.createChild(ItemType::Item);
  const Bytes bytes = writeToMemory(root).bytes;

  ReadContext one;
  one.maximumDepth = 1;
  Item shallow;
  EXPECT_EQ(readFromMemory(bytes, shallow, one), Result::DepthLimit);
  EXPECT_EQ(shallow.childCount(), 0u);
  EXPECT_EQ(shallow.uuid(), root.uuid());

  ReadContext two;
  two.maximumDepth = 2;
  Item middle;
  EXPECT_EQ(readFromMemory(bytes, middle, two), Result::Ok);
  ASSERT_EQ(middle.childCount(), 2u);
  EXPECT_EQ(middle.childAt(0)->childCount(), 0u);
  EXPECT_EQ(middle.childAt(1)->uuid(), root.childAt(1)->uuid());
}

TEST_F(ItemFormat, DeferredContentLoadsLaterOrIsRefusedWithoutItsRecord) {
  auto banks = makeItem<BankContainer>();
  banks->createBank()->bankName = "Later";
  const Bytes bytes = writeToMemory(*banks).bytes;
  VL::GP::MemoryStream stream;
  stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  ReadContext context;
  context.filterMode = 1;
  context.listedKinds = {{ItemType::Bank, kDomainVLSD}};
  BankContainer back;
  ASSERT_EQ(readItem(back, stream, context), Result::Ok);
  auto* bank = static_cast<Bank*>(back.childAt(0));
  EXPECT_TRUE(bank->payloadNotLoaded());
  EXPECT_EQ(bank->bankName, "");
  EXPECT_EQ(bank->childCount(), 1u) << "its children are read";

  // Writing a deferred item stops with 12 at its 40-byte header.
  const Written out = writeToMemory(back);
  EXPECT_EQ(out.result, Result::NotLoaded);
  ASSERT_GE(out.bytes.size(), 40u);
  EXPECT_EQ(u64At(out.bytes, out.bytes.size() - 40), 40u);
  EXPECT_EQ(u64At(out.bytes, 0), out.bytes.size());

  ReadContext fresh;
  EXPECT_EQ(bank->loadDeferredContent(stream, fresh, 0), Result::NoDeferredRecord);
  context.filterMode = 0;
  EXPECT_EQ(bank->loadDeferredContent(stream, context, 0), Result::Ok);
  EXPECT_FALSE(bank->payloadNotLoaded());
  EXPECT_EQ(bank->bankName, "Later");
  EXPECT_EQ(writeToMemory(back).bytes, bytes);
}

TEST_F(ItemFormat, DeferredChunkWritersStayBoundAndReportTheirFailure) {
  // Failing: 8, the length matches what it wrote, and it stays bound.
  auto failing = makeItem<BinaryChunkItem>();
  ASSERT_TRUE(failing->setWriter(
      [](VL::GP::Stream& s) {
        s.writeBytes("12345", 5);
        return false;
      },
      true));
  const Written failed = writeToMemory(*failing);
  EXPECT_EQ(failed.result, Result::BadData);
  EXPECT_EQ(u64At(failed.bytes, 40 + 52), 5u);
  EXPECT_TRUE(failing->chunk.hasWriter());

  // A working writer runs at every save: two saves give the same bytes.
  auto preset = makeItem<Preset>();
  auto* chunk = static_cast<PresetChunkItem*>(preset->childByKey(1)->childByKey(0));
  chunk->chunk.setBytes(Bytes(100, 1));  // dropped by the binding
  ASSERT_TRUE(chunk->chunk.setWriter([](VL::GP::Stream& s) { return s.writeBytes("0123456789", 10) == 10; }, true));
  const Written first = writeToMemory(*preset);
  const Written second = writeToMemory(*preset);
  ASSERT_EQ(first.result, Result::Ok);
  EXPECT_EQ(first.bytes, second.bytes);
  auto back = makeItem<Preset>();
  ASSERT_EQ(readFromMemory(first.bytes, *back), Result::Ok);
  const Bytes& data = static_cast<PresetChunkItem*>(back->childByKey(1)->childByKey(0))->chunk.bytes();
  EXPECT_EQ(std::string(data.begin(), data.end()), "0123456789");

  // Immediate writers fill the held bytes at once; an empty one is refused.
  auto immediate = makeItem<BinaryChunkItem>();
  EXPECT_TRUE(immediate->setWriter([](VL::GP::Stream& s) { return s.writeUInt32(7) == 4; }, false));
  EXPECT_EQ(immediate->chunk.bytes(), (Bytes{7, 0, 0, 0}));
  EXPECT_FALSE(immediate->setWriter(ChunkWriter(), false));
}

TEST_F(ItemFormat, ApplicationDataTravelsHiddenAndIsShownOnlyToItsApplication) {
  auto own = makeItem<AppSpecific>();
  Item* a = own->createChild(ItemType::Item);
  own->attachChild(7, new Item());
  const Written out = writeToMemory(*own);
  ASSERT_EQ(out.result, Result::Ok);
  // The record's own children block is empty; the subtree record in place
  // holds both.
  EXPECT_EQ(u32At(out.bytes, out.bytes.size() - 4), 0u);
  EXPECT_EQ(out.bytes[108], 0u);  // not packed
  EXPECT_EQ(u32At(out.bytes, 109 + 64 + 4), 2u);
  EXPECT_EQ(own->childCount(), 2u);
  EXPECT_EQ(own->childByKey(0), a);
  EXPECT_NE(own->childByKey(7), nullptr);
  auto ownBack = makeItem<AppSpecific>();
  ASSERT_EQ(readFromMemory(out.bytes, *ownBack), Result::Ok);
  EXPECT_EQ(ownBack->childCount(), 2u);

  auto foreign = makeItem<AppSpecific>();
  foreign->appId = 7;
  foreign->createChild(ItemType::Item);
  foreign->createChild(ItemType::Item);
  const Bytes foreignBytes = writeToMemory(*foreign).bytes;
  EXPECT_EQ(foreign->childCount(), 0u);
  EXPECT_EQ(foreign->hiddenRoot().childCount(), 2u);
  auto foreignBack = makeItem<AppSpecific>();
  ASSERT_EQ(readFromMemory(foreignBytes, *foreignBack), Result::Ok);
  EXPECT_EQ(foreignBack->childCount(), 0u);
  EXPECT_EQ(foreignBack->hiddenRoot().childCount(), 2u);
  EXPECT_EQ(writeToMemory(*foreignBack).bytes, foreignBytes);
}

TEST_F(ItemFormat, HiddenSubtreesArePackedWithFastLzAndPackedAfreshAfterAReload) {
  auto subtree = makeItem<SubtreeItem>();
  const Written out = writeToMemory(*subtree);
  ASSERT_EQ(out.result, Result::Ok);
  EXPECT_EQ(out.bytes[88], 1u);
  EXPECT_EQ(u32At(out.bytes, 89), 72u);
  const uint32_t m = u32At(out.bytes, 93);
  Bytes unpacked(72);
  ASSERT_EQ(VL::GP::decompressFastLz(out.bytes.data() + 97, m, unpacked.data(), unpacked.size()), 72u);
  EXPECT_EQ(unpacked, writeToMemory(subtree->hiddenRoot()).bytes);

  auto back = makeItem<SubtreeItem>();
  ASSERT_EQ(readFromMemory(out.bytes, *back), Result::Ok);
  EXPECT_FALSE(back->holdsPackedData());
  EXPECT_EQ(back->hiddenRoot().uuid(), subtree->hiddenRoot().uuid());
  back->hiddenRoot().createChild(ItemType::Bank);
  const Written again = writeToMemory(*back);
  EXPECT_GT(u32At(again.bytes, 89), 72u);
  auto third = makeItem<SubtreeItem>();
  ASSERT_EQ(readFromMemory(again.bytes, *third), Result::Ok);
  EXPECT_EQ(third->hiddenRoot().childCount(), 1u);

  // An encryption item's packed bytes are kept opaque (never expanded) and
  // written back as read.
  Bytes plain = writeToMemory(*makeItem<EncryptionItem>()).bytes;
  ASSERT_EQ(plain[108], 0u);
  Bytes enciphered(plain.begin(), plain.begin() + 108);
  const Bytes opaque = {1, 13, 0, 0, 0, 5, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 0x42};
  enciphered.insert(enciphered.end(), opaque.begin(), opaque.end());
  enciphered.insert(enciphered.end(), plain.begin() + 109 + 72, plain.end());
  const uint64_t shrink = 72 + 1 - opaque.size();
  putU64(enciphered, 0, enciphered.size());
  putU64(enciphered, 40, u64At(plain, 40) - shrink);
  putU64(enciphered, 60, u64At(plain, 60) - shrink);
  auto encryption = makeItem<EncryptionItem>();
  ASSERT_EQ(readFromMemory(enciphered, *encryption), Result::Ok);
  EXPECT_TRUE(encryption->holdsPackedData());
  EXPECT_EQ(writeToMemory(*encryption).bytes, enciphered);
}

void collectTypes(const Item& item, std::set<uint32_t>& types) {
  types.insert(item.typeNumber());
  for (uint32_t i = 0; i < item.childCount(); ++i) collectTypes(*item.childAt(i), types);
  if (auto* subtree = dynamic_cast<const SubtreeItem*>(&item)) collectTypes(subtree->hiddenRoot(), types);
}

TEST_F(ItemFormat, EveryTypeSurvivesAWriteAReadAndAWriteFromMemoryAndFromAFile) {
  std::unique_ptr<RepositoryRoot> tree = treeOfEveryType();
  std::set<uint32_t> types;
  collectTypes(*tree, types);
  EXPECT_EQ(types.size(), 22u);
  const Written first = writeToMemory(*tree);
  ASSERT_EQ(first.result, Result::Ok);
  RepositoryRoot back;
  ASSERT_EQ(readFromMemory(first.bytes, back), Result::Ok);
  const Written second = writeToMemory(back);
  ASSERT_EQ(second.result, Result::Ok);
  EXPECT_EQ(second.bytes, first.bytes);

  // The same through a file.
  ampora_test::TempFolder temp("container");
  const std::string path = (temp.path() / "every.vaqr").string();
  {
    VL::GP::FileStream file;
    ASSERT_TRUE(file.open(path, VL::GP::StorageMode::Write));
    WriteContext context;
    ASSERT_EQ(writeItem(back, file, context), Result::Ok);
    ASSERT_TRUE(file.close());
  }
  VL::GP::FileStream file;
  ASSERT_TRUE(file.open(path, VL::GP::StorageMode::Read));
  RepositoryRoot fromFile;
  ReadContext context;
  ASSERT_EQ(readItem(fromFile, file, context), Result::Ok);
  EXPECT_EQ(writeToMemory(fromFile).bytes, first.bytes);

  // What was read holds what was made.
  const auto* bank = static_cast<Bank*>(fromFile.childAt(0)->childAt(0));
  EXPECT_EQ(bank->bankName, "Clean Tones");
  const auto* preset = static_cast<Preset*>(bank->childByKey(0)->childAt(0));
  const auto* info = static_cast<SoundInfoItem*>(preset->childByKey(0));
  EXPECT_EQ(info->info,
            static_cast<SoundInfoItem*>(tree->childAt(0)->childAt(0)->childByKey(0)->childAt(0)->childByKey(0))->info);
  EXPECT_EQ(fromFile.reference, tree->reference);
  EXPECT_EQ(fromFile.referencedItemUuid, tree->referencedItemUuid);
}

// Takes chunk data in both directions and counts item boundaries.
class ChunkTaker : public ItemObserver {
 public:
  void itemBegin(Item&) override { ++begun; }
  void itemEnd(Item&) override { ++ended; }
  bool takesChunkData() override { return true; }
  bool transferChunkData(VL::GP::Stream& stream, uint64_t length) override {
    if (length == 0) return stream.writeBytes("abc", 3) == 3;  // writing
    taken.resize(length);
    return stream.readBytes(taken.data(), length) == length;
  }
  int begun = 0;
  int ended = 0;
  Bytes taken;
};

TEST_F(ItemFormat, AnObserverCanTakeChunkDataAndAChunkWithoutDataCannotBeWritten) {
  auto module = makeItem<Module>();
  ChunkTaker writer;
  WriteContext writing;
  writing.firstObserver = &writer;
  const Written out = writeToMemory(*module, writing);
  ASSERT_EQ(out.result, Result::Ok);
  EXPECT_EQ(writer.begun, writer.ended);
  EXPECT_EQ(writer.begun, 5);  // module, sound info, subtree item, its hidden root, chunk item

  ChunkTaker reader;
  ReadContext reading;
  reading.firstObserver = &reader;
  auto back = makeItem<Module>();
  ASSERT_EQ(readFromMemory(out.bytes, *back, reading), Result::Ok);
  EXPECT_EQ(reader.taken, (Bytes{'a', 'b', 'c'}));
  auto* chunk = static_cast<BinaryChunkItem*>(back->childByKey(1)->childByKey(0));
  EXPECT_TRUE(chunk->chunk.handedOver());
  EXPECT_TRUE(chunk->chunk.bytes().empty());

  // Its data went to the observer: without a writer the save fails, and
  // every item that began also ended.
  struct CountOnly : ChunkTaker {
    bool takesChunkData() override { return false; }
  } counting;
  WriteContext again;
  again.firstObserver = &counting;
  EXPECT_EQ(writeToMemory(*back, again).result, Result::BadData);
  EXPECT_EQ(counting.begun, counting.ended);
  EXPECT_TRUE(chunk->setWriter([](VL::GP::Stream& s) { return s.writeUInt8(1) == 1; }, true));
  EXPECT_EQ(writeToMemory(*back).result, Result::Ok);
}

TEST_F(ItemFormat, TheSoundInfoRecordKeepsTheFirstPathsFirstThreeItems) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
  for (uint32_t v : {2u, 1u, 0u}) stream.writeUInt32(v);
  for (int i = 0; i < 5; ++i) stream.writeWideString(i == 0 ? "Name" : "");
  for (int i = 0; i < 6; ++i) stream.writeUInt32(0);
  stream.writeInt32(0);   // device type
  stream.writeUInt32(3);  // three paths
  stream.writeUInt32(4);
  for (const char* item : {"XR5", "b", "c", "d"}) stream.writeWideString(item);
  for (int p = 0; p < 2; ++p) {
    stream.writeUInt32(1);
    stream.writeWideString("other");
  }
  stream.writeUInt32(2);  // tags
  stream.writeWideString("");
  stream.writeWideString("Warm");
  stream.writeUInt32(1);  // user-set values
  stream.writeWideString("Bright");
  stream.writeWideString("x");
  stream.writeUInt32(3);  // properties: the first value wins, an empty one removes
  for (const char* text : {"k", "one", "k", "two", "k", ""}) stream.writeWideString(text);
  const Bytes bytes = stream.writtenBytes();

  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  SoundInfo info;
  ASSERT_EQ(readSoundInfo(in, info, -1), Result::Ok);
  EXPECT_EQ(info.soundName, "Name");
  EXPECT_EQ(info.bankPath, (std::vector<std::string>{"XR5", "b", "c"}));
  EXPECT_EQ(info.deviceType, 1);
  EXPECT_EQ(info.tags, (std::set<std::string>{"Bright", "Warm"}));
  EXPECT_EQ(info.userSet.at("Bright"), "x");
  EXPECT_TRUE(info.properties.empty());

  Bytes wrongVersion = bytes;
  putU32(wrongVersion, 0, 3);
  VL::GP::MemoryStream bad;
  bad.attach(VL::GP::StorageMode::Read, static_cast<const void*>(wrongVersion.data()), wrongVersion.size());
  EXPECT_EQ(readSoundInfo(bad, info, -1), Result::BadVersion);
}

TEST_F(ItemFormat, ARootAlwaysWritesTheRunningLibraryVersion) {
  auto root = makeItem<RepositoryRoot>();
  root->libraryVersion = 0x00100001;
  const Written out = writeToMemory(*root);
  EXPECT_EQ(u32At(out.bytes, 112), 0x0010700Eu);
  RepositoryRoot back;
  Bytes old = out.bytes;
  putU32(old, 112, 0x00100001);
  ASSERT_EQ(readFromMemory(old, back), Result::Ok);
  EXPECT_EQ(back.libraryVersion, 0x00100001u);
  EXPECT_EQ(u32At(writeToMemory(back).bytes, 112), 0x0010700Eu);
}

}  // namespace
