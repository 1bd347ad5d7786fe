#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/core/thread_helpers.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/audio_system_data.h"
#include "rack/component/parameter.h"
#include "rack/components/component_amp.h"
#include "rack/components/ve_dor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/sound_database.h"
#include "rack/database/component_repository.h"
#include "tests/rack/database/document_fixture.h"
#include "tests/support/alloc_counter.h"
#include "support/quiet_rack_owner.h"
#include "support/rack_audio.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::AC30;
using VL::ORA::COMP::AC30AU;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;
constexpr float kPi = 3.14159265358979f;

// The thirteen controls and the stereo switch, in creation order after
// "Pwr".
const char* const kControlIds[] = {"Vol", "Br", "Tb", "Bs", "Tc", "TSp", "TDt", "Hz", "Vr", "Sg", "Rsp", "Bia", "A5M"};

// A VE Dor outside any rack, inserted as new, prepared and running: the
// test plays the audio thread and calls its callbacks itself.
class Amp {
 public:
  Amp() {
    if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
    amp.configure();
    audio().initializeParameters();
    audio().prepare(kRate, kBlock);
    audio().applyPower(false);
  }
  AC30AU& audio() { return *amp.ac30Audio(); }
  AC30AU::Pair& pair() { return audio().ownDsp(); }
  ParameterBase& parameter(const char* id) { return *audio().findParameter(id); }

  // One block; the outputs are left in left/right.
  void block(const float* inLeft, const float* inRight) {
    std::copy(inLeft, inLeft + kBlock, left.begin());
    std::copy(inRight, inRight + kBlock, right.begin());
    float* channels[] = {left.data(), right.data(), own2.data(), own3.data()};
    process(&pair(), kBlock, channels);
    ramp(&pair());
  }

  AC30 amp;
  VL::ORA::COMP::ProcessCallback process = nullptr;
  VL::ORA::COMP::RampCallback ramp = nullptr;
  std::array<float, kBlock> left{}, right{}, own2{}, own3{};

  void bindCallbacks() {
    process = audio().processCallback();
    ramp = audio().rampCallback();
  }
};

std::unique_ptr<Amp> makeAmp() {
  auto a = std::make_unique<Amp>();
  a->bindCallbacks();
  return a;
}

// A tone of the given frequency, continuing block after block.
struct Tone {
  float hz;
  float amplitude;
  int64_t n = 0;
  std::array<float, kBlock> next() {
    std::array<float, kBlock> out{};
    for (float& x : out) x = amplitude * std::sin(2.0f * kPi * hz * float(n++ % 88200) / kRate);
    return out;
  }
};

bool allFinite(const std::array<float, kBlock>& a) {
  return std::all_of(a.begin(), a.end(), [](float x) { return std::isfinite(x); });
}

std::string text(ParameterBase& p, float v) {
  std::string out;
  p.valueText()(v, out, nullptr);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The component

TEST(VeDorComponent, ANewVeDorHasItsDefaultsTextsFlagsAndStamp) {
  Amp a;
  const std::vector<std::string> expectedOrder = {"Pwr", "CASSt", "Vol", "Br", "Tb",  "Bs",  "Tc", "TSp",
                                                  "TDt", "Hz",    "Vr",  "Sg", "Rsp", "Bia", "A5M"};
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expectedOrder);

  for (const char* id : kControlIds) {
    SCOPED_TRACE(id);
    ParameterBase& p = a.parameter(id);
    const std::string key = id;
    const float expected = (key == "Vol" || key == "Tc" || key == "TDt") ? 0.0f : 0.5f;
    if (p.isBool()) {
      EXPECT_FALSE(p.asBool());
      EXPECT_TRUE(p.isBinary());
    } else {
      EXPECT_EQ(p.asFloat(), expected);
    }
    EXPECT_TRUE(p.isStored() && p.isAutomatable() && p.isControllable());
    EXPECT_EQ(p.versionCode(), key == "A5M" ? 2008171513 : 0);
    EXPECT_EQ(p.hasFlags(ParameterBase::kModulatable), key != "A5M");
  }
  // The models hold what the parameters say.
  const auto& s = a.pair().left().settings();
  EXPECT_EQ(s.normalVolume, 0.0f);
  EXPECT_EQ(s.toneCut, 0.0f);
  EXPECT_EQ(s.tremoloDepth, 0.0f);
  EXPECT_EQ(s.treble, 0.5f);
  EXPECT_EQ(a.pair().right().settings().normalVolume, 0.0f);

  ParameterBase& stereo = a.parameter("CASSt");
  EXPECT_TRUE(stereo.isBinary());
  EXPECT_FALSE(stereo.isAutomatable());
  EXPECT_FALSE(stereo.isModulatable());
  EXPECT_FALSE(stereo.asBool());
  EXPECT_TRUE(a.audio().isAmplifier());
  EXPECT_TRUE(a.amp.isStereoSwitchable());

  struct TextCase {
    const char* id;
    float value;
    const char* text;
  };
  const TextCase texts[] = {
      {"TSp", 0.0f, "2.00 Hz"}, {"TSp", 1.0f, "7.00 Hz"}, {"Vr", 0.0f, "  0 VAC"}, {"Vr", 1.0f, "220 VAC"},
      {"Hz", 0.0f, "50 Hz"},    {"Hz", 1.0f, "60 Hz"},    {"Vol", 0.0f, "0.00"},   {"Vol", 1.0f, "10.00"},
      {"Bia", 0.25f, "2.50"},   {"A5M", 1.0f, "on"},      {"A5M", 0.0f, "off"},    {"Tb", 0.5f, "5.00"},
  };
  for (const TextCase& c : texts) EXPECT_EQ(text(a.parameter(c.id), c.value), c.text) << c.id << " " << c.value;
}

TEST(VeDorComponent, StateRoundTripsExactlyAndAStateWithoutTheAq5SwitchLoadsWithItOn) {
  Amp a;
  const float values[] = {0.11f, 0.22f, 0.33f, 0.44f, 0.55f, 0.66f, 0.77f, 1.0f, 0.123456f, 0.9f, 0.01f, 0.99f, 0.0f};
  for (size_t i = 0; i < std::size(kControlIds); ++i) a.parameter(kControlIds[i]).setValue(values[i]);
  a.parameter("CASSt").setValue(true);

  VL::GP::Document doc;
  ASSERT_TRUE(doc.create("root"));
  VL::GP::XmlNode root = doc.rootElement();
  a.amp.writeXml(root);
  const std::string xml = doc.toString();
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
  ASSERT_TRUE(a.amp.writeChunk(stream));
  const std::vector<uint8_t> chunk = stream.writtenBytes();

  auto readXml = [](Amp& into, const std::string& text) {
    VL::GP::Document d;
    ASSERT_TRUE(d.readFromString(text));
    VL::GP::XmlNode element = d.rootElement();
    ASSERT_TRUE(element.firstChildElement());
    into.amp.readXml(element);
  };
  auto expectSame = [&a](Amp& other) {
    for (const auto& p : a.audio().parameters()) {
      float mine = 0.0f, theirs = 0.0f;
      p->getValue(mine);
      other.parameter(p->id().c_str()).getValue(theirs);
      EXPECT_EQ(mine, theirs) << p->id();
    }
  };
  {
    SCOPED_TRACE("xml");
    Amp b;
    readXml(b, xml);
    expectSame(b);
    EXPECT_EQ(b.pair().right().settings().variac, a.pair().right().settings().variac);
  }
  {
    SCOPED_TRACE("chunk");
    Amp b;
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(chunk.data()), chunk.size());
    ASSERT_TRUE(b.amp.readChunk(in));
    expectSame(b);
  }
  {
    SCOPED_TRACE("chunk with an unknown parameter id");
    // "Vr" renamed "Vx": that entry is passed over, the rest loads.
    std::vector<uint8_t> renamed = chunk;
    const std::string from = "Vr";
    auto at = std::search(renamed.begin(), renamed.end(), from.begin(), from.end());
    ASSERT_NE(at, renamed.end());
    ASSERT_EQ(std::search(at + 1, renamed.end(), from.begin(), from.end()), renamed.end()) << "one place only";
    *(at + 1) = uint8_t('x');
    Amp b;
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(renamed.data()), renamed.size());
    ASSERT_TRUE(b.amp.readChunk(in));
    EXPECT_EQ(b.parameter("Vr").asFloat(), 0.5f);
    EXPECT_FLOAT_EQ(b.parameter("Sg").asFloat(), 0.9f);
    EXPECT_FLOAT_EQ(b.parameter("Bia").asFloat(), 0.99f);
    EXPECT_FALSE(b.parameter("A5M").asBool());
  }
  {
    SCOPED_TRACE("chunk with a value that is not a number");
    std::vector<uint8_t> damaged = chunk;
    const float stored = 0.123456f, nan = std::numeric_limits<float>::quiet_NaN();
    uint8_t from[4], to[4];
    std::memcpy(from, &stored, 4);
    std::memcpy(to, &nan, 4);
    auto at = std::search(damaged.begin(), damaged.end(), std::begin(from), std::end(from));
    ASSERT_NE(at, damaged.end());
    std::copy(std::begin(to), std::end(to), at);
    Amp b;
    VL::GP::MemoryStream in;
    in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(damaged.data()), damaged.size());
    ASSERT_TRUE(b.amp.readChunk(in));
    EXPECT_EQ(b.parameter("Vr").asFloat(), 0.5f) << "passed over";
    EXPECT_EQ(b.pair().left().settings().variac, 0.5f);
    EXPECT_FLOAT_EQ(b.parameter("Sg").asFloat(), 0.9f);
    EXPECT_FLOAT_EQ(b.parameter("Bia").asFloat(), 0.99f);
  }

  // The same state without the "A5M" entry: saved before the switch
  // existed, it loads with the earlier behaviour; with the entry (off) the
  // value stays.
  const size_t id = xml.find("id=\"A5M\"");
  ASSERT_NE(id, std::string::npos);
  const size_t begin = xml.rfind("<parameter ", id);
  const size_t end = xml.find("</parameter>", id) + std::string("</parameter>").size();
  const std::string withoutA5m = xml.substr(0, begin) + xml.substr(end);
  {
    Amp b;
    readXml(b, withoutA5m);
    EXPECT_TRUE(b.parameter("A5M").asBool());
    EXPECT_TRUE(b.pair().left().settings().aq5Mode && b.pair().right().settings().aq5Mode);
    EXPECT_FLOAT_EQ(b.parameter("Vr").asFloat(), 0.123456f);
  }
  {
    Amp b;
    readXml(b, xml);
    EXPECT_FALSE(b.parameter("A5M").asBool());
  }

  // An unknown parameter and a malformed one are passed over; the rest loads.
  std::string damaged = xml;
  const size_t vr = damaged.find("id=\"Vr\"");
  ASSERT_NE(vr, std::string::npos);
  damaged.replace(damaged.find("value=\"", vr), std::string("value=\"").size(), "velue=\"");
  const size_t sg = damaged.find("<parameter ", damaged.find("id=\"Sg\"") - 200);
  damaged.insert(sg, "<parameter name=\"X\" id=\"Zzz\" value=\"0.5\"><base-parameters/></parameter>");
  {
    Amp b;
    readXml(b, damaged);
    EXPECT_EQ(b.parameter("Vr").asFloat(), 0.5f) << "the malformed entry keeps the value";
    EXPECT_FLOAT_EQ(b.parameter("Sg").asFloat(), 0.9f);
    EXPECT_FLOAT_EQ(b.parameter("Bia").asFloat(), 0.99f);
    EXPECT_TRUE(b.parameter("CASSt").asBool());
  }
}

// ---------------------------------------------------------------------------
// The binding

TEST(VeDorBinding, AChangeBelowTheThresholdCallsNoSetterAndCacheOnlyStoresWithoutApplying) {
  Amp a;
  ParameterBase& volume = a.parameter("Vol");
  ASSERT_TRUE(volume.setValue(0.3f));
  // Behind the parameter's back, so that a setter call would show.
  a.pair().left().setParamNormalVolume(0.9f);
  volume.clearChangeFlags(ParameterBase::kAllChangeFlags);
  EXPECT_FALSE(volume.setValue(0.3f + 1e-21f));
  EXPECT_EQ(a.pair().left().settings().normalVolume, 0.9f) << "no setter";
  EXPECT_EQ(volume.changeFlags(), 0u);

  // Flag 0x400: the value is stored (and read back) but never applied, from
  // the editing side and from the audio thread (host automation) alike.
  struct Case {
    const char* id;
    float value;
    bool audioThread;
  };
  const Case cases[] = {{"Bs", 0.9f, false}, {"Tb", 0.1f, true}, {"Hz", 1.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ParameterBase& p = a.parameter(c.id);
    p.addFlags(ParameterBase::kCacheOnly);
    const auto before = a.pair().right().settings();
    {
      std::unique_ptr<VL::AB::AudioContextScope> audio;
      if (c.audioThread) audio = std::make_unique<VL::AB::AudioContextScope>();
      EXPECT_TRUE(p.setValue(c.value));
    }
    float stored = 0.0f;
    p.getValue(stored);
    EXPECT_EQ(stored, c.value);
    const auto after = a.pair().right().settings();
    EXPECT_EQ(after.bass, before.bass);
    EXPECT_EQ(after.treble, before.treble);
    EXPECT_EQ(after.sixtyHz, before.sixtyHz);
    EXPECT_EQ(a.pair().left().settings().bass, before.bass);
  }
}

// A stereo value stored while it may not be applied (cache only, or no DSP
// object within reach) reaches the pair when it is applied later.
TEST(VeDorStereo, AStereoValueStoredWithoutApplyingIsAppliedLater) {
  Amp a;
  ParameterBase& stereo = a.parameter("CASSt");
  stereo.addFlags(ParameterBase::kCacheOnly);
  EXPECT_TRUE(stereo.setValue(true));
  EXPECT_FALSE(a.pair().stereo());
  stereo.clearFlags(ParameterBase::kCacheOnly);
  a.audio().reapplyParameters();
  EXPECT_TRUE(a.pair().stereo());
}

TEST(VeDorBinding, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), -1.0f, 2.0f};
  auto a = makeAmp();
  a->parameter("CASSt").setValue(true);
  Tone left{220.0f, 0.5f}, right{330.0f, 0.5f};
  for (const char* id : kControlIds) {
    for (float v : bad) {
      a->parameter(id).setValue(v);
      for (int b = 0; b < 3; ++b) {
        const auto l = left.next();
        const auto r = right.next();
        a->block(l.data(), r.data());
        ASSERT_TRUE(allFinite(a->left) && allFinite(a->right)) << id << " " << v;
      }
      float read = 0.0f;
      a->parameter(id).getValue(read);
      EXPECT_TRUE(read >= 0.0f && read <= 1.0f) << id << " reads " << read << " after " << v;
    }
  }
}

// ---------------------------------------------------------------------------
// Stereo switching

TEST(VeDorStereo, TheRightOutputCrossesBetweenTheModelsOverFourteenBlocksWithoutAJump) {
  // Silence on the right input. The right model starts as an image of the
  // left one and runs on the silence: a copy of it taken at the switch, run
  // on the same silence beside it, gives its result B, and the right output
  // is g x B + (1 - g) times the left model's result while the stereo gain
  // g ramps.
  auto a = makeAmp();
  a->parameter("Vol").setValue(0.7f);
  Tone tone{196.0f, 0.4f};
  const std::array<float, kBlock> silence{};
  for (int b = 0; b < 40; ++b) {
    const auto l = tone.next();
    a->block(l.data(), silence.data());
    for (int i = 0; i < kBlock; ++i) ASSERT_EQ(a->left[i], a->right[i]) << "mono: both sides the same";
  }
  VL::DSP::OraAC30 solo;
  std::array<float, kBlock> soloLeft{}, soloRight{};
  auto soloBlock = [&] {
    soloLeft.fill(0.0f);
    soloRight.fill(0.0f);
    float* io[2] = {soloLeft.data(), soloRight.data()};
    solo.process(io, io, kBlock);
    solo.advanceBypassFade();
  };
  auto runRamp = [&](bool on) {
    int blocks = 0;
    int rampBlocks = 0;
    while (true) {
      const float g0 = a->pair().gainRamp().current[0];
      const float step = a->pair().gainRamp().increment[0];
      if (!a->pair().gainRamp().ramping && !a->pair().gainRamp().pending) break;
      if (a->pair().gainRamp().ramping) ++rampBlocks;
      ASSERT_TRUE(a->pair().right().isProcessing()) << "the right model runs while the gain moves";
      const auto l = tone.next();
      a->block(l.data(), silence.data());
      soloBlock();
      float g = g0;
      for (int i = 0; i < kBlock; ++i) {
        g += step;
        ASSERT_NEAR(a->right[i], g * soloLeft[size_t(i)] + (1.0f - g) * a->left[i], 1e-5f)
            << "block " << blocks << " frame " << i;
      }
      ++blocks;
      ASSERT_LE(blocks, 20);
    }
    EXPECT_EQ(a->pair().gainRamp().current[0], on ? 1.0f : 0.0f);
    EXPECT_EQ(rampBlocks, 14) << "20 ms at 88.2 kHz in 128-frame blocks";
  };

  a->parameter("CASSt").setValue(true);
  solo = a->pair().right();
  runRamp(true);
  for (int b = 0; b < 4; ++b) {
    const auto l = tone.next();
    a->block(l.data(), silence.data());
    soloBlock();
    for (int i = 0; i < kBlock; ++i) ASSERT_NEAR(a->right[i], soloLeft[size_t(i)], 1e-6f) << "the right model alone";
  }
  a->parameter("CASSt").setValue(false);
  runRamp(false);
  EXPECT_FALSE(a->pair().right().isProcessing()) << "stopped once its gain is 0";
  const auto l = tone.next();
  a->block(l.data(), silence.data());
  for (int i = 0; i < kBlock; ++i) ASSERT_EQ(a->left[i], a->right[i]);
}

TEST(VeDorStereo, EqualInputsGiveEqualOutputsThroughBothSwitchesAndASecondOnDoesNothing) {
  auto a = makeAmp();
  a->parameter("TDt").setValue(0.6f);
  Tone tone{110.0f, 0.6f};
  auto run = [&](int blocks) {
    for (int b = 0; b < blocks; ++b) {
      const auto x = tone.next();
      a->block(x.data(), x.data());
      for (int i = 0; i < kBlock; ++i) ASSERT_NEAR(a->left[i], a->right[i], 1e-6f) << "block " << b;
    }
  };
  run(10);
  ParameterBase& stereo = a->parameter("CASSt");
  EXPECT_TRUE(stereo.setValue(true));
  run(7);
  // Mid-ramp: switching on again changes nothing; a twin pair that never
  // saw the second switch plays the same.
  AC30AU::Pair twin = a->pair();
  stereo.clearChangeFlags(ParameterBase::kAllChangeFlags);
  EXPECT_FALSE(stereo.setValue(true));
  EXPECT_EQ(stereo.changeFlags(), 0u);
  stereo.reapplyValue();
  const auto x = tone.next();
  std::array<float, kBlock> l2 = x, r2 = x, o2{}, o3{};
  float* twinChannels[] = {l2.data(), r2.data(), o2.data(), o3.data()};
  a->process(&twin, kBlock, twinChannels);
  a->ramp(&twin);
  a->block(x.data(), x.data());
  for (int i = 0; i < kBlock; ++i) {
    ASSERT_EQ(a->left[i], l2[i]);
    ASSERT_EQ(a->right[i], r2[i]);
  }
  run(20);
  EXPECT_TRUE(stereo.setValue(false));
  run(20);
}

// ---------------------------------------------------------------------------
// Allocation

TEST(VeDorBinding, ProcessAndRampCallbacksNeverAllocate) {
  auto a = makeAmp();
  Tone tone{440.0f, 0.5f};
  std::vector<std::array<float, kBlock>> inputs(64);
  for (auto& in : inputs) in = tone.next();
  uint64_t allocations = 0;
  for (bool stereo : {false, true, false}) {
    a->parameter("CASSt").setValue(stereo);
    ampora::test::ScopedAllocationCounter counter;
    for (int b = 0; b < 20; ++b) a->block(inputs[b].data(), inputs[b + 20].data());
    allocations += counter.allocations();
  }
  EXPECT_EQ(allocations, 0u);
}

// ---------------------------------------------------------------------------
// In the rack

namespace {

using VeDorRackTest = ampora_test::RackDocumentTest;

}  // namespace

TEST_F(VeDorRackTest, AnInsertedVeDorGetsAMatchedCabinetUnlessOneFollowsAndOneUndoRemovesBoth) {
  ASSERT_TRUE(userTypes().empty());
  Component* amp = create(AC30::kTypeId);
  ASSERT_NE(dynamic_cast<AC30*>(amp), nullptr) << "the registry makes the VE Dor";
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{38000, 156000}));
  EXPECT_EQ(amp->next->typeId(), 156000u);
  EXPECT_FALSE(amp->isOff());
  // The cabinet is set up as the matched one: its number, and the volume,
  // crossfader and stereo switch at the values it starts with.
  const struct {
    const char* id;
    float value;
  } settings[] = {{"Cab", 0.0f}, {"MV", 0.7f}, {"c", 0.2f}, {"st", 1.0f}};
  for (const auto& s : settings) {
    ParameterBase* p = amp->next->audio()->findParameter(s.id);
    ASSERT_NE(p, nullptr) << s.id;
    EXPECT_FLOAT_EQ(p->asFloat(), s.value) << s.id;
  }
  EXPECT_TRUE(amp->next->isStereo());
  ASSERT_TRUE(stepBack());
  EXPECT_TRUE(userTypes().empty()) << "one undo removes the amplifier and its cabinet";
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{38000, 156000}));
  rack().clearRack();
  ASSERT_TRUE(userTypes().empty());

  // In front of a cabinet, or of a matched cabinet further on: none.
  struct Case {
    std::vector<uint32_t> chain;
    size_t before;  // the index the VE Dor goes in front of
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {{168000}, 0, {38000, 168000}},
      {{88000}, 0, {38000, 88000}},
      {{47000, 156000}, 0, {38000, 47000, 156000}},
      {{47000}, 0, {38000, 156000, 47000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.size());
    std::vector<Component*> placed;
    for (uint32_t type : c.chain) {
      placed.push_back(create(type));
      rack().appendComponent(placed.back());
    }
    Component* v = create(AC30::kTypeId);
    rack().insertComponent(v, true, placed[c.before], false, true, true, true);
    EXPECT_EQ(userTypes(), c.expected);
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(userTypes(), c.chain);
    rack().clearRack();
  }
}

TEST_F(VeDorRackTest, HostNumbersStartAt16AndEditsDuringProcessingArriveWholeAtTheNextBlock) {
  auto* amp = static_cast<AC30*>(create(AC30::kTypeId));
  AC30AU& audio = *amp->ac30Audio();
  // A load handed over before the VE Dor is processed is dropped when it
  // enters the lists: the cabinet behind it hands its own over.
  audio.setSpeakerLoad(3, &VL::DSP::speakerLoadRecords[3]);
  ASSERT_TRUE(audio.ownDsp().left().hasSpeakerLoad());
  rack().appendComponent(amp);
  auto livePair = [&audio] { return static_cast<AC30AU::Pair*>(audio.dspAddress(audio.liveDsp())); };
  ASSERT_NE(audio.liveDsp(), nullptr);
  runBlock();
  EXPECT_FALSE(livePair()->left().hasSpeakerLoad() || livePair()->right().hasSpeakerLoad());
  // A load handed over while the VE Dor plays arrives with its next block;
  // of several, the last.
  struct LoadCase {
    int32_t index;
    bool held;
  };
  bool held = false;
  for (const LoadCase& c :
       {LoadCase{5, true}, LoadCase{40, false}, LoadCase{-1, false}, LoadCase{27, false}, LoadCase{3, true}}) {
    audio.setSpeakerLoad(c.index, &VL::DSP::speakerLoadRecords[5]);
    EXPECT_EQ(livePair()->left().hasSpeakerLoad(), held) << "not before the block";
    runBlock();
    EXPECT_EQ(livePair()->left().hasSpeakerLoad(), c.held) << c.index;
    EXPECT_EQ(livePair()->right().hasSpeakerLoad(), c.held) << c.index;
    held = c.held;
  }
  audio.setSpeakerLoad(4, &VL::DSP::speakerLoadRecords[4]);
  audio.setSpeakerLoad(27, nullptr);
  runBlock();
  EXPECT_FALSE(livePair()->left().hasSpeakerLoad() || livePair()->right().hasSpeakerLoad()) << "the last wins";
  int32_t lowest = std::numeric_limits<int32_t>::max();
  for (const auto& p : audio.parameters()) {
    if (!p->isAutomatable()) continue;
    EXPECT_GE(p->automationIndex(), 16) << p->id();
    lowest = std::min(lowest, p->automationIndex());
  }
  EXPECT_EQ(lowest, audio.findParameter("Pwr")->automationIndex());
  runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr) << "processed";
  // The same value again leaves the document unmodified.
  ParameterBase& volume = *audio.findParameter("Vol");
  ASSERT_TRUE(volume.setValue(0.25f));
  db->soundDatabase()->clearModified();
  EXPECT_FALSE(volume.setValue(0.25f + 1e-21f));
  EXPECT_FALSE(db->soundDatabase()->modified());
  EXPECT_TRUE(volume.setValue(0.26f));
  EXPECT_TRUE(db->soundDatabase()->modified());

  // The audio thread runs blocks while this thread edits; after every
  // block both models of the live pair hold the same settings (the edits
  // reach them together), and after the last edit one block brings every
  // last value.
  const int torn = tornBlocksWhileEditing(
      10000,
      [&](int i) {
        // Loudspeaker loads take their own hand-off beside the parameters'.
        if (i % 100 == 0) audio.setSpeakerLoad((i / 100) % 28, &VL::DSP::speakerLoadRecords[(i / 100) % 27]);
        walkParameters(audio, {"Tb", "Bs", "Bia", "Hz", "CASSt"}, i);
      },
      [&] {
        auto* live = static_cast<AC30AU::Pair*>(audio.dspAddress(audio.liveDsp()));
        const auto& l = live->left().settings();
        const auto& r = live->right().settings();
        return l.treble != r.treble || l.bass != r.bass || l.bias != r.bias || l.sixtyHz != r.sixtyHz;
      });
  EXPECT_EQ(torn, 0);
  runBlock();
  auto* live = static_cast<AC30AU::Pair*>(audio.dspAddress(audio.liveDsp()));
  for (const auto* model : {&live->left(), &live->right()}) {
    EXPECT_EQ(model->settings().treble, audio.findParameter("Tb")->asFloat());
    EXPECT_EQ(model->settings().bass, audio.findParameter("Bs")->asFloat());
    EXPECT_EQ(model->settings().bias, audio.findParameter("Bia")->asFloat());
    EXPECT_EQ(model->settings().sixtyHz, audio.findParameter("Hz")->asBool());
  }
  EXPECT_EQ(live->stereo(), audio.findParameter("CASSt")->asBool());
}

TEST_F(VeDorRackTest, TheRackRunsTheVeDorWithoutAllocatingWhileHandedOffEditsArrive) {
  auto* amp = static_cast<AC30*>(create(AC30::kTypeId));
  rack().appendComponent(amp);
  for (int b = 0; b < 4; ++b) runBlock();
  ParameterBase& treble = *amp->audio()->findParameter("Tb");
  ParameterBase& stereo = *amp->audio()->findParameter("CASSt");
  uint64_t allocations = 0;
  for (int b = 0; b < 30; ++b) {
    treble.setValue(float(b) / 30.0f);
    if (b % 10 == 0) stereo.setValue(b % 20 == 0);
    ampora::test::ScopedAllocationCounter counter;
    runBlock(0.3f);
    allocations += counter.allocations();
  }
  EXPECT_EQ(allocations, 0u);
}

// ---------------------------------------------------------------------------
// The matched cabinet's factory preset

namespace {

constexpr uint32_t kCabinetType = 156000;

// A rack document whose matched cabinet is a gain probe with a factory
// preset "VE Dor" (gain 0.9) in its bank "Factory".
class VeDorCabinetPresetTest : public ampora_test::DocumentTest {
 protected:
  void SetUp() override {
    VL::ORA::DB::registerComponentType({kCabinetType, "Cabinets", "Rurudoz Azaruzu Rur",
                                        [] { return std::make_unique<ampora_test::GainProbe>(kCabinetType); }});
    DocumentTest::SetUp();
    ampora_test::GainProbe probe(kCabinetType);
    probe.configure();
    probe.setGain(0.9f);
    VL::GP::MemoryStream out(VL::GP::StorageMode::ReadWrite, 0, 256);
    probe.writeChunk(out);
    const std::filesystem::path folder = world.factoryPresets() / "Rurudoz Azaruzu Rur";
    std::filesystem::create_directories(folder);
    VL::ORA::VLS::ComponentRepository repository(kCabinetType, folder / "Rurudoz Azaruzu Rur Factory.vaqc",
                                                 VL::ORA::COMP::fourCharCode("kel "));
    // The component chunk as a converted preset (payload kind 2); a factory
    // pack's addition is not saved by itself.
    ASSERT_TRUE(
        repository.addComponentPresetChunk(VL::ORA::VLS::PresetModule{"VE Dor", 0, out.writtenBytes()}, "Factory"));
    ASSERT_TRUE(repository.save());
  }
  void TearDown() override {
    DocumentTest::TearDown();
    VL::ORA::DB::unregisterComponentType(kCabinetType);
  }
};

}  // namespace

TEST_F(VeDorCabinetPresetTest, TheCabinetLoadsTheAmplifiersFactoryPresetInTheInsertsUndoStep) {
  auto* amp = create(AC30::kTypeId);
  ASSERT_NE(dynamic_cast<AC30*>(static_cast<Component*>(amp)), nullptr);
  rack().appendComponent(amp);
  ASSERT_EQ(userChain().size(), 2u);
  auto* cabinet = static_cast<ampora_test::GainProbe*>(userChain()[1]);
  ASSERT_EQ(cabinet->typeId(), kCabinetType);
  EXPECT_FLOAT_EQ(cabinet->gain(), 0.9f) << "the factory preset named after the amplifier";
  EXPECT_EQ(cabinet->templateName(), "VE Dor");
  EXPECT_EQ(cabinet->templateBank(), "Factory");
  EXPECT_EQ(undo().undoName(), "append VE Dor");
  ASSERT_TRUE(stepBack());
  EXPECT_TRUE(userChain().empty()) << "one undo takes the amplifier, its cabinet and the preset";
  ASSERT_TRUE(stepForward());
  ASSERT_EQ(userChain().size(), 2u);
  EXPECT_FLOAT_EQ(static_cast<ampora_test::GainProbe*>(userChain()[1])->gain(), 0.9f);
}
