// The "Talk Wah" component: rows and starting values, the value texts, the
// stereo switch (mono mean, a silent side silent, click-free switch-off,
// values reaching the right model), the mouth heard, saved states, bad
// input, and the wah in the rack (allocation-free automated blocks).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/components/talk_wah.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace VL::ORA::COMP;

constexpr int32_t kBlock = 128;
constexpr float kRate = 88200.0f;

using Unit = ampora_test::LoneComponent<TalkWah, ampora_test::PedalAudio, kBlock>;

}  // namespace

TEST(TalkWahComponent, RowsAndStartingValues) {
  Unit u;
  std::vector<std::string> ids;
  for (const auto& p : u.audio().parameters()) ids.push_back(p->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"Pwr", "CASSt", "M", "S", "L", "B"}));
  EXPECT_EQ(u.component.typeId(), 22000u);
  EXPECT_EQ(u.component.typeName(), "Talk Wah");
  EXPECT_TRUE(u.component.hasSmallView() && u.component.hasMidView() && u.component.hasBigView());
  EXPECT_TRUE(u.component.isStereoSwitchable());
  const char* names[] = {"Wah", "Size", "Output", "Bright"};
  for (size_t i = 0; i < 4; ++i) {
    ParameterBase& p = *u.audio().parameters()[i + 2];
    SCOPED_TRACE(p.id());
    EXPECT_EQ(p.name(), names[i]);
    EXPECT_EQ(p.versionCode(), 0);
    EXPECT_EQ(p.asFloat(), i < 3 ? 0.5f : 0.0f);
    EXPECT_TRUE(p.isStored() && p.isAutomatable() && p.isModulatable() && p.isControllable() &&
                p.hasFlags(ParameterBase::kUndoable));
  }
  EXPECT_TRUE(u.parameter("B").hasFlags(ParameterBase::kBinary));
  // The knobs reach the model as they are.
  EXPECT_EQ(u.pair().left().mouth(), 0.5f);
  EXPECT_EQ(u.pair().left().size(), 0.5f);
  EXPECT_EQ(u.pair().left().levelDb(), 15.0f);
  EXPECT_FALSE(u.pair().left().treble());
}

TEST(TalkWahComponent, ValueTexts) {
  Unit u;
  struct Case {
    const char* id;
    float x;
    const char* expected;
  };
  const Case cases[] = {
      {"M", 0.5f, "50.0 %"}, {"M", 0.0f, " 0.0 %"}, {"M", 1.0f, "100.0 %"}, {"S", 1.0f, "10.00"},
      {"S", 0.0f, "0.00"},   {"L", 0.5f, "5.00"},   {"B", 0.0f, "0.00"},    {"B", 1.0f, "10.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(u.text(c.id, c.x), c.expected) << c.id << " " << c.x;
}

// Off, a left-only input is filtered at half level onto both sides; on,
// the right side (silent input) stays silent (the right model starts as
// an image of the left one, whose tail dies away); switching off
// crossfades. Values set in mono reach the right model.
TEST(TalkWahComponent, StereoSwitch) {
  Unit u;
  u.expectStereoSwitchOnALeftOnlySine(600.0f, kRate, 1e-6f);
  u.parameter("M").setValue(0.8f);
  u.parameter("B").setValue(1.0f);
  EXPECT_EQ(u.pair().right().mouth(), 0.8f);
  EXPECT_TRUE(u.pair().right().treble());
}

// Moving the mouth is heard: the same input comes out differently at the
// first and the last vowel.
TEST(TalkWahComponent, TheMouthIsHeard) {
  Unit closed, open;
  closed.parameter("M").setValue(0.0f);
  open.parameter("M").setValue(1.0f);
  int64_t n = 0, m = 0;
  double difference = 0.0;
  for (int b = 0; b < 20; ++b) {
    const auto x = ampora_test::sineBlock<kBlock>(n, 0.3f, 700.0f, kRate);
    const auto y = ampora_test::sineBlock<kBlock>(m, 0.3f, 700.0f, kRate);
    closed.block(x.data(), x.data());
    open.block(y.data(), y.data());
    for (int32_t i = 0; i < kBlock; ++i) difference += std::fabs(closed.left[size_t(i)] - open.left[size_t(i)]);
  }
  EXPECT_GT(difference / (20.0 * kBlock), 0.01);
}

TEST(TalkWahComponent, SavedStatesRestoreEveryValueAndCutChunksFailCleanly) {
  Unit source;
  float v = 0.11f;
  for (const auto& p : source.audio().parameters())
    if (p->isFloat()) p->setValue(v += 0.17f);
  source.parameter("B").setValue(1.0f);
  source.parameter("CASSt").setValue(1.0f);
  source.expectStatesRestoreAndCutChunksFailCleanly();
  Unit restored;
  ASSERT_TRUE(restored.readChunk(source.chunk()));
  EXPECT_TRUE(restored.pair().stereo());
  EXPECT_TRUE(restored.pair().left().treble());
}

TEST(TalkWahComponent, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  Unit u;
  u.expectFiniteUnderBadValues();
}

namespace {
class TalkWahRackTest : public ampora_test::RackDocumentTest {};
}  // namespace

// The registry makes the talk wah; automating its mouth and size while it
// plays allocates nothing in the blocks.
TEST_F(TalkWahRackTest, TheTalkWahPlaysInTheRackWithoutAllocating) {
  const std::vector<Component*> made = appendAll({22000u});
  ASSERT_EQ(made.size(), 1u);
  ASSERT_NE(dynamic_cast<TalkWah*>(made[0]), nullptr);
  for (int b = 0; b < 4; ++b) runBlock();
  ComponentAudioBase* audio = made[0]->audio();
  const uint64_t allocations = allocationsWhilePlaying(40, 0.3f, [&](int b) {
    audio->findParameter("M")->setValue(float(b % 10) / 10.0f);
    audio->findParameter("S")->setValue(float(b % 7) / 7.0f);
    if (b == 20) audio->findParameter("CASSt")->setValue(1.0f);
  });
  EXPECT_EQ(allocations, 0u);
}
