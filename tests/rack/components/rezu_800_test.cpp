#include "rack/components/rezu_800.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dsp/models/jcm.h"
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/component/value_texts.h"
#include "rack/component/versioned_stream_converter.h"
#include "rack/components/component_amp.h"
#include "rack/components/ve_dor.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/rack.h"
#include "rack/database/sound_database.h"
#include "support/quiet_rack_owner.h"
#include "support/rack_audio.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"
#include "support/lone_component.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::Lead800;
using VL::ORA::COMP::Lead800AU;
using VL::ORA::COMP::ParameterBase;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

// A Rezu 800 outside any rack, inserted as new, prepared and running: the
// test plays the audio thread and calls its callbacks itself.
struct Rezu800Audio {
  Lead800AU* operator()(Lead800& c) const { return c.lead800Audio(); }
};
class Amp : public ampora_test::LoneComponent<Lead800, Rezu800Audio, kBlock> {
 public:
  using LoneComponent::LoneComponent;
  Lead800& amp = component;
};

std::string text(ParameterBase& p, float v) { return ampora_test::valueTextOf(p, v); }

// The text of a stored parameter element removed.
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

}  // namespace

// ---------------------------------------------------------------------------
// The component

TEST(Rezu800Component, ANewRezu800HasItsRowsDefaultsTextsFlagsAndStamp) {
  Amp a;
  const std::vector<std::string> expectedOrder = {"Pwr", "CASSt", "V1", "V2",  "B",  "M",  "T",  "Pr",
                                                  "Pw",  "Var",   "Sg", "Rsp", "Bi", "Hg", "A4M"};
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
    EXPECT_TRUE(p.isStored() && p.isAutomatable() && p.isControllable() && p.hasFlags(ParameterBase::kUndoable));
    EXPECT_EQ(p.isBinary(), id == "Pw" || id == "A4M");
    EXPECT_EQ(p.hasFlags(ParameterBase::kModulatable), id != "A4M");
    EXPECT_EQ(p.versionCode(), id == "A4M" ? 1111011430 : 0);
  }
  EXPECT_EQ(a.parameter("Hg").name(), "Boost");
  EXPECT_EQ(a.parameter("A4M").name(), "AQ4 Mode");
  EXPECT_TRUE(a.audio().isAmplifier());
  EXPECT_TRUE(a.amp.isStereoSwitchable());
  EXPECT_TRUE(a.amp.hasSmallView() && a.amp.hasMidView() && a.amp.hasBigView());
  EXPECT_EQ(a.amp.typeName(), "Rezu 800");
  // Both models hold what the parameters say.
  for (const auto* m : {&a.pair().left(), &a.pair().right()}) {
    EXPECT_EQ(m->settings().preVolume, 0.5f);
    EXPECT_FALSE(m->settings().aq4Mode);
  }

  struct TextCase {
    const char* id;
    float value;
    const char* text;
  };
  const TextCase texts[] = {
      {"V1", 0.5f, "5.00"},     {"V2", 1.0f, "10.00"},    {"B", 0.0f, "0.00"},   {"Bi", 0.25f, "2.50"},
      {"Var", 0.5f, "110 VAC"}, {"Var", 1.0f, "220 VAC"}, {"Pw", 0.0f, "50 Hz"}, {"Pw", 1.0f, "60 Hz"},
      {"Hg", 1.0f, "on"},       {"A4M", 0.0f, "off"},
  };
  for (const TextCase& c : texts) EXPECT_EQ(text(a.parameter(c.id), c.value), c.text) << c.id << " " << c.value;
  // The texts are the shared ones, and VE Dor shows the same.
  VL::ORA::COMP::AC30 veDor;
  veDor.configure();
  EXPECT_EQ(veDor.audio()->findParameter("Vr")->valueText(), &VL::ORA::COMP::variacValueText);
  EXPECT_EQ(veDor.audio()->findParameter("Hz")->valueText(), &VL::ORA::COMP::mainsFrequencyValueText);
  EXPECT_EQ(veDor.audio()->findParameter("Tb")->valueText(), &VL::ORA::COMP::knobValueText);
  EXPECT_EQ(a.parameter("Var").valueText(), &VL::ORA::COMP::variacValueText);
  EXPECT_EQ(text(*veDor.audio()->findParameter("Vr"), 0.5f), "110 VAC");
}

// The "AQ4 Mode" rule, one row per stored form.
TEST(Rezu800Component, AStateSavedBeforeTheAq4SwitchLoadsWithItOnAndNoOtherStateChangesIt) {
  Amp source;
  source.parameter("Sg").setValue(0.25f);
  const std::string xml = source.xml();
  const std::vector<uint8_t> chunk = source.chunk();
  ASSERT_NE(xml.find("id=\"A4M\""), std::string::npos);

  // The whole "parameters" element taken out of the text.
  const size_t pb = xml.find("<parameters");
  const size_t pe = xml.find("</parameters>") + std::string("</parameters>").size();
  ASSERT_NE(pb, std::string::npos);
  std::string noParameters = xml.substr(0, pb) + xml.substr(pe);
  // "A4M" stored as a malformed value.
  std::string malformed = xml;
  {
    const size_t at = malformed.find("value=\"", malformed.find("id=\"A4M\""));
    malformed.replace(at, std::string("value=").size(), "velue=");
  }

  struct Case {
    const char* name;
    std::string stored;
    bool before;  // "A4M" before reading
    bool after;
  };
  const Case cases[] = {
      {"parameters without A4M", withoutParameter(xml, "A4M"), false, true},
      {"A4M stored false", xml, true, false},
      {"no parameters element", noParameters, false, false},
      {"no parameters element, on before", noParameters, true, true},
      {"A4M entry without its value", malformed, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Amp b;
    b.parameter("A4M").setValue(c.before);
    b.readXml(c.stored);
    EXPECT_EQ(b.parameter("A4M").asBool(), c.after);
    EXPECT_EQ(b.pair().left().settings().aq4Mode, c.after);
    EXPECT_EQ(b.pair().right().settings().aq4Mode, c.after);
  }
  {
    SCOPED_TRACE("a chunk without A4M leaves it");
    std::vector<uint8_t> renamed = chunk;
    const std::string from = "A4M";
    auto at = std::search(renamed.begin(), renamed.end(), from.begin(), from.end());
    ASSERT_NE(at, renamed.end());
    *(at + 2) = uint8_t('X');
    Amp b;
    b.parameter("A4M").setValue(true);
    ASSERT_TRUE(b.readChunk(renamed));
    EXPECT_TRUE(b.parameter("A4M").asBool());
    EXPECT_FLOAT_EQ(b.parameter("Sg").asFloat(), 0.25f);
  }
  {
    SCOPED_TRACE("initializeParameters turns it off again");
    Amp b;
    b.readXml(withoutParameter(xml, "A4M"));
    ASSERT_TRUE(b.parameter("A4M").asBool());
    b.audio().initializeParameters();
    EXPECT_FALSE(b.parameter("A4M").asBool());
    EXPECT_FALSE(b.pair().left().settings().aq4Mode);
  }
}

// A chunk cut at any offset fails or loads what it holds; nothing crashes
// and a value it does not reach keeps what it had.
TEST(Rezu800Component, AChunkCutAtEveryOffsetNeverCrashesAndKeepsWhatItDoesNotReach) {
  Amp source;
  source.parameter("V1").setValue(0.9f);
  source.parameter("Bi").setValue(0.1f);
  source.parameter("A4M").setValue(true);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Amp b;
    const std::vector<uint8_t> part(chunk.begin(), chunk.begin() + long(cut));
    b.readChunk(part);
    const float v1 = b.parameter("V1").asFloat(), bias = b.parameter("Bi").asFloat();
    ASSERT_TRUE(v1 == 0.5f || v1 == 0.9f) << cut;
    ASSERT_TRUE(bias == 0.5f || bias == 0.1f) << cut;
    ASSERT_TRUE(std::isfinite(b.pair().left().settings().preVolume)) << cut;
  }
  Amp whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_FLOAT_EQ(whole.parameter("V1").asFloat(), 0.9f);
  EXPECT_TRUE(whole.parameter("A4M").asBool());
}

// NaN, the infinities, -1 and 2 into every parameter: the output stays
// finite.
TEST(Rezu800Component, BadValuesIntoEveryParameterKeepTheOutputFinite) {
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

// ---------------------------------------------------------------------------
// The binding framework

// The stereo fade lasts 20 ms in whole blocks (15 at 96 kHz, 28 at
// 176 kHz) and lands exactly on 1 and on 0; setting the switch to its value
// changes nothing.
TEST(Rezu800Binding, TheStereoFadeLastsItsBlocksAndLandsExactly) {
  for (const auto& [rate, blocks] : {std::pair<float, int>{96000.0f, 15}, {176000.0f, 28}}) {
    SCOPED_TRACE(rate);
    Amp a(rate);
    EXPECT_EQ(a.pair().gainRamp().rampBlocks, blocks);
    int64_t n = 0;
    for (const bool on : {true, false}) {
      a.parameter("CASSt").setValue(on);
      int taken = 0;
      const float target = on ? 1.0f : 0.0f;
      while (a.pair().gainRamp().current[0] != target && taken < 100) {
        const auto x = tone(n, 0.2f);
        a.block(x.data(), x.data());
        ++taken;
      }
      EXPECT_EQ(taken, blocks + 1) << on;  // the step that starts it, then its blocks
      EXPECT_EQ(a.pair().gainRamp().current[0], target);
    }
    // Off again: the switch to the value it has does nothing.
    const auto before = a.pair().gainRamp();
    const bool rightRuns = a.pair().right().isProcessing();
    a.parameter("CASSt").setValue(false);
    a.parameter("CASSt").setValue(false);
    EXPECT_EQ(a.pair().gainRamp().pending, before.pending);
    EXPECT_EQ(a.pair().right().isProcessing(), rightRuns);
  }
}

// With the switch off the right model never reaches channels 0 and 1: the
// pair's outputs are those of a lone left model, bit for bit, whatever the
// right model holds.
TEST(Rezu800Binding, WithStereoOffTheRightModelNeverReachesTheOutputs) {
  Amp a;
  a.pair().right().setParamHiGain(true);
  a.pair().right().setParamMaster(1.0f);
  VL::DSP::OraJCM lone;
  ASSERT_TRUE(lone.initialize());
  lone.prepare(kRate, kBlock, 1);
  lone.activate(false);
  lone.advanceBypassFade();
  int64_t n = 0;
  for (int b = 0; b < 50; ++b) {
    const auto l = tone(n, 0.3f, 196.0f);
    std::array<float, kBlock> r{};
    for (int i = 0; i < kBlock; ++i) r[size_t(i)] = 0.5f * l[size_t(kBlock - 1 - i)];
    a.block(l.data(), r.data());
    std::array<float, kBlock> el = l, er = r;
    float* io[2] = {el.data(), er.data()};
    lone.process(io, io, kBlock);
    lone.advanceBypassFade();
    for (int i = 0; i < kBlock; ++i) {
      ASSERT_EQ(a.left[size_t(i)], el[size_t(i)]) << b << " " << i;
      ASSERT_EQ(a.right[size_t(i)], er[size_t(i)]) << b << " " << i;
    }
  }
  lone.release();
}

namespace {

// A converter for the test: values stored before version 2 were twice as
// large.
class HalvingConverter : public VL::ORA::COMP::VersionedStreamConverter<float> {
 public:
  explicit HalvingConverter(int32_t current = 2) : VersionedStreamConverter<float>("test-stream-converter", current) {}
  float fromStored(const float& value) const override { return version() < 2 ? value * 0.5f : value; }
};

}  // namespace

// A versioned converter keeps values stored in its current version and
// converts those stored by version 1 or with no version at all, in XML and
// in chunks.
TEST(Rezu800Binding, AVersionedConverterKeepsCurrentValuesAndConvertsOlderOnes) {
  auto attach = [](Amp& a, int32_t current) {
    auto* p = static_cast<VL::ORA::COMP::Parameter<float>*>(&a.parameter("Sg"));
    auto converter = std::make_unique<HalvingConverter>(current);
    p->setStreamConverter(converter.get(), false);
    return converter;
  };
  Amp writer;
  auto writerConverter = attach(writer, 2);
  writer.parameter("Sg").setValue(0.8f);
  const std::string xml = writer.xml();
  ASSERT_NE(xml.find("<test-stream-converter version=\"2\""), std::string::npos) << xml;
  const std::vector<uint8_t> chunk = writer.chunk();

  std::string version1 = xml;
  const std::string tag = "<test-stream-converter version=\"2\"";
  version1.replace(version1.find(tag), tag.size(), "<test-stream-converter version=\"1\"");
  std::string none = xml;
  {
    const size_t b = none.find("<test-stream-converter");
    none.erase(b, none.find("/>", b) + 2 - b);
  }
  std::string garbage = xml;
  garbage.replace(garbage.find(tag), tag.size(), "<test-stream-converter version=\"x\"");
  struct Case {
    const char* name;
    std::string stored;
    float expected;
  };
  const Case cases[] = {{"version 2", xml, 0.8f},
                        {"version 1", version1, 0.4f},
                        {"no element", none, 0.4f},
                        {"a version that is no number", garbage, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Amp reader;
    auto converter = attach(reader, 2);
    reader.readXml(c.stored);
    EXPECT_FLOAT_EQ(reader.parameter("Sg").asFloat(), c.expected);
  }
  {
    SCOPED_TRACE("chunk, version 2");
    Amp reader;
    auto converter = attach(reader, 2);
    ASSERT_TRUE(reader.readChunk(chunk));
    EXPECT_FLOAT_EQ(reader.parameter("Sg").asFloat(), 0.8f);
    EXPECT_EQ(converter->version(), 2);
  }
  {
    SCOPED_TRACE("chunk, version 1");
    Amp old;
    auto oldConverter = attach(old, 1);
    old.parameter("Sg").setValue(0.8f);
    const std::vector<uint8_t> oldChunk = old.chunk();
    Amp reader;
    auto converter = attach(reader, 2);
    ASSERT_TRUE(reader.readChunk(oldChunk));
    EXPECT_FLOAT_EQ(reader.parameter("Sg").asFloat(), 0.4f);
  }
}

// ---------------------------------------------------------------------------
// In the rack

namespace {

using Rezu800RackTest = ampora_test::RackDocumentTest;

}  // namespace

TEST_F(Rezu800RackTest, AppendedToAnEmptyChainItBringsItsCabinetAndOneUndoRemovesBoth) {
  ASSERT_TRUE(userTypes().empty());
  Component* amp = create(Lead800::kTypeId);
  ASSERT_NE(dynamic_cast<Lead800*>(amp), nullptr) << "the registry makes the Rezu 800";
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{56000, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 10);
  std::lock_guard<VL::PM::UndoBuffer> lock(undo());
  ASSERT_TRUE(undo().undo());
  EXPECT_TRUE(userTypes().empty());
}

// The audio thread runs blocks while this thread makes 10,000 edits: after
// every block both models hold the same settings, the last edit arrives
// whole, and the rack's blocks allocate nothing.
TEST_F(Rezu800RackTest, EditsDuringProcessingArriveWholeAndTheBlocksNeverAllocate) {
  auto* amp = static_cast<Lead800*>(create(Lead800::kTypeId));
  rack().appendComponent(amp);
  Lead800AU& audio = *amp->lead800Audio();
  for (int b = 0; b < 4; ++b) runBlock();
  ASSERT_NE(audio.liveDsp(), nullptr);
  {
    uint64_t allocations = 0;
    for (int b = 0; b < 30; ++b) {
      audio.findParameter("T")->setValue(float(b) / 30.0f);
      if (b % 10 == 0) audio.findParameter("CASSt")->setValue(b % 20 == 0);
      if (b % 15 == 0) audio.findParameter("A4M")->setValue(b % 30 == 0);
      ampora::test::ScopedAllocationCounter counter;
      runBlock(0.3f);
      allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
  }

  const int torn = tornBlocksWhileEditing(
      10000,
      [&](int i) {
        if (i % 100 == 0) audio.setSpeakerLoad((i / 100) % 28, &VL::DSP::speakerLoadRecords[(i / 100) % 27]);
        walkParameters(audio, {"T", "B", "Bi", "Hg", "A4M", "CASSt"}, i);
      },
      [&] {
        auto* live = static_cast<Lead800AU::Pair*>(audio.dspAddress(audio.liveDsp()));
        const auto& l = live->left().settings();
        const auto& r = live->right().settings();
        return l.treble != r.treble || l.bass != r.bass || l.bias != r.bias || l.hiGain != r.hiGain ||
               l.aq4Mode != r.aq4Mode;
      });
  EXPECT_EQ(torn, 0);
  runBlock();
  auto* live = static_cast<Lead800AU::Pair*>(audio.dspAddress(audio.liveDsp()));
  for (const auto* model : {&live->left(), &live->right()}) {
    EXPECT_EQ(model->settings().treble, audio.findParameter("T")->asFloat());
    EXPECT_EQ(model->settings().bass, audio.findParameter("B")->asFloat());
    EXPECT_EQ(model->settings().bias, audio.findParameter("Bi")->asFloat());
    EXPECT_EQ(model->settings().hiGain, audio.findParameter("Hg")->asBool());
    EXPECT_EQ(model->settings().aq4Mode, audio.findParameter("A4M")->asBool());
  }
  EXPECT_EQ(live->stereo(), audio.findParameter("CASSt")->asBool());
}
