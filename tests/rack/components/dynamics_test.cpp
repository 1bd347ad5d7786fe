// The dynamics components: rows, flags, stamps and value texts, learning
// and the threshold read-backs, the noise reduction's stored-threshold
// converter, the lamps and meters, the compressors' side chains, saved
// states, bad input and rack use.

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
#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/parameter.h"
#include "rack/components/compressors.h"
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
      if (p->isFloat() && stored && row.type != 24000) {
        EXPECT_EQ(p->asFloat(), 0.5f);
      }
      if (p->isBool() && stored && p->id() != "Pwr") {
        EXPECT_FALSE(p->asBool());
      }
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
  Unit<CompPedal> stomp(kRate);
  check(stomp, {{"Pwr", "V", "S", "A", "R", "T", "C"}, {}, {}, 1102081608, 48000, "Stomp Compressor", true});
  EXPECT_TRUE(stomp.parameter("C").isBinary());
  Unit<TubeCompressor> tube(kRate);
  check(tube, {{"Pwr", "Drv", "In", "Th", "Rt", "Kn", "Dyn", "Att", "Rl", "Out", "mtr", "S"},
               {"mtr"},
               {"mtr"},
               0,
               24000,
               "Tube Compressor",
               true});
  EXPECT_FALSE(tube.parameter("S").isBinary());
  const struct {
    const char* id;
    float value;
  } tubeDefaults[] = {{"Drv", 0.5f},  {"In", 0.5f},  {"Th", 0.75f}, {"Rt", 0.675f}, {"Kn", 0.25f},
                      {"Dyn", 0.25f}, {"Att", 0.0f}, {"Rl", 0.33f}, {"Out", 0.5f}};
  for (const auto& d : tubeDefaults) EXPECT_FLOAT_EQ(tube.parameter(d.id).asFloat(), d.value) << d.id;
  Unit<FBCompLite> fast(kRate);
  check(fast, {{"Pwr", "I0", "O1", "A2", "S5", "G6"}, {"G6"}, {"G6"}, 0, 131000, "Fast Comp", true});
  EXPECT_FALSE(fast.parameter("S5").isBinary());
}

TEST(DynamicsComponents, ValueTextsAtZeroHalfAndOne) {
  Unit<NoiseGate> g(kRate);
  Unit<NoiseReduction> n(kRate);
  Unit<Limiter> l(kRate);
  Unit<VolumePedal> v(kRate);
  Unit<CompPedal> stomp(kRate);
  Unit<TubeCompressor> tube(kRate);
  Unit<FBCompLite> fast(kRate);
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
      {&stomp.parameter("V"), "-Inf dB", " +0.0dB", " +6.0dB"},
      {&stomp.parameter("S"), "0.00", "5.00", "10.00"},
      {&stomp.parameter("A"), "  1.5ms", " 12.2ms", "100.0ms"},
      {&stomp.parameter("R"), " 0.10s", " 1.41s", "20.00s"},
      {&stomp.parameter("T"), "-20.0dB", " +0.0dB", "+20.0dB"},
      {&stomp.parameter("C"), "off", "on", "on"},
      {&tube.parameter("Drv"), "-60 dB", " 0 dB", "60 dB"},
      {&tube.parameter("In"), "-48 dB", " 0 dB", "48 dB"},
      {&tube.parameter("Th"), "-60 dB", "-30 dB", " 0 dB"},
      {&tube.parameter("Rt"), "1.0 : 1", "2.0 : 1", "inf : 1"},
      {&tube.parameter("Kn"), "0.00", "5.00", "10.00"},
      {&tube.parameter("Dyn"), "0", "3", "6"},
      {&tube.parameter("mtr"), "0.00", "5.00", "10.00"},
      {&fast.parameter("I0"), "  0.0dB", " 20.0dB", " 40.0dB"},
      {&fast.parameter("O1"), "-24.0dB", "  0.0dB", "  6.0dB"},
      {&fast.parameter("A2"), "1.00", "5.50", "10.00"},
      {&fast.parameter("G6"), "off", "on", "on"},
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

TEST(DynamicsComponents, LearnOnAgainRestartsTheHalfSecondAndOffDoesNothing) {
  const auto check = [](auto u, const char* name) {
    SCOPED_TRACE(name);
    ParameterBase& learn = u.parameter("L");
    learn.setValue(true);
    for (int b = 0; b < 100; ++b) u.block(level(0.0f).data(), level(0.0f).data());
    learn.setValue(false);
    EXPECT_TRUE(learn.asBool()) << "off does not end learning";
    learn.setValue(true);
    for (int b = 0; b < 100; ++b) u.block(level(0.0f).data(), level(0.0f).data());
    EXPECT_TRUE(learn.asBool()) << "172 blocks from the second press";
    for (int b = 0; b < 80; ++b) u.block(level(0.0f).data(), level(0.0f).data());
    EXPECT_FALSE(learn.asBool());
  };
  check(Unit<NoiseGate>(kRate), "Noise Gate");
  check(Unit<NoiseReduction>(kRate), "Noise Reduction");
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
  check(Unit<CompPedal>(kRate), "Stomp Compressor");
  check(Unit<TubeCompressor>(kRate), "Tube Compressor");
  check(Unit<FBCompLite>(kRate), "Fast Comp");
}

TEST(DynamicsComponents, WithSidechainOnALoudSideChainLowersAQuietSignalAndASilentOneDoesNot) {
  // The quiet main signal's level after a second with the side chain at
  // `side` (in the component's side-chain slots).
  const auto levelWith = [](auto u, float side, const char* sideChainId) {
    u.parameter(sideChainId).setValue(true);
    int64_t n = 0;
    int64_t m = 0;
    double sum = 0.0;
    for (int b = 0; b < 400; ++b) {
      const auto x = ampora_test::sineBlock<kBlock>(n, 0.02f, 220.0f, kRate);
      const auto s = ampora_test::sineBlock<kBlock>(m, side, 150.0f, kRate);
      u.own2 = s;
      u.own3 = s;
      u.block(x.data(), x.data());
      if (b >= 300)
        for (float y : u.left) sum += double(y) * double(y);
    }
    return std::sqrt(sum / (100.0 * kBlock));
  };
  const auto check = [&](auto make, const char* id, const char* name) {
    SCOPED_TRACE(name);
    const double silent = levelWith(make(), 0.0f, id);
    const double loud = levelWith(make(), 0.9f, id);
    EXPECT_GT(silent, 0.0);
    EXPECT_LT(loud, silent * 0.7) << "a loud side chain lowers the main signal";
  };
  check([] { return Unit<CompPedal>(kRate); }, "C", "Stomp Compressor");
  check([] { return Unit<TubeCompressor>(kRate); }, "S", "Tube Compressor");
  check([] { return Unit<FBCompLite>(kRate); }, "S5", "Fast Comp");
}

TEST(DynamicsComponents, TheMetersReadTheirRestWhileOffAndAreNeverStored) {
  Unit<TubeCompressor> tube(kRate);
  Unit<FBCompLite> fast(kRate);
  tube.parameter("In").setValue(1.0f);
  fast.parameter("I0").setValue(1.0f);
  int64_t n = 0;
  for (int b = 0; b < 100; ++b) {
    const auto x = ampora_test::sineBlock<kBlock>(n, 0.5f, 220.0f, kRate);
    tube.block(x.data(), x.data());
    fast.block(x.data(), x.data());
  }
  EXPECT_LT(tube.parameter("mtr").asFloat(), 1.0f);
  EXPECT_GT(fast.parameter("G6").asFloat(), 0.0f);
  EXPECT_EQ(tube.xml().find("id=\"mtr\""), std::string::npos);
  EXPECT_EQ(fast.xml().find("id=\"G6\""), std::string::npos);
  tube.audio().switchOff(false);
  fast.audio().switchOff(false);
  EXPECT_EQ(tube.parameter("mtr").asFloat(), 1.0f);
  EXPECT_EQ(fast.parameter("G6").asFloat(), 0.0f);
}

namespace {
class DynamicsRackTest : public ampora_test::RackDocumentTest {};
}  // namespace

// The registry makes all seven; they play in the rack, come back from a
// saved rack, allocate nothing while the user moves them, and their lamps
// and meters are read while the audio thread processes (under
// ThreadSanitizer the reads are no race).
TEST_F(DynamicsRackTest, AllSevenPlaySaveAndReloadAndTheirReadOutsAreReadWhileTheyProcess) {
  const uint32_t types[] = {19000u, 67000u, 48000u, 24000u, 131000u, 18000u, 14000u};
  std::vector<Component*> made;
  for (uint32_t type : types) {
    Component* c = create(type);
    ASSERT_NE(c, nullptr) << type;
    ASSERT_NE(c->audio(), nullptr) << type;
    EXPECT_EQ(c->typeId(), type);
    rack().appendComponent(c);
    made.push_back(c);
  }
  EXPECT_NE(dynamic_cast<NoiseGate*>(made[0]), nullptr);
  EXPECT_NE(dynamic_cast<FBCompLite*>(made[4]), nullptr);
  for (int b = 0; b < 4; ++b) runBlock();
  {
    uint64_t allocations = 0;
    for (int b = 0; b < 20; ++b) {
      const float v = float(b) / 20.0f;
      made[0]->audio()->findParameter("H")->setValue(v);
      made[1]->audio()->findParameter("R")->setValue(v);
      made[2]->audio()->findParameter("S")->setValue(v);
      made[3]->audio()->findParameter("Rt")->setValue(v);
      made[4]->audio()->findParameter("A2")->setValue(v);
      made[5]->audio()->findParameter("Lm")->setValue(v);
      made[6]->audio()->findParameter("Pd")->setValue(v);
      if (b == 10) made[0]->audio()->findParameter("L")->setValue(true);
      ampora::test::ScopedAllocationCounter counter;
      runBlock(0.3f);
      allocations += counter.allocations();
    }
    EXPECT_EQ(allocations, 0u);
  }
  const std::vector<ParameterBase*> readOuts = {
      made[0]->audio()->findParameter("G"), made[1]->audio()->findParameter("G"),
      made[3]->audio()->findParameter("mtr"), made[4]->audio()->findParameter("G6"),
      made[5]->audio()->findParameter("L")};
  std::atomic<bool> stop{false};
  std::thread audioThread([&] {
    for (int b = 0; b < 300 && !stop.load(); ++b) runBlock(0.3f);
  });
  for (int i = 0; i < 500; ++i)
    for (ParameterBase* p : readOuts) {
      const float v = p->asFloat();
      ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << p->id();
    }
  stop = true;
  audioThread.join();
  // Saved and loaded back as a rack state.
  made[2]->audio()->findParameter("T")->setValue(0.8f);
  made[6]->audio()->findParameter("Min")->setValue(0.25f);
  Unit<CompPedal> stomp(kRate);
  stomp.readXml([&] {
    VL::GP::Document doc;
    EXPECT_TRUE(doc.create("root"));
    VL::GP::XmlNode root = doc.rootElement();
    made[2]->writeXml(root);
    return doc.toString();
  }());
  EXPECT_FLOAT_EQ(stomp.parameter("T").asFloat(), 0.8f);
  Unit<VolumePedal> pedal(kRate);
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 1024);
  ASSERT_TRUE(made[6]->writeChunk(stream));
  ASSERT_TRUE(pedal.readChunk(stream.writtenBytes()));
  EXPECT_FLOAT_EQ(pedal.parameter("Min").asFloat(), 0.25f);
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
