// The wah components ("Wahwah", "Zid Iva", "Vere Zov"): rows and starting
// values, the value texts and version stamps, the stereo switch (mono mean,
// click-free switch-off, values reaching the right wah), the pedal heard,
// saved states, bad input, and the wahs in the rack (allocation-free
// automated blocks).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/components/wah_pedals.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace VL::ORA::COMP;

constexpr int32_t kBlock = 128;
constexpr float kRate = 88200.0f;

using Unit = ampora_test::LoneComponent<Wah, ampora_test::PedalAudio, kBlock>;
template <class C>
using UnitOf = ampora_test::LoneComponent<C, ampora_test::PedalAudio, kBlock>;

// The behaviours every wah shares run on each of them.
template <class C>
class WahPedals : public ::testing::Test {};
using WahTypes = ::testing::Types<Wah, CryBaby, VoxWahWah>;
TYPED_TEST_SUITE(WahPedals, WahTypes);

// The largest sample-to-sample step of `y` after the sample `last`.
float largestStep(float& last, const std::array<float, kBlock>& y) {
  float step = 0.0f;
  for (const float v : y) {
    step = std::max(step, std::fabs(v - last));
    last = v;
  }
  return step;
}

}  // namespace

TEST(WahComponent, RowsAndStartingValues) {
  Unit u;
  std::vector<std::string> ids;
  for (const auto& p : u.audio().parameters()) ids.push_back(p->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"Pwr", "CASSt", "Pd", "LBP", "D", "PMin", "PMid", "PMax", "RMin", "RMid",
                                           "RMax", "LMin", "LMid", "LMax"}));
  EXPECT_EQ(u.component.typeId(), 21000u);
  EXPECT_EQ(u.component.typeName(), "Wahwah");
  EXPECT_TRUE(u.component.hasSmallView() && u.component.hasMidView() && u.component.hasBigView());
  EXPECT_TRUE(u.component.isStereoSwitchable());
  EXPECT_FALSE(u.parameter("CASSt").isAutomatable() || u.parameter("CASSt").isModulatable());
  const char* names[] = {"Wah",     "Mode",    "Dry",     "Freq Min",  "Freq Mid",  "Freq Max",
                         "Res Min", "Res Mid", "Res Max", "Level Min", "Level Mid", "Level Max"};
  for (size_t i = 0; i < 12; ++i) {
    ParameterBase& p = *u.audio().parameters()[i + 2];
    SCOPED_TRACE(p.id());
    EXPECT_EQ(p.name(), names[i]);
    EXPECT_EQ(p.versionCode(), 0);
    EXPECT_EQ(p.asFloat(), 0.5f);
    EXPECT_TRUE(p.isStored() && p.isAutomatable() && p.isModulatable() && p.isControllable() &&
                p.hasFlags(ParameterBase::kUndoable));
  }
  // The knobs reach the model as they are: pedal 0.5, notes 75 .. 95.
  EXPECT_EQ(u.pair().left().pedal(), 0.5f);
  EXPECT_EQ(u.pair().left().filterMode(), 1.0f);
}

TEST(WahComponent, ValueTexts) {
  Unit u;
  struct Case {
    const char* id;
    float x;
    const char* expected;
  };
  const Case cases[] = {
      {"Pd", 0.5f, "50.0 %"},
      {"Pd", 1.0f, "100.0 %"},
      {"Pd", 0.0f, " 0.0 %"},
      {"PMin", 0.0f, "147 Hz"},
      {"PMin", 1.0f, "2637 Hz"},
      {"PMax", 0.0f, "466 Hz"},
      {"PMax", 1.0f, "8372 Hz"},
      {"PMid", 0.25f, "25.0 %"},
      {"RMin", 0.0f, "0.60"},
      {"RMax", 1.0f, "0.95"},
      {"RMid", 0.5f, "50.0 %"},
      {"LMax", 0.0f, "0.00 dB"},
      {"LMin", 1.0f, "10.00 dB"},
      {"LMid", 1.0f, "100.0 %"},
      {"LBP", 0.0f, "100% LPF /   0% BPF"},
      {"LBP", 0.25f, " 50% LPF /  50% BPF"},
      {"LBP", 0.5f, "100% BPF /   0% HPF"},
      {"LBP", 1.0f, "  0% BPF / 100% HPF"},
      {"D", 0.0f, "-Inf dB"},
      {"D", 0.5f, "-30.3dB"},
      {"D", 1.0f, " +0.0dB"},
  };
  for (const Case& c : cases) EXPECT_EQ(u.text(c.id, c.x), c.expected) << c.id << " " << c.x;
}

// The circuit wahs: "Pwr", "CASSt" and "Wah" (0.5 when new), every row
// stamped with the member's version; two views; the pedal reaches the
// model as it is.
template <class C>
void expectCircuitWahRows(uint32_t typeId, const char* name, int32_t version) {
  SCOPED_TRACE(name);
  UnitOf<C> u;
  std::vector<std::string> ids;
  for (const auto& p : u.audio().parameters()) {
    ids.push_back(p->id());
    EXPECT_EQ(p->versionCode(), version) << p->id();
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"Pwr", "CASSt", "Pd"}));
  EXPECT_EQ(u.component.typeId(), typeId);
  EXPECT_EQ(u.component.typeName(), name);
  EXPECT_TRUE(u.component.hasSmallView() && u.component.hasMidView());
  EXPECT_FALSE(u.component.hasBigView());
  EXPECT_TRUE(u.component.isStereoSwitchable());
  EXPECT_FALSE(u.parameter("CASSt").isAutomatable() || u.parameter("CASSt").isModulatable());
  ParameterBase& pd = u.parameter("Pd");
  EXPECT_EQ(pd.name(), "Wah");
  EXPECT_EQ(pd.asFloat(), 0.5f);
  EXPECT_TRUE(pd.isStored() && pd.isAutomatable() && pd.isModulatable() && pd.isControllable() &&
              pd.hasFlags(ParameterBase::kUndoable));
  EXPECT_EQ(u.pair().left().pedal(), 0.5f);
  for (const auto& [x, text] : {std::pair{0.5f, "50.0 %"}, std::pair{1.0f, "100.0 %"}, std::pair{0.0f, " 0.0 %"}})
    EXPECT_EQ(u.text("Pd", x), text) << x;
}

TEST(CircuitWahComponent, RowsVersionsAndTexts) {
  expectCircuitWahRows<CryBaby>(71000u, "Zid Iva", 510051008);
  expectCircuitWahRows<VoxWahWah>(72000u, "Vere Zov", 511051018);
}

// Off, a left-only input is filtered at half level onto both sides; on,
// the right side (silent input) stays silent. Switching off while a
// left-only sine plays crossfades: no step is larger than a steady run's.
// Values set in mono reach the right wah.
TYPED_TEST(WahPedals, StereoSwitch) {
  using Unit = UnitOf<TypeParam>;
  Unit mono, half;
  int64_t n = 0, m = 0;
  const std::array<float, kBlock> silent{};
  for (int b = 0; b < 20; ++b) {
    const std::array<float, kBlock> x = ampora_test::sineBlock<kBlock>(n, 0.4f, 600.0f, kRate);
    const std::array<float, kBlock> h = ampora_test::sineBlock<kBlock>(m, 0.2f, 600.0f, kRate);
    mono.block(x.data(), silent.data());
    half.block(h.data(), h.data());
    EXPECT_EQ(mono.left, mono.right);
    for (int32_t i = 0; i < kBlock; ++i) ASSERT_NEAR(mono.left[size_t(i)], half.left[size_t(i)], 1e-6f);
  }

  mono.parameter("Pd").setValue(0.8f);
  EXPECT_EQ(mono.pair().right().pedal(), 0.8f);
  if constexpr (std::is_same_v<TypeParam, Wah>) {
    mono.parameter("LBP").setValue(0.9f);
    EXPECT_FLOAT_EQ(mono.pair().right().filterMode(), 1.8f);
  }

  Unit u;
  u.parameter("CASSt").setValue(1.0f);
  n = 0;
  float lastLeft = 0.0f, lastRight = 0.0f, steady = 0.0f;
  for (int b = 0; b < 60; ++b) {
    const std::array<float, kBlock> x = ampora_test::sineBlock<kBlock>(n, 0.4f, 600.0f, kRate);
    u.block(x.data(), silent.data());
    const float s = largestStep(lastLeft, u.left);
    largestStep(lastRight, u.right);
    if (b >= 40) steady = std::max(steady, s);
    if (b >= 40)
      for (const float y : u.right) ASSERT_LT(std::fabs(y), 1e-6f);
  }
  ASSERT_GT(steady, 0.0f);
  u.parameter("CASSt").setValue(0.0f);
  for (int b = 0; b < 40; ++b) {
    const std::array<float, kBlock> x = ampora_test::sineBlock<kBlock>(n, 0.4f, 600.0f, kRate);
    u.block(x.data(), silent.data());
    EXPECT_LE(largestStep(lastLeft, u.left), steady * 1.05f) << b;
    EXPECT_LE(largestStep(lastRight, u.right), steady * 1.05f) << b;
  }
  EXPECT_FALSE(u.pair().right().isProcessing());
  EXPECT_EQ(u.left, u.right);
}

// Moving the pedal is heard: the same input comes out differently at heel
// and toe.
TYPED_TEST(WahPedals, ThePedalIsHeard) {
  UnitOf<TypeParam> heel, toe;
  heel.parameter("Pd").setValue(0.0f);
  toe.parameter("Pd").setValue(1.0f);
  int64_t n = 0, m = 0;
  double difference = 0.0;
  for (int b = 0; b < 20; ++b) {
    const auto x = ampora_test::sineBlock<kBlock>(n, 0.3f, 2000.0f, kRate);
    const auto y = ampora_test::sineBlock<kBlock>(m, 0.3f, 2000.0f, kRate);
    heel.block(x.data(), x.data());
    toe.block(y.data(), y.data());
    for (int32_t i = 0; i < kBlock; ++i) difference += std::fabs(heel.left[size_t(i)] - toe.left[size_t(i)]);
  }
  EXPECT_GT(difference / (20.0 * kBlock), 0.01);
}

TYPED_TEST(WahPedals, SavedStatesRestoreEveryValueAndCutChunksFailCleanly) {
  using Unit = UnitOf<TypeParam>;
  Unit source, fromXml, fromChunk;
  float v = 0.11f;
  for (const auto& p : source.audio().parameters())
    if (p->isFloat()) p->setValue(v += 0.06f);
  source.parameter("CASSt").setValue(1.0f);
  const std::vector<uint8_t> chunk = source.chunk();
  fromXml.readXml(source.xml());
  ASSERT_TRUE(fromChunk.readChunk(chunk));
  for (const auto& p : source.audio().parameters()) {
    EXPECT_FLOAT_EQ(fromXml.parameter(p->id().c_str()).asFloat(), p->asFloat()) << p->id();
    EXPECT_FLOAT_EQ(fromChunk.parameter(p->id().c_str()).asFloat(), p->asFloat()) << p->id();
  }
  EXPECT_TRUE(fromChunk.pair().stereo());
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    auto b = std::make_unique<Unit>();
    b->readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
    const std::array<float, kBlock> x{};
    b->block(x.data(), x.data());
    for (float y : b->left) ASSERT_TRUE(std::isfinite(y)) << cut;
  }
}

TYPED_TEST(WahPedals, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  UnitOf<TypeParam> u;
  u.expectFiniteUnderBadValues();
}

namespace {
class WahRackTest : public ampora_test::RackDocumentTest {};
}  // namespace

// The registry makes the wahs; automating their pedals (and the Wahwah's
// blend) while they play allocates nothing in the blocks.
TEST_F(WahRackTest, TheWahsPlayInTheRackWithoutAllocating) {
  const std::vector<Component*> made = appendAll({21000u, 71000u, 72000u});
  ASSERT_EQ(made.size(), 3u);
  ASSERT_NE(dynamic_cast<Wah*>(made[0]), nullptr);
  ASSERT_NE(dynamic_cast<CryBaby*>(made[1]), nullptr);
  ASSERT_NE(dynamic_cast<VoxWahWah*>(made[2]), nullptr);
  for (int b = 0; b < 4; ++b) runBlock();
  const uint64_t allocations = allocationsWhilePlaying(40, 0.3f, [&](int b) {
    for (Component* c : made) {
      c->audio()->findParameter("Pd")->setValue(float(b % 10) / 10.0f);
      if (b == 20) c->audio()->findParameter("CASSt")->setValue(1.0f);
    }
    made[0]->audio()->findParameter("LBP")->setValue(float(b % 7) / 7.0f);
  });
  EXPECT_EQ(allocations, 0u);
}
