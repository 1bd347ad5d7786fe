#include "presets/manager/sound_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/compressed_storage.h"
#include "platform/stream.h"
#include "platform/xml.h"

using VL::PM::LegacySoundStream;

namespace {

class SoundStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  }
  static std::vector<uint8_t> written(LegacySoundStream& sound, uint32_t version = 0) {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
    EXPECT_EQ(sound.write(*stream.storage(), version), 0);
    return stream.writtenBytes();
  }
  static int readBack(const std::vector<uint8_t>& bytes, LegacySoundStream& sound) {
    VL::GP::MemoryStorage storage;
    storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return sound.read(storage);
  }
  // The chunk ids of a stream, in order.
  static std::vector<std::string> chunkIds(const std::vector<uint8_t>& bytes) {
    VL::GP::MemoryStorage storage;
    storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    VL::GP::CompressedStorage document;
    document.open(&storage, LegacySoundStream::kTypeTag, 325);
    std::vector<std::string> ids;
    for (;;) {
      const uint32_t id = document.chunkType();
      if (id == VL::GP::ChunkCode::None) break;
      std::string text(4, ' ');
      for (int i = 0; i < 4; ++i) text[size_t(i)] = char(id >> (24 - 8 * i));
      ids.push_back(text);
      document.skipChunk();
      if (!document.good()) break;
    }
    return ids;
  }
};

}  // namespace

TEST_F(SoundStreamTest, ASoundSurvivesAWriteAndARead) {
  LegacySoundStream sound;
  ASSERT_TRUE(sound.presetDocument.create("aq-instrument-chunk"));
  sound.presetDocument.rootElement().appendChildElement("sound-database");
  sound.setPackIds(0, 0x75736572u, 0x75736572u);
  sound.soundInfo.name = "Clean";
  sound.soundInfo.author = "Me";
  sound.soundInfo.bankPath = "User";
  VL::PM::addSoundInfoModule(sound.soundInfo, "Overdrive", true);
  VL::PM::addSoundInfoAttribute(sound.soundInfo, "Crunchy", true);
  VL::PM::addSoundInfoProperty(sound.soundInfo, "Effect");
  sound.soundInfo.values["key"] = "value";
  sound.soundInfo.typeCode = 0x75736572u;
  sound.guiState = {1, 2, 3};
  sound.ctpgChunk = {9, 9};
  const std::vector<uint8_t> bytes = written(sound);
  EXPECT_EQ(chunkIds(bytes), (std::vector<std::string>{"ssnd", "info", "prst", "ctpg", "guis", "SSND"}));

  LegacySoundStream back;
  ASSERT_EQ(readBack(bytes, back), 0);
  EXPECT_TRUE(back.hasPreset);
  EXPECT_TRUE(back.hasSoundInfo);
  EXPECT_EQ(back.guiState, sound.guiState);
  EXPECT_EQ(back.ctpgChunk, sound.ctpgChunk);
  EXPECT_EQ(back.documentVersion, 325u);
  VL::GP::XmlNode root;
  ASSERT_TRUE(back.presetDocument.getRootElement(root));
  EXPECT_EQ(root.getName(), "aq-instrument-chunk");
  EXPECT_EQ(root.getAttributeText("preset-pack-id").str(), "1970496882");
  // Every stored sound carries the module "Ampora 4" and the attribute
  // "Effect"; the rest is what was written.
  VL::PM::SoundInfo expected = sound.soundInfo;
  VL::PM::addSoundInfoModule(expected, "Ampora 4", true);
  VL::PM::addSoundInfoAttribute(expected, "Effect", false);
  EXPECT_TRUE(back.soundInfo == expected);
}

TEST_F(SoundStreamTest, ChunkOrderWithoutOptionalParts) {
  LegacySoundStream sound;
  sound.presetDocument.create("x");
  sound.guiState = {7};
  EXPECT_EQ(chunkIds(written(sound)), (std::vector<std::string>{"ssnd", "info", "prst", "guis", "SSND"}));
  LegacySoundStream infoOnly;
  infoOnly.soundInfo.name = "n";
  const auto bytes = written(infoOnly);
  LegacySoundStream back;
  ASSERT_EQ(readBack(bytes, back), 0);
  EXPECT_FALSE(back.hasPreset);
  EXPECT_TRUE(back.hasSoundInfo);
  EXPECT_EQ(back.soundInfo.name, "n");
}

TEST_F(SoundStreamTest, ABigEndianStreamReadsWithItsPreset) {
  // A stream written on a big-endian machine: every word, the preset's
  // "XML " block included, is big-endian. The block used to be read in the
  // other byte order and the whole sound was refused.
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 4096);
  {
    VL::GP::CompressedStorage document;
    document.setByteOrder(2);
    ASSERT_TRUE(document.open(out.storage(), LegacySoundStream::kTypeTag, 325));
    VL::GP::Stream stream(&document);
    stream.setByteOrder(2);
    auto frame = [&](uint32_t id) {
      ASSERT_TRUE(document.setChunkType(id));
      for (const uint32_t word : {2u, VL::GP::fourCharCode("-VL-"), VL::GP::fourCharCode("Vl$A"), 0u})
        stream.writeUInt32(word);
    };
    frame(VL::GP::fourCharCode("ssnd"));
    VL::PM::SoundInfo info;
    info.name = "Big";
    ASSERT_TRUE(document.setChunkType(VL::GP::fourCharCode("info")));
    ASSERT_TRUE(VL::PM::writeSoundInfoText(info, stream));
    VL::GP::Document preset;
    ASSERT_TRUE(preset.create("aq-instrument-chunk"));
    ASSERT_TRUE(document.setChunkType(VL::GP::fourCharCode("prst")));
    ASSERT_TRUE(preset.write(stream, true));
    frame(VL::GP::fourCharCode("SSND"));
    ASSERT_TRUE(document.close());
  }
  LegacySoundStream back;
  ASSERT_EQ(readBack(out.writtenBytes(), back), 0);
  EXPECT_TRUE(back.hasPreset);
  EXPECT_EQ(back.presetDocument.rootElement().getName(), "aq-instrument-chunk");
  EXPECT_EQ(back.soundInfo.name, "Big");
}

TEST_F(SoundStreamTest, VersionsOutsideTheRangeAreRefused) {
  LegacySoundStream sound;
  sound.presetDocument.create("x");
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
  EXPECT_EQ(sound.write(*stream.storage(), 326), 5);
  EXPECT_EQ(stream.writtenBytes().size(), 0u) << "nothing is written";

  // A document of version 326 reads as "newer".
  std::vector<uint8_t> bytes = written(sound);
  bytes[56] = 0x46;  // 326 = 0x146, little-endian
  bytes[57] = 0x01;
  LegacySoundStream back;
  EXPECT_EQ(readBack(bytes, back), 2);
}

TEST_F(SoundStreamTest, DamagedStreamsGiveTheirResultCodes) {
  LegacySoundStream sound;
  sound.presetDocument.create("x");
  const std::vector<uint8_t> good = written(sound);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
  };
  std::vector<uint8_t> otherTag = good;
  otherTag[24] = 'X';
  std::vector<uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  std::vector<Case> cases = {
      {"empty", {}, 1},
      {"garbage", std::vector<uint8_t>(200, 0x11), 1},
      {"other document", otherTag, 3},
      {"truncated", truncated, 4},
  };
  for (const Case& c : cases) {
    LegacySoundStream back;
    VL::GP::MemoryStorage storage;
    if (!c.bytes.empty())
      storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(back.read(storage), c.result) << c.what;
  }
}

TEST_F(SoundStreamTest, SoundInfoElementsFollowTheirRules) {
  // Only a name: "properties" with one "name" child and nothing else.
  VL::PM::SoundInfo info;
  info.name = "Solo";
  VL::GP::Document document;
  ASSERT_TRUE(document.create("soundinfo"));
  VL::GP::XmlNode root = document.rootElement();
  ASSERT_TRUE(VL::PM::writeSoundInfoElement(info, root));
  VL::GP::XmlNode child = root;
  ASSERT_TRUE(child.firstChildElement());
  EXPECT_EQ(child.getName(), "properties");
  EXPECT_FALSE(child.nextSiblingElement());
  EXPECT_EQ(root.getAttributeText("version").str(), "400");

  // A newer version is refused; a "banks" element with a foreign child
  // fails the read.
  VL::GP::Document newer;
  ASSERT_TRUE(newer.readFromString("<soundinfo version=\"401\"><properties/></soundinfo>"));
  VL::PM::SoundInfo out;
  EXPECT_FALSE(VL::PM::readSoundInfoElement(out, newer.rootElement()));
  VL::GP::Document badBanks;
  ASSERT_TRUE(badBanks.readFromString("<soundinfo version=\"400\"><banks><x>a</x></banks></soundinfo>"));
  EXPECT_FALSE(VL::PM::readSoundInfoElement(out, badBanks.rootElement()));
  VL::GP::Document old;
  ASSERT_TRUE(
      old.readFromString("<soundinfo version=\"321\"><components><component>X</component></components></soundinfo>"));
  VL::PM::SoundInfo legacy;
  EXPECT_TRUE(VL::PM::readSoundInfoElement(legacy, old.rootElement()));
  EXPECT_TRUE(legacy.legacy);
  EXPECT_EQ(legacy.modules.count("X"), 1u);
  EXPECT_EQ(legacy.components.count("X"), 0u);
}

TEST_F(SoundStreamTest, RefreshingFromAStateDocumentTakesItsUserComponents) {
  VL::GP::Document state;
  ASSERT_TRUE(
      state.readFromString("<aq-instrument-chunk><aq-rack><fix-components><fix-component><complete>"
                           "<component name=\"Metronome\"/></complete></fix-component></fix-components>"
                           "<non-fix-components><component name=\"Overdrive\"/><component name=\"Delay\"/>"
                           "</non-fix-components></aq-rack></aq-instrument-chunk>"));
  VL::PM::SoundInfo info;
  info.name = "Kept";
  info.components = {"Old"};
  VL::PM::refreshFromStateXml(info, state);
  EXPECT_EQ(info.components, (std::set<std::string>{"Delay", "Overdrive"}));
  EXPECT_EQ(info.name, "Kept");
}
