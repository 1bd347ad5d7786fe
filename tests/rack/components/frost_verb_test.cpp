// The FrostVerb component: its rows, texts and stamp, the dual-mono frame
// around its two reverbs (mono sum, stereo per side, settings on both,
// power), the chunk, and the component in a playing rack.

#include "rack/components/frost_verb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "support/rack_document_test.h"

namespace {

using namespace VL::ORA::COMP;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A FrostVerb outside any rack, new, prepared and switched on (unless told
// otherwise): the test plays the audio thread and runs its callbacks.
class Unit {
 public:
  explicit Unit(bool on = true) {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    reverb.configure();
    audio().initializeParameters();
    audio().prepare(kRate, kBlock);
    if (on) audio().applyPower(false);
    process = audio().processCallback();
    ramp = audio().rampCallback();
  }
  FrostVerbAU& audio() { return *reverb.reverbAudio(); }
  VL::DSP::EffectBaseStereo<VL::DSP::FrostVerb>& pair() { return audio().ownDsp(); }
  ParameterBase& parameter(const char* id) {
    ParameterBase* p = audio().findParameter(id);
    EXPECT_NE(p, nullptr) << id;
    return *p;
  }
  // One block; the output pair is left in `left` and `right`.
  void block(float inLeft, float inRight, int64_t& n) {
    for (int32_t i = 0; i < kBlock; ++i, ++n) {
      const float s = std::sin(0.031f * float(n));
      left[size_t(i)] = inLeft * s;
      right[size_t(i)] = inRight * s;
    }
    float* channels[] = {left.data(), right.data(), own2.data(), own3.data()};
    process(&pair(), kBlock, channels);
    ramp(&pair());
  }
  double peak(const std::array<float, kBlock>& x) const {
    double p = 0.0;
    for (float v : x) p = std::max(p, double(std::fabs(v)));
    return p;
  }

  FrostVerb reverb;
  ProcessCallback process = nullptr;
  RampCallback ramp = nullptr;
  std::array<float, kBlock> left{}, right{}, own2{}, own3{};
};

std::string text(ParameterBase& p, float v) {
  std::string out;
  p.valueText()(v, out, nullptr);
  return out;
}

}  // namespace

TEST(FrostVerbComponent, RowsTextsAndStamp) {
  Unit u;
  std::vector<std::string> ids;
  for (const auto& p : u.audio().parameters()) ids.push_back(p->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"Pwr", "CASSt", "C", "I", "S", "M", "U", "F"}));
  EXPECT_EQ(u.reverb.typeId(), 97000u);
  EXPECT_EQ(u.reverb.typeName(), "FrostVerb");
  EXPECT_TRUE(u.reverb.isStereoSwitchable());
  for (const auto& p : u.audio().parameters()) {
    SCOPED_TRACE(p->id());
    EXPECT_EQ(p->versionCode(), p->id() == "F" ? 1006231511 : 0);
    if (p->id() == "Pwr" || p->id() == "CASSt") continue;
    EXPECT_TRUE(p->isStored() && p->isAutomatable() && p->isModulatable() && p->isControllable() &&
                p->hasFlags(ParameterBase::kUndoable));
    if (p->isFloat()) {
      EXPECT_EQ(p->asFloat(), 0.5f);
    }
    if (p->isBool()) {
      EXPECT_TRUE(p->isBinary() && !p->asBool());
    }
  }
  struct Case {
    const char* id;
    float value;
    const char* text;
  };
  for (const Case& c : {Case{"M", 0.0f, "  0.0 %"}, Case{"M", 0.5f, " 50.0 %"}, Case{"M", 1.0f, "100.0 %"},
                        Case{"C", 0.5f, "0.50"}, Case{"I", 1.0f, "1.00"}, Case{"S", 0.25f, "0.25"},
                        Case{"F", 0.5f, "on"}, Case{"U", 0.0f, "off"}, Case{"CASSt", 1.0f, "on"}})
    EXPECT_EQ(text(u.parameter(c.id), c.value), c.text) << c.id << " " << c.value;
}

TEST(FrostVerbComponent, MonoTakesTheSumSoSwappedInputsSoundTheSame) {
  Unit a, b;
  int64_t na = 0, nb = 0;
  for (int i = 0; i < 200; ++i) {
    a.block(0.3f, 0.0f, na);
    b.block(0.0f, 0.3f, nb);
    for (int32_t f = 0; f < kBlock; ++f) {
      ASSERT_EQ(a.left[size_t(f)], b.left[size_t(f)]) << i;
      ASSERT_EQ(a.right[size_t(f)], b.right[size_t(f)]) << i;
    }
  }
  EXPECT_GT(a.peak(a.right), 1e-3);
}

TEST(FrostVerbComponent, StereoKeepsEachSideToItsOwnReverb) {
  Unit u;
  u.parameter("M").setValue(1.0f);
  // A value set in mono is on the right reverb when stereo comes on.
  u.parameter("C").setValue(0.9f);
  EXPECT_EQ(u.pair().right().target(VL::DSP::FrostVerb::kCentre), u.pair().left().target(VL::DSP::FrostVerb::kCentre));
  u.parameter("CASSt").setValue(true);
  u.parameter("C").setValue(0.43f);  // the centre at the test tone
  EXPECT_TRUE(u.pair().stereo());
  EXPECT_TRUE(u.pair().right().isProcessing());
  int64_t n = 0;
  for (int i = 0; i < 3000; ++i) u.block(0.0f, 0.0f, n);  // the old tail dies away
  for (int i = 0; i < 200; ++i) u.block(0.3f, 0.0f, n);
  EXPECT_GT(u.peak(u.left), 3e-3);
  EXPECT_LT(u.peak(u.right), 1e-9);
}

// The stereo switch under a left-only tone: switched on at block 100 and
// off at block 400, neither output steps further than the same reverb's
// outputs left in mono. The mono reverb plays a stereo tail, so a switch
// that folded it to its mean at once (or unfolded it when the right reverb
// stops) would step.
TEST(FrostVerbComponent, SwitchingStereoUnderALeftOnlyToneNeverSteps) {
  Unit switched, steady;
  for (Unit* u : {&switched, &steady}) u->parameter("M").setValue(1.0f);
  auto largestStep = [](const std::vector<float>& x) {
    float step = 0.0f;
    for (size_t i = 1; i < x.size(); ++i) step = std::max(step, std::fabs(x[i] - x[i - 1]));
    return step;
  };
  std::vector<float> out[2][2];
  int64_t ns = 0, nu = 0;
  for (int i = 0; i < 600; ++i) {
    if (i == 100) switched.parameter("CASSt").setValue(true);
    if (i == 400) switched.parameter("CASSt").setValue(false);
    switched.block(0.3f, 0.0f, ns);
    steady.block(0.3f, 0.0f, nu);
    if (i < 50) continue;  // the tail builds up
    for (int p = 0; p < 2; ++p) {
      Unit& u = p == 0 ? switched : steady;
      out[p][0].insert(out[p][0].end(), u.left.begin(), u.left.end());
      out[p][1].insert(out[p][1].end(), u.right.begin(), u.right.end());
    }
  }
  EXPECT_FALSE(switched.pair().right().isProcessing()) << "the right reverb stops once its gain has landed";
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "left" : "right");
    const float reference = largestStep(out[1][side]);
    EXPECT_GT(reference, 1e-3f);
    EXPECT_LE(largestStep(out[0][side]), 1.5f * reference);
  }
}

TEST(FrostVerbComponent, OffProcessesNothingAndPowerStartsBothReverbs) {
  Unit u(false);
  u.parameter("CASSt").setValue(true);
  EXPECT_FALSE(u.pair().isProcessing());
  EXPECT_FALSE(u.pair().right().isProcessing());
  int64_t n = 0;
  u.block(0.3f, 0.1f, n);
  for (int32_t f = 0; f < kBlock; ++f) {
    const float s = std::sin(0.031f * float(f));
    ASSERT_EQ(u.left[size_t(f)], 0.3f * s);
    ASSERT_EQ(u.right[size_t(f)], 0.1f * s);
  }
  u.audio().applyPower(false);
  EXPECT_TRUE(u.pair().left().isProcessing());
  EXPECT_TRUE(u.pair().right().isProcessing());
}

TEST(FrostVerbComponent, BadValuesAndCutChunksFailCleanly) {
  Unit u;
  for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f, 2.0f})
    for (const char* id : {"C", "I", "S", "M"}) u.parameter(id).setValue(v);
  int64_t n = 0;
  for (int i = 0; i < 20; ++i) {
    u.block(0.3f, 0.3f, n);
    for (float y : u.left) ASSERT_TRUE(std::isfinite(y));
    for (float y : u.right) ASSERT_TRUE(std::isfinite(y));
  }
  u.parameter("M").setValue(0.25f);
  VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 1024);
  ASSERT_TRUE(u.reverb.writeChunk(out));
  const std::vector<uint8_t> bytes = out.writtenBytes();
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Unit fresh;
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), cut);
    fresh.reverb.readChunk(in);  // may fail; must not crash
  }
  Unit whole;
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  ASSERT_TRUE(whole.reverb.readChunk(in));
  EXPECT_FLOAT_EQ(whole.parameter("M").asFloat(), 0.25f);
}

class FrostVerbInRack : public ampora_test::RackDocumentTest {};

TEST_F(FrostVerbInRack, TheRegistryMakesItAndItPlaysInTheRack) {
  Component* reverb = create(97000);
  ASSERT_NE(reverb, nullptr);
  EXPECT_NE(dynamic_cast<FrostVerb*>(reverb), nullptr);
  rack().appendComponent(reverb);
  EXPECT_EQ(userTypes(), std::vector<uint32_t>{97000});
  reverb->audio()->findParameter("CASSt")->setValue(true);
  reverb->audio()->findParameter("F")->setValue(true);
  for (int i = 0; i < 50; ++i) runBlock();
  rack().removeComponent(reverb, true);
  EXPECT_TRUE(userTypes().empty());
}

TEST_F(FrostVerbInRack, FreezeAndMixMovesWhilePlayingNeverAllocate) {
  Component* reverb = create(97000);
  ASSERT_NE(reverb, nullptr);
  rack().appendComponent(reverb);
  for (int b = 0; b < 4; ++b) runBlock();
  ParameterBase* freeze = reverb->audio()->findParameter("F");
  ParameterBase* mix = reverb->audio()->findParameter("M");
  EXPECT_EQ(allocationsWhilePlaying(40, 0.3f,
                                    [&](int b) {
                                      freeze->setValue(b % 4 < 2);
                                      mix->setValue(float(b % 10) / 10.0f);
                                      if (b % 20 == 0) reverb->audio()->findParameter("CASSt")->setValue(b == 0);
                                    }),
            0u);
  // The editing side freezes and thaws while the audio thread plays.
  editWhilePlaying(300, 0.3f, [&](int i) { freeze->setValue(i % 2 == 0); });
  freeze->setValue(false);
  EXPECT_FALSE(freeze->asBool());
}
