// The dynamics components: rows, flags, stamps and value texts, learning
// and the threshold read-backs, the noise reduction's stored-threshold
// converter, the lamps, saved states, bad input and rack use.

#include "rack/components/dynamics.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "dsp/coefficients/noise_gate_coefficients.h"
#include "rack/component/parameter.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace VL::ORA::COMP;

constexpr float kRate = 44100.0f;
constexpr int32_t kBlock = 128;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct PedalAudio {
  template <class C>
  auto* operator()(C& c) const {
    return c.pedalAudio();
  }
};
template <class C>
using Unit = ampora_test::LoneComponent<C, PedalAudio, kBlock>;

std::string text(ParameterBase& p, float v) { return ampora_test::valueTextOf(p, v); }

std::array<float, kBlock> level(float v) {
  std::array<float, kBlock> x{};
  x.fill(v);
  return x;
}

// Replaces the value of parameter `id` in a saved XML text and drops the
// element `drop` (when given) inside it.
std::string withStoredValue(std::string xml, const std::string& id, const std::string& value,
                            const std::string& drop = std::string()) {
  const size_t at = xml.find("id=\"" + id + "\"");
  EXPECT_NE(at, std::string::npos);
  const size_t begin = xml.rfind("<parameter ", at);
  const size_t end = xml.find("</parameter>", at);
  std::string element = xml.substr(begin, end - begin);
  const size_t v = element.find("value=\"");
  element.replace(v + 7, element.find('"', v + 7) - v - 7, value);
  if (!drop.empty()) {
    const size_t d = element.find("<" + drop);
    EXPECT_NE(d, std::string::npos) << drop;
    element.erase(d, element.find("/>", d) + 2 - d);
  }
  return xml.replace(begin, end - begin, element);
}

}  // namespace

TEST(DynamicsComponents, RowsFlagsAndStamps) {
  struct Row {
    std::vector<std::string> ids;
    std::vector<std::string> notStored;
    std::vector<std::string> notAutomatable;
    int32_t stamp;
    uint32_t type;
    const char* name;
    bool big;
  };
  const auto check = [](auto& u, const Row& row) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> ids;
    for (const auto& p : u.audio().parameters()) ids.push_back(p->id());
    EXPECT_EQ(ids, row.ids);
    EXPECT_EQ(u.component.typeId(), row.type);
    EXPECT_EQ(u.component.typeName(), row.name);
    EXPECT_EQ(u.component.hasBigView(), row.big);
    EXPECT_FALSE(u.component.isStereoSwitchable());
    for (const auto& p : u.audio().parameters()) {
      SCOPED_TRACE(p->id());
      EXPECT_EQ(p->versionCode(), row.stamp);
      const bool stored = std::find(row.notStored.begin(), row.notStored.end(), p->id()) == row.notStored.end();
      const bool automatable =
          std::find(row.notAutomatable.begin(), row.notAutomatable.end(), p->id()) == row.notAutomatable.end();
      EXPECT_EQ(p->isStored(), stored);
      EXPECT_EQ(p->isAutomatable(), automatable);
      if (p->isFloat() && stored) EXPECT_EQ(p->asFloat(), 0.5f);
    }
  };
  Unit<NoiseGate> g(kRate);
  check(g, {{"Pwr", "T", "H", "A", "R", "L", "G"}, {"L", "G"}, {"G"}, 0, 19000, "Noise Gate", false});
  EXPECT_TRUE(g.parameter("L").isMetaParameter());
  EXPECT_TRUE(g.parameter("L").isBinary());
  Unit<NoiseReduction> n(kRate);
  check(n, {{"Pwr", "T", "H", "R", "L", "G"}, {"L", "G"}, {"G"}, 510051016, 67000, "Noise Reduction", true});
  EXPECT_TRUE(n.parameter("L").isMetaParameter());
  EXPECT_TRUE(n.parameter("T").hasFlags(ParameterBase::kOwnsStreamConverter));
  Unit<Limiter> l(kRate);
  check(l, {{"Pwr", "Lm", "R", "H", "L", "V"}, {"L"}, {"L"}, 0, 18000, "Limiter", false});
  Unit<VolumePedal> v(kRate);
  check(v, {{"Pwr", "Pd", "Vol", "Min", "Mid"}, {}, {}, 0, 14000, "Volume Pedal", true});
}

TEST(DynamicsComponents, ValueTextsAtZeroHalfAndOne) {
  Unit<NoiseGate> g(kRate);
  Unit<NoiseReduction> n(kRate);
  Unit<Limiter> l(kRate);
  Unit<VolumePedal> v(kRate);
  struct Case {
    ParameterBase* p;
    const char* at0;
    const char* at5;
    const char* at1;
  };
  const Case cases[] = {
      {&g.parameter("T"), "-63.0dB", "-33.0dB", " -3.0dB"},
      {&g.parameter("H"), "0.1 s", "1.7 s", "30 s"},
      {&g.parameter("A"), "  0.1ms", " 10.0ms", "1000.0ms"},
      {&g.parameter("R"), "0.001 s", "0.1 s", "10 s"},
      {&g.parameter("L"), "off", "on", "on"},
      {&n.parameter("T"), "-80.0dB", "-35.0dB", "+10.0dB"},
      {&n.parameter("H"), "0.00", "5.00", "10.00"},
      {&n.parameter("R"), " 201ms", " 800ms", "3185ms"},
      {&n.parameter("G"), "off", "on", "on"},
      {&l.parameter("Lm"), "-40.0dB", " +0.0dB", "+40.0dB"},
      {&l.parameter("R"), "0.1 s", "1 s", "10 s"},
      {&l.parameter("H"), "0.1 s", "1.7 s", "30 s"},
      {&l.parameter("V"), "-20.0dB", " +0.0dB", "+20.0dB"},
      {&v.parameter("Pd"), " 0.0 %", "50.0 %", "100.0 %"},
      {&v.parameter("Vol"), "-20.0dB", " +0.0dB", "+20.0dB"},
      {&v.parameter("Min"), "-80.0dB", "-40.0dB", " +0.0dB"},
      {&v.parameter("Mid"), " 0.0 %", "50.0 %", "100.0 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p->id());
    EXPECT_EQ(text(*c.p, 0.0f), c.at0);
    EXPECT_EQ(text(*c.p, 0.5f), c.at5);
    EXPECT_EQ(text(*c.p, 1.0f), c.at1);
  }
}

TEST(DynamicsComponents, AGateLearnReadsBackAndIsSavedWithNoReadBetween) {
  Unit<NoiseGate> u(kRate);
  ParameterBase& threshold = u.parameter("T");
  ParameterBase& learn = u.parameter("L");
  for (int b = 0; b < 4; ++b) u.block(level(0.0f).data(), level(0.0f).data());
  learn.setValue(true);
  EXPECT_TRUE(learn.asBool());
  // A crossing of power 0.0005 learns twice that: 0.001, -30 dB.
  const float a = std::sqrt(0.00025f);
  u.block(level(a).data(), level(a).data());
  for (int b = 0; b < 200; ++b) u.block(level(0.0f).data(), level(0.0f).data());
  EXPECT_FALSE(learn.asBool()) << "learning ends by itself";
  // Saved with no read between: the learnt value is stored.
  Unit<NoiseGate> back(kRate);
  back.readXml(u.xml());
  EXPECT_NEAR(back.parameter("T").asFloat(), 0.5f, 1e-4f);
  EXPECT_NEAR(threshold.asFloat(), 0.5f, 1e-4f);
  EXPECT_EQ(text(threshold, threshold.asFloat()), "-33.0dB");
  const float learnt = u.pair().coefficients().threshold;
  EXPECT_NEAR(learnt, 0.001f, 1e-8f);
  threshold.setValue(0.5f);
  EXPECT_NEAR(u.pair().coefficients().threshold, learnt, 1e-7f);
  // Near full scale the read-back stays at 1.
  learn.setValue(true);
  u.block(level(0.9f).data(), level(0.9f).data());
  for (int b = 0; b < 200; ++b) u.block(level(0.0f).data(), level(0.0f).data());
  EXPECT_EQ(threshold.asFloat(), 1.0f);
}

TEST(DynamicsComponents, ANoiseReductionLearnRaisesTheThresholdAndSavesIt) {
  Unit<NoiseReduction> u(kRate);
  ParameterBase& threshold = u.parameter("T");
  threshold.setValue(0.0f);
  u.parameter("L").setValue(true);
  EXPECT_TRUE(u.parameter("L").asBool());
  int64_t n = 0;
  for (int b = 0; b < 200; ++b) {
    const auto x = ampora_test::sineBlock<kBlock>(n, 0.01f, 440.0f, kRate);
    u.block(x.data(), x.data());
  }
  EXPECT_FALSE(u.parameter("L").asBool());
  // 12 dB above a -40 dB peak, on the -80 .. +10 dB scale: about 0.6.
  EXPECT_NEAR(threshold.asFloat(), (-40.0f + 12.0f + 80.0f) / 90.0f, 0.01f);
  Unit<NoiseReduction> back(kRate);
  back.readXml(u.xml());
  EXPECT_FLOAT_EQ(back.parameter("T").asFloat(), threshold.asFloat());
}

TEST(DynamicsComponents, TheNoiseReductionConvertsEachLegacyThresholdItReads) {
  Unit<NoiseReduction> source(kRate);
  const std::string current = source.xml();
  ASSERT_NE(current.find("threshold-stream-converter"), std::string::npos);
  ASSERT_NE(current.find("version=\"2\""), std::string::npos);
  const std::string legacyZero = withStoredValue(current, "T", "0.000000", "threshold-stream-converter");
  const std::string legacyOne = withStoredValue(current, "T", "1.000000", "threshold-stream-converter");
  const std::string newZero = withStoredValue(current, "T", "0.000000");
  Unit<NoiseReduction> u(kRate);
  ParameterBase& t = u.parameter("T");
  u.readXml(legacyZero);
  EXPECT_NEAR(t.asFloat(), 0.2222222f, 1e-6f);
  u.readXml(legacyOne);
  EXPECT_NEAR(t.asFloat(), 1.0f, 1e-6f);
  u.readXml(newZero);
  EXPECT_EQ(t.asFloat(), 0.0f);
  // A legacy state after a current one is still converted.
  u.readXml(legacyZero);
  EXPECT_NEAR(t.asFloat(), 0.2222222f, 1e-6f);
  // Another version than 1 or 2 is taken as current.
  std::string other = newZero;
  other.replace(other.find("version=\"2\""), 11, "version=\"7\"");
  u.readXml(other);
  EXPECT_EQ(t.asFloat(), 0.0f);
  // Chunks: written with version 2 and read unchanged, after a legacy read.
  t.setValue(0.0f);
  const std::vector<uint8_t> chunk = u.chunk();
  u.readXml(legacyZero);
  Unit<NoiseReduction> fromChunk(kRate);
  fromChunk.readXml(legacyZero);
  ASSERT_TRUE(fromChunk.readChunk(chunk));
  EXPECT_EQ(fromChunk.parameter("T").asFloat(), 0.0f);
}

TEST(DynamicsComponents, LampsAndLearnAreNeverStoredAndLampsReadZeroWhileOff) {
  Unit<NoiseGate> g(kRate);
  Unit<NoiseReduction> n(kRate);
  Unit<Limiter> l(kRate);
  l.parameter("Lm").setValue(0.25f);  // -20 dB
  for (int b = 0; b < 200; ++b) {
    g.block(level(0.0f).data(), level(0.0f).data());
    n.block(level(0.0f).data(), level(0.0f).data());
    l.block(level(0.5f).data(), level(0.5f).data());
  }
  EXPECT_GT(g.parameter("G").asFloat(), 0.5f);
  EXPECT_GT(n.parameter("G").asFloat(), 0.5f);
  EXPECT_EQ(l.parameter("L").asFloat(), 1.0f);
  for (const std::string& xml : {g.xml(), n.xml(), l.xml()}) {
    EXPECT_EQ(xml.find("id=\"G\""), std::string::npos);
    EXPECT_EQ(xml.find("id=\"L\""), std::string::npos);
  }
  g.audio().switchOff(false);
  n.audio().switchOff(false);
  l.audio().switchOff(false);
  EXPECT_EQ(g.parameter("G").asFloat(), 0.0f);
  EXPECT_EQ(n.parameter("G").asFloat(), 0.0f);
  EXPECT_EQ(l.parameter("L").asFloat(), 0.0f);
}

TEST(DynamicsComponents, TheLimiterAtHalfLimitsAtFullScale) {
  Unit<Limiter> u(kRate);
  int64_t n = 0;
  float peak = 0.0f;
  for (int b = 0; b < 40; ++b) {
    const auto x = ampora_test::sineBlock<kBlock>(n, 2.0f, 220.0f, kRate);
    u.block(x.data(), x.data());
    for (float y : u.left) peak = std::max(peak, std::fabs(y));
  }
  EXPECT_NEAR(peak, 1.0f, 1e-4f);
  EXPECT_EQ(u.parameter("L").asFloat(), 1.0f);
}

TEST(DynamicsComponents, BadValuesAndCutChunksKeepEveryComponentSound) {
  const float bad[] = {kNaN, kInf, -kInf, -1.0f, 2.0f};
  const auto check = [&](auto u, const char* name) {
    SCOPED_TRACE(name);
    int64_t n = 0;
    for (const auto& p : u.audio().parameters()) {
      for (const float v : bad) {
        p->setValue(v);
        const auto x = ampora_test::sineBlock<kBlock>(n, 0.5f, 220.0f, kRate);
        u.block(x.data(), x.data());
        for (int i = 0; i < kBlock; ++i)
          ASSERT_TRUE(std::isfinite(u.left[size_t(i)]) && std::isfinite(u.right[size_t(i)])) << p->id() << " " << v;
      }
    }
    // A state cut at every offset fails cleanly.
    for (const auto& p : u.audio().parameters())
      if (p->isFloat() && p->isStored()) p->setValue(0.8f);
    const std::vector<uint8_t> chunk = u.chunk();
    for (size_t cut = 0; cut < chunk.size(); ++cut) {
      decltype(u) b(kRate);
      b.readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
      const auto x = ampora_test::sineBlock<kBlock>(n, 0.5f, 220.0f, kRate);
      b.block(x.data(), x.data());
      for (float y : b.left) ASSERT_TRUE(std::isfinite(y)) << cut;
    }
  };
  check(Unit<NoiseGate>(kRate), "Noise Gate");
  check(Unit<NoiseReduction>(kRate), "Noise Reduction");
  check(Unit<Limiter>(kRate), "Limiter");
  check(Unit<VolumePedal>(kRate), "Volume Pedal");
}

TEST(DynamicsComponents, AVolumePedalSwitchedOffPassesTheSignalAtUnity) {
  Unit<VolumePedal> u(kRate);
  for (int b = 0; b < 10; ++b) u.block(level(1.0f).data(), level(1.0f).data());
  EXPECT_NEAR(u.left.back(), 0.1f, 1e-4f);  // -20 dB with every control at half
  u.audio().switchOff(true);
  for (int b = 0; b < 10; ++b) u.block(level(1.0f).data(), level(1.0f).data());
  EXPECT_EQ(u.left.back(), 1.0f);
  EXPECT_FALSE(u.pair().isProcessing());
}
