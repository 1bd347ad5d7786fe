// The item tree: what items write when they are new (golden bytes), the
// rules by which they take children, copies and moves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "container_fixtures.h"
#include "presets/container/generic_item.h"
#include "presets/container/items.h"

namespace {

using namespace VL::SOUND;
using namespace container_test;

class ItemTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startLibrary(); }
};

std::vector<uint8_t> utf16(const std::string& ascii) {
  std::vector<uint8_t> out;
  for (char c : ascii) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

bool bytesAt(const std::vector<uint8_t>& bytes, std::size_t offset, const std::vector<uint8_t>& want) {
  return offset + want.size() <= bytes.size() && std::equal(want.begin(), want.end(), bytes.begin() + long(offset));
}

TEST_F(ItemTree, NewItemsWriteTheirGoldenBytes) {
  struct Word {
    std::size_t offset;
    uint64_t value;
    bool wide;  // a u64 field
  };
  struct Case {
    const char* name;
    uint32_t type;
    std::size_t size;
    std::vector<Word> words;
  };
  const std::vector<Case> cases = {
      // Header (72, 1, 'vlsh', 1, 0, uuid), frame (24, 'VLSD', 1, 1, 1), children (1, 0).
      {"Item",
       ItemType::Item,
       72,
       {{0, 72, true},
        {8, 1, false},
        {12, kItemMagic, false},
        {16, 1, false},
        {20, 0, false},
        {40, 24, true},
        {48, kDomainVLSD, false},
        {52, 1, false},
        {56, 1, false},
        {60, 1, false},
        {64, 1, false},
        {68, 0, false}}},
      // The chunk item's frame: 20 + Item frame 24 + version, chunk version, u64 0, chunk word.
      {"BinaryChunkItem",
       ItemType::BinaryChunkItem,
       40 + 64 + 8,
       {{40, 64, true},
        {52, 104, false},
        {60, 24, true},
        {84, 1, false},
        {88, 1, false},
        {92, 0, true},
        {100, 0, false}}},
      // Frames 118 > 106 > 1, the opaque level's u32 1, then the root's fields.
      {"RepositoryRoot",
       ItemType::RepositoryRoot,
       174,
       {{52, 118, false},
        {72, 106, false},
        {108, 1, false},
        {112, 0x0010700E, false},
        {116, 0, false},
        {120, 1, false},
        {124, 1, false},
        {128, 0, false},
        {132, 0, false},
        {136, 0, false},
        {140, 3, false},
        {150, 0, true},
        {158, 0, true},
        {166, 1, false},
        {170, 0, false}}},
      {"BankContainer", ItemType::BankContainer, 40 + 52 + 8, {{84, 1, false}, {88, 0xFFFFFFFF, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Item> item = makeItem(c.type);
    ASSERT_TRUE(item);
    const Written out = writeToMemory(*item);
    ASSERT_EQ(out.result, Result::Ok);
    ASSERT_EQ(out.bytes.size(), c.size);
    EXPECT_EQ(u64At(out.bytes, 0), c.size);
    EXPECT_TRUE(std::equal(item->uuid().begin(), item->uuid().end(), out.bytes.begin() + 24));
    for (const Word& w : c.words)
      EXPECT_EQ(w.wide ? u64At(out.bytes, w.offset) : u32At(out.bytes, w.offset), w.value) << "at " << w.offset;
  }
  // The root's product code is the text "000".
  auto root = makeItem<RepositoryRoot>();
  EXPECT_TRUE(bytesAt(writeToMemory(*root).bytes, 144, utf16("000")));
}

TEST_F(ItemTree, APresetMadeHereWritesFlagZeroApplicationOneAndItsVersion) {
  auto preset = makeItem<Preset>();
  preset->factoryFlag = 1;  // as read from a factory file: never written back
  const Written out = writeToMemory(*preset);
  ASSERT_EQ(out.result, Result::Ok);
  // Frames 101 > 106 > 1, the opaque level's u32 1, then the preset's level.
  EXPECT_EQ(u32At(out.bytes, 52), 101u);
  EXPECT_EQ(u32At(out.bytes, 72), 106u);
  EXPECT_EQ(u32At(out.bytes, 108), 1u);
  EXPECT_EQ(out.bytes[112], 0u);
  EXPECT_EQ(u32At(out.bytes, 113), 1u);
  EXPECT_EQ(u32At(out.bytes, 117), 1u);
  EXPECT_EQ(u32At(out.bytes, 121), 7u);
  EXPECT_TRUE(bytesAt(out.bytes, 125, utf16("6.3.0.0")));
}

TEST_F(ItemTree, ProductCodesFormatAsHexThenBase36) {
  const std::vector<std::pair<uint32_t, std::string>> cases = {{0, "000"},     {4095, "fff"},  {4096, "00G"},
                                                               {50735, "ZZZ"}, {50736, "000"}, {255, "0ff"}};
  for (const auto& [code, text] : cases) {
    FileReference reference;
    reference.setProductCode(code);
    EXPECT_EQ(reference.productCodeText(), text) << code;
    uint32_t back = 99;
    EXPECT_TRUE(parseProductCode(text, back));
    EXPECT_EQ(back, code > kMaxProductCode ? 0u : code);
  }
  // A stored text in another form is written back as it was read.
  auto file = makeItem<ExternalFileReference>();
  file->reference.setProductCodeText("aZ!");
  auto copy = makeItem<ExternalFileReference>();
  ASSERT_EQ(readFromMemory(writeToMemory(*file).bytes, *copy), Result::Ok);
  EXPECT_EQ(copy->reference.productCodeText(), "aZ!");
  file->reference.setProductCode(4096);
  const Written out = writeToMemory(*file);
  EXPECT_NE(findU32(out.bytes, 3), out.bytes.size());
  EXPECT_TRUE(bytesAt(out.bytes, findU32(out.bytes, 3, 88) + 4, utf16("00G")));
}

std::vector<uint32_t> keys(const Item& item) {
  std::vector<uint32_t> out;
  for (const Container::Entry& e : item.children().entries()) out.push_back(e.key);
  return out;
}

TEST_F(ItemTree, NewPresetsAndModulesHoldTheirDefaultChildren) {
  auto preset = makeItem<Preset>();
  EXPECT_EQ(keys(*preset), (std::vector<uint32_t>{0, 2, 1}));
  EXPECT_NE(dynamic_cast<SoundInfoItem*>(preset->childByKey(0)), nullptr);
  EXPECT_NE(dynamic_cast<ControllerAssignments*>(preset->childByKey(2)), nullptr);
  Item* subtree = preset->childByKey(1);
  ASSERT_NE(dynamic_cast<EncryptionItem*>(subtree), nullptr);
  EXPECT_EQ(keys(*subtree), (std::vector<uint32_t>{0}));
  EXPECT_NE(dynamic_cast<PresetChunkItem*>(subtree->childByKey(0)), nullptr);
  EXPECT_EQ(subtree->childByKey(0)->parent(), subtree);

  auto module = makeItem<Module>();
  EXPECT_EQ(keys(*module), (std::vector<uint32_t>{0, 1}));
  EXPECT_NE(dynamic_cast<BinaryChunkItem*>(module->childByKey(1)->childByKey(0)), nullptr);
  EXPECT_EQ(module->authoringApp, 1u);
  EXPECT_EQ(versionText(module->authoringAppVersion), "6.3.0.0");
}

TEST_F(ItemTree, ContainersAcceptOnlyTheirKindUnderTheirKeys) {
  Item plain;
  for (uint32_t k : {100u, 101u, 103u}) ASSERT_TRUE(plain.children().attach(k, new Item()));
  EXPECT_EQ(plain.firstFreeKey(100), 102u);
  EXPECT_EQ(Item().firstFreeKey(100), 100u);

  auto bank = makeItem<Bank>();
  Item* presets = bank->childByKey(0);
  for (uint32_t expected : {100u, 101u}) {
    auto preset = makeItem<Preset>();
    Preset* raw = preset.get();
    ASSERT_TRUE(bank->addChild(preset.release()));
    EXPECT_EQ(presets->keyOf(raw), int32_t(expected));
    EXPECT_EQ(raw->parent(), presets);
  }
  auto bare = makeItem<Bank>();
  delete bare->childByKey(0);
  bare->children().detach(bare->childByKey(0));
  auto refused = makeItem<Preset>();
  EXPECT_FALSE(bare->addChild(refused.get()));

  // Refusals: (container type, offered type).
  const std::vector<std::pair<uint32_t, uint32_t>> refusals = {{ItemType::BankContainer, ItemType::Preset},
                                                               {ItemType::PresetContainer, ItemType::Bank},
                                                               {ItemType::ModuleBank, ItemType::Preset},
                                                               {ItemType::Resources, ItemType::Bank}};
  for (const auto& [holder, offered] : refusals) {
    std::unique_ptr<Item> h = makeItem(holder);
    std::unique_ptr<Item> o = makeItem(offered);
    const std::size_t before = h->children().size();
    EXPECT_FALSE(h->addChild(o.get())) << holder << " took " << offered;
    EXPECT_EQ(h->children().size(), before);
    EXPECT_EQ(o->parent(), nullptr);
  }

  auto resources = makeItem<Resources>();
  EXPECT_EQ(keys(*resources), (std::vector<uint32_t>{100, 101, 102}));
  const std::vector<std::pair<uint32_t, uint32_t>> routes = {
      {ItemType::PictureItem, 101}, {ItemType::BinaryChunkItem, 102}, {ItemType::AudioSampleItem, 100}};
  for (const auto& [type, group] : routes) {
    std::unique_ptr<Item> item = makeItem(type);
    Item* raw = item.get();
    ASSERT_TRUE(resources->addChild(item.release())) << type;
    EXPECT_EQ(raw->parent(), resources->childByKey(group)) << type;
  }
}

TEST_F(ItemTree, IsAAnswersForTheTypeAndItsBasesInTheDomain) {
  for (uint32_t type = 100; type <= 123; ++type) {
    std::unique_ptr<Item> item = makeItem(type);
    if (!item) continue;
    const bool authorization = type == ItemType::Preset || type == ItemType::Module ||
                               type == ItemType::RepositoryRoot || type == ItemType::Authorization;
    EXPECT_EQ(item->isA(ItemType::Authorization, kDomainVLSD), authorization) << type;
    EXPECT_TRUE(item->isA(type, kDomainVLSD));
    EXPECT_TRUE(item->isA(ItemType::Item, kDomainVLSD));
    EXPECT_FALSE(item->isA(ItemType::Item, 0x41424344));
  }
  EXPECT_TRUE(makeItem<PictureItem>()->isA(ItemType::BinaryChunkItem, kDomainVLSD));
  EXPECT_TRUE(makeItem<AppSpecific>()->isA(ItemType::SubtreeItem, kDomainVLSD));
  EXPECT_EQ(makeItem(119), nullptr);
  EXPECT_EQ(makeItem(ItemType::Preset, 0x41424344), nullptr);
}

TEST_F(ItemTree, AGenericItemTakesTheFirstKnownTypeByPriority) {
  ItemFactory& factory = *soundItemFactory();
  const uint32_t other = 0x4F544852;
  struct Case {
    std::vector<FrameHeader> headers;
    const char* name;
  };
  const std::vector<Case> cases = {
      {{{0, other, 5, 1}, {0, kDomainVLSD, 122, 1}, {0, kDomainVLSD, 106, 1}, {0, kDomainVLSD, 1, 1}},
       "GenericAuthorization"},
      {{{0, kDomainVLSD, 130, 1}, {0, kDomainVLSD, 114, 1}, {0, kDomainVLSD, 104, 1}, {0, kDomainVLSD, 1, 1}},
       "GenericBinaryChunkItem"},
      {{{0, kDomainVLSD, 130, 1}, {0, kDomainVLSD, 117, 1}, {0, kDomainVLSD, 115, 1}, {0, kDomainVLSD, 1, 1}},
       "GenericSubtreeItem"},
      {{{0, other, 1, 1}, {0, kDomainVLSD, 1, 1}}, "GenericItem"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Item> item(factory.createGenericItem(c.headers));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->typeName(), c.name);
    EXPECT_EQ(item->typeNumber(), c.headers[0].type);
    EXPECT_EQ(item->domain(), c.headers[0].domain);
  }
  std::unique_ptr<Item> module(factory.createGenericItem(cases[0].headers));
  EXPECT_TRUE(module->isA(ItemType::Authorization, kDomainVLSD));
  EXPECT_FALSE(module->isA(ItemType::Module, kDomainVLSD));
}

TEST_F(ItemTree, AClonesSharesNothingAndKeepsKeysInOrder) {
  std::unique_ptr<RepositoryRoot> source = treeOfEveryType();
  std::unique_ptr<Item> copy = source->clone();
  std::function<void(const Item&, const Item&)> compare = [&](const Item& a, const Item& b) {
    EXPECT_NE(&a, &b);
    EXPECT_NE(a.uuid(), b.uuid());
    EXPECT_EQ(a.typeName(), b.typeName());
    ASSERT_EQ(keys(a), keys(b));
    for (uint32_t i = 0; i < a.childCount(); ++i) {
      EXPECT_EQ(b.childAt(i)->parent(), &b);
      compare(*a.childAt(i), *b.childAt(i));
    }
    if (auto* sa = dynamic_cast<const SubtreeItem*>(&a))
      compare(sa->hiddenRoot(), static_cast<const SubtreeItem&>(b).hiddenRoot());
  };
  compare(*source, *copy);
  EXPECT_EQ(copy->parent(), nullptr);

  // Changing the copy leaves the source as it was.
  auto* bankCopy = static_cast<Bank*>(copy->childAt(0)->childAt(0));
  bankCopy->bankName = "Changed";
  EXPECT_EQ(static_cast<Bank*>(source->childAt(0)->childAt(0))->bankName, "Clean Tones");
}

TEST_F(ItemTree, MovesKeepKeysAndARefusedMoveLeavesTheItemInPlace) {
  Item from;
  Item to;
  for (uint32_t k : {3u, 5u, 9u}) ASSERT_TRUE(from.attachChild(k, new Item()));

  Item* five = from.childByKey(5);
  ASSERT_TRUE(to.attachChild(5, new Item()));
  EXPECT_FALSE(five->moveTo(&to));
  EXPECT_EQ(five->parent(), &from);
  EXPECT_EQ(keys(from), (std::vector<uint32_t>{3, 5, 9}));
  EXPECT_EQ(from.childByKey(5), five);

  Item* nine = from.childByKey(9);
  EXPECT_TRUE(nine->moveTo(&to));
  EXPECT_EQ(to.keyOf(nine), 9);
  EXPECT_EQ(nine->parent(), &to);

  EXPECT_TRUE(five->moveTo(nullptr));
  EXPECT_EQ(five->parent(), nullptr);
  EXPECT_EQ(from.keyOf(five), -1);
  delete five;

  // Hiding and showing keep the keys.
  auto subtree = makeItem<AppSpecific>();
  for (uint32_t k : {0u, 5u}) ASSERT_TRUE(subtree->attachChild(k, new Item()));
  ASSERT_TRUE(subtree->hideChildren());
  EXPECT_EQ(subtree->childCount(), 0u);
  EXPECT_EQ(keys(subtree->hiddenRoot()), (std::vector<uint32_t>{0, 5}));
  ASSERT_TRUE(subtree->showChildren());
  EXPECT_EQ(keys(*subtree), (std::vector<uint32_t>{0, 5}));
}

}  // namespace
