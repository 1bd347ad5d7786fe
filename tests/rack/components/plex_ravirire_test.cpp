// "Plex", "Ravirire", "Rerur Izovavi" and "Zedazi": the heads share their
// binding pattern, so one typed suite covers them; each row of a table
// names what differs ("AQ4 Mode" is the first two's alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/components/plex.h"
#include "rack/components/ravirire.h"
#include "rack/components/rerur_izovavi.h"
#include "rack/components/zedazi.h"
#include "rack/database/rack.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"
#include "support/lone_component.h"

namespace {

using VL::ORA::COMP::Bassman;
using VL::ORA::COMP::BassmanAU;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;
using VL::ORA::COMP::Plexi;
using VL::ORA::COMP::PlexiAU;
using VL::ORA::COMP::TweedLux;
using VL::ORA::COMP::TweedLuxAU;
using VL::ORA::COMP::ZedaziDrive;
using VL::ORA::COMP::ZedaziDriveAU;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// What differs between the two heads.
template <class C>
struct Head;
template <>
struct Head<Plexi> {
  using Audio = PlexiAU;
  static Audio* audio(Plexi& c) { return c.plexiAudio(); }
  static constexpr uint32_t kType = 34000;
  static constexpr int32_t kCab = 11;
  static constexpr int32_t kStamp = 1111011203;
  static constexpr const char* kName = "Plex";
  static constexpr const char* kVolumeA = "V1";
  static constexpr const char* kVolumeB = "V2";
  static constexpr bool kTwelve = false;
  static constexpr const char* kTone = "T";
  static constexpr bool kAq4 = true;
  static constexpr const char* kToggle = "A4M";
  static constexpr const char* kSecond = "B";
  static int32_t versionOf(const std::string& id) { return id == "A4M" ? kStamp : 0; }
  static std::vector<std::string> order() {
    return {"Pwr", "CASSt", "V1", "V2", "B", "M", "T", "Pr", "Pw", "Var", "Sg", "Rsp", "Bi", "A4M"};
  }
  static std::vector<const char*> toneIds() { return {kVolumeA, kVolumeB, "B", "M", "T", "Pr"}; }
};
template <>
struct Head<Bassman> {
  using Audio = BassmanAU;
  static Audio* audio(Bassman& c) { return c.bassmanAudio(); }
  static constexpr uint32_t kType = 62000;
  static constexpr int32_t kCab = 15;
  static constexpr int32_t kStamp = 1111011607;
  static constexpr const char* kName = "Ravirire";
  static constexpr const char* kVolumeA = "VB";
  static constexpr const char* kVolumeB = "VN";
  static constexpr bool kTwelve = true;
  static constexpr const char* kTone = "T";
  static constexpr bool kAq4 = true;
  static constexpr const char* kToggle = "A4M";
  static constexpr const char* kSecond = "B";
  static int32_t versionOf(const std::string& id) { return id == "A4M" ? kStamp : 0; }
  static std::vector<std::string> order() {
    return {"Pwr", "CASSt", "VB", "VN", "B", "M", "T", "Pr", "Pw", "Var", "Sg", "Rsp", "Bi", "A4M"};
  }
  static std::vector<const char*> toneIds() { return {kVolumeA, kVolumeB, "B", "M", "T", "Pr"}; }
};
template <>
struct Head<TweedLux> {
  using Audio = TweedLuxAU;
  static Audio* audio(TweedLux& c) { return c.tweedLuxAudio(); }
  static constexpr uint32_t kType = 79000;
  static constexpr int32_t kCab = 14;
  static constexpr const char* kName = "Rerur Izovavi";
  static constexpr const char* kVolumeA = "vn";
  static constexpr bool kTwelve = true;
  static constexpr const char* kTone = "t";
  static constexpr bool kAq4 = false;
  static constexpr const char* kToggle = "Pw";
  static constexpr const char* kSecond = "vb";
  static int32_t versionOf(const std::string&) { return 604191554; }
  static std::vector<std::string> order() { return {"Pwr", "CASSt", "vb", "vn", "t", "Pw", "Var", "Sg", "Rsp", "Bi"}; }
  static std::vector<const char*> toneIds() { return {"vb", "vn", "t"}; }
};
template <>
struct Head<ZedaziDrive> {
  using Audio = ZedaziDriveAU;
  static Audio* audio(ZedaziDrive& c) { return c.zedaziAudio(); }
  static constexpr uint32_t kType = 80000;
  static constexpr int32_t kCab = 2;
  static constexpr const char* kName = "Zedazi";
  static constexpr const char* kVolumeA = "m";
  static constexpr bool kTwelve = true;
  static constexpr const char* kTone = "t";
  static constexpr bool kAq4 = false;
  static constexpr const char* kToggle = "Br";
  static constexpr const char* kSecond = "b";
  // Every parameter, "Pwr" and "CASSt" included.
  static int32_t versionOf(const std::string&) { return 608081645; }
  static std::vector<std::string> order() {
    return {"Pwr", "CASSt", "f", "b", "t", "p", "g", "m", "Pw", "Var", "Sg", "Rsp", "Bi", "Br"};
  }
  static std::vector<const char*> toneIds() { return {"b", "t", "p", "g", "m"}; }
};

// The settings of the heads' models by what the tests change: the tone
// knob, the first volume, the bias, the supply.
float toneOf(const VL::DSP::PlexiFamilyModel& m) { return m.settings().treble; }
float toneOf(const VL::DSP::OraTweedLux& m) { return m.settings().tone; }
float volumeOf(const VL::DSP::PlexiFamilyModel& m) { return m.settings().volumeA; }
float volumeOf(const VL::DSP::OraTweedLux& m) { return m.settings().normalVolume; }
float biasOf(const VL::DSP::PlexiFamilyModel& m) { return m.settings().bias; }
float biasOf(const VL::DSP::OraTweedLux& m) { return m.settings().bias; }
float variacOf(const VL::DSP::PlexiFamilyModel& m) { return m.settings().variac; }
float variacOf(const VL::DSP::OraTweedLux& m) { return m.settings().variac; }
float toneOf(const VL::DSP::OraOrange& m) { return m.settings().treble; }
float volumeOf(const VL::DSP::OraOrange& m) { return m.settings().master; }
float biasOf(const VL::DSP::OraOrange& m) { return m.settings().bias; }
float variacOf(const VL::DSP::OraOrange& m) { return m.settings().variac; }
bool sameSettings(const VL::DSP::OraOrange& l, const VL::DSP::OraOrange& r) {
  return l.settings().treble == r.settings().treble && l.settings().master == r.settings().master &&
         l.settings().bias == r.settings().bias && l.settings().bright == r.settings().bright;
}
bool sameSettings(const VL::DSP::PlexiFamilyModel& l, const VL::DSP::PlexiFamilyModel& r) {
  return l.settings().treble == r.settings().treble && l.settings().bass == r.settings().bass &&
         l.settings().bias == r.settings().bias && l.settings().aq4Mode == r.settings().aq4Mode;
}
bool sameSettings(const VL::DSP::OraTweedLux& l, const VL::DSP::OraTweedLux& r) {
  return l.settings().tone == r.settings().tone && l.settings().normalVolume == r.settings().normalVolume &&
         l.settings().bias == r.settings().bias && l.settings().sixtyHz == r.settings().sixtyHz;
}

// A head outside any rack, inserted as new, prepared and running.
template <class C>
struct HeadAudio {
  typename Head<C>::Audio* operator()(C& c) const { return Head<C>::audio(c); }
};
template <class C>
class Amp : public ampora_test::LoneComponent<C, HeadAudio<C>, kBlock> {
 public:
  using Audio = typename Head<C>::Audio;
  Amp() : ampora_test::LoneComponent<C, HeadAudio<C>, kBlock>(kRate) {}
  C& amp = this->component;
};

std::string text(ParameterBase& p, float v) { return ampora_test::valueTextOf(p, v); }

std::string withoutParameter(const std::string& xml, const char* id) {
  const size_t at = xml.find(std::string("id=\"") + id + "\"");
  if (at == std::string::npos) return xml;
  const size_t begin = xml.rfind("<parameter ", at);
  const size_t end = xml.find("</parameter>", at) + std::string("</parameter>").size();
  return xml.substr(0, begin) + xml.substr(end);
}

std::array<float, kBlock> tone(int64_t& n, float level, float hz = 220.0f) {
  return ampora_test::sineBlock<kBlock>(n, level, hz, kRate);
}

template <class C>
class HeadComponentTest : public ::testing::Test {};
using Heads = ::testing::Types<Plexi, Bassman, TweedLux, ZedaziDrive>;
TYPED_TEST_SUITE(HeadComponentTest, Heads);

template <class C>
class Aq4HeadTest : public ::testing::Test {};
using Aq4Heads = ::testing::Types<Plexi, Bassman>;
TYPED_TEST_SUITE(Aq4HeadTest, Aq4Heads);

template <class C>
class HeadRackTest : public ampora_test::RackDocumentTest {};
TYPED_TEST_SUITE(HeadRackTest, Heads);

}  // namespace

TYPED_TEST(HeadComponentTest, ANewHeadHasItsRowsDefaultsTextsFlagsAndStamp) {
  using H = Head<TypeParam>;
  constexpr bool aq4 = H::kAq4;
  Amp<TypeParam> a;
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, H::order());
  for (size_t i = 2; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    ParameterBase& p = a.parameter(order[i].c_str());
    if (p.isBool())
      EXPECT_FALSE(p.asBool());
    else
      EXPECT_EQ(p.asFloat(), 0.5f);
    EXPECT_EQ(p.isBinary(), order[i] == "Pw" || order[i] == "A4M" || order[i] == "Br");
    EXPECT_EQ(p.hasFlags(ParameterBase::kModulatable), order[i] != "A4M");
    EXPECT_EQ(p.versionCode(), H::versionOf(order[i]));
  }
  if constexpr (std::is_same_v<TypeParam, ZedaziDrive>) {
    // The stamp covers the framework's parameters too; "Lo Cut" counts its
    // six positions.
    EXPECT_EQ(a.parameter("Pwr").versionCode(), H::versionOf("Pwr"));
    EXPECT_EQ(a.parameter("CASSt").versionCode(), H::versionOf("CASSt"));
    const std::pair<float, const char*> loCut[] = {{0.0f, "1.00"}, {0.5f, "3.50"}, {1.0f, "6.00"}};
    for (const auto& [v, t] : loCut) EXPECT_EQ(text(a.parameter("f"), v), t) << v;
    EXPECT_EQ(text(a.parameter("Br"), 0.0f), "off");
  }
  EXPECT_EQ(a.amp.typeName(), H::kName);
  EXPECT_TRUE(a.audio().isAmplifier());
  EXPECT_TRUE(a.amp.isStereoSwitchable());

  struct TextCase {
    const char* id;
    float value;
    const char* text;
  };
  const TextCase common[] = {{"Var", 0.5f, "110 VAC"}, {"Var", 1.0f, "220 VAC"}, {"Pw", 0.0f, "50 Hz"},
                             {"Pw", 1.0f, "60 Hz"},    {"Sg", 0.0f, "0.00"},     {"Bi", 1.0f, "10.00"},
                             {"Rsp", 0.5f, "5.00"}};
  for (const TextCase& c : common) EXPECT_EQ(text(a.parameter(c.id), c.value), c.text) << c.id << " " << c.value;
  if constexpr (aq4) EXPECT_EQ(text(a.parameter("A4M"), 1.0f), "on");
  for (const char* id : H::toneIds()) {
    EXPECT_EQ(text(a.parameter(id), 0.0f), H::kTwelve ? "1.00" : "0.00") << id;
    EXPECT_EQ(text(a.parameter(id), 0.5f), H::kTwelve ? "6.50" : "5.00") << id;
    EXPECT_EQ(text(a.parameter(id), 1.0f), H::kTwelve ? "12.00" : "10.00") << id;
  }
}

// The "AQ4 Mode" rule: a state saved before the switch loads with it on.
TYPED_TEST(Aq4HeadTest, AStateSavedBeforeTheAq4SwitchLoadsWithItOn) {
  Amp<TypeParam> source;
  source.parameter("Sg").setValue(0.25f);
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
    Amp<TypeParam> b;
    b.readXml(c.stored);
    EXPECT_EQ(b.parameter("A4M").asBool(), c.after);
    EXPECT_EQ(b.pair().left().settings().aq4Mode, c.after);
    EXPECT_EQ(b.pair().right().settings().aq4Mode, c.after);
    EXPECT_FLOAT_EQ(b.parameter("Sg").asFloat(), 0.25f);
  }
}

// XML and chunk round trips are exact; a chunk cut at any offset fails or
// loads what it holds, and nothing crashes.
TYPED_TEST(HeadComponentTest, RoundTripsAreExactAndCutChunksFailCleanly) {
  using H = Head<TypeParam>;
  Amp<TypeParam> source;
  source.parameter(H::kVolumeA).setValue(0.9f);
  source.parameter("Bi").setValue(0.123f);
  source.parameter("Pw").setValue(true);
  if constexpr (H::kAq4) source.parameter("A4M").setValue(true);
  source.parameter("CASSt").setValue(true);
  const std::string xml = source.xml();
  const std::vector<uint8_t> chunk = source.chunk();
  {
    // The audio state, whatever view the reader's window shows.
    const auto audioPart = [](const std::string& x) {
      const size_t b = x.find("<component-audio");
      return x.substr(b, x.find("</component-audio>") - b);
    };
    Amp<TypeParam> b;
    b.readXml(xml);
    EXPECT_EQ(audioPart(b.xml()), audioPart(xml));
    Amp<TypeParam> c;
    ASSERT_TRUE(c.readChunk(chunk));
    EXPECT_EQ(audioPart(c.xml()), audioPart(xml));
    EXPECT_EQ(volumeOf(c.pair().left()), 0.9f);
    EXPECT_EQ(biasOf(c.pair().right()), 0.123f);
  }
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Amp<TypeParam> b;
    const std::vector<uint8_t> part(chunk.begin(), chunk.begin() + long(cut));
    b.readChunk(part);
    const float v = b.parameter(H::kVolumeA).asFloat();
    ASSERT_TRUE(v == 0.5f || v == 0.9f) << cut;
  }
}

// Stereo off: a change still reaches the right model, so stereo on needs
// no re-send; stereo on: a left-only input leaves the right output silent
// (the "Rerur Izovavi" at its mains hum, a little above its resting level
// while the right model's supply recovers from the sum it played).
TYPED_TEST(HeadComponentTest, TheStereoPairFollowsEveryChangeAndKeepsItsSides) {
  Amp<TypeParam> a;
  a.parameter(Head<TypeParam>::kTone).setValue(0.8f);
  a.parameter("Var").setValue(0.3f);
  EXPECT_EQ(toneOf(a.pair().right()), 0.8f);
  EXPECT_EQ(variacOf(a.pair().right()), 0.3f);
  a.parameter("CASSt").setValue(true);
  int64_t n = 0;
  const std::array<float, kBlock> silent{};
  float leftPeak = 0.0f, rightPeak = 0.0f;
  for (int b = 0; b < 60; ++b) {
    const auto x = tone(n, 0.4f);
    a.block(x.data(), silent.data());
    if (b < 20) continue;
    for (int i = 0; i < kBlock; ++i) {
      leftPeak = std::max(leftPeak, std::fabs(a.left[size_t(i)]));
      rightPeak = std::max(rightPeak, std::fabs(a.right[size_t(i)]));
    }
  }
  EXPECT_GT(leftPeak, 1e-3f);
  const float quiet = std::is_same_v<TypeParam, TweedLux> ? 2e-4f : 1e-6f;
  EXPECT_LT(rightPeak, quiet);
}

TYPED_TEST(HeadComponentTest, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  Amp<TypeParam> a;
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

// Appended to an empty chain, the head brings the matched cabinet with its
// number and preset; one undo removes both.
TYPED_TEST(HeadRackTest, AppendedToAnEmptyChainItBringsItsCabinet) {
  using H = Head<TypeParam>;
  ASSERT_TRUE(this->userTypes().empty());
  Component* amp = this->create(H::kType);
  ASSERT_NE(dynamic_cast<TypeParam*>(amp), nullptr) << "the registry makes the head";
  this->rack().appendComponent(amp);
  EXPECT_EQ(this->userTypes(), (std::vector<uint32_t>{H::kType, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), H::kCab);
  const VL::ORA::COMP::MatchedCabinet* row = VL::ORA::COMP::matchedCabinetFor(H::kType);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->presetName, H::kName);
  std::lock_guard<VL::PM::UndoBuffer> lock(this->undo());
  ASSERT_TRUE(this->undo().undo());
  EXPECT_TRUE(this->userTypes().empty());
}

// 10,000 edits while the audio thread plays: every block sees both models
// with the same settings, the last edit arrives whole, and the rack's
// blocks allocate nothing.
TYPED_TEST(HeadRackTest, EditsDuringProcessingArriveWholeAndTheBlocksNeverAllocate) {
  using H = Head<TypeParam>;
  auto* amp = static_cast<TypeParam*>(this->create(H::kType));
  this->rack().appendComponent(amp);
  auto& audio = *H::audio(*amp);
  for (int b = 0; b < 4; ++b) this->runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  {
    uint64_t allocations = 0;
    for (int b = 0; b < 30; ++b) {
      audio.findParameter(H::kTone)->setValue(float(b) / 30.0f);
      if (b % 10 == 0) audio.findParameter("CASSt")->setValue(b % 20 == 0);
      if (b % 15 == 0) audio.findParameter(H::kToggle)->setValue(b % 30 == 0);
      ampora::test::ScopedAllocationCounter counter;
      this->runBlock(0.3f);
      allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
  }
  using Pair = typename H::Audio::Pair;
  constexpr bool aq4 = H::kAq4;
  const int torn = this->tornBlocksWhileEditing(
      10000,
      [&](int i) {
        if (i % 100 == 0) audio.setSpeakerLoad((i / 100) % 28, &VL::DSP::speakerLoadRecords[(i / 100) % 27]);
        this->walkParameters(audio, {H::kTone, H::kSecond, "Bi", H::kVolumeA, H::kToggle, "CASSt"}, i);
      },
      [&] {
        auto* live = static_cast<Pair*>(audio.dspAddress(audio.liveDsp()));
        return !sameSettings(live->left(), live->right());
      });
  EXPECT_EQ(torn, 0);
  this->runBlock();
  auto* live = static_cast<Pair*>(audio.dspAddress(audio.liveDsp()));
  for (const auto* model : {&live->left(), &live->right()}) {
    EXPECT_EQ(toneOf(*model), audio.findParameter(H::kTone)->asFloat());
    EXPECT_EQ(biasOf(*model), audio.findParameter("Bi")->asFloat());
    EXPECT_EQ(volumeOf(*model), audio.findParameter(H::kVolumeA)->asFloat());
    if constexpr (aq4) EXPECT_EQ(model->settings().aq4Mode, audio.findParameter("A4M")->asBool());
  }
}
