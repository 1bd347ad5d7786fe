// "Bass Vuz": the bass head's parameter rows, texts and stamps, its legacy
// "AQ4 Mode" rule, its stereo pair, bad values, its saved states, its
// matched cabinet in a rack and edits while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/components/bass_vuz.h"
#include "rack/database/rack.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::SVT;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

struct SVTAudioOf {
  VL::ORA::COMP::SVTAU* operator()(SVT& c) const { return c.svtAudio(); }
};
using Head = ampora_test::LoneComponent<SVT, SVTAudioOf, kBlock>;

std::string withoutParameter(const std::string& xml, const char* id) {
  const size_t at = xml.find(std::string("id=\"") + id + "\"");
  if (at == std::string::npos) return xml;
  const size_t begin = xml.rfind("<parameter ", at);
  const size_t end = xml.find("</parameter>", at) + std::string("</parameter>").size();
  return xml.substr(0, begin) + xml.substr(end);
}

class BassVuzRackTest : public ampora_test::RackDocumentTest {};

}  // namespace

TEST(BassVuzComponentTest, ANewHeadHasItsRowsDefaultsTextsFlagsAndStamp) {
  Head h(kRate);
  std::vector<std::string> order;
  for (const auto& p : h.audio().parameters()) order.push_back(p->id());
  const std::vector<std::string> expected = {"Pwr", "CASSt", "V",  "G",  "D",  "B",  "M",   "mF",
                                             "T",   "uL",    "br", "uH", "gE", "40", "90",  "180",
                                             "300", "500",   "1",  "2",  "4",  "10", "eQv", "A4M"};
  EXPECT_EQ(order, expected);
  const std::vector<std::string> switches = {"uL", "br", "uH", "gE", "A4M"};
  for (size_t i = 2; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    ParameterBase& p = h.parameter(order[i].c_str());
    const bool isSwitch = std::find(switches.begin(), switches.end(), order[i]) != switches.end();
    if (isSwitch)
      EXPECT_FALSE(p.asBool());
    else
      EXPECT_EQ(p.asFloat(), 0.5f);
    EXPECT_EQ(p.isBinary(), isSwitch);
    EXPECT_EQ(p.hasFlags(ParameterBase::kModulatable), order[i] != "A4M");
    EXPECT_EQ(p.versionCode(), order[i] == "A4M" ? 1108221114 : 0);
  }
  EXPECT_EQ(h.component.typeName(), "Bass Vuz");
  EXPECT_TRUE(h.audio().isAmplifier());
  EXPECT_TRUE(h.component.isStereoSwitchable());
  // The new head's models follow the rows: the graphic equaliser off.
  EXPECT_FALSE(h.pair().left().settings().graphicOn);
  EXPECT_FALSE(h.pair().right().settings().aq4Mode);

  struct TextCase {
    const char* id;
    float value;
    const char* text;
  };
  const TextCase cases[] = {
      {"V", 0.0f, "-Inf dB"},   {"V", 0.5f, " +0.0dB"},  {"V", 1.0f, "+17.0dB"},   {"G", 0.0f, "-Inf dB"},
      {"G", 0.5f, "-15.6dB"},   {"M", 0.0f, "-16.0dB"},  {"M", 0.5f, "  0.0dB"},   {"M", 1.0f, " 10.7dB"},
      {"mF", 0.0f, " 200 Hz"},  {"mF", 0.5f, " 800 Hz"}, {"mF", 1.0f, "3200 Hz"},  {"40", 0.0f, "-12.0dB"},
      {"40", 0.5f, "  0.0dB"},  {"10", 1.0f, " 12.0dB"}, {"eQv", 0.0f, "-10.0dB"}, {"eQv", 0.5f, "  0.0dB"},
      {"eQv", 1.0f, "  8.0dB"}, {"D", 1.0f, " 18.0dB"},  {"B", 0.0f, "-15.0dB"},   {"T", 1.0f, " 19.0dB"},
      {"A4M", 1.0f, "on"},      {"gE", 0.0f, "off"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(h.text(c.id, c.value), c.text) << c.id << " " << c.value;
}

// The "AQ4 Mode" rule: a state saved before the switch loads with it on;
// one that stores it off keeps it off.
TEST(BassVuzComponentTest, AStateSavedBeforeTheAq4SwitchLoadsWithItOn) {
  Head source(kRate);
  source.parameter("D").setValue(0.25f);
  const std::string xml = source.xml();
  struct Case {
    const char* name;
    std::string stored;
    bool after;
  };
  const Case cases[] = {{"parameters without A4M", withoutParameter(xml, "A4M"), true},
                        {"A4M stored false", xml, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Head b(kRate);
    b.readXml(c.stored);
    EXPECT_EQ(b.parameter("A4M").asBool(), c.after);
    EXPECT_EQ(b.pair().left().settings().aq4Mode, c.after);
    EXPECT_EQ(b.pair().right().settings().aq4Mode, c.after);
    EXPECT_FLOAT_EQ(b.parameter("D").asFloat(), 0.25f);
  }
}

// A value set with "Stereo" off reaches the right model too; with it on a
// left-only input leaves the right side silent (but for the slow tails of
// its couplings and cathodes, which played the mono sum before), and
// switching it off again does not click.
TEST(BassVuzComponentTest, TheStereoPairFollowsEveryChangeAndKeepsItsSides) {
  Head h(kRate);
  h.parameter("T").setValue(0.8f);
  h.parameter("300").setValue(0.1f);
  h.parameter("gE").setValue(true);
  EXPECT_EQ(h.pair().right().settings().treble, 0.8f);
  EXPECT_EQ(h.pair().right().settings().graphic[3], 0.1f);
  EXPECT_TRUE(h.pair().right().settings().graphicOn);
  Head fresh(kRate);
  fresh.expectStereoSwitchOnALeftOnlySine(110.0f, kRate, 1e-3f);
}

TEST(BassVuzComponentTest, BadValuesKeepTheOutputFiniteAndStatesRestore) {
  Head h(kRate);
  h.parameter("CASSt").setValue(true);
  h.expectFiniteUnderBadValues(kRate);
  Head saved(kRate);
  saved.parameter("V").setValue(0.9f);
  saved.parameter("1").setValue(0.123f);
  saved.parameter("uH").setValue(true);
  saved.parameter("A4M").setValue(true);
  saved.expectStatesRestoreAndCutChunksFailCleanly();
}

// Appended to an empty chain, the head brings the matched cabinet with
// "Cab" 1 and its preset; one undo removes both. Its blocks allocate
// nothing while controls and the cabinet's load change.
TEST_F(BassVuzRackTest, AppendedItBringsItsCabinetAndPlaysWithoutAllocating) {
  Component* amp = create(SVT::kTypeId);
  ASSERT_NE(dynamic_cast<SVT*>(amp), nullptr) << "the registry makes the head";
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{SVT::kTypeId, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 1);
  const VL::ORA::COMP::MatchedCabinet* row = VL::ORA::COMP::matchedCabinetFor(SVT::kTypeId);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->presetName, "Bass Vuz");

  auto& audio = *static_cast<SVT*>(amp)->svtAudio();
  for (int b = 0; b < 4; ++b) runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  uint64_t allocations = 0;
  for (int b = 0; b < 30; ++b) {
    audio.findParameter("40")->setValue(float(b) / 30.0f);
    if (b % 10 == 0) audio.findParameter("gE")->setValue(b % 20 == 0);
    if (b % 15 == 0) audio.findParameter("A4M")->setValue(b % 30 == 0);
    ampora::test::ScopedAllocationCounter counter;
    runBlock(0.3f);
    allocations += counter.allocations();
  }
  EXPECT_EQ(allocations, 0u);

  std::lock_guard<VL::PM::UndoBuffer> lock(undo());
  ASSERT_TRUE(undo().undo());
  EXPECT_TRUE(userTypes().empty());
}

// Edits from the editing side while the audio thread plays (knobs, the
// graphic and AQ4 switches, speaker-load hand-overs): every block sees both
// models with the same settings and the last edit arrives whole.
TEST_F(BassVuzRackTest, EditsDuringProcessingArriveWholeOnBothModels) {
  auto* amp = static_cast<SVT*>(create(SVT::kTypeId));
  rack().appendComponent(amp);
  auto& audio = *amp->svtAudio();
  for (int b = 0; b < 4; ++b) runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  using Pair = VL::ORA::COMP::SVTAU::Pair;
  const auto same = [](const VL::DSP::OraSVT& l, const VL::DSP::OraSVT& r) {
    return l.settings().treble == r.settings().treble && l.settings().graphic[5] == r.settings().graphic[5] &&
           l.settings().graphicOn == r.settings().graphicOn && l.settings().aq4Mode == r.settings().aq4Mode;
  };
  const int torn = tornBlocksWhileEditing(
      5000,
      [&](int i) {
        if (i % 100 == 0) audio.setSpeakerLoad((i / 100) % 28, &VL::DSP::speakerLoadRecords[(i / 100) % 27]);
        walkParameters(audio, {"T", "1", "gE", "A4M", "CASSt"}, i);
      },
      [&] {
        auto* live = static_cast<Pair*>(audio.dspAddress(audio.liveDsp()));
        return !same(live->left(), live->right());
      });
  EXPECT_EQ(torn, 0);
  runBlock();
  auto* live = static_cast<Pair*>(audio.dspAddress(audio.liveDsp()));
  for (const VL::DSP::OraSVT* model : {&live->left(), &live->right()}) {
    EXPECT_EQ(model->settings().treble, audio.findParameter("T")->asFloat());
    EXPECT_EQ(model->settings().graphic[5], audio.findParameter("1")->asFloat());
    EXPECT_EQ(model->settings().graphicOn, audio.findParameter("gE")->asBool());
    EXPECT_EQ(model->settings().aq4Mode, audio.findParameter("A4M")->asBool());
  }
}
