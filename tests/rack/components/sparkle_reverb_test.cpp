// "Sparkle Reverb": the clean combo with its spring reverb and light-cell
// tremolo inside, as a rack component.
#include "rack/components/sparkle_reverb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/database/rack.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::Fender;
using VL::ORA::COMP::FenderAU;
using VL::ORA::COMP::ParameterBase;

constexpr int32_t kBlock = 128;

struct AudioOf {
  FenderAU* operator()(Fender& c) const { return c.fenderAudio(); }
};
using Amp = ampora_test::LoneComponent<Fender, AudioOf, kBlock>;

class SparkleReverbInRack : public ampora_test::RackDocumentTest {};

}  // namespace

TEST(SparkleReverbComponent, RowsDefaultsAndTexts) {
  Amp a;
  const std::vector<std::string> expected = {"Pwr",  "CASSt", "Vol",   "Br",    "Bs",  "Md",  "Tr",
                                             "Vr",   "Sg",    "Rsp",   "Bia",   "Hz",  "RvL", "RvOn",
                                             "RvTm", "RvSz",  "ViInt", "ViSpd", "ViOn"};
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) {
    order.push_back(p->id());
    EXPECT_EQ(p->versionCode(), 0) << p->id();
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(a.component.typeName(), "Sparkle Reverb");
  EXPECT_TRUE(a.audio().isAmplifier());
  for (const char* id : {"Br", "Hz", "RvOn", "ViOn"}) EXPECT_TRUE(a.parameter(id).isBinary()) << id;
  // A new component runs at 60 Hz with the reverb and the tremolo off.
  EXPECT_EQ(a.text("Hz", a.parameter("Hz").normalizedValue()), "60 Hz");
  EXPECT_TRUE(a.pair().left().settings().sixtyHz);
  EXPECT_FALSE(a.pair().right().reverbWanted());
  EXPECT_FALSE(a.pair().left().settings().vibratoOn);
  struct Row {
    const char* id;
    float value;
    const char* text;
  };
  const Row rows[] = {{"Vol", 0.0f, "1.00"},    {"Vol", 0.5f, "5.50"},   {"Vol", 1.0f, "10.00"},
                      {"ViSpd", 1.0f, "10.00"}, {"RvL", 0.0f, "1.00"},   {"Sg", 0.5f, "5.00"},
                      {"RvSz", 1.0f, "10.00"},  {"RvTm", 0.0f, "0.1 s"}, {"RvTm", 0.5f, "3.16 s"},
                      {"RvTm", 1.0f, "100 s"},  {"Vr", 0.5f, "110 VAC"}, {"Vr", 1.0f, "220 VAC"},
                      {"Hz", 0.0f, "50 Hz"},    {"Hz", 1.0f, "60 Hz"}};
  for (const Row& r : rows) EXPECT_EQ(a.text(r.id, r.value), r.text) << r.id << " " << r.value;
  // Each control reaches both models.
  a.parameter("RvOn").setValue(true);
  a.parameter("ViInt").setValue(0.25f);
  for (const VL::DSP::OraFender* m : {&a.pair().left(), &a.pair().right()}) {
    EXPECT_TRUE(m->reverbWanted());
    EXPECT_FLOAT_EQ(m->settings().vibratoIntensity, 0.25f);
  }
}

TEST(SparkleReverbComponent, BadValuesStayFiniteAndStatesRestore) {
  Amp a;
  a.parameter("RvOn").setValue(true);
  a.parameter("ViOn").setValue(true);
  a.expectFiniteUnderBadValues();
  Amp b;
  b.parameter("RvOn").setValue(true);
  b.parameter("Hz").setValue(false);
  b.parameter("RvTm").setValue(0.8f);
  b.parameter("ViSpd").setValue(0.1f);
  b.expectStatesRestoreAndCutChunksFailCleanly();
}

TEST(SparkleReverbComponent, TheStereoSwitchPlaysTheRightModelOnlyWhenOn) {
  // The silent side's model plays its own resting noise, far below -100 dB.
  Amp a;
  a.expectStereoSwitchOnALeftOnlySine(220.0f, 88200.0f, 1e-5f);
}

TEST_F(SparkleReverbInRack, AppendedToAnEmptyChainItBringsItsCabinetAndPlaysWithoutAllocating) {
  Component* amp = create(Fender::kTypeId);
  ASSERT_NE(dynamic_cast<Fender*>(amp), nullptr);
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{Fender::kTypeId, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 13);
  runBlock();
  ParameterBase& reverb = *amp->audio()->findParameter("RvOn");
  ParameterBase& vibrato = *amp->audio()->findParameter("ViOn");
  ParameterBase& stereo = *amp->audio()->findParameter("CASSt");
  const auto edit = [&](int i) {
    reverb.setValue(i % 3 != 0);
    vibrato.setValue(i % 5 < 3);
    stereo.setValue(i % 4 < 2);
  };
  EXPECT_EQ(allocationsWhilePlaying(24, 0.2f, edit), 0u);
  editWhilePlaying(200, 0.2f, edit);
}
