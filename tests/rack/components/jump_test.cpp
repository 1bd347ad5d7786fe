#include "rack/components/jump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "dsp/models/jump.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::Lead800MK2;
using VL::ORA::COMP::Lead800MK2AU;
using VL::ORA::COMP::ParameterBase;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A Jump outside any rack, inserted as new, prepared and running: the test
// plays the audio thread and calls its callbacks itself.
struct JumpAudio {
  Lead800MK2AU* operator()(Lead800MK2& c) const { return c.jumpAudio(); }
};
class Amp : public ampora_test::LoneComponent<Lead800MK2, JumpAudio, kBlock> {
 public:
  using LoneComponent::LoneComponent;
  Lead800MK2& amp = component;
};

}  // namespace

TEST(JumpComponent, ANewJumpHasItsRowsDefaultsTextsAndFlags) {
  Amp a;
  const std::vector<std::string> expectedOrder = {"Pwr", "CASSt", "V1",  "V2", "B",   "M",  "T",
                                                  "Pr",  "Pw",    "Var", "Sg", "Rsp", "Bi", "Hg"};
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expectedOrder);
  for (size_t i = 2; i < expectedOrder.size(); ++i) {
    const std::string& id = expectedOrder[i];
    SCOPED_TRACE(id);
    ParameterBase& p = a.parameter(id.c_str());
    if (p.isBool())
      EXPECT_FALSE(p.asBool());
    else
      EXPECT_EQ(p.asFloat(), 0.5f);
    EXPECT_TRUE(p.isStored() && p.isAutomatable() && p.isControllable() &&
                p.hasFlags(ParameterBase::kUndoable | ParameterBase::kModulatable));
    EXPECT_EQ(p.isBinary(), id == "Pw" || id == "Hg");
    EXPECT_EQ(p.versionCode(), 0);
  }
  EXPECT_EQ(a.parameter("Hg").name(), "Gain Mode");
  EXPECT_EQ(a.audio().findParameter("A4M"), nullptr);
  EXPECT_EQ(a.amp.typeName(), "Jump");
  EXPECT_EQ(a.amp.typeId(), 101000u);
  EXPECT_TRUE(a.audio().isAmplifier());
  EXPECT_TRUE(a.amp.isStereoSwitchable());
  EXPECT_TRUE(a.amp.hasSmallView() && a.amp.hasMidView() && a.amp.hasBigView());
  struct TextCase {
    const char* id;
    float value;
    const char* text;
  };
  const TextCase texts[] = {
      {"V1", 0.5f, "5.00"},     {"V2", 1.0f, "10.00"},    {"B", 0.0f, "0.00"},   {"Bi", 0.25f, "2.50"},
      {"Var", 0.5f, "110 VAC"}, {"Var", 1.0f, "220 VAC"}, {"Pw", 0.0f, "50 Hz"}, {"Pw", 1.0f, "60 Hz"},
      {"Hg", 1.0f, "on"},       {"Hg", 0.0f, "off"},
  };
  for (const TextCase& c : texts) EXPECT_EQ(a.text(c.id, c.value), c.text) << c.id << " " << c.value;

  // Every control reaches both models.
  a.parameter("V2").setValue(1.0f);
  a.parameter("Hg").setValue(true);
  a.parameter("Rsp").setValue(0.25f);
  for (const auto* m : {&a.pair().left(), &a.pair().right()}) {
    EXPECT_EQ(m->settings().master, 0.95f);
    EXPECT_TRUE(m->settings().hiGain);
    EXPECT_EQ(m->settings().responseSemitones, -12.0f);
  }
}

// A cabinet's speaker load reaches both models; index 27 takes it away.
TEST(JumpComponent, TheSpeakerLoadReachesBothModels) {
  Amp a;
  a.audio().setSpeakerLoad(7, &VL::DSP::speakerLoadRecords[7]);
  for (const auto* m : {&a.pair().left(), &a.pair().right()}) {
    EXPECT_EQ(m->keptSpeakerLoad().index, 7);
    EXPECT_NE(m->kernelState().bank.b1[2], 0.0f);
  }
  a.audio().setSpeakerLoad(27, nullptr);
  for (const auto* m : {&a.pair().left(), &a.pair().right()}) {
    EXPECT_EQ(m->keptSpeakerLoad().index, 27);
    EXPECT_EQ(m->kernelState().bank.b1[2], 0.0f);
  }
}

// Saved as XML and as a chunk and read into fresh units, every value
// comes back; a chunk cut at any offset leaves a unit that plays finite.
// NaN, the infinities, -1 and 2 into every parameter keep the output
// finite.
TEST(JumpComponent, StatesRestoreCutChunksFailCleanlyAndBadValuesStayFinite) {
  Amp source;
  source.parameter("V1").setValue(0.9f);
  source.parameter("Bi").setValue(0.1f);
  source.parameter("Hg").setValue(true);
  source.expectStatesRestoreAndCutChunksFailCleanly();
  Amp whole;
  ASSERT_TRUE(whole.readChunk(source.chunk()));
  EXPECT_TRUE(whole.pair().right().settings().hiGain);
  EXPECT_EQ(whole.pair().left().settings().preVolume, 0.9f);

  Amp bad;
  bad.parameter("CASSt").setValue(true);
  bad.expectFiniteUnderBadValues(kRate);
}

namespace {

using JumpRackTest = ampora_test::RackDocumentTest;

}  // namespace

// Into an empty chain it brings its cabinet with "Cab" 9 and the preset
// "Jump", and one undo takes both away; before a cabinet already in the
// chain it brings none.
TEST_F(JumpRackTest, ItBringsItsCabinetIntoAnEmptyChainOnly) {
  Component* amp = create(Lead800MK2::kTypeId);
  ASSERT_NE(dynamic_cast<Lead800MK2*>(amp), nullptr) << "the registry makes the Jump";
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{101000, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 9);
  const VL::ORA::COMP::MatchedCabinet* row = VL::ORA::COMP::matchedCabinetFor(101000);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->presetName, "Jump");
  ASSERT_TRUE(stepBack());
  EXPECT_TRUE(userTypes().empty());

  for (const uint32_t cabinet : {11000u, 168000u}) {
    SCOPED_TRACE(cabinet);
    Component* c = create(cabinet);
    if (c == nullptr) continue;  // a cabinet type this build does not make
    rack().appendComponent(c);
    Component* head = create(Lead800MK2::kTypeId);
    rack().insertComponent(head, true, c, false, true, true, true);
    const std::vector<uint32_t> types = userTypes();
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0], 101000u);
    EXPECT_EQ(types[1], cabinet);  // with the cabinet's own companions after it
    EXPECT_EQ(std::count(types.begin(), types.end(), 156000u), 0);
    while (!userTypes().empty() && stepBack()) {
    }
  }
}

// The rack's blocks allocate nothing while the controls move; the audio
// thread runs blocks while this thread makes edits and hands over speaker
// loads, and the last edit arrives whole in both models.
TEST_F(JumpRackTest, EditsDuringProcessingArriveWholeAndTheBlocksNeverAllocate) {
  auto* amp = static_cast<Lead800MK2*>(create(Lead800MK2::kTypeId));
  rack().appendComponent(amp);
  Lead800MK2AU& audio = *amp->jumpAudio();
  for (int b = 0; b < 4; ++b) runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  const uint64_t allocations = allocationsWhilePlaying(30, 0.3f, [&](int b) {
    audio.findParameter("V1")->setValue(float(b) / 30.0f);
    if (b % 10 == 0) audio.findParameter("CASSt")->setValue(b % 20 == 0);
    if (b % 15 == 0) audio.findParameter("Hg")->setValue(b % 30 == 0);
  });
  EXPECT_EQ(allocations, 0u);

  const char* ids[] = {"T", "B", "Bi", "Hg", "V1", "CASSt"};
  editWhilePlaying(300, 0.2f, [&](int i) {
    if (i % 100 == 0) audio.setSpeakerLoad((i / 100) % 28, &VL::DSP::speakerLoadRecords[(i / 100) % 27]);
    ParameterBase& p = *audio.findParameter(ids[i % 6]);
    if (p.isBool())
      p.setValue((i / 6) % 2 == 0);
    else
      p.setValue(float((i * 37) % 1000) / 1000.0f);
  });
  runBlock();
  auto* live = static_cast<Lead800MK2AU::Pair*>(audio.dspAddress(audio.liveDsp()));
  for (const auto* model : {&live->left(), &live->right()}) {
    EXPECT_EQ(model->settings().treble, audio.findParameter("T")->asFloat());
    EXPECT_EQ(model->settings().bass, audio.findParameter("B")->asFloat());
    EXPECT_EQ(model->settings().bias, audio.findParameter("Bi")->asFloat());
    EXPECT_EQ(model->settings().preVolume, audio.findParameter("V1")->asFloat());
    EXPECT_EQ(model->settings().hiGain, audio.findParameter("Hg")->asBool());
  }
  EXPECT_EQ(live->stereo(), audio.findParameter("CASSt")->asBool());
}
