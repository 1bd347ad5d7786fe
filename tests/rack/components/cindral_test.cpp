#include "rack/components/cindral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dsp/models/rectifier_signature.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/database/rack.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::RectifierSignature;
using VL::ORA::COMP::RectifierSignatureAU;

constexpr int32_t kBlock = 128;

struct SignatureAudio {
  RectifierSignatureAU* operator()(RectifierSignature& c) const { return c.signatureAudio(); }
};
class Amp : public ampora_test::LoneComponent<RectifierSignature, SignatureAudio, kBlock> {
 public:
  using LoneComponent::LoneComponent;

  void readParameters(const std::string& parameters, size_t count) {
    VL::GP::Document doc;
    ASSERT_TRUE(doc.readFromString("<component><component-audio version=\"2\"><parameters num-parameters=\"" +
                                   std::to_string(count) + "\">" + parameters +
                                   "</parameters></component-audio></component>"));
    audio().readXml(doc.rootElement());
  }
};

}  // namespace

TEST(CindralComponent, ANewCindralHasItsRowsDefaultsAndTexts) {
  Amp a;
  const std::vector<std::string> expected = {"Pwr", "CASSt", "Mast", "Gn",  "Bs", "Mid",  "Trb",
                                             "Prs", "Var",   "Sg",   "Rsp", "M",  "Bias", "Hz"};
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  for (size_t i = 2; i < expected.size(); ++i) {
    ParameterBase& p = a.parameter(expected[i].c_str());
    SCOPED_TRACE(p.id());
    EXPECT_TRUE(p.isStored() && p.isAutomatable() && p.isControllable() && p.hasFlags(ParameterBase::kUndoable));
    EXPECT_EQ(p.isBinary(), p.id() == "Hz");
  }
  EXPECT_FALSE(a.parameter("Gn").hasFlags(ParameterBase::kOwnsStreamConverter));
  EXPECT_EQ(a.parameter("M").asInt(), 0);
  EXPECT_EQ(a.component.typeName(), "Cindral");
  EXPECT_TRUE(a.audio().isAmplifier());
  for (const auto* m : {&a.pair().left(), &a.pair().right()}) {
    EXPECT_EQ(m->settings().mode, 0);
    EXPECT_TRUE(m->settings().hz);
  }

  struct TextCase {
    const char* id;
    float value;
    const char* text;
  };
  const TextCase texts[] = {
      {"Gn", 1.0f, "11.00"},    {"Mast", 1.0f, "11.00"}, {"Trb", 1.0f, "10.00"}, {"Var", 0.05f, " 11 VAC"},
      {"Var", 0.5f, "110 VAC"}, {"M", 0.0f, "0"},        {"M", 1.0f, "3"},       {"Hz", 0.0f, "50 Hz"},
  };
  for (const TextCase& c : texts) EXPECT_EQ(a.text(c.id, c.value, false), c.text) << c.id << " " << c.value;

  // The setters reach both models: Gain 1 gives the voicing's last point.
  a.parameter("M").setValue(2);
  a.parameter("Gn").setValue(1.0f);
  for (const auto* m : {&a.pair().left(), &a.pair().right()}) {
    EXPECT_EQ(m->settings().mode, 2);
    EXPECT_EQ(m->settings().gain, 1.0f);
    EXPECT_EQ(m->ramp().target[VL::DSP::OraRectifierSignature::kModeLevelLane], 0.035481337f);
  }
}

// The other four-mode head's old switch ids name no parameter here: "Cl"
// is skipped, the parameters around it are read.
TEST(CindralComponent, TheOldSwitchIdsAreSkipped) {
  Amp a;
  a.readParameters(
      "<parameter id=\"Cl\" value=\"1\"/><parameter id=\"Bs\" name=\"Bass\" value=\"0.25\">"
      "<base-parameters remote-max=\"1.000000\" remote-min=\"0.000000\"/></parameter>",
      2);
  EXPECT_EQ(a.parameter("M").asInt(), 0);
  EXPECT_EQ(a.parameter("Bs").asFloat(), 0.25f);
  EXPECT_EQ(a.pair().left().settings().mode, 0);
}

TEST(CindralComponent, StatesRestoreAndBadInputStaysFinite) {
  Amp a;
  a.parameter("Gn").setValue(0.9f);
  a.parameter("M").setValue(1);
  a.parameter("Var").setValue(0.2f);
  a.parameter("CASSt").setValue(true);
  a.expectStatesRestoreAndCutChunksFailCleanly();
  a.expectFiniteUnderBadValues();
}

namespace {

using CindralRackTest = ampora_test::RackDocumentTest;

}  // namespace

TEST_F(CindralRackTest, AppendedItBringsItsCabinetAndPlaysWithoutAllocating) {
  auto* amp = dynamic_cast<RectifierSignature*>(create(RectifierSignature::kTypeId));
  ASSERT_NE(amp, nullptr);
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{96000, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 12);
  RectifierSignatureAU& audio = *amp->signatureAudio();
  for (int b = 0; b < 4; ++b) runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  uint64_t allocations = 0;
  for (int b = 0; b < 30; ++b) {
    audio.findParameter("Bs")->setValue(float(b) / 30.0f);
    audio.findParameter("M")->setValue(b % 4);
    if (b % 10 == 0) audio.findParameter("CASSt")->setValue(b % 20 == 0);
    ampora::test::ScopedAllocationCounter counter;
    runBlock(0.3f);
    allocations += counter.allocations();
  }
  EXPECT_EQ(allocations, 0u);
}
