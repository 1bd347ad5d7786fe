// Typed handles, the accessor's operations on a tree and the breadth-first
// iterators.

#include "presets/container/item_access.h"

#include <gtest/gtest.h>

#include "platform/stream.h"
#include "tests/presets/container/container_fixtures.h"

namespace {

using namespace VL::SOUND;

template <class T>
std::vector<Item*> walk(Item* start, uint32_t depth) {
  std::vector<Item*> out;
  for (ItemIterator<T> it{HItem(start), depth}; it.current().isValid(); it.next()) out.push_back(it.current().get());
  return out;
}

struct BankTree {
  BankTree() {
    container_test::startLibrary();
    root = makeItem<RepositoryRoot>();
    holder = root->createChild(ItemType::Item);
    bank = access.appendModuleBank(HItem(holder));
    for (const char* name : {"One", "Two", "Three"}) {
      HModule module = access.appendModule(HItem(bank.get()));
      access.setItemName(HItem(module.get()), name);
      modules.push_back(module);
    }
  }
  ItemAccessor access;
  std::unique_ptr<RepositoryRoot> root;
  Item* holder = nullptr;
  HModuleBank bank;
  std::vector<HModule> modules;
};

TEST(ItemAccess, HandlesCheckTheirKind) {
  BankTree t;
  EXPECT_TRUE(HModule(HItem(t.modules[0].get())).isValid());
  EXPECT_FALSE(HPreset(HItem(t.modules[0].get())).isValid());
  EXPECT_FALSE(HModuleBank(HItem(nullptr)).isValid());
  PictureItem picture;
  EXPECT_TRUE(HBinaryChunkItem(HItem(&picture)).isValid());
}

TEST(ItemAccess, BankQueriesAndEdits) {
  BankTree t;
  EXPECT_EQ(t.access.findModule(t.bank, "Two").get(), t.modules[1].get());
  EXPECT_FALSE(t.access.findModule(t.bank, "two").isValid());
  EXPECT_EQ(t.access.moduleAt(t.bank, 2).get(), t.modules[2].get());
  EXPECT_FALSE(t.access.moduleAt(t.bank, 3).isValid());
  EXPECT_EQ(t.access.indexOfChild(HItem(t.bank.get()), HItem(t.holder)), 0xFFFFFFFFu);
  EXPECT_EQ(t.access.childCount(HItem()), 0u);

  // A module without sound information has an empty name.
  t.modules[0]->children().clear();
  EXPECT_EQ(t.access.moduleName(t.modules[0]), "");
  EXPECT_EQ(t.access.findModule(t.bank, "").get(), t.modules[0].get());

  // Moves: to the last position ends there; a position equal to the count fails.
  EXPECT_TRUE(t.access.moveChild(HItem(t.bank.get()), HItem(t.modules[0].get()), 2));
  EXPECT_EQ(t.access.indexOfChild(HItem(t.bank.get()), HItem(t.modules[0].get())), 2u);
  EXPECT_EQ(t.access.indexOfChild(HItem(t.bank.get()), HItem(t.modules[1].get())), 0u);
  EXPECT_FALSE(t.access.moveChild(HItem(t.bank.get()), HItem(t.modules[0].get()), 3));

  EXPECT_FALSE(t.access.deleteChild(HItem(t.modules[1].get()), HItem(t.holder)));
  EXPECT_TRUE(t.access.deleteChild(HItem(t.modules[1].get()), HItem(t.bank.get())));
  EXPECT_EQ(t.access.childCount(HItem(t.bank.get())), 2u);
}

TEST(ItemAccess, IteratorsWalkBreadthFirst) {
  BankTree t;
  EXPECT_TRUE(walk<HModule>(t.root.get(), 0).empty());
  EXPECT_TRUE(walk<HModule>(nullptr, ItemIterator<HModule>::kNoLimit).empty());
  EXPECT_TRUE(walk<HModuleBank>(t.root.get(), 1).empty());
  EXPECT_EQ(walk<HModuleBank>(t.root.get(), 2), (std::vector<Item*>{t.bank.get()}));
  const std::vector<Item*> modules = walk<HModule>(t.root.get(), ItemIterator<HModule>::kNoLimit);
  EXPECT_EQ(modules, (std::vector<Item*>{t.modules[0].get(), t.modules[1].get(), t.modules[2].get()}));

  Item parent;
  Item* chunk = parent.createChild(ItemType::BinaryChunkItem);
  Item* picture = parent.createChild(ItemType::PictureItem);
  EXPECT_EQ(walk<HBinaryChunkItem>(&parent, 1), (std::vector<Item*>{chunk, picture}));
}

TEST(ItemAccess, ChunksAndSoundInfo) {
  BankTree t;
  const bool wrote = t.access.writeModuleChunk(
      t.modules[0],
      [](VL::GP::Stream& s) {
        s.writeUInt32(0xABCD);
        return true;
      },
      false);
  ASSERT_TRUE(wrote);
  // An immediate write after a deferred one: the bytes made now are what a
  // save writes, the earlier writer is gone.
  auto* payload = static_cast<BinaryChunkItem*>(ItemAccessor::modulePayloadChunk(t.modules[2].get()));
  t.access.writeModuleChunk(
      t.modules[2], [](VL::GP::Stream&) { return true; }, true);
  EXPECT_TRUE(payload->chunk.hasWriter());
  t.access.writeModuleChunk(
      t.modules[2], [](VL::GP::Stream& s) { return s.writeUInt32(1) == 4; }, false);
  EXPECT_FALSE(payload->chunk.hasWriter());
  EXPECT_EQ(payload->chunk.bytes().size(), 4u);
  uint32_t seen = 0;
  EXPECT_TRUE(t.access.readModuleChunk(t.modules[0], [&](VL::GP::Stream& s) {
    seen = s.readUInt32();
    return true;
  }));
  EXPECT_EQ(seen, 0xABCDu);
  EXPECT_FALSE(t.access.writeModuleChunk(
      t.modules[1], [](VL::GP::Stream&) { return false; }, false));

  HPreset preset = t.access.appendPreset(HItem(t.root.get()));
  ASSERT_TRUE(preset.isValid());
  SoundInfoData data;
  data.soundName = "Glass";
  data.comment = "c";
  EXPECT_TRUE(t.access.setPresetSoundInfo(preset, data));
  EXPECT_EQ(t.access.presetSoundInfo(preset)->comment, "c");
  EXPECT_NE(t.access.presetControllerAssignments(preset), nullptr);
  EXPECT_TRUE(t.access.writePresetChunk(
      preset,
      [](VL::GP::Stream& s) {
        s.writeUInt32(7);
        return true;
      },
      false));
  EXPECT_TRUE(t.access.readPresetChunk(preset, [](VL::GP::Stream& s) { return s.readUInt32() == 7; }));
  preset->childByKey(0)->setFlags(Item::kPayloadNotLoaded);
  EXPECT_FALSE(t.access.presetSoundInfo(preset).has_value());
  EXPECT_FALSE(t.access.setItemName(HItem(preset.get()), "x"));
}

}  // namespace
