#include "rack/components/matched_cabinet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dsp/base/audio_block.h"
#include "dsp/base/exp2_table.h"
#include "dsp/models/jcm.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/components/rezu_800.h"
#include "rack/components/rurudoz_azaruzu_rur.h"
#include "rack/components/ve_dor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "rack/tables/matched_cabinet_entries.h"
#include "support/rack_document_test.h"
#include "support/rack_audio.h"

namespace {

using VL::DSP::MatchedCabinet;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::OriginalCabinet;
using VL::ORA::COMP::OriginalCabinetAU;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::TABLES::MatchedCabinetEntry;
using VL::ORA::TABLES::MatchedCabinetRegistry;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

TEST(MatchedCabinetEntries, RegisteredInStartUpOrderWithTheirRatesLevelsAndLoads) {
  const auto& registry = VL::ORA::TABLES::matchedCabinets();
  ASSERT_EQ(registry.entries().size(), 29u);
  const std::vector<int32_t> order = {24, 13, 14, 12, 25, 15, 16, 17, 20, 22, 19, 21, 23, 18, 27,
                                      28, 26, 11, 0,  1,  2,  3,  4,  7,  9,  6,  8,  10, 5};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(registry.entries()[i]->id, order[i]);
  EXPECT_EQ(registry.first()->id, 24);
  // A second registration changes nothing.
  MatchedCabinetRegistry again = registry;
  VL::ORA::TABLES::registerMatchedCabinets(again);
  EXPECT_EQ(again.entries(), registry.entries());
  EXPECT_EQ(registry.findOrFirst(99)->id, 24);

  const auto& names = VL::ORA::TABLES::matchedCabinetNames();
  EXPECT_EQ(names.size(), 29u);
  EXPECT_EQ(names.at(12), "Ruz Ozez");
  EXPECT_EQ(names.at(27), "Rex 51");
  EXPECT_EQ(names.at(11), "Bass Vuz (AQ3)");
  struct Case {
    int32_t id, rate, length;
    float levelDb;
    int32_t load;
  };
  for (const Case& c :
       {Case{26, 48000, 2048, 0.0f, 15}, Case{11, 44100, 2048, 0.0f, 18}, Case{28, 96000, 4096, -17.0f, 12},
        Case{25, 96000, 4096, 7.0f, 10}, Case{12, 96000, 4096, 0.0f, 10}, Case{16, 96000, 4096, 0.0f, 10},
        Case{3, 44100, 2048, 0.0f, 10}, Case{6, 44100, 2048, -2.0f, 0}}) {
    const MatchedCabinetEntry* e = registry.find(c.id);
    ASSERT_NE(e, nullptr) << c.id;
    EXPECT_EQ(e->sampleRate, c.rate) << c.id;
    EXPECT_EQ(e->length, c.length) << c.id;
    EXPECT_EQ(e->levelDb, c.levelDb) << c.id;
    EXPECT_EQ(e->cabinetLoadId, c.load) << c.id;
    EXPECT_EQ(std::memcmp(&e->cabinetLoad, &VL::DSP::speakerLoadRecords[c.load], sizeof(e->cabinetLoad)), 0);
  }
  // The impulses follow one another in the generated data.
  size_t total = 0;
  for (int32_t id = 0; id < 29; ++id) {
    const MatchedCabinetEntry* e = VL::ORA::TABLES::matchedCabinetEntry(id);
    EXPECT_EQ(e->responseB, e->responseA + e->length);
    total += 2 * size_t(e->length);
    double energy = 0.0;
    for (int32_t i = 0; i < e->length; ++i) energy += double(e->responseA[i]) * e->responseA[i];
    EXPECT_GT(energy, 0.0) << id;
  }
  EXPECT_EQ(total, VL::ORA::TABLES::matchedCabinetImpulseDataSize);
  EXPECT_EQ(VL::ORA::TABLES::matchedCabinetEntry(29), nullptr);
  EXPECT_EQ(VL::ORA::TABLES::matchedCabinetEntry(-1), nullptr);
}

class MatchedCabinetModel : public ::testing::Test {
 protected:
  void SetUp() override {
    model.attachResources(&resources);
    ASSERT_TRUE(model.initialize());
  }
  void TearDown() override { model.release(); }
  VL::DSP::MatchedCabinetResources resources;
  MatchedCabinet model;
};

TEST_F(MatchedCabinetModel, CrossfadeMixesTheMicrophonesTimesTheLevel) {
  VL::AB::AudioBlock block;
  double rate = 0.0;
  bool stereo = true;
  // No entry: one silent frame.
  ASSERT_TRUE(model.buildImpulse(block, rate, stereo));
  EXPECT_EQ(block.frames, 1u);
  EXPECT_EQ(block.channel(0)[0], 0.0f);

  ASSERT_TRUE(model.setParamCabinet(20));  // "VE Dor", +5 dB
  const MatchedCabinetEntry& e = *model.selectedEntry();
  const float g = VL::DSP::exp2Lookup(VL::DSP::decibelIndex(5.0f));
  for (float x : {0.0f, 0.5f, 1.0f}) {
    model.setParamCrossfader(x);
    ASSERT_TRUE(model.buildImpulse(block, rate, stereo));
    EXPECT_FALSE(stereo);
    EXPECT_EQ(rate, 96000.0);
    ASSERT_EQ(block.frames, 4096u);
    for (uint32_t i : {0u, 7u, 100u, 2000u}) {
      const float expected = x == 0.0f   ? g * e.responseA[i]
                             : x == 1.0f ? g * e.responseB[i]
                                         : g * 0.5f * (e.responseA[i] + e.responseB[i]);
      EXPECT_NEAR(block.channel(0)[i], expected, 1e-6f * (1.0f + std::fabs(expected))) << x << " " << i;
      EXPECT_EQ(block.channel(1)[i], block.channel(0)[i]);
    }
  }
  std::string text;
  const std::pair<float, const char*> fades[] = {
      {0.0f, "100% Mic A / 0% Mic B"}, {0.5f, "50% Mic A / 50% Mic B"}, {1.0f, "0% Mic A / 100% Mic B"}};
  for (const auto& f : fades) {
    VL::ORA::COMP::matchedCabinetCrossfaderValueText(f.first, text, nullptr);
    EXPECT_EQ(text, f.second);
  }
  const std::pair<float, const char*> volumes[] = {{0.0f, "-21.0dB"}, {0.7f, " +0.0dB"}, {1.0f, " +9.0dB"}};
  for (const auto& v : volumes) {
    VL::ORA::COMP::cabinetVolumeValueText(v.first, text, nullptr);
    EXPECT_EQ(text, v.second);
  }
}

TEST_F(MatchedCabinetModel, UnregisteredIdsAreRefusedOnceACabinetPlays) {
  // A fresh cabinet takes the first registered entry for an unknown id.
  EXPECT_FALSE(model.setParamCabinet(29));
  ASSERT_NE(model.selectedEntry(), nullptr);
  EXPECT_EQ(model.selectedEntry()->id, 24);
  ASSERT_TRUE(model.setParamCabinet(13));
  for (int32_t id : {29, -1, 1000}) {
    EXPECT_FALSE(model.setParamCabinet(id)) << id;
    EXPECT_EQ(model.selectedEntry()->id, 13) << "the entry that plays stays";
    EXPECT_EQ(resources.entry.load()->id, 13);
  }
}

TEST_F(MatchedCabinetModel, ImpulsesAreConvertedOncePerEntryAndRate) {
  VL::AB::AudioBlock block;
  double rate = 0.0;
  bool stereo = false;
  ASSERT_TRUE(model.setParamCabinet(24));
  resources.engineRate.store(88200.0f);
  for (float x : {0.1f, 0.4f, 0.9f}) {
    model.setParamCrossfader(x);
    ASSERT_TRUE(model.buildImpulse(block, rate, stereo));
    EXPECT_EQ(rate, 88200.0);
    EXPECT_NEAR(double(block.frames), 4096.0 * 88200.0 / 96000.0, 2.0);
  }
  EXPECT_EQ(resources.conversions.load(), 1u);
  resources.engineRate.store(44100.0f);
  ASSERT_TRUE(model.buildImpulse(block, rate, stereo));
  ASSERT_TRUE(model.buildImpulse(block, rate, stereo));
  EXPECT_EQ(resources.conversions.load(), 2u);
  // An entry at the processing rate plays as it is.
  ASSERT_TRUE(model.setParamCabinet(0));
  ASSERT_TRUE(model.buildImpulse(block, rate, stereo));
  EXPECT_EQ(block.frames, 2048u);
  EXPECT_EQ(resources.conversions.load(), 2u);
}

TEST(MatchedCabinetReader, FindsTheCabinetOnlyInsideTheElement) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  struct Case {
    const char* xml;
    int32_t expected;
  };
  const Case cases[] = {
      {"<r><component-data component-id=\"88000\"><parameter name=\"Cabinet\" value=\"13.000000\"/>"
       "</component-data></r>",
       13},
      {"<r><component-data component-id=\"88000\"><parameter name=\"Volume\" value=\"0.7\"/></component-data>"
       "<component-data component-id=\"88000\"><parameter name=\"Cabinet\" value=\"5\"/></component-data></r>",
       24},
      {"<r><component-data component-id=\"88000\"><parameter name=\"Cabinet\"/></component-data></r>", 24},
      {"<r><component-data component-id=\"88000\"><parameter name=\"Cabinet\" value=\"abc\"/></component-data></r>", 0},
      {"<r><component-data component-id=\"88000\"><p><parameter name=\"Cabinet\" value=\"27x\"/></p>"
       "</component-data></r>",
       27},
  };
  for (const Case& c : cases) {
    VL::GP::Document doc;
    ASSERT_TRUE(doc.readFromString(c.xml)) << c.xml;
    VL::GP::XmlNode element = doc.rootElement();
    ASSERT_TRUE(element.firstChildElement());
    EXPECT_EQ(VL::ORA::COMP::readMatchedCabinetIdFromPreset(element), c.expected) << c.xml;
  }
  EXPECT_EQ(VL::ORA::COMP::readMatchedCabinetIdFromPreset(VL::GP::XmlNode()), 24);
}

// ---------------------------------------------------------------------------
// In the rack

class MatchedCabinetRackTest : public ampora_test::RackDocumentTest {
 protected:
  // The load index the Rezu 800 plays with (27: none).
  static int32_t rezuLoad(Component* amp) {
    auto& audio = *static_cast<VL::ORA::COMP::Lead800*>(amp)->lead800Audio();
    auto* live = static_cast<VL::ORA::COMP::Lead800AU::Pair*>(audio.dspAddress(audio.liveDsp()));
    const auto& kept = live->left().keptSpeakerLoad();
    EXPECT_EQ(kept.index, live->right().keptSpeakerLoad().index);
    return kept.hasRecord ? kept.index : VL::DSP::kNoSpeakerLoad;
  }
  static bool veDorLoaded(Component* amp) {
    auto& audio = *static_cast<VL::ORA::COMP::AC30*>(amp)->ac30Audio();
    auto* live = static_cast<VL::ORA::COMP::AC30AU::Pair*>(audio.dspAddress(audio.liveDsp()));
    return live->left().hasSpeakerLoad() && live->right().hasSpeakerLoad();
  }
};

TEST_F(MatchedCabinetRackTest, HandsItsEntrysLoadToTheAmplifiersInFrontUntilAnotherCabinet) {
  auto* cabinet = static_cast<OriginalCabinet*>(create(OriginalCabinet::kTypeId));
  rack().appendComponent(cabinet);
  ParameterBase* cab = cabinet->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 24);
  Component* rezu = create(VL::ORA::COMP::Lead800::kTypeId);
  rack().insertComponent(rezu, true, cabinet, false, true, true, true);
  Component* veDor = create(VL::ORA::COMP::AC30::kTypeId);
  rack().insertComponent(veDor, true, rezu, false, true, true, true);
  ASSERT_EQ(cabinet->previous, rezu);
  ASSERT_EQ(rezu->previous, veDor);
  runBlock();
  runBlock();
  EXPECT_EQ(cabinet->cabinetAudio()->feed().count(), 2);
  EXPECT_EQ(rezuLoad(rezu), 12) << "entry 24's load";
  EXPECT_TRUE(veDorLoaded(veDor));

  // A change while playing reaches the amplifiers after the block it changed in.
  cab->setValue(int32_t(6));  // load 0
  runBlock();
  runBlock();
  EXPECT_EQ(rezuLoad(rezu), 0);
  // An unregistered id is refused: what is shown plays.
  cab->setValue(int32_t(29));
  EXPECT_EQ(cab->asInt(), 6);
  runBlock();
  EXPECT_EQ(rezuLoad(rezu), 0);

  // Removing the cabinet: no load for both.
  rack().removeComponent(cabinet, true);
  runBlock();
  runBlock();
  EXPECT_EQ(rezuLoad(rezu), VL::DSP::kNoSpeakerLoad);
  EXPECT_FALSE(veDorLoaded(veDor));
}

TEST_F(MatchedCabinetRackTest, ASecondCabinetInFrontStopsTheWalk) {
  auto* cabinet = static_cast<OriginalCabinet*>(create(OriginalCabinet::kTypeId));
  rack().appendComponent(cabinet);
  Component* other = create(168000);
  rack().insertComponent(other, true, cabinet, false, true, true, true);
  Component* rezu = create(VL::ORA::COMP::Lead800::kTypeId);
  rack().insertComponent(rezu, true, other, false, true, true, true);
  runBlock();
  runBlock();
  EXPECT_EQ(cabinet->cabinetAudio()->feed().count(), 0);
  EXPECT_EQ(rezuLoad(rezu), VL::DSP::kNoSpeakerLoad);
}

}  // namespace

// A started registry hands the rack-preset scan both cabinets' readers: the
// numbers of a stored container's cabinets are collected without readers of
// the caller's own.
TEST_F(MatchedCabinetRackTest, TheScanOfAStoredContainerReadsBothCabinetsNumbers) {
  std::unique_ptr<Component> matched = db->componentsDatabase()->createComponent(OriginalCabinet::kTypeId);
  std::unique_ptr<Component> second =
      db->componentsDatabase()->createComponent(VL::ORA::COMP::RurudozAzaruzuRur::kTypeId);
  ASSERT_TRUE(matched && second);
  matched->audio()->findParameter("Cab")->setValue(int32_t(6));
  second->audio()->findParameter("Cab")->setValue(int32_t(21));
  VL::GP::Document doc;
  ASSERT_TRUE(doc.readFromString("<component-container/>"));
  VL::GP::XmlNode root = doc.rootElement();
  for (Component* c : {matched.get(), second.get()}) {
    VL::GP::XmlNode data = root.appendChildElement("component-data");
    data.setAttribute("component-id", VL::GP::XmlValue::fromUInt(c->typeId()));
    c->writeXml(data);
  }
  VL::ORA::COMP::ComponentDataSets sets;
  EXPECT_TRUE(VL::ORA::COMP::readComponentData(root, sets));
  EXPECT_EQ(sets.componentIds, (std::set<int32_t>{88000, 156000}));
  EXPECT_EQ(sets.cabinets, std::set<int32_t>{6});
  EXPECT_EQ(sets.secondCabinets, std::set<int32_t>{21});
}
