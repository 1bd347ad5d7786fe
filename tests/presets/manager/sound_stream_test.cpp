#include "presets/manager/sound_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "platform/compressed_storage.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "support/temp_folder.h"
#include "support/file_size_limit.h"

namespace fs = std::filesystem;
using VL::GP::fourCharCode;
using VL::PM::PRS::AQSoundInfo;
using VL::PM::PRS::PresetFormatPMSD;

namespace {

// The four-character code of a text of four characters.
uint32_t codeOf(const char* id) {
  return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 |
         uint32_t(uint8_t(id[3]));
}

// One chunk of a hand-made stream: an id and the words or bytes to write
// into it.
struct ChunkLayout {
  uint32_t id;
  std::function<void(VL::GP::Stream&)> write;
};

class SoundStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  }
  static std::vector<uint8_t> written(PresetFormatPMSD& sound, uint32_t version = 0) {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
    EXPECT_EQ(sound.write(*stream.storage(), version), 0);
    return stream.writtenBytes();
  }
  static int readBack(const std::vector<uint8_t>& bytes, PresetFormatPMSD& sound) {
    VL::GP::MemoryStorage storage;
    if (!bytes.empty()) storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return sound.read(storage);
  }
  // Reads without clearing the reader first, so a test sees what a failed
  // read left.
  static int readInto(const std::vector<uint8_t>& bytes, PresetFormatPMSD& sound) {
    VL::GP::MemoryStorage storage;
    if (!bytes.empty()) storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return VL::PM::PRS::readLegacySoundStorage(sound, storage);
  }
  // The chunk ids of a stream, in order.
  static std::vector<std::string> chunkIds(const std::vector<uint8_t>& bytes) {
    VL::GP::MemoryStorage storage;
    storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    VL::GP::CompressedStorage document;
    document.open(&storage, VL::PM::PRS::kLegacySoundTypeTag, 325);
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
  // A stream made by hand in the given byte order (1 little-endian, 2
  // big-endian) and document version.
  static std::vector<uint8_t> handMade(int32_t byteOrder, uint32_t version, const std::vector<ChunkLayout>& chunks,
                                       const char* typeTag = VL::PM::PRS::kLegacySoundTypeTag) {
    VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 4096);
    {
      VL::GP::CompressedStorage document;
      document.setByteOrder(byteOrder);
      EXPECT_TRUE(document.open(out.storage(), typeTag, version));
      VL::GP::Stream stream(&document);
      stream.setByteOrder(byteOrder);
      for (const ChunkLayout& c : chunks) {
        EXPECT_TRUE(document.setChunkType(c.id));
        c.write(stream);
      }
      EXPECT_TRUE(document.close());
    }
    return out.writtenBytes();
  }
  static ChunkLayout frame(const char* id, uint32_t version = 2) {
    return {codeOf(id), [version](VL::GP::Stream& s) {
              s.writeUInt32(version);
              s.writeUInt32(fourCharCode("-VL-"));
              s.writeUInt32(fourCharCode("Vl$A"));
              if (version >= 2) s.writeUInt32(0);
            }};
  }
  static ChunkLayout info(const std::string& name) {
    return {fourCharCode("info"), [name](VL::GP::Stream& s) {
              AQSoundInfo record;
              record.name = name;
              VL::PM::PRS::setSoundInfoBankName(record, "Bank");
              VL::PM::PRS::setSoundInfoUserAttribute(record, "Crunchy", "user");
              ASSERT_TRUE(VL::PM::PRS::writeSoundInfoText(record, s));
            }};
  }
  static ChunkLayout preset() {
    return {fourCharCode("prst"), [](VL::GP::Stream& s) {
              VL::GP::Document document;
              ASSERT_TRUE(
                  document.readFromString("<aq-instrument-chunk a=\"1\"><sound-database/><preset-ordering-collection>"
                                          "<preset-ordering tag-path=\"RP://Genres&#9;Rock\" order-number=\"4\"/>"
                                          "</preset-ordering-collection></aq-instrument-chunk>"));
              ASSERT_TRUE(document.write(s, true));
            }};
  }
  static ChunkLayout bytes(const char* id, std::vector<uint8_t> data) {
    return {codeOf(id), [data](VL::GP::Stream& s) { s.writeBytes(data.data(), data.size()); }};
  }
};

std::vector<uint8_t> allByteValues() {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  return data;
}

}  // namespace

TEST_F(SoundStreamTest, ASoundSurvivesAWriteAndARead) {
  PresetFormatPMSD sound;
  ASSERT_TRUE(sound.presetDocument.create("aq-instrument-chunk"));
  sound.presetDocument.rootElement().appendChildElement("sound-database");
  sound.setPackIds(0, 0x75736572u, 0x75736572u);
  sound.presetOrdering = {{"RP://Genres\tRock", 3}, {"RP://UserSpace\tMine", -1}};
  sound.soundInfo.name = "Clean";
  sound.soundInfo.author = "Me";
  VL::PM::PRS::setSoundInfoBankName(sound.soundInfo, "User");
  VL::PM::PRS::addSoundInfoModule(sound.soundInfo, "Overdrive", true);
  VL::PM::PRS::setSoundInfoUserAttribute(sound.soundInfo, "Crunchy", "user");
  VL::PM::PRS::addSoundInfoProperty(sound.soundInfo, "Effect");
  sound.soundInfo.values["key"] = "value";
  sound.soundInfo.typeCode = 0x75736572u;
  sound.guiState = {1, 2, 3};
  sound.ctpgChunk = {9, 9};
  const AQSoundInfo given = sound.soundInfo;
  const std::vector<uint8_t> bytes = written(sound);
  EXPECT_EQ(chunkIds(bytes), (std::vector<std::string>{"ssnd", "info", "prst", "ctpg", "guis", "SSND"}));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "-lv-") << "little-endian";

  PresetFormatPMSD back;
  ASSERT_EQ(readBack(bytes, back), 0);
  EXPECT_TRUE(back.hasPreset);
  EXPECT_TRUE(back.hasSoundInfo);
  EXPECT_EQ(back.guiState, sound.guiState);
  EXPECT_EQ(back.ctpgChunk, sound.ctpgChunk);
  EXPECT_EQ(back.documentVersion, 325u);
  EXPECT_EQ(back.readFrame.version, 2u);
  EXPECT_EQ(back.readFrame.product, fourCharCode("Vl$A"));
  EXPECT_EQ(back.presetOrdering, sound.presetOrdering);
  VL::GP::XmlNode root;
  ASSERT_TRUE(back.presetDocument.getRootElement(root));
  EXPECT_EQ(root.getName(), "aq-instrument-chunk");
  EXPECT_EQ(root.getAttributeText("preset-pack-id").str(), "1970496882");
  // Every stored sound carries the module "Ampora 4" and the attribute
  // "Effect"; the rest is what was written.
  AQSoundInfo expected = given;
  VL::PM::PRS::addSoundInfoModule(expected, "Ampora 4", true);
  VL::PM::PRS::insertSoundInfoAttribute(expected, "Effect");
  EXPECT_TRUE(back.soundInfo == expected);
}

TEST_F(SoundStreamTest, ChunkOrderWithoutOptionalParts) {
  PresetFormatPMSD sound;
  sound.presetDocument.create("x");
  sound.guiState = {7};
  EXPECT_EQ(chunkIds(written(sound)), (std::vector<std::string>{"ssnd", "info", "prst", "guis", "SSND"}));
  PresetFormatPMSD infoOnly;
  infoOnly.soundInfo.name = "n";
  const auto bytes = written(infoOnly);
  PresetFormatPMSD back;
  ASSERT_EQ(readBack(bytes, back), 0);
  EXPECT_FALSE(back.hasPreset);
  EXPECT_TRUE(back.hasSoundInfo);
  EXPECT_FALSE(back.hasGuiState);
  EXPECT_EQ(back.soundInfo.name, "n");
}

TEST_F(SoundStreamTest, OpaqueChunksSurviveALoadAndASaveByteForByte) {
  // A sound written elsewhere, with every byte value in its 'ctpg' and
  // 'guis' chunks; loaded and saved twice, the saves are identical and the
  // chunks unchanged.
  const std::vector<uint8_t> opaque = allByteValues();
  const std::vector<uint8_t> editor(opaque.rbegin(), opaque.rend());
  const std::vector<uint8_t> original = handMade(
      1, 325, {frame("ssnd"), info("Kept"), preset(), bytes("ctpg", opaque), bytes("guis", editor), frame("SSND")});
  PresetFormatPMSD first;
  ASSERT_EQ(readBack(original, first), 0);
  EXPECT_EQ(first.ctpgChunk, opaque);
  EXPECT_EQ(first.guiState, editor);
  const std::vector<uint8_t> saved = written(first);
  PresetFormatPMSD second;
  ASSERT_EQ(readBack(saved, second), 0);
  EXPECT_EQ(second.ctpgChunk, opaque);
  EXPECT_EQ(second.guiState, editor);
  EXPECT_EQ(second.presetOrdering, (std::map<std::string, int32_t>{{"RP://Genres\tRock", 4}}));
  // The rest of the sound settles too: loaded and saved again and again, it
  // keeps its bytes (the preset document gains no blank lines).
  const std::vector<uint8_t> again = written(second);
  EXPECT_EQ(again, saved);
  PresetFormatPMSD third;
  ASSERT_EQ(readBack(again, third), 0);
  EXPECT_EQ(written(third), again);
}

TEST_F(SoundStreamTest, ABigEndianStreamReadsToTheSameResultAsALittleEndianOne) {
  const std::vector<ChunkLayout> chunks = {frame("ssnd"),         info("Both"), preset(), bytes("ctpg", {1, 2, 3}),
                                           bytes("guis", {4, 5}), frame("SSND")};
  const std::vector<uint8_t> little = handMade(1, 300, chunks);
  const std::vector<uint8_t> big = handMade(2, 300, chunks);
  EXPECT_EQ(std::string(little.begin(), little.begin() + 4), "-lv-");
  EXPECT_EQ(std::string(big.begin(), big.begin() + 4), "-vl-");
  PresetFormatPMSD a, b;
  ASSERT_EQ(readBack(little, a), 0);
  ASSERT_EQ(readBack(big, b), 0);
  EXPECT_EQ(a.documentVersion, 300u);
  EXPECT_EQ(b.documentVersion, 300u);
  EXPECT_TRUE(a.soundInfo == b.soundInfo);
  EXPECT_EQ(b.soundInfo.name, "Both");
  EXPECT_EQ(a.presetDocument.toString(), b.presetDocument.toString());
  EXPECT_EQ(b.presetDocument.rootElement().getName(), "aq-instrument-chunk");
  EXPECT_EQ(a.presetOrdering, b.presetOrdering);
  EXPECT_EQ(a.ctpgChunk, b.ctpgChunk);
  EXPECT_EQ(a.guiState, b.guiState);
  EXPECT_EQ(a.readFrame.creator, b.readFrame.creator);
  EXPECT_EQ(b.readFrame.creator, fourCharCode("-VL-"));
}

TEST_F(SoundStreamTest, BadHeadersFramesAndChunkOrdersGiveTheirCodesAndTouchNothing) {
  const std::vector<uint8_t> good = handMade(1, 325, {frame("ssnd"), info("n"), preset(), frame("SSND")});
  std::vector<uint8_t> otherKind = good;
  otherKind[8] = 'X';  // "#VL#CS#Document#"
  std::vector<uint8_t> headerVersion1 = good;
  headerVersion1[4] = 1;
  std::vector<uint8_t> truncated(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  // `untouched`: refused before the sound info or any later chunk was
  // read, so the reader's record, document and flags are as they were.
  const struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
    bool untouched;
  } cases[] = {
      {"version 325", good, 0, false},
      {"version 326", handMade(1, 326, {frame("ssnd"), info("n"), frame("SSND")}), 2, true},
      {"other type tag", handMade(1, 325, {frame("ssnd"), info("n"), frame("SSND")}, "#VL#TonalCrate#Other#"), 3, true},
      {"other document kind", otherKind, 3, true},
      {"header version 1", headerVersion1, 3, true},
      {"frame version 3", handMade(1, 325, {frame("ssnd", 3), info("n"), frame("SSND")}), 4, true},
      {"frame version 1 (no reserved word)", handMade(1, 325, {frame("ssnd", 1), info("n"), frame("SSND")}), 0, false},
      {"frame cut short", handMade(1, 325, {bytes("ssnd", {0, 0, 0, 0, 0, 0, 0, 0}), info("n"), frame("SSND")}), 4,
       true},
      {"first chunk not a frame", handMade(1, 325, {info("n"), frame("SSND")}), 4, true},
      {"frame then preset", handMade(1, 325, {frame("ssnd"), preset(), info("n"), frame("SSND")}), 3, true},
      {"unknown chunk", handMade(1, 325, {frame("ssnd"), info("n"), bytes("zzzz", {1}), frame("SSND")}), 4, false},
      {"empty", {}, 1, true},
      {"garbage", std::vector<uint8_t>(200, 0x11), 1, true},
      {"truncated", truncated, 4, false},
  };
  for (const Case& c : cases) {
    PresetFormatPMSD reader;
    reader.soundInfo.name = "untouched";
    ASSERT_TRUE(reader.presetDocument.create("untouched"));
    reader.guiState = {42};
    EXPECT_EQ(readInto(c.bytes, reader), c.result) << c.what;
    if (!c.untouched) continue;
    EXPECT_EQ(reader.soundInfo.name, "untouched") << c.what;
    EXPECT_EQ(reader.presetDocument.rootElement().getName(), "untouched") << c.what;
    EXPECT_EQ(reader.guiState, std::vector<uint8_t>{42}) << c.what;
    EXPECT_FALSE(reader.hasSoundInfo || reader.hasPreset || reader.hasGuiState) << c.what;
  }
}

TEST_F(SoundStreamTest, TheOldestPresetRecordIsRecognisedButNotCarried) {
  const std::vector<uint8_t> old = handMade(
      1, 200,
      {frame("ssnd"), info("Old"), bytes("prst", {'A', 'Q', 'w', 'i', 't', 'h', 'V', 'N', 1, 2, 3, 4}), frame("SSND")});
  PresetFormatPMSD back;
  ASSERT_EQ(readBack(old, back), 0);
  EXPECT_TRUE(back.hasPreset);
  EXPECT_TRUE(back.presetDocument.isEmpty());
  EXPECT_EQ(back.soundInfo.name, "Old");
}

TEST_F(SoundStreamTest, OrderingEntriesAreReadLeniantlyAndWrittenAfresh) {
  PresetFormatPMSD sound;
  ASSERT_TRUE(
      sound.presetDocument.readFromString("<root><preset-ordering-collection>"
                                          "<preset-ordering tag-path=\"RP://A\" order-number=\"2\"/>"
                                          "<other tag-path=\"RP://B\"/>"
                                          "<preset-ordering tag-path=\"\" order-number=\"9\"/>"
                                          "<preset-ordering order-number=\"9\"/>"
                                          "<preset-ordering tag-path=\"RP://A\" order-number=\"5\"/>"
                                          "</preset-ordering-collection><preset-ordering-collection>"
                                          "<preset-ordering tag-path=\"RP://C\" order-number=\"1\"/>"
                                          "</preset-ordering-collection></root>"));
  sound.readPresetOrdering();
  // Any element child counts; empty or missing paths are skipped; a
  // repeated path keeps its first number; only the first collection is
  // read.
  EXPECT_EQ(sound.presetOrdering, (std::map<std::string, int32_t>{{"RP://A", 2}, {"RP://B", 0}}));

  sound.presetOrdering = {{"RP://Z", 7}};
  PresetFormatPMSD back;
  ASSERT_EQ(readBack(written(sound), back), 0);
  EXPECT_EQ(back.presetOrdering, (std::map<std::string, int32_t>{{"RP://Z", 7}}));
  EXPECT_EQ(back.presetDocument.toString().find("RP://C"), std::string::npos) << "old collections are replaced";
}

TEST_F(SoundStreamTest, FilesAreReplacedOnlyByACompleteSound) {
  ampora_test::TempFolder temp("sound-stream");
  const fs::path path = temp.path() / "Clean.pmsd";
  const fs::path backup = temp.path() / "Clean.bak";
  auto contents = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };

  PresetFormatPMSD sound;
  sound.soundInfo.name = "First";
  ASSERT_TRUE(sound.presetDocument.create("aq-instrument-chunk"));
  sound.guiState = {1};
  EXPECT_EQ(VL::PM::PRS::writeLegacySoundFile(sound, path, 0), 0);
  PresetFormatPMSD read;
  ASSERT_EQ(VL::PM::PRS::readLegacySoundFile(read, path), 0);
  EXPECT_EQ(read.soundInfo.name, "First");
  EXPECT_EQ(read.documentVersion, 325u) << "version 0 stores 325";
  const std::vector<uint8_t> first = contents(path);

  // A writer that fails half-way: the old file stays under its name, no
  // copy is left behind.
  struct Failing : PresetFormatPMSD {
    bool writeChunk(uint32_t id, VL::GP::Stream& stream) override {
      return id == fourCharCode("guis") ? false : PresetFormatPMSD::writeChunk(id, stream);
    }
  } failing;
  failing.soundInfo.name = "Second";
  EXPECT_EQ(VL::PM::PRS::writeLegacySoundFile(failing, path, 0), 5);
  EXPECT_EQ(contents(path), first);
  EXPECT_FALSE(fs::exists(backup));
  // A version out of range touches nothing.
  EXPECT_EQ(VL::PM::PRS::writeLegacySoundFile(sound, path, 326), 5);
  EXPECT_EQ(contents(path), first);

  // A successful save replaces the file and removes the copy; a file the
  // user keeps under the copy's name is left alone.
  { std::ofstream(backup) << "mine"; }
  sound.soundInfo.name = "Third";
  EXPECT_EQ(VL::PM::PRS::writeLegacySoundFile(sound, path, 300), 0);
  ASSERT_EQ(VL::PM::PRS::readLegacySoundFile(read, path), 0);
  EXPECT_EQ(read.soundInfo.name, "Third");
  EXPECT_EQ(read.documentVersion, 300u);
  std::ifstream mine(backup);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");

  // A folder that does not exist cannot be opened for writing; a missing
  // file cannot be opened for reading.
  EXPECT_EQ(VL::PM::PRS::writeLegacySoundFile(sound, temp.path() / "none" / "x.pmsd", 0), 1);
  EXPECT_EQ(VL::PM::PRS::readLegacySoundFile(read, temp.path() / "none.pmsd"), 1);
}

using ampora_test::FileSizeLimit;

TEST_F(SoundStreamTest, AFailingDiskLeavesTheOldFileAndNoTemporaryFileOrCopy) {
  ampora_test::TempFolder temp("sound-stream-disk");
  const fs::path path = temp.path() / "Old.pmsd";
  auto contents = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };
  // Only the target (or what the case puts in its place) may be left.
  auto leftovers = [&](const fs::path& target) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.path()))
      if (entry.path() != target) names.push_back(entry.path().filename().string());
    return names;
  };
  PresetFormatPMSD old;
  old.soundInfo.name = "Old";
  ASSERT_TRUE(old.presetDocument.create("aq-instrument-chunk"));
  ASSERT_EQ(VL::PM::PRS::writeLegacySoundFile(old, path, 0), 0);
  const std::vector<uint8_t> oldBytes = contents(path);
  // A new sound far larger than the old one: editor bytes that do not
  // compress.
  PresetFormatPMSD next;
  next.soundInfo.name = "New";
  ASSERT_TRUE(next.presetDocument.create("aq-instrument-chunk"));
  std::mt19937 random(7);
  next.guiState.resize(64 * 1024);
  for (uint8_t& b : next.guiState) b = uint8_t(random());

  struct Case {
    const char* what;
    // The file-size limit, 0 for none.
    rlim_t limit;
    int result;
  };
  const Case cases[] = {
      // The copy of the old file fits, the new file does not.
      {"the temporary file cannot be written whole", rlim_t(oldBytes.size() + 1024), 5},
      // Neither the copy nor the new file can be written.
      {"the copy of the old file cannot be written either", rlim_t(oldBytes.size() / 2), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int result = -1;
    {
      FileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.applied());
      result = VL::PM::PRS::writeLegacySoundFile(next, path, 0);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(contents(path), oldBytes) << "the old bytes stay";
    EXPECT_EQ(leftovers(path), std::vector<std::string>{});
  }
  // With the disk back the save goes through.
  ASSERT_EQ(VL::PM::PRS::writeLegacySoundFile(next, path, 0), 0);
  PresetFormatPMSD read;
  ASSERT_EQ(VL::PM::PRS::readLegacySoundFile(read, path), 0);
  EXPECT_EQ(read.soundInfo.name, "New");
  EXPECT_EQ(read.guiState, next.guiState);
  EXPECT_EQ(leftovers(path), std::vector<std::string>{});

  // The rename fails (a folder stands at the path): 5, the folder and what
  // it holds stay, the temporary file goes.
  const fs::path folder = temp.path() / "Folder.pmsd";
  fs::create_directories(folder / "inside");
  EXPECT_EQ(VL::PM::PRS::writeLegacySoundFile(next, folder, 0), 5);
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
  EXPECT_EQ(leftovers(path), std::vector<std::string>{"Folder.pmsd"});
  fs::remove_all(folder);
  // No temporary file can be made (the folder is a regular file): 1, and
  // that file stays as it was.
  const std::vector<uint8_t> saved = contents(path);
  EXPECT_EQ(VL::PM::PRS::writeLegacySoundFile(next, path / "Inner.pmsd", 0), 1);
  EXPECT_EQ(contents(path), saved);
  EXPECT_EQ(leftovers(path), std::vector<std::string>{});
}

TEST_F(SoundStreamTest, TheInstrumentVersionStampSetsFiveAttributes) {
  VL::GP::Document document;
  ASSERT_TRUE(document.create("aq-instrument-chunk"));
  VL::GP::XmlNode root = document.rootElement();
  VL::PM::PRS::stampInstrumentChunkVersion(root, 6, 3, 0, 0);
  EXPECT_EQ(root.getAttributeText("major-version").str(), "6");
  EXPECT_EQ(root.getAttributeText("minor-version").str(), "3");
  EXPECT_EQ(root.getAttributeText("micro-version").str(), "0");
  EXPECT_EQ(root.getAttributeText("build-number").str(), "0");
  const std::string time = root.getAttributeText("time").str();
  EXPECT_EQ(time.size(), 24u) << "asctime text without its line end: " << time;
  EXPECT_EQ(time.find('\n'), std::string::npos);
}

// ---------------------------------------------------------------------------
// The sound-info record and its document

TEST_F(SoundStreamTest, SoundInfoOperationsKeepTheirSetsConsistent) {
  AQSoundInfo info;
  EXPECT_FALSE(VL::PM::PRS::insertSoundInfoAttribute(info, ""));
  EXPECT_TRUE(VL::PM::PRS::insertSoundInfoAttribute(info, "Rock"));
  EXPECT_FALSE(VL::PM::PRS::insertSoundInfoAttribute(info, "Rock"));
  const struct {
    const char* value;
    const char* marker;
    bool result;
  } userCases[] = {
      {"", "user", false},     {"Rock", "", false},     {"Rock", "user", true},
      {"Rock", "user", false}, {"Rock", "other", true}, {"Jazz", "", true},
  };
  for (const auto& c : userCases)
    EXPECT_EQ(VL::PM::PRS::setSoundInfoUserAttribute(info, c.value, c.marker), c.result)
        << c.value << " / " << c.marker;
  EXPECT_EQ(info.userSet, (std::map<std::string, std::string>{{"Rock", "other"}}));
  EXPECT_TRUE(VL::PM::PRS::removeSoundInfoAttribute(info, "Rock"));
  EXPECT_FALSE(VL::PM::PRS::removeSoundInfoAttribute(info, "Rock"));
  EXPECT_TRUE(info.userSet.empty());
  EXPECT_EQ(info.attributes, (std::set<std::string>{"Jazz"}));

  VL::PM::PRS::addSoundInfoModule(info, "", true);
  VL::PM::PRS::addSoundInfoModule(info, "A", false);
  VL::PM::PRS::addSoundInfoModule(info, "B", true);
  EXPECT_EQ(info.modules, (std::set<std::string>{"A", "B"}));
  EXPECT_EQ(info.components, (std::set<std::string>{"B"}));
  VL::PM::PRS::setSoundInfoBankName(info, "User");
  EXPECT_EQ(VL::PM::PRS::soundInfoBankName(info), "User");
  VL::PM::PRS::setSoundInfoBankName(info, "");
  EXPECT_EQ(VL::PM::PRS::soundInfoBankName(info), "");

  AQSoundInfo copy;
  VL::PM::PRS::copySoundInfo(copy, info);
  EXPECT_TRUE(copy == info);
  VL::PM::PRS::clearSoundInfoModules(copy);
  EXPECT_TRUE(copy.modules.empty() && copy.components.empty());
  VL::PM::PRS::clearSoundInfo(copy);
  AQSoundInfo empty;
  VL::PM::PRS::initSoundInfo(empty);
  EXPECT_TRUE(copy == empty);
}

TEST_F(SoundStreamTest, SoundInfoElementsFollowTheirRules) {
  // Only a name: "properties" with one "name" child and nothing else.
  AQSoundInfo info;
  info.name = "Solo";
  VL::GP::Document document;
  ASSERT_TRUE(document.create("soundinfo"));
  VL::GP::XmlNode root = document.rootElement();
  ASSERT_TRUE(VL::PM::PRS::writeSoundInfoElement(info, root));
  EXPECT_EQ(document.toString().find("type-code"), std::string::npos);
  VL::GP::XmlNode child = root;
  ASSERT_TRUE(child.firstChildElement());
  EXPECT_EQ(child.getName(), "properties");
  EXPECT_FALSE(child.nextSiblingElement());
  EXPECT_EQ(root.getAttributeText("version").str(), "400");
  VL::GP::Document other;
  ASSERT_TRUE(other.create("other"));
  VL::GP::XmlNode otherRoot = other.rootElement();
  EXPECT_FALSE(VL::PM::PRS::writeSoundInfoElement(info, otherRoot));

  // Modules {A, B} with components {B} write "components" B and "modules"
  // A, and read back the same.
  AQSoundInfo parts;
  VL::PM::PRS::addSoundInfoModule(parts, "A", false);
  VL::PM::PRS::addSoundInfoModule(parts, "B", true);
  VL::GP::Document written;
  ASSERT_TRUE(written.create("soundinfo"));
  VL::GP::XmlNode writtenRoot = written.rootElement();
  ASSERT_TRUE(VL::PM::PRS::writeSoundInfoElement(parts, writtenRoot));
  VL::GP::XmlNode section = written.rootElement();
  std::vector<std::string> sections;
  ASSERT_TRUE(section.firstChildElement());
  do {
    std::string text = section.getName();
    VL::GP::XmlNode entry = section;
    if (entry.firstChildElement()) {
      text += ":" + entry.getName() + "=" + entry.getText();
      EXPECT_FALSE(entry.nextSiblingElement());
    }
    sections.push_back(text);
  } while (section.nextSiblingElement());
  EXPECT_EQ(sections, (std::vector<std::string>{"properties", "components:component=B", "modules:module=A"}));
  AQSoundInfo partsBack;
  ASSERT_TRUE(VL::PM::PRS::readSoundInfoElement(partsBack, written.rootElement()));
  EXPECT_EQ(partsBack.modules, parts.modules);
  EXPECT_EQ(partsBack.components, parts.components);

  const struct {
    const char* what;
    const char* xml;
    bool ok;
    std::function<void(const AQSoundInfo&)> check;
  } cases[] = {
      {"version 401", "<soundinfo version=\"401\"><properties/></soundinfo>", false, nullptr},
      {"version 400", "<soundinfo version=\"400\"><properties><name>n</name></properties></soundinfo>", true,
       [](const AQSoundInfo& i) { EXPECT_FALSE(i.legacy); }},
      {"no children", "<soundinfo version=\"400\"/>", false, nullptr},
      {"foreign bank child", "<soundinfo version=\"400\"><banks><x>a</x></banks></soundinfo>", false, nullptr},
      {"version 321 components",
       "<soundinfo version=\"321\"><components><component>X</component></components>"
       "</soundinfo>",
       true,
       [](const AQSoundInfo& i) {
         EXPECT_TRUE(i.legacy);
         EXPECT_EQ(i.modules.count("X"), 1u);
         EXPECT_EQ(i.components.count("X"), 0u);
       }},
      {"modules end legacy", "<soundinfo version=\"300\"><modules><module>M</module></modules></soundinfo>", true,
       [](const AQSoundInfo& i) { EXPECT_FALSE(i.legacy); }},
      {"attribute without value",
       "<soundinfo version=\"400\"><attributes><attribute><user-set>u</user-set>"
       "</attribute><attribute><value>V</value><user-set>m</user-set></attribute></attributes></soundinfo>",
       true,
       [](const AQSoundInfo& i) {
         EXPECT_EQ(i.attributes, (std::set<std::string>{"V"}));
         EXPECT_EQ(i.userSet, (std::map<std::string, std::string>{{"V", "m"}}));
       }},
  };
  for (const auto& c : cases) {
    VL::GP::Document in;
    ASSERT_TRUE(in.readFromString(c.xml)) << c.what;
    AQSoundInfo out;
    EXPECT_EQ(VL::PM::PRS::readSoundInfoElement(out, in.rootElement()), c.ok) << c.what;
    if (c.check) c.check(out);
  }
}

TEST_F(SoundStreamTest, OldSoundInfoDocumentsAreConverted) {
  // The old layout, for an instrument or an effect, with "MusicalAttr"
  // words of both vocabularies.
  auto oldDocument = [](const char* docVersion, const char* deviceType, const char* instrumentWords,
                        const char* timbreWords, const char* articulationWords = "") {
    return std::string("<VL_DOC_HEADER doc_version=\"") + docVersion +
           "\"><doc_name>Old Name</doc_name><info>"
           "<commonAttr><Name/><Author>Ann</Author><Vendor>Vee</Vendor><Bankname>Bank</Bankname>"
           "<Comment>Hi</Comment><Other/><Prop/><Color A=\"red\"/></commonAttr>"
           "<TechnicalAttr><DeviceType " +
           deviceType +
           "/><X/><TechnicalProperties NumInputs=\"2\" NumOutputs=\"0\"/>"
           "<Plugins><Plugin>Delay</Plugin><Plugin/><Plugin>Amp</Plugin><NotPlugin>Z</NotPlugin>"
           "<Plugin>After</Plugin></Plugins></TechnicalAttr>"
           "<MusicalAttr><Instrument " +
           instrumentWords + "/><Type/><Timbre " + timbreWords + "/><Articulation " + articulationWords +
           "/><Genre A=\"Rock\" B=\"Nope\"/></MusicalAttr>"
           "</info><info><attribute><value>Extra</value><user-set>me</user-set></attribute></info>"
           "</VL_DOC_HEADER>";
  };
  const struct {
    const char* what;
    std::string xml;
    bool ok;
    std::set<std::string> attributes;
  } cases[] = {
      // "Synth" and the articulation "Pad" become "Synth Pad"; "Delay" and
      // "Slow" are effect words.
      {"instrument",
       oldDocument("306", "A=\"Instrument\"", "A=\"Synth\" B=\"Delay\"", "A=\"Slow\"", "A=\"Pad\" B=\"Chord\""),
       true,
       {"Instrument", "Synth Pad", "Chord", "Rock", "Extra"}},
      // Without "Synth" nothing is folded: "Lead" stays.
      {"instrument without device type",
       oldDocument("306", "", "A=\"Organ\"", "A=\"Bright\"", "A=\"Lead\""),
       true,
       {"Organ", "Lead", "Bright", "Rock", "Extra"}},
      {"instrument, synth lead",
       oldDocument("306", "", "A=\"Synth\"", "A=\"Bright\"", "A=\"Lead\" B=\"Pad\""),
       true,
       {"Synth Lead", "Pad", "Bright", "Rock", "Extra"}},
      // Letters are read from "A" up to the first missing one.
      {"instrument, other words",
       oldDocument("306", "", "A=\"Synth\"", "A=\"Warm\"", "B=\"Pad\""),
       true,
       {"Synth Misc", "Warm", "Rock", "Extra"}},
      {"effect",
       oldDocument("306", "A=\"Effect\"", "A=\"Synth\" B=\"Delay\"", "A=\"Slow\" C=\"Warm\""),
       true,
       {"Effect", "Delay", "Slow", "Rock", "Extra"}},
      {"doc_version 307", oldDocument("307", "", "", ""), false, {}},
  };
  for (const auto& c : cases) {
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(c.xml.data()), c.xml.size());
    AQSoundInfo info;
    info.name = "stale";
    ASSERT_EQ(VL::PM::PRS::readSoundInfoText(info, stream, c.xml.size()), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_TRUE(info.name.empty()) << c.what << ": refused before any field";
      continue;
    }
    EXPECT_TRUE(info.legacy);
    EXPECT_EQ(info.name, "Old Name");
    EXPECT_EQ(info.author, "Ann");
    EXPECT_EQ(info.vendor, "Vee");
    EXPECT_EQ(info.comment, "Hi");
    EXPECT_EQ(info.color, "red");
    EXPECT_EQ(VL::PM::PRS::soundInfoBankName(info), "Bank");
    EXPECT_EQ(info.inputs, "s");
    EXPECT_EQ(info.outputs, "");
    EXPECT_EQ(info.components, (std::set<std::string>{"Amp", "Delay"})) << "the run of Plugin children";
    EXPECT_EQ(info.attributes, c.attributes) << c.what;
    EXPECT_EQ(info.userSet, (std::map<std::string, std::string>{{"Extra", "me"}}));
  }

  // Groups out of place or a missing field fail the read.
  for (const char* broken :
       {"<VL_DOC_HEADER doc_version=\"1\"><doc_name>x</doc_name></VL_DOC_HEADER>",
        "<VL_DOC_HEADER doc_version=\"1\"><info><TechnicalAttr/><commonAttr/><MusicalAttr/></info></VL_DOC_HEADER>",
        "<VL_DOC_HEADER doc_version=\"1\"><info><commonAttr><a/><Vendor/><Author/><Bankname/><Comment/><b/><Prop/>"
        "<Color/></commonAttr><TechnicalAttr/><MusicalAttr/></info></VL_DOC_HEADER>"}) {
    VL::GP::Document document;
    ASSERT_TRUE(document.readFromString(broken));
    AQSoundInfo info;
    EXPECT_FALSE(VL::PM::PRS::readSoundInfoDocument(info, document)) << broken;
  }
}

TEST_F(SoundStreamTest, RefreshingFromAStateDocumentTakesItsUserComponents) {
  VL::GP::Document state;
  ASSERT_TRUE(
      state.readFromString("<aq-instrument-chunk><aq-rack><fix-components><fix-component><complete>"
                           "<component name=\"Metronome\"/></complete></fix-component></fix-components>"
                           "<non-fix-components><component name=\"Overdrive\"/><component name=\"Delay\"/>"
                           "</non-fix-components></aq-rack></aq-instrument-chunk>"));
  AQSoundInfo info;
  info.name = "Kept";
  info.components = {"Old"};
  VL::PM::PRS::refreshFromStateXml(info, state);
  EXPECT_EQ(info.components, (std::set<std::string>{"Delay", "Overdrive"}));
  EXPECT_EQ(info.name, "Kept");
}
