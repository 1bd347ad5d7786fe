#include "rack/component/metronome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

#include "platform/stream.h"
#include "platform/text.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "support/temp_folder.h"

using VL::GP::XmlNode;
using VL::ORA::COMP::Metronom;
using VL::ORA::COMP::MetronomAU;
using VL::ORA::COMP::MetronomAudioData;
using VL::ORA::DB::ChunkBlockWrite;

namespace {

class MetronomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    metronome.configure();
    audio = metronome.metronomAudio();
    clickFile = folder / "click.wav";
    clackFile = folder / "clack.wav";
    std::ofstream(clickFile) << "RIFF";
    std::ofstream(clackFile) << "RIFF";
  }

  // Sets the signature fields directly (as a state the readers start from).
  void setFields(int32_t upper, int32_t under, uint32_t click, float multiple, uint32_t silence) {
    audio->editData([=](MetronomAudioData& data) {
      data.upper = upper;
      data.under = under;
      data.clickMask = click;
      data.multiple = multiple;
      data.silenceMask = silence;
    });
  }

  // A chunk: the parameters' block, then a metronome block of the given tag
  // with the first `items` items.
  std::vector<uint8_t> chunk(uint32_t tag, int items, const std::string& first, const std::string& second,
                             int32_t under = 8, int32_t upper = 7, uint32_t click = 1, float multiple = 2.0f,
                             uint32_t silence = 41) {
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 256);
    MetronomAU source;
    source.initialize();
    source.findParameter("Sn")->setValue(false);
    source.ComponentAudioBase::writeChunk(stream);
    ChunkBlockWrite block(stream, tag);
    auto text = [&](const std::string& s) {
      if (tag == 2)
        block.writeWideString(s);
      else
        block.writeString(s);
    };
    if (items >= 1) block.writeInt32(under);
    if (items >= 2) block.writeInt32(upper);
    if (items >= 3) block.writeUInt32(click);
    if (items >= 4) text("7/8 (3+4)");
    if (items >= 5) text(first);
    if (items >= 6) text(second);
    if (items >= 7) block.writeFloat(multiple);
    if (items >= 8) block.writeUInt32(silence);
    if (items >= 9) block.writeUInt8(1);
    block.finish();
    return stream.writtenBytes();
  }

  bool readChunk(const std::vector<uint8_t>& bytes) {
    VL::GP::MemoryStream stream;
    stream.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
    return audio->readChunk(stream);
  }

  bool syncParameter() const { return audio->findParameter("Sn")->asBool(); }

  Metronom metronome;
  MetronomAU* audio = nullptr;
  const ampora_test::TempFolder temp{"ampora-metronome"};
  const std::filesystem::path& folder = temp.path();
  std::filesystem::path clickFile, clackFile;
};

}  // namespace

TEST_F(MetronomeTest, TheTimeSignatureTableHas29RowsAndTwoLookups) {
  const auto& table = VL::ORA::timeSignatureTable();
  EXPECT_EQ(table.size(), 29u);
  EXPECT_EQ(table[24].name, "7/8 (3+4)");
  EXPECT_EQ(table[28].silenceMask, 585u);
  EXPECT_TRUE(VL::ORA::defaultTimeSignature().sameSignature(table[3]));
  EXPECT_EQ(VL::ORA::findTimeSignature(5, 4), 4) << "the first row with 5/4";
  EXPECT_EQ(VL::ORA::findTimeSignature(7, 8), 23);
  EXPECT_EQ(VL::ORA::findTimeSignature(11, 8), -1);
  VL::ORA::TimeSignature record = table[6];
  record.name = "anything";
  EXPECT_EQ(VL::ORA::findTimeSignature(record), 6) << "names take no part";
  record.clickMask = 3;
  EXPECT_EQ(VL::ORA::findTimeSignature(record), -1);
  EXPECT_EQ(VL::ORA::findTimeSignatureRow(record), 0);
}

TEST_F(MetronomeTest, ClickFilesAreTakenOnlyWhenTheyAreReadableFiles) {
  const std::u16string click = VL::GP::utf8ToWide(clickFile.string());
  EXPECT_TRUE(audio->setFirstClickFile(click));
  EXPECT_EQ(audio->firstClickFile(), click);
  EXPECT_FALSE(audio->setFirstClickFile(u""));
  EXPECT_FALSE(audio->setFirstClickFile(VL::GP::utf8ToWide((folder / "missing.wav").string())));
  EXPECT_FALSE(audio->setFirstClickFile(VL::GP::utf8ToWide(folder.string()))) << "a folder";
  EXPECT_EQ(audio->firstClickFile(), click) << "refused paths leave the file as it was";
  EXPECT_TRUE(audio->secondClickFile().empty());
}

TEST_F(MetronomeTest, TheXmlReaderTakesThePresentAttributesThenTheParameters) {
  audio->findParameter("Sn")->setValue(false);
  VL::GP::Document doc;
  ASSERT_TRUE(doc.readFromString(
      "<metronomau under=\"8\" upper=\"7\" click-bitmask=\"1\" multiple=\"2.0\" silence-bitmask=\"41\""
      " click-file=\"" +
      clickFile.string() +
      "\" clack-file=\"/no/such/file\">"
      "<component-audio version=\"2\"><parameters num-parameters=\"1\">"
      "<parameter name=\"Sync\" id=\"Sn\" value=\"0\"><base-parameters remote-min=\"0\" remote-max=\"1\"/>"
      "</parameter></parameters></component-audio></metronomau>"));
  audio->readXml(doc.rootElement());
  const MetronomAudioData& d = audio->data();
  EXPECT_EQ(d.upper, 7);
  EXPECT_EQ(d.under, 8);
  EXPECT_EQ(d.clickMask, 1u);
  EXPECT_EQ(d.multiple, 2.0f);
  EXPECT_EQ(d.silenceMask, 41u);
  EXPECT_EQ(d.current->name, "7/8 (3+4)") << "the record names the row the fields now equal";
  EXPECT_EQ(VL::GP::toUtf8(audio->firstClickFile()), clickFile.string());
  EXPECT_TRUE(audio->secondClickFile().empty());
  EXPECT_TRUE(syncParameter()) << "\"Sn\" is set after the parameters were read";
  EXPECT_EQ(d.samplesPerBeat, int32_t(88200.0 * 60.0 / (120.0 * 2.0)));

  // Another element name reads nothing; missing attributes keep the fields.
  VL::GP::Document other;
  ASSERT_TRUE(other.readFromString("<something upper=\"3\"/>"));
  audio->readXml(other.rootElement());
  EXPECT_EQ(audio->data().upper, 7);
  // The mask of all ticks, written unsigned or (by older versions) as -1.
  for (const char* all : {"4294967295", "-1"}) {
    VL::GP::Document mask;
    ASSERT_TRUE(mask.readFromString(std::string("<metronomau silence-bitmask=\"") + all + "\"/>"));
    audio->readXml(mask.rootElement());
    EXPECT_EQ(audio->data().silenceMask, 0xFFFFFFFFu) << all;
  }
  VL::GP::Document restore;
  ASSERT_TRUE(restore.readFromString("<metronomau silence-bitmask=\"41\"/>"));
  audio->readXml(restore.rootElement());
  VL::GP::Document partial;
  ASSERT_TRUE(partial.readFromString("<metronomau upper=\"5\" under=\"4\"/>"));
  audio->readXml(partial.rootElement());
  EXPECT_EQ(audio->data().upper, 5);
  EXPECT_EQ(audio->data().silenceMask, 41u);
  EXPECT_EQ(audio->data().current->name, "7/8 (3+4)") << "no row equals 5/4 with these masks";
}

TEST_F(MetronomeTest, TheChunkReaderTakesItsItemsInOrder) {
  const std::string first = clickFile.string(), second = clackFile.string();
  for (uint32_t tag : {3u, 2u}) {
    SCOPED_TRACE(tag == 2 ? "UTF-16 texts" : "8-bit texts");
    setFields(4, 4, 1, 1.0f, 0xFFFFFFFFu);
    audio->findParameter("Sn")->setValue(false);
    ASSERT_TRUE(readChunk(chunk(tag, 9, first, second)));
    const MetronomAudioData& d = audio->data();
    EXPECT_EQ(d.under, 8);
    EXPECT_EQ(d.upper, 7);
    EXPECT_EQ(d.multiple, 2.0f);
    EXPECT_EQ(d.silenceMask, 41u);
    EXPECT_EQ(d.current->name, "7/8") << "the first row with that numerator and denominator";
    EXPECT_EQ(VL::GP::toUtf8(audio->firstClickFile()), first);
    EXPECT_EQ(VL::GP::toUtf8(audio->secondClickFile()), second);
    EXPECT_FALSE(syncParameter()) << "item 9 read: \"Sn\" left alone";
  }
}

TEST_F(MetronomeTest, AShortChunkKeepsTheMissingFieldsAndSetsSync) {
  setFields(4, 4, 5, 1.0f, 9);
  const std::u16string click = VL::GP::utf8ToWide(clickFile.string());
  ASSERT_TRUE(audio->setFirstClickFile(click));
  audio->findParameter("Sn")->setValue(false);
  ASSERT_TRUE(readChunk(chunk(3, 3, "", "", 4, 3, 1)));
  const MetronomAudioData& d = audio->data();
  EXPECT_EQ(d.under, 4);
  EXPECT_EQ(d.upper, 3);
  EXPECT_EQ(d.clickMask, 1u);
  EXPECT_EQ(d.silenceMask, 9u) << "a missing bitmask keeps its value";
  EXPECT_EQ(audio->firstClickFile(), click) << "absent texts are empty paths, which are refused";
  EXPECT_EQ(d.current->name, "3/4");
  EXPECT_TRUE(syncParameter());
}

TEST_F(MetronomeTest, ASignatureOutsideTheTableLeavesTheRecord) {
  const VL::ORA::TimeSignature before = *audio->data().current;
  ASSERT_TRUE(readChunk(chunk(3, 9, "", "", 16, 11)));
  EXPECT_EQ(audio->data().upper, 11);
  EXPECT_EQ(audio->data().current->name, before.name);
  EXPECT_TRUE(audio->data().current->sameSignature(before));
}

TEST_F(MetronomeTest, AFailingBaseBlockStopsTheReaderBeforeAnythingIsTouched) {
  setFields(4, 4, 1, 1.0f, 0xFFFFFFFFu);
  std::vector<uint8_t> bytes = chunk(3, 9, "", "");
  // Damage the first parameter entry's value block: a length beyond the data.
  std::vector<uint8_t> broken(bytes.begin(), bytes.begin() + 40);
  EXPECT_FALSE(readChunk(broken));
  EXPECT_EQ(audio->data().upper, 4);
  EXPECT_FALSE(readChunk({}));
  EXPECT_EQ(audio->data().upper, 4);
}

TEST_F(MetronomeTest, WrittenStateReadsBackInBothForms) {
  setFields(9, 8, 1, 3.0f, 73);
  audio->editData([](MetronomAudioData& d) { d.current = &VL::ORA::timeSignatureTable()[27]; });
  ASSERT_TRUE(audio->setSecondClickFile(VL::GP::utf8ToWide(clackFile.string())));

  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 256);
  audio->writeChunk(stream);
  Metronom copy;
  copy.configure();
  VL::GP::MemoryStream in;
  const auto bytes = stream.writtenBytes();
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  ASSERT_TRUE(copy.metronomAudio()->readChunk(in));
  EXPECT_EQ(copy.metronomAudio()->data().upper, 9);
  EXPECT_EQ(copy.metronomAudio()->data().silenceMask, 73u);
  EXPECT_EQ(copy.metronomAudio()->data().current->name, "9/8");
  EXPECT_EQ(copy.metronomAudio()->secondClickFile(), audio->secondClickFile());

  VL::GP::Document doc;
  ASSERT_TRUE(doc.create("component"));
  XmlNode root = doc.rootElement();
  audio->writeXml(root);
  Metronom fromXml;
  fromXml.configure();
  fromXml.metronomAudio()->readXml(doc.rootElement());
  EXPECT_EQ(fromXml.metronomAudio()->data().upper, 9);
  EXPECT_EQ(fromXml.metronomAudio()->data().multiple, 3.0f);
  EXPECT_EQ(fromXml.metronomAudio()->data().current->name, "9/8");
}

TEST_F(MetronomeTest, TheOwnClockIsDistributedOnlyWithoutSync) {
  struct Listener : VL::DSP::TimeInfoListener {
    int32_t timeInfoNeeds() const override { return kNeedsTimeInfo; }
    void timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept override {
      if (info == nullptr) return;
      ++calls;
      last = *info;
    }
    int calls = 0;
    VL::DSP::TimeInfo last;
  } listener;
  VL::ORA::COMP::TimeInfoHub hub;
  ASSERT_EQ(hub.addListener(&listener), VL::DSP::TimeInfoListener::kNeedsTimeInfo);
  audio->findParameter("Sn")->setValue(true);
  audio->distributeOwnClock(hub);
  EXPECT_EQ(listener.calls, 0);
  audio->findParameter("Sn")->setValue(false);
  audio->editData([](MetronomAudioData& data) {
    data.barCount = 2;
    data.beatIndex = 1;
    data.beatPhase = data.samplesPerBeat / 2;
  });
  audio->distributeOwnClock(hub);
  EXPECT_EQ(listener.calls, 1);
  EXPECT_NEAR(listener.last.position.value, 9.5, 1e-6);
  EXPECT_EQ(listener.last.flags, VL::DSP::TimeInfo::kPlaying);
  EXPECT_EQ(listener.last.numerator, 4);
  hub.removeListener(&listener);
  audio->distributeOwnClock(hub);
  EXPECT_EQ(listener.calls, 1);
}

TEST_F(MetronomeTest, WithSyncTheMetronomeFollowsTheDistributedTempo) {
  VL::ORA::COMP::TimeInfoHub hub;
  MetronomAudioData& data = audio->data();
  EXPECT_EQ(hub.addListener(&data), VL::DSP::TimeInfoListener::kNeedsTimeInfo);
  VL::DSP::TimeInfo info;
  info.tempo = 90.0f;
  hub.distributeTimeInfo(&info);
  EXPECT_EQ(data.bpm, 90.0f);
  // Tempos that are not positive and finite never reach it.
  info.tempo = std::numeric_limits<float>::infinity();
  hub.distributeTimeInfo(&info);
  info.tempo = 0.0f;
  hub.distributeTimeInfo(&info);
  EXPECT_EQ(data.bpm, 90.0f);
  hub.removeListener(&data);
}
