#include "rack/components/cabinet_head.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dsp/models/jcm.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/components/matched_cabinet.h"
#include "rack/components/rezu_800.h"
#include "rack/components/ve_dor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/rack_document_test.h"
#include "support/rack_audio.h"
#include "tests/support/alloc_counter.h"

namespace {

using VL::DSP::OraCabinet;
using VL::ORA::COMP::Cabinet;
using VL::ORA::COMP::CabinetAudio;
using VL::ORA::COMP::CabinetHead;
using VL::ORA::COMP::CabinetHeadAudio;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

class CabinetHeadTest : public ampora_test::RackDocumentTest {
 protected:
  CabinetHead* appendHead() {
    auto* head = static_cast<CabinetHead*>(create(CabinetHead::kTypeId));
    rack().appendComponent(head);
    return head;
  }
  static std::string text(Component* c, const char* id) {
    ParameterBase* p = c->audio()->findParameter(id);
    EXPECT_NE(p, nullptr) << id;
    std::string out;
    if (p != nullptr) p->valueTextFor(p->normalizedValue(), out);
    return out;
  }
  static ParameterBase& param(Component* c, const char* id) { return *c->audio()->findParameter(id); }
  // The model the head plays.
  static const VL::ORA::COMP::CabinetHeadAudioData& model(CabinetHead* head) {
    CabinetHeadAudio& a = *head->headAudio();
    return *static_cast<VL::ORA::COMP::CabinetHeadAudioData*>(a.dspAddress(a.audioDataForRead()));
  }
  static int32_t rezuLoad(Component* amp) {
    auto& audio = *static_cast<VL::ORA::COMP::Lead800*>(amp)->lead800Audio();
    auto* live = static_cast<VL::ORA::COMP::Lead800AU::Pair*>(audio.dspAddress(audio.liveDsp()));
    const auto& kept = live->left().keptSpeakerLoad();
    return kept.hasRecord ? kept.index : VL::DSP::kNoSpeakerLoad;
  }
  static bool veDorLoaded(Component* amp) {
    auto& audio = *static_cast<VL::ORA::COMP::AC30*>(amp)->ac30Audio();
    auto* live = static_cast<VL::ORA::COMP::AC30AU::Pair*>(audio.dspAddress(audio.liveDsp()));
    return live->left().hasSpeakerLoad();
  }
};

TEST_F(CabinetHeadTest, AFreshHeadBringsOneSubCabinetShowingItsDefaults) {
  CabinetHead* head = appendHead();
  ASSERT_EQ(head->subCabinets().size(), 1u);
  Cabinet* sub = head->subCabinets().front();
  EXPECT_EQ(head->next, sub);
  EXPECT_EQ(sub->slot(), 0);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{11000, 10000}));
  const std::pair<const char*, const char*> texts[] = {{"Cab", "1x12 TWEED ALNICO"},
                                                       {"Mic", "DYNAMIC 57"},
                                                       {"MPos", "ON AXIS"},
                                                       {"Vol", " +0.0dB"},
                                                       {"Bs", " +0.0dB"},
                                                       {"Trb", " +0.0dB"},
                                                       {"Air", " 0.0 %"},
                                                       {"Dst", "0.00 m"},
                                                       {"Phs", "-"},
                                                       {"Pan", "Center"},
                                                       {"Sz", "+0.0%"},
                                                       {"Pwr", "on"}};
  for (const auto& t : texts) EXPECT_EQ(text(sub, t.first), t.second) << t.first;
  EXPECT_EQ(text(head, "MV"), " -6.0dB");
  runBlock();
  EXPECT_TRUE(model(head).slotOn(0)) << "a lone sub-cabinet is on";
  EXPECT_EQ(model(head).slotResponse(0), OraCabinet::responseIndex(0, 0, 0));
  // "Learn" is never stored.
  EXPECT_FALSE(param(head, "LL").isStored());
  // Only "Learn" carries the version that added it.
  EXPECT_EQ(param(head, "LL").versionCode(), 503021648);
  EXPECT_EQ(param(head, "MV").versionCode(), 0);
}

TEST_F(CabinetHeadTest, EffectiveMicrophoneAndPositionReachTheModelAndTheTexts) {
  CabinetHead* head = appendHead();
  Cabinet* sub = head->subCabinets().front();
  struct Case {
    int32_t cabinet, mic, position;
    int32_t sentMic, sentPosition;
    const char* micText;
    const char* positionText;
  };
  const Case cases[] = {
      {7, 0, 4, 0, 3, "DYNAMIC 57", "FAR"},        {27, 2, 2, 0, 0, "NO MIC", "NO MIC"},
      {2, 1, 4, 3, 4, "CONDENSER 87", "BACK"},     {19, 0, 4, 3, 4, "CONDENS.460", "HORN"},
      {24, 3, 1, 0, 1, "CONDENS.460", "OFF AXIS"}, {18, 4, 0, 4, 0, "CONDENSER 47", "ON AXIS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cabinet);
    param(sub, "Cab").setValue(c.cabinet);
    param(sub, "MPos").setValue(c.position);
    param(sub, "Mic").setValue(c.mic);
    EXPECT_EQ(param(sub, "MPos").asInt(), c.sentPosition);
    EXPECT_EQ(param(sub, "Mic").asInt(), c.sentMic);
    EXPECT_EQ(model(head).slotCabinet(0), c.cabinet);
    EXPECT_EQ(model(head).slotPosition(0), c.sentPosition);
    EXPECT_EQ(model(head).slotMicrophone(0), c.sentMic);
    EXPECT_EQ(text(sub, "Mic"), c.micText);
    EXPECT_EQ(text(sub, "MPos"), c.positionText);
  }
}

TEST_F(CabinetHeadTest, ConvertersMapOldCabinetNumbersAndTheLegacyPhase) {
  VL::ORA::COMP::CabinetIDStreamConverter converter;
  EXPECT_EQ(converter.version(), 1);
  EXPECT_EQ(converter.fromStored(13), 15);
  EXPECT_EQ(converter.fromStored(8), 9);
  EXPECT_EQ(converter.fromStored(7), 7);
  VL::GP::Document doc;
  ASSERT_TRUE(doc.readFromString("<parameter><cabinet-stream-converter version=\"2\"/></parameter>"));
  converter.readXml(doc.rootElement());
  EXPECT_EQ(converter.version(), 2);
  EXPECT_EQ(converter.fromStored(14), 15);
  EXPECT_EQ(converter.fromStored(16), 18);
  EXPECT_EQ(converter.fromStored(13), 13);

  // A legacy state (no converter data): cabinet 8 (now 9) with Phase false
  // loads from a chunk with Phase true; from XML it keeps false.
  CabinetHead* head = appendHead();
  VL::GP::Document two;
  ASSERT_TRUE(two.readFromString("<p><cabinet-head num-registered-subcabinets=\"2\"/></p>"));
  head->readPresetXml(two.rootElement());
  ASSERT_EQ(head->subCabinets().size(), 2u);
  Cabinet* writer = head->subCabinets()[0];
  Cabinet* reader = head->subCabinets()[1];
  param(writer, "Cab").setValue(int32_t(8));
  param(writer, "Phs").setValue(false);
  // The writer stores like an old version: no converter data.
  static_cast<VL::ORA::COMP::Parameter<int32_t>&>(param(writer, "Cab")).setStreamConverter(nullptr, false);
  static_cast<VL::ORA::COMP::Parameter<bool>&>(param(writer, "Phs")).setStreamConverter(nullptr, false);
  VL::GP::MemoryStream chunk(VL::GP::StorageMode::ReadWrite, 0, 1024);
  ASSERT_TRUE(writer->writeChunk(chunk));
  chunk.seek(0);
  ASSERT_TRUE(reader->readChunk(chunk));
  EXPECT_EQ(param(reader, "Cab").asInt(), 9);
  EXPECT_TRUE(param(reader, "Phs").asBool());
  EXPECT_EQ(text(reader, "Cab"), "4x10 TWEED ALNICO");

  VL::GP::Document saved;
  ASSERT_TRUE(saved.readFromString("<state/>"));
  VL::GP::XmlNode root = saved.rootElement();
  writer->writeXml(root);
  VL::GP::XmlNode component = root;
  ASSERT_TRUE(component.firstChildElement());
  param(reader, "Phs").setValue(false);
  param(reader, "Cab").setValue(int32_t(0));
  reader->readXml(component);
  EXPECT_EQ(param(reader, "Cab").asInt(), 9);
  EXPECT_FALSE(param(reader, "Phs").asBool()) << "XML keeps the phase";
}

TEST_F(CabinetHeadTest, PresetCountsResizeTheSubCabinetsAndKeepTheirOrder) {
  CabinetHead* head = appendHead();
  CabinetHead* source = appendHead();
  auto cabinets = [](CabinetHead* h) {
    std::vector<int32_t> v;
    for (Cabinet* s : h->subCabinets()) v.push_back(s->cabinetAudio()->storedCabinet());
    return v;
  };
  auto load = [&](CabinetHead* into, const std::string& xml) {
    VL::GP::Document doc;
    ASSERT_TRUE(doc.readFromString(xml)) << xml;
    into->readPresetXml(doc.rootElement());
  };
  // The preset of a head with the given sub-cabinets.
  auto presetOf = [&](const std::vector<int32_t>& values) {
    load(source, "<p><cabinet-head num-registered-subcabinets=\"" + std::to_string(values.size()) + "\"/></p>");
    EXPECT_EQ(source->subCabinets().size(), values.size());
    for (size_t i = 0; i < values.size() && i < source->subCabinets().size(); ++i)
      param(source->subCabinets()[i], "Cab").setValue(values[i]);
    VL::GP::Document doc;
    EXPECT_TRUE(doc.readFromString("<component-preset/>"));
    VL::GP::XmlNode root = doc.rootElement();
    source->writePresetXml(root);
    return doc.toString();
  };
  const std::string three = presetOf({5, 6, 7});
  load(head, three);
  ASSERT_EQ(head->subCabinets().size(), 3u);
  EXPECT_EQ(cabinets(head), (std::vector<int32_t>{5, 6, 7}));
  std::vector<int32_t> slots;
  for (Cabinet* s : head->subCabinets()) slots.push_back(s->slot());
  EXPECT_EQ(slots, (std::vector<int32_t>{0, 1, 2}));
  // No element, or a count 0: nothing changes.
  load(head, "<component-preset/>");
  load(head, "<p><cabinet-head num-registered-subcabinets=\"0\"/></p>");
  EXPECT_EQ(head->subCabinets().size(), 3u);
  // 1 into 3: the first two go.
  const std::string one = presetOf({12});
  Cabinet* last = head->subCabinets().back();
  load(head, one);
  ASSERT_EQ(head->subCabinets().size(), 1u);
  EXPECT_EQ(head->subCabinets().front(), last);
  EXPECT_EQ(cabinets(head), (std::vector<int32_t>{12}));
  // A count past eight never makes more than eight, nor a slot outside 0..7.
  for (const char* count : {"9", "4294967295"}) {
    VL::GP::Document doc;
    ASSERT_TRUE(doc.readFromString(std::string("<p><cabinet-head num-registered-subcabinets=\"") + count + "\"/></p>"));
    head->readPresetXml(doc.rootElement());
    EXPECT_LE(head->subCabinets().size(), 8u) << count;
    for (Cabinet* s : head->subCabinets()) {
      EXPECT_GE(s->slot(), 0);
      EXPECT_LT(s->slot(), 8);
    }
  }
  EXPECT_EQ(head->subCabinets().size(), 8u);
  // The preset chunk: written and read back; an empty count removes all.
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
  head->writePresetChunk(stream);
  stream.seek(0);
  EXPECT_TRUE(head->readPresetChunk(stream));
  EXPECT_EQ(head->subCabinets().size(), 8u);
  VL::GP::MemoryStream empty(VL::GP::StorageMode::ReadWrite, 0, 1024);
  ASSERT_TRUE(head->writeChunk(empty));
  {
    VL::ORA::DB::ChunkBlockWrite block(empty, 1);
    block.writeInt32(0);
    block.finish();
  }
  empty.seek(0);
  EXPECT_TRUE(head->readPresetChunk(empty));
  EXPECT_TRUE(head->subCabinets().empty());

  // A chunk cut at every offset fails cleanly or reads what it holds; never
  // more than eight sub-cabinets.
  load(head, presetOf({1, 2, 3}));
  VL::GP::MemoryStream whole(VL::GP::StorageMode::ReadWrite, 0, 1024);
  head->writePresetChunk(whole);
  const std::vector<uint8_t> bytes = whole.writtenBytes();
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    VL::GP::MemoryStream part;
    part.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), cut);
    try {
      head->readPresetChunk(part);
    } catch (const std::exception&) {
      // A clear failure is allowed.
    }
    ASSERT_LE(head->subCabinets().size(), 8u) << cut;
  }
}

// A stored component preset in chunk form (format 0, as a legacy preset file
// or a binary module holds it) goes through the head's preset chunk: its
// sub-cabinets come with it, the view stays; a head chunk alone (the state
// an undone removal restores) keeps the sub-cabinets; a damaged block header
// changes nothing.
TEST_F(CabinetHeadTest, AChunkComponentPresetBringsItsSubCabinets) {
  CabinetHead* source = appendHead();
  VL::GP::Document three;
  ASSERT_TRUE(three.readFromString("<p><cabinet-head num-registered-subcabinets=\"3\"/></p>"));
  source->readPresetXml(three.rootElement());
  ASSERT_EQ(source->subCabinets().size(), 3u);
  for (int32_t i = 0; i < 3; ++i) param(source->subCabinets()[size_t(i)], "Cab").setValue(int32_t(20 + i));
  param(source, "MV").setValue(0.25f);
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 4096);
  source->writePresetChunk(out);
  VL::ORA::COMP::ComponentStateRecord preset;
  preset.name = "Three Bass Cabs";
  preset.format = 0;
  preset.data = out.writtenBytes();

  CabinetHead* head = appendHead();
  head->changeViewMode(1, true);
  ASSERT_EQ(head->subCabinets().size(), 1u);
  ASSERT_TRUE(head->checkState(preset));
  ASSERT_TRUE(head->loadState(preset));
  ASSERT_EQ(head->subCabinets().size(), 3u);
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(head->subCabinets()[size_t(i)]->cabinetAudio()->storedCabinet(), 20 + i) << i;
  EXPECT_FLOAT_EQ(param(head, "MV").normalizedValue(), 0.25f);
  EXPECT_EQ(head->viewMode(), 1);

  // The head's chunk alone: the sub-cabinets stay.
  VL::ORA::COMP::ComponentStateRecord plain = preset;
  VL::GP::MemoryStream own(VL::GP::StorageMode::ReadWrite, 0, 4096);
  ASSERT_TRUE(source->writeChunk(own));
  plain.data = own.writtenBytes();
  ASSERT_TRUE(head->loadState(plain));
  EXPECT_EQ(head->subCabinets().size(), 3u);

  // Bytes behind the head's chunk that are no block: refused, nothing read.
  param(head, "MV").setValue(0.75f);
  VL::ORA::COMP::ComponentStateRecord damaged = plain;
  damaged.data.insert(damaged.data.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x01});
  EXPECT_FALSE(head->loadState(damaged));
  EXPECT_EQ(head->subCabinets().size(), 3u);
  EXPECT_FLOAT_EQ(param(head, "MV").normalizedValue(), 0.75f);
}

TEST_F(CabinetHeadTest, AmplifiersInFrontGetTheFirstSubCabinetsLoad) {
  CabinetHead* head = appendHead();
  Cabinet* sub = head->subCabinets().front();
  Component* rezu = create(VL::ORA::COMP::Lead800::kTypeId);
  rack().insertComponent(rezu, true, head, false, true, true, true);
  Component* veDor = create(VL::ORA::COMP::AC30::kTypeId);
  rack().insertComponent(veDor, true, rezu, false, true, true, true);
  ASSERT_EQ(head->previous, rezu);
  ASSERT_EQ(rezu->previous, veDor);
  param(sub, "Cab").setValue(int32_t(5));
  for (int b = 0; b < 40; ++b) runBlock();
  EXPECT_EQ(head->headAudio()->feed().count(), 2);
  EXPECT_EQ(rezuLoad(rezu), 5);
  EXPECT_TRUE(veDorLoaded(veDor));
  // A change while playing arrives after the block it changed in.
  param(sub, "Cab").setValue(int32_t(12));
  for (int b = 0; b < 40; ++b) runBlock();
  EXPECT_EQ(rezuLoad(rezu), 12);
  param(sub, "Cab").setValue(int32_t(3));
  runBlock();
  EXPECT_EQ(rezuLoad(rezu), 12) << "the sounding slot fades out first";
  for (int b = 0; b < 40; ++b) runBlock();
  EXPECT_EQ(rezuLoad(rezu), 3);
  param(sub, "Cab").setValue(int32_t(12));
  for (int b = 0; b < 40; ++b) runBlock();
  EXPECT_EQ(rezuLoad(rezu), 12);
  // The head off: no load.
  param(head, "Pwr").setValue(false);
  runBlock();
  runBlock();
  EXPECT_EQ(rezuLoad(rezu), VL::DSP::kNoSpeakerLoad);
  EXPECT_FALSE(veDorLoaded(veDor));
  param(head, "Pwr").setValue(true);
  for (int b = 0; b < 4; ++b) runBlock();
  EXPECT_EQ(rezuLoad(rezu), 12);
  // Removing the head: no load.
  rack().removeComponent(head, true);
  runBlock();
  runBlock();
  EXPECT_EQ(rezuLoad(rezu), VL::DSP::kNoSpeakerLoad);
}

TEST_F(CabinetHeadTest, AnotherCabinetBetweenStopsTheHandOver) {
  CabinetHead* head = appendHead();
  Component* loader = create(168000);
  rack().insertComponent(loader, true, head, false, true, true, true);
  Component* rezu = create(VL::ORA::COMP::Lead800::kTypeId);
  rack().insertComponent(rezu, true, loader, false, true, true, true);
  runBlock();
  runBlock();
  EXPECT_EQ(head->headAudio()->feed().count(), 0);
  EXPECT_EQ(rezuLoad(rezu), VL::DSP::kNoSpeakerLoad);
}

TEST_F(CabinetHeadTest, VolumeWritesDuringALearnChangeNothing) {
  CabinetHead* head = appendHead();
  runBlock();
  param(head, "LL").setValue(true);
  runBlock();
  EXPECT_TRUE(model(head).isLearningVolume());
  param(head, "MV").setValue(0.2f);
  runBlock();
  EXPECT_EQ(model(head).getVolume(), 1.0f);
}

TEST(CabinetHeadCallbacks, NeverAllocate) {
  auto data = std::make_unique<VL::ORA::COMP::CabinetHeadAudioData>();
  VL::DSP::OraCabinetLines lines;
  VL::ORA::COMP::SpeakerLoadFeed feed;
  data->setLines(&lines);
  data->setFeed(&feed);
  ASSERT_TRUE(data->initialize());
  data->prepare(kRate, kBlock, 1);
  data->activate(false);
  data->setSelectedSlot(0);
  for (int s = 0; s < 8; ++s) {
    data->setSlotOn(s, true);
    data->setSlotVolume(s, 0.5f);
    data->setSlotRoom(s, 0.4f);
    data->setSlotDistance(s, 0.5f);
  }
  std::vector<float> l(kBlock, 0.1f), r(kBlock, -0.1f);
  float* channels[2] = {l.data(), r.data()};
  auto run = [&](int blocks) {
    for (int b = 0; b < blocks; ++b) {
      CabinetHeadAudio::processBlock(*data, kBlock, channels);
      CabinetHeadAudio::rampBlock(*data);
    }
  };
  run(40);
  ampora::test::ScopedAllocationCounter counter;
  // Changes that reload on the audio thread (after the fade), a learn, the
  // room winding down.
  for (int s = 0; s < 8; ++s) data->setSlotCabinet(s, 20 - s);
  run(80);
  data->learnVolume(true);
  run(10);
  data->learnVolume(false);
  for (int s = 0; s < 8; ++s) data->setSlotRoom(s, 0.0f);
  run(80);
  EXPECT_EQ(counter.allocations(), 0u);
  data->release();
}

TEST_F(CabinetHeadTest, CabinetChangesWhilePlayingReachTheAmplifiersWhole) {
  CabinetHead* head = appendHead();
  Cabinet* sub = head->subCabinets().front();
  Component* rezu = create(VL::ORA::COMP::Lead800::kTypeId);
  rack().insertComponent(rezu, true, head, false, true, true, true);
  for (int b = 0; b < 4; ++b) runBlock();
  auto& audio = *static_cast<VL::ORA::COMP::Lead800*>(rezu)->lead800Audio();
  const int torn = tornBlocksWhileEditing(
      1001, [&](int i) { param(sub, "Cab").setValue(i == 1000 ? int32_t(11) : int32_t((i * 7) % 27)); },
      [&] {
        auto* live = static_cast<VL::ORA::COMP::Lead800AU::Pair*>(audio.dspAddress(audio.liveDsp()));
        for (const auto* model : {&live->left(), &live->right()}) {
          const auto& kept = model->keptSpeakerLoad();
          if (kept.hasRecord &&
              std::memcmp(&kept.record, &VL::DSP::speakerLoadRecords[kept.index], sizeof(kept.record)) != 0)
            return true;
        }
        return false;
      },
      60);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(rezuLoad(rezu), 11) << "the last change arrives";
}

TEST_F(CabinetHeadTest, RandomEditsKeepSlotsAndListsConsistent) {
  CabinetHead* head = appendHead();
  std::mt19937 random(65);
  auto& undo = *db->ownUndoBuffer();
  auto check = [&](int step) {
    std::set<int32_t> slots;
    ASSERT_LE(head->subCabinets().size(), 8u) << step;
    for (Cabinet* s : head->subCabinets()) {
      ASSERT_EQ(s->head(), head) << step;
      ASSERT_GE(s->slot(), 0) << step;
      ASSERT_LT(s->slot(), 8) << step;
      ASSERT_TRUE(slots.insert(s->slot()).second) << step;
      ASSERT_TRUE(head->slotUsed(s->slot())) << step;
    }
    int used = 0;
    for (int32_t slot = 0; slot < 8; ++slot) used += head->slotUsed(slot) ? 1 : 0;
    ASSERT_EQ(used, int(head->subCabinets().size())) << step;
    // Every sub-cabinet standing behind the head is in its list.
    size_t behind = 0;
    for (Component* c = head->next; c != nullptr && c->typeId() == Cabinet::kTypeId; c = c->next) ++behind;
    ASSERT_EQ(behind, head->subCabinets().size()) << step;
  };
  int done = 0;
  for (int step = 0; step < 1000; ++step) {
    switch (random() % 5) {
      case 0: {
        if (head->subCabinets().size() >= 8) break;
        Component* sub = create(Cabinet::kTypeId);
        Component* after = head->subCabinets().empty() ? static_cast<Component*>(head) : head->subCabinets().back();
        rack().insertComponent(sub, true, after, false, false, false, false);
        break;
      }
      case 1:
        if (!head->subCabinets().empty())
          rack().removeComponent(head->subCabinets()[random() % head->subCabinets().size()], true);
        break;
      case 2: {
        VL::GP::Document doc;
        const std::string xml =
            "<p><cabinet-head num-registered-subcabinets=\"" + std::to_string(random() % 11) + "\"/></p>";
        ASSERT_TRUE(doc.readFromString(xml));
        head->readPresetXml(doc.rootElement());
        break;
      }
      case 3: {
        std::lock_guard<VL::PM::UndoBuffer> lock(undo);
        undo.undo();
        // An undo may take the head back out: it comes back by a redo.
        if (head->rack() == nullptr || head->container() == nullptr) undo.redo();
        break;
      }
      default:
        if (!head->subCabinets().empty()) param(head->subCabinets().front(), "Cab").setValue(int32_t(random() % 40));
        runBlock();
        break;
    }
    bool inRack = false;
    for (Component* c : rack().components()) inRack = inRack || c == head;
    if (!inRack) break;
    check(step);
    if (HasFatalFailure()) return;
    ++done;
  }
  EXPECT_EQ(done, 1000) << "the head stayed in the rack";
}

}  // namespace
