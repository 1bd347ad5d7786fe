#include "rack/components/rex_51.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dsp/models/rex51.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/component_amp.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/rack_document_test.h"
#include "support/rack_audio.h"
#include "tests/support/alloc_counter.h"
#include "support/lone_component.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::Rex51;
using VL::ORA::COMP::Rex51AU;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A Rex 51 outside any rack, inserted as new, prepared and running.
struct Rex51Audio {
  Rex51AU* operator()(Rex51& c) const { return c.rex51Audio(); }
};
class Amp : public ampora_test::LoneComponent<Rex51, Rex51Audio, kBlock> {
 public:
  using LoneComponent::LoneComponent;
  Rex51& amp = component;
};

std::string text(ParameterBase& p, float v) { return ampora_test::valueTextOf(p, v); }

std::array<float, kBlock> tone(int64_t& n, float level, float hz = 220.0f) {
  return ampora_test::sineBlock<kBlock>(n, level, hz, kRate);
}

}  // namespace

TEST(Rex51Component, ANewRex51HasItsRowsDefaultsTextsAndFlags) {
  Amp a;
  const std::vector<std::string> expectedOrder = {"Pwr", "CASSt", "R0",  "L1",  "B2",  "M3",  "T4",
                                                  "P5",  "R6",    "P7",  "P8",  "V9",  "S10", "R11",
                                                  "B12", "L13",   "H14", "B15", "C16", "R17", "L18"};
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expectedOrder);
  for (size_t i = 2; i < expectedOrder.size(); ++i) {
    const std::string& id = expectedOrder[i];
    SCOPED_TRACE(id);
    ParameterBase& p = a.parameter(id.c_str());
    const bool lamp = id == "R17" || id == "L18";
    if (p.isBool())
      EXPECT_EQ(p.asBool(), id == "R17");
    else
      EXPECT_EQ(p.asFloat(), 0.5f);
    EXPECT_EQ(p.isStored(), !lamp);
    EXPECT_EQ(p.isAutomatable(), !lamp);
    EXPECT_TRUE(p.isControllable() && p.hasFlags(ParameterBase::kUndoable | ParameterBase::kModulatable));
    EXPECT_EQ(p.isBinary(), p.isBool());
    EXPECT_EQ(p.versionCode(), 0);
  }
  EXPECT_EQ(a.parameter("P5").name(), "Post Gain");
  EXPECT_EQ(a.parameter("L13").name(), "Channel");
  EXPECT_EQ(a.parameter("R17").name(), "RhythmLamp");
  EXPECT_EQ(text(a.parameter("S10"), 0.5f), "5.00");
  EXPECT_EQ(text(a.parameter("R0"), 1.0f), "10.00");
  EXPECT_EQ(text(a.parameter("V9"), 0.5f), "110 VAC");
  EXPECT_EQ(text(a.parameter("P8"), 0.0f), "50 Hz");
  EXPECT_EQ(text(a.parameter("P8"), 1.0f), "60 Hz");
  // No loudspeaker load: a cabinet behind it neither counts nor loads it.
  EXPECT_FALSE(a.audio().isAmplifier());
  EXPECT_EQ(dynamic_cast<VL::ORA::COMP::ComponentAudioAmpBase*>(&a.audio()), nullptr);
  EXPECT_TRUE(a.amp.isStereoSwitchable());
  EXPECT_TRUE(a.amp.hasSmallView() && a.amp.hasMidView() && a.amp.hasBigView());
  // Both models got every value.
  EXPECT_EQ(a.pair().left().settings().presence, 0.5f);
  EXPECT_FALSE(a.pair().right().settings().leadChannel);
}

TEST(Rex51Component, TheLampsFollowTheChannelAndAreNeverStored) {
  Amp a;
  EXPECT_TRUE(a.parameter("R17").asBool());
  EXPECT_FALSE(a.parameter("L18").asBool());
  a.parameter("L13").setValue(true);
  EXPECT_FALSE(a.parameter("R17").asBool());
  EXPECT_TRUE(a.parameter("L18").asBool());
  // A write to a lamp changes nothing.
  a.parameter("R17").setValue(true);
  a.parameter("L18").setValue(false);
  EXPECT_TRUE(a.pair().left().settings().leadChannel);
  EXPECT_TRUE(a.parameter("L18").asBool());
  EXPECT_FALSE(a.parameter("R17").asBool());

  // The state holds "Channel" but neither lamp; after loading the lamps
  // show the loaded channel, in XML and in a chunk.
  const std::string xml = a.xml();
  EXPECT_NE(xml.find("id=\"L13\""), std::string::npos);
  EXPECT_EQ(xml.find("id=\"R17\""), std::string::npos);
  EXPECT_EQ(xml.find("id=\"L18\""), std::string::npos);
  {
    Amp b;
    b.readXml(xml);
    EXPECT_TRUE(b.parameter("L18").asBool());
    EXPECT_FALSE(b.parameter("R17").asBool());
  }
  {
    Amp b;
    ASSERT_TRUE(b.readChunk(a.chunk()));
    EXPECT_TRUE(b.parameter("L18").asBool());
    EXPECT_TRUE(b.pair().right().settings().leadChannel);
  }
  // A stored lamp value (written into the text by hand) is ignored.
  {
    std::string forged = xml;
    const size_t at = forged.find("<parameter ", forged.find("id=\"L13\"") - 40);
    const size_t end = forged.find("</parameter>", at) + std::string("</parameter>").size();
    std::string lamp = forged.substr(at, end - at);
    const size_t id = lamp.find("L13");
    lamp.replace(id, 3, "R17");
    forged.insert(end, lamp);
    Amp b;
    b.readXml(forged);
    EXPECT_TRUE(b.parameter("R17").asBool() != b.parameter("L18").asBool());
    EXPECT_EQ(b.parameter("L18").asBool(), b.pair().left().settings().leadChannel);
  }
}

TEST(Rex51Component, AChunkCutAtEveryOffsetNeverCrashesAndKeepsWhatItDoesNotReach) {
  Amp source;
  source.parameter("R0").setValue(0.9f);
  source.parameter("B12").setValue(0.1f);
  source.parameter("L13").setValue(true);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Amp b;
    const std::vector<uint8_t> part(chunk.begin(), chunk.begin() + long(cut));
    b.readChunk(part);
    const float r0 = b.parameter("R0").asFloat(), bias = b.parameter("B12").asFloat();
    ASSERT_TRUE(r0 == 0.5f || r0 == 0.9f) << cut;
    ASSERT_TRUE(bias == 0.5f || bias == 0.1f) << cut;
    ASSERT_EQ(b.parameter("L18").asBool(), b.pair().left().settings().leadChannel) << cut;
  }
  Amp whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_FLOAT_EQ(whole.parameter("R0").asFloat(), 0.9f);
  EXPECT_TRUE(whole.parameter("L13").asBool());
}

TEST(Rex51Component, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  Amp a;
  a.parameter("CASSt").setValue(true);
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  int64_t n = 0;
  for (const auto& p : a.audio().parameters()) {
    for (const float v : bad) {
      p->setValue(v);
      const auto x = tone(n, 0.5f);
      a.block(x.data(), x.data());
      for (int i = 0; i < kBlock; ++i) {
        ASSERT_TRUE(std::isfinite(a.left[size_t(i)])) << p->id() << " " << v;
        ASSERT_TRUE(std::isfinite(a.right[size_t(i)])) << p->id() << " " << v;
      }
    }
  }
}

// "Stereo" switched under a sine: each output's largest step stays within
// twice that of a run without the switch.
TEST(Rex51Component, TheStereoSwitchDoesNotClick) { Amp().expectStereoSwitchWithoutAClick(kRate); }

// ---------------------------------------------------------------------------
// In the rack

namespace {

class Rex51RackTest : public ampora_test::RackDocumentTest {};

}  // namespace

TEST_F(Rex51RackTest, AppendedToAnEmptyChainItBringsItsCabinet) {
  ASSERT_TRUE(userTypes().empty());
  Component* amp = create(Rex51::kTypeId);
  ASSERT_NE(dynamic_cast<Rex51*>(amp), nullptr) << "the registry makes the Rex 51";
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{134000, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 17);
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
  const VL::ORA::COMP::MatchedCabinet* row = VL::ORA::COMP::matchedCabinetFor(134000);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->presetName, "Rex 51");
}

// The audio thread runs blocks while this thread makes 10,000 edits: both
// models hold the same settings after every block, the last edit arrives
// whole, and the rack's blocks allocate nothing.
TEST_F(Rex51RackTest, EditsDuringProcessingArriveWholeAndTheBlocksNeverAllocate) {
  auto* amp = static_cast<Rex51*>(create(Rex51::kTypeId));
  rack().appendComponent(amp);
  Rex51AU& audio = *amp->rex51Audio();
  for (int b = 0; b < 4; ++b) runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  {
    uint64_t allocations = 0;
    for (int b = 0; b < 30; ++b) {
      audio.findParameter("T4")->setValue(float(b) / 30.0f);
      audio.findParameter("P7")->setValue(float(b) / 30.0f);
      if (b % 10 == 0) audio.findParameter("CASSt")->setValue(b % 20 == 0);
      if (b % 15 == 0) audio.findParameter("L13")->setValue(b % 30 == 0);
      ampora::test::ScopedAllocationCounter counter;
      runBlock(0.3f);
      allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
  }

  const int torn = tornBlocksWhileEditing(
      10000,
      [&](int i) {
        walkParameters(audio, {"T4", "B2", "B12", "L13", "P7", "CASSt"}, i);
      },
      [&] {
        auto* live = static_cast<Rex51AU::Pair*>(audio.dspAddress(audio.liveDsp()));
        const auto& l = live->left().settings();
        const auto& r = live->right().settings();
        return l.treble != r.treble || l.bass != r.bass || l.bias != r.bias || l.leadChannel != r.leadChannel ||
               l.presence != r.presence;
      });
  EXPECT_EQ(torn, 0);
  runBlock();
  auto* live = static_cast<Rex51AU::Pair*>(audio.dspAddress(audio.liveDsp()));
  for (const auto* model : {&live->left(), &live->right()}) {
    EXPECT_EQ(model->settings().treble, audio.findParameter("T4")->asFloat());
    EXPECT_EQ(model->settings().bass, audio.findParameter("B2")->asFloat());
    EXPECT_EQ(model->settings().bias, audio.findParameter("B12")->asFloat());
    EXPECT_EQ(model->settings().leadChannel, audio.findParameter("L13")->asBool());
    EXPECT_EQ(model->settings().presence, audio.findParameter("P7")->asFloat());
  }
  EXPECT_EQ(live->stereo(), audio.findParameter("CASSt")->asBool());
  EXPECT_EQ(audio.findParameter("L18")->asBool(), audio.findParameter("L13")->asBool());
}
