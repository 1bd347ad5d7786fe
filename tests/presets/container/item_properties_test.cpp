// Items describing themselves as property lists, and the sound-information
// item reading such a list back.

#include <gtest/gtest.h>

#include "presets/container/generic_item.h"
#include "presets/container/items.h"
#include "tests/presets/container/container_fixtures.h"

namespace {

using namespace VL::SOUND;

PropertyList propertiesOf(const Item& item) {
  PropertyList list;
  item.getProperties(list);
  return list;
}

std::string valueOf(const PropertyList& list, const std::string& key) {
  const std::string* value = findProperty(list, key);
  return value != nullptr ? *value : "<missing>";
}

TEST(ItemProperties, RootChunkAssignmentsAndGenerics) {
  container_test::startLibrary();
  // A root written and read back reports this library's version.
  auto root = makeItem<RepositoryRoot>();
  const container_test::Written written = container_test::writeToMemory(*root);
  ASSERT_EQ(written.result, 0u);
  auto read = makeItem<RepositoryRoot>();
  ASSERT_LT(container_test::readFromMemory(written.bytes, *read), 2u);
  const PropertyList rootList = propertiesOf(*read);
  EXPECT_EQ(valueOf(rootList, "vlsound-major-version"), "1");
  EXPECT_EQ(valueOf(rootList, "vlsound-minor-version"), "7");
  EXPECT_EQ(valueOf(rootList, "vlsound-patch-version"), "14");
  EXPECT_EQ(valueOf(rootList, "referenced-repository"), "0,000,,");
  EXPECT_EQ(findProperty(rootList, "referenced-item-uuid"), nullptr);

  ControllerAssignments assignments;
  assignments.groups.resize(3);
  assignments.groups[0].assignments.push_back({"<{[autoname]}>", 0.0f, 1.0f, 4, 5});
  assignments.groups[2].assignments.resize(2);
  assignments.groups[2].assignments[1].min = 0.25f;
  const PropertyList ctrl = propertiesOf(assignments);
  EXPECT_EQ(ctrl.front().first, "ctrl-0-0host-idx");
  EXPECT_EQ(valueOf(ctrl, "ctrl-0-0host-idx"), "5");
  EXPECT_EQ(valueOf(ctrl, "ctrl-0-0name"), "(autonaming)");
  EXPECT_EQ(valueOf(ctrl, "ctrl-2-1min"), "0.25");
  EXPECT_EQ(ctrl.size(), 15u);

  BinaryChunkItem chunk;
  chunk.chunk.setBytes(std::vector<uint8_t>(1048576, 7));
  EXPECT_EQ(valueOf(propertiesOf(chunk), "binary-chunk-size"), "1048576");
  PictureItem picture;
  picture.fileName = "a.png";
  const PropertyList pictureList = propertiesOf(picture);
  ASSERT_EQ(pictureList.size(), 3u);
  EXPECT_EQ(pictureList[1].second, "a.png");
  EXPECT_EQ(pictureList[2].first, "binary-chunk-size");

  Bank bank;
  bank.bankName = "B";
  bank.setFlags(Item::kPayloadNotLoaded);
  EXPECT_TRUE(propertiesOf(bank).empty());
  GenericItem<Bank> generic({FrameHeader{0, 1, 2, 3}});
  generic.setFlags(Item::kPayloadNotLoaded);
  EXPECT_EQ(propertiesOf(generic), (PropertyList{{"generic-item-size", "0"}}));
}

TEST(ItemProperties, SoundInfoListAndReadBack) {
  container_test::startLibrary();
  SoundInfoItem item;
  item.info.soundName = "Glass";
  item.info.bankPath = {"x"};
  item.info.tags = {"a", "b"};
  item.info.userSet = {{"b", "set"}};
  item.info.properties = {{"k", "v"}};
  item.info.inputs = 2;
  const PropertyList list = propertiesOf(item);
  EXPECT_EQ(list.front(), (std::pair<std::string, std::string>{"sound-info-sound-info-version", "2"}));
  EXPECT_EQ(valueOf(list, "sound-info-attribute-1"), "a");
  EXPECT_EQ(valueOf(list, "sound-info-attribute-2"), "b");
  EXPECT_EQ(findProperty(list, "sound-info-attribute-user-set-1"), nullptr);
  EXPECT_EQ(valueOf(list, "sound-info-attribute-user-set-2"), "set");
  EXPECT_EQ(valueOf(list, "sound-info-num-outputs"), "");
  EXPECT_EQ(valueOf(list, "sound-info-property-1-key"), "k");

  SoundInfoItem back;
  back.setProperties(list);
  EXPECT_EQ(back.info, item.info);
  SoundInfoItem kept;
  kept.info.outputs = 9;
  kept.setProperties({{"sound-info-num-outputs", ""}, {"sound-info-tempo", "x"}});
  EXPECT_EQ(kept.info.outputs, 9u);

  SoundInfoItem paths;
  paths.setProperties({{"sound-info-bank-path-1-item-1", "1"},
                       {"sound-info-bank-path-1-item-2", "2"},
                       {"sound-info-bank-path-1-item-4", "4"}});
  EXPECT_EQ(paths.info.bankPath, (std::vector<std::string>{"1", "2"}));
  PropertyList five;
  for (int n = 1; n <= 5; ++n) five.emplace_back("sound-info-bank-path-1-item-" + std::to_string(n), std::to_string(n));
  SoundInfoItem fiveItems;
  fiveItems.setProperties(five);
  EXPECT_EQ(fiveItems.info.bankPath, (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
