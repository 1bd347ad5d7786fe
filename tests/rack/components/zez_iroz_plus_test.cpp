#include "rack/components/zez_iroz_plus.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dsp/models/hot_rod.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::ZezIrozPlus;
using VL::ORA::COMP::ZezIrozPlusAU;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A "Zez Iroz+" outside any rack, inserted as new, prepared and running.
struct ZezIrozAudio {
  ZezIrozPlusAU* operator()(ZezIrozPlus& c) const { return c.zezIrozAudio(); }
};
class Amp : public ampora_test::LoneComponent<ZezIrozPlus, ZezIrozAudio, kBlock> {
 public:
  using LoneComponent::LoneComponent;
  ZezIrozPlus& amp = component;
};

std::string text(ParameterBase& p, float v) { return ampora_test::valueTextOf(p, v); }

}  // namespace

TEST(ZezIrozPlusComponent, ANewHeadHasItsRowsDefaultsTextsAndFlags) {
  Amp a;
  const std::vector<std::string> expectedOrder = {"Pwr", "CASSt", "P0", "P1",  "O2",  "B3",  "M4",  "T5", "M6",
                                                  "P7",  "D8",    "P9", "V10", "S11", "R12", "B13", "L14"};
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expectedOrder);
  for (const auto& p : a.audio().parameters()) {
    const std::string& id = p->id();
    SCOPED_TRACE(id);
    EXPECT_EQ(p->versionCode(), 0) << "no stamps";
    if (id == "Pwr" || id == "CASSt") continue;
    const bool lamp = id == "L14";
    if (p->isBool())
      EXPECT_FALSE(p->asBool());
    else
      EXPECT_EQ(p->asFloat(), 0.5f);
    EXPECT_EQ(p->isStored(), !lamp);
    EXPECT_EQ(p->isAutomatable(), !lamp);
    EXPECT_TRUE(p->isControllable() && p->hasFlags(ParameterBase::kUndoable | ParameterBase::kModulatable));
    EXPECT_EQ(p->isBinary(), p->isBool());
    // A fresh head shows "5.00" on every knob but "VAC", which shows
    // "110 VAC".
    if (!p->isBool()) {
      EXPECT_EQ(text(*p, p->asFloat()), id == "V10" ? "110 VAC" : "5.00");
    }
  }
  struct Row {
    const char* id;
    const char* name;
  };
  for (const Row& r : {Row{"P0", "Normal"}, Row{"P1", "Overdrive"}, Row{"O2", "Channel"}, Row{"M4", "Mid"},
                       Row{"P9", "Power"}, Row{"V10", "VAC"}, Row{"L14", "Lamp"}})
    EXPECT_EQ(a.parameter(r.id).name(), r.name);
  EXPECT_EQ(text(a.parameter("P9"), 1.0f), "60 Hz");
  EXPECT_EQ(text(a.parameter("O2"), 1.0f), "on");
  // No loudspeaker load: a cabinet behind it neither counts nor loads it.
  EXPECT_FALSE(a.audio().isAmplifier());
  EXPECT_EQ(dynamic_cast<VL::ORA::COMP::ComponentAudioAmpBase*>(&a.audio()), nullptr);
  EXPECT_TRUE(a.amp.isStereoSwitchable());
  EXPECT_TRUE(a.amp.hasSmallView() && a.amp.hasMidView() && a.amp.hasBigView());
  EXPECT_EQ(a.amp.typeName(), "Zez Iroz+");
  for (const auto* m : {&a.pair().left(), &a.pair().right()}) {
    EXPECT_EQ(m->settings().depth, 0.5f);
    EXPECT_FALSE(m->settings().overdriveChannel);
  }
}

// "Lamp" follows "Channel"; a value written to it changes nothing; it is
// not stored, and a restored head shows the restored channel.
TEST(ZezIrozPlusComponent, TheLampFollowsTheChannelAndIsNeverStored) {
  Amp a;
  a.parameter("L14").setValue(true);
  EXPECT_FALSE(a.parameter("L14").asBool());
  EXPECT_FALSE(a.pair().left().settings().overdriveChannel);
  a.parameter("O2").setValue(true);
  EXPECT_TRUE(a.parameter("L14").asBool());
  EXPECT_TRUE(a.pair().right().settings().overdriveChannel);
  a.parameter("L14").setValue(false);
  EXPECT_TRUE(a.parameter("L14").asBool());
  a.parameter("O2").setValue(false);
  EXPECT_FALSE(a.parameter("L14").asBool());
  a.parameter("O2").setValue(true);

  const std::string xml = a.xml();
  EXPECT_NE(xml.find("id=\"O2\""), std::string::npos);
  EXPECT_EQ(xml.find("id=\"L14\""), std::string::npos);
  Amp b;
  ASSERT_TRUE(b.readChunk(a.chunk()));
  EXPECT_TRUE(b.parameter("L14").asBool());
  EXPECT_TRUE(b.pair().right().settings().overdriveChannel);
}

TEST(ZezIrozPlusComponent, StatesRestoreAndCutChunksFailCleanly) {
  Amp a;
  a.parameter("P1").setValue(0.9f);
  a.parameter("D8").setValue(0.1f);
  a.parameter("O2").setValue(true);
  a.parameter("P9").setValue(true);
  a.expectStatesRestoreAndCutChunksFailCleanly();
}

TEST(ZezIrozPlusComponent, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  Amp a;
  a.parameter("CASSt").setValue(true);
  a.expectFiniteUnderBadValues(kRate);
}

TEST(ZezIrozPlusComponent, TheStereoSwitchDoesNotClick) { Amp().expectStereoSwitchWithoutAClick(kRate); }

// ---------------------------------------------------------------------------
// In the rack

namespace {

class ZezIrozPlusRackTest : public ampora_test::RackDocumentTest {};

}  // namespace

// Into an empty chain it brings its cabinet with "Cab" 7 and plays; before
// a "Cabinets & Mics" or an "IR Loader" it brings none.
TEST_F(ZezIrozPlusRackTest, AppendedToAnEmptyChainItBringsItsCabinetAndNoneBeforeOne) {
  ASSERT_TRUE(userTypes().empty());
  Component* amp = create(ZezIrozPlus::kTypeId);
  ASSERT_NE(dynamic_cast<ZezIrozPlus*>(amp), nullptr) << "the registry makes the head";
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{122000, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 7);
  const VL::ORA::COMP::MatchedCabinet* row = VL::ORA::COMP::matchedCabinetFor(122000);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->presetName, "Zez Iroz+");
  // It plays: with the cabinet switched off, the head alone is heard.
  amp->next->audio()->findParameter("Pwr")->setValue(false);
  double energy = 0.0, headEnergy = 0.0;
  for (int b = 0; b < 200; ++b) {
    std::array<float, kBlock> in{}, out{}, outR{};
    for (int i = 0; i < kBlock; ++i) in[size_t(i)] = 0.2f * std::sin(0.05f * float(phase++));
    ampora_test::processStereoBlock(rack().audioRack(), in.data(), in.data(), out.data(), outR.data(), kBlock);
    if (b > 100)
      for (int i = 0; i < kBlock; ++i) {
        energy += double(out[size_t(i)]) * out[size_t(i)];
        headEnergy += double(in[size_t(i)] - out[size_t(i)]) * (in[size_t(i)] - out[size_t(i)]);
      }
  }
  EXPECT_GT(energy, 1e-3);
  EXPECT_GT(headEnergy, 1e-3) << "the head, not the dry input";

  rack().removeComponent(amp->next, true);
  rack().removeComponent(amp, true);
  ASSERT_TRUE(userTypes().empty());
  for (uint32_t cabinetType : {11000u, 168000u}) {
    SCOPED_TRACE(cabinetType);
    Component* cabinet = create(cabinetType);
    ASSERT_NE(cabinet, nullptr);
    rack().appendComponent(cabinet);
    const std::vector<uint32_t> before = userTypes();
    Component* head = create(ZezIrozPlus::kTypeId);
    rack().insertComponent(head, true, cabinet, false, true, true, true);
    std::vector<uint32_t> expected = {122000};
    expected.insert(expected.end(), before.begin(), before.end());
    EXPECT_EQ(userTypes(), expected) << "no cabinet of its own";
    for (Component* c : rack().components())
      if (!c->isFix()) rack().removeComponent(c, true);
  }
}

// Edits while the rack plays: the blocks allocate nothing, both models
// hold the same settings afterwards and the lamp follows the channel.
TEST_F(ZezIrozPlusRackTest, EditsDuringProcessingArriveWholeAndTheBlocksNeverAllocate) {
  auto* amp = static_cast<ZezIrozPlus*>(create(ZezIrozPlus::kTypeId));
  rack().appendComponent(amp);
  ZezIrozPlusAU& audio = *amp->zezIrozAudio();
  for (int b = 0; b < 4; ++b) runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  const uint64_t allocations = allocationsWhilePlaying(30, 0.3f, [&](int b) {
    audio.findParameter("T5")->setValue(float(b) / 30.0f);
    audio.findParameter("D8")->setValue(float(b) / 30.0f);
    audio.findParameter("P1")->setValue(float(b) / 30.0f);
    if (b % 10 == 0) audio.findParameter("CASSt")->setValue(b % 20 == 0);
    if (b % 15 == 0) audio.findParameter("O2")->setValue(b % 30 == 0);
  });
  EXPECT_EQ(allocations, 0u);

  editWhilePlaying(400, 0.1f, [&](int i) { walkParameters(audio, {"T5", "B3", "B13", "O2", "P7", "CASSt", "P0"}, i); });
  runBlock();
  auto* live = static_cast<ZezIrozPlusAU::Pair*>(audio.dspAddress(audio.liveDsp()));
  for (const auto* model : {&live->left(), &live->right()}) {
    EXPECT_EQ(model->settings().treble, audio.findParameter("T5")->asFloat());
    EXPECT_EQ(model->settings().bass, audio.findParameter("B3")->asFloat());
    EXPECT_EQ(model->settings().bias, audio.findParameter("B13")->asFloat());
    EXPECT_EQ(model->settings().overdriveChannel, audio.findParameter("O2")->asBool());
    EXPECT_EQ(model->settings().preampNormal, audio.findParameter("P0")->asFloat());
  }
  EXPECT_EQ(live->stereo(), audio.findParameter("CASSt")->asBool());
  EXPECT_EQ(audio.findParameter("L14")->asBool(), audio.findParameter("O2")->asBool());
}
