// "Zidi Duz": the clean combo with its built-in vibrato/chorus as a rack
// component.
#include "rack/components/zidi_duz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/database/rack.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"

namespace {

using VL::ORA::COMP::Component;
using VL::ORA::COMP::JazzAmp;
using VL::ORA::COMP::JazzAmpAU;
using VL::ORA::COMP::ParameterBase;

constexpr float kRate = 88200.0f;
constexpr int32_t kBlock = 128;

struct AudioOf {
  JazzAmpAU* operator()(JazzAmp& c) const { return c.jazzAmpAudio(); }
};
using Amp = ampora_test::LoneComponent<JazzAmp, AudioOf, kBlock>;

// The largest step between neighbouring output samples over `blocks`
// blocks of a 220 Hz sine, calling `edit(b)` before block b.
template <class Edit>
float largestStep(Amp& a, int blocks, Edit&& edit) {
  int64_t n = 0;
  float last[2] = {0.0f, 0.0f};
  float largest = 0.0f;
  for (int b = 0; b < blocks; ++b) {
    edit(b);
    const std::array<float, kBlock> in = ampora_test::sineBlock<kBlock>(n, 0.3f, 220.0f, kRate);
    a.block(in.data(), in.data());
    for (int i = 0; i < kBlock; ++i) {
      if (b > 0 || i > 0) {
        largest = std::max(largest, std::fabs(a.left[size_t(i)] - last[0]));
        largest = std::max(largest, std::fabs(a.right[size_t(i)] - last[1]));
      }
      last[0] = a.left[size_t(i)];
      last[1] = a.right[size_t(i)];
    }
  }
  return largest;
}

class ZidiDuzInRack : public ampora_test::RackDocumentTest {};

}  // namespace

TEST(ZidiDuzComponent, RowsDefaultsTextsAndVersionCodes) {
  Amp a;
  const std::vector<std::string> expected = {"Pwr", "CASSt", "V", "a", "M", "T", "B", "R", "d", "em"};
  std::vector<std::string> order;
  for (const auto& p : a.audio().parameters()) order.push_back(p->id());
  EXPECT_EQ(order, expected);
  for (const auto& p : a.audio().parameters()) EXPECT_EQ(p->versionCode(), 502171343) << p->id();
  EXPECT_EQ(a.component.typeName(), "Zidi Duz");
  EXPECT_TRUE(a.audio().isAmplifier());
  ParameterBase& mode = a.parameter("em");
  EXPECT_EQ(mode.asInt(), 1);
  EXPECT_EQ(a.text("em", mode.normalizedValue()), "Off");
  EXPECT_FALSE(mode.isBinary());
  EXPECT_FALSE(a.pair().left().effectEnabled());
  struct Row {
    const char* id;
    float value;
    const char* text;
  };
  const Row rows[] = {{"em", 0.0f, "Vibrato"}, {"em", 0.5f, "Off"},    {"em", 1.0f, "Chorus"}, {"R", 0.0f, "3.2 Hz"},
                      {"R", 0.5f, "6.1 Hz"},   {"R", 1.0f, "11.6 Hz"}, {"V", 1.0f, "10.00"},   {"B", 1.0f, "on"}};
  for (const Row& r : rows) EXPECT_EQ(a.text(r.id, r.value), r.text) << r.id << " " << r.value;
  mode.setValue(0);
  EXPECT_TRUE(a.pair().left().member().vibratoMode());
  EXPECT_TRUE(a.pair().left().effectEnabled());
  mode.setValue(2);
  EXPECT_FALSE(a.pair().right().member().vibratoMode());
}

TEST(ZidiDuzComponent, ChunksRoundTripClampFxModeAndCutChunksFailCleanly) {
  Amp source;
  source.parameter("em").setValue(2);
  source.parameter("V").setValue(0.8f);
  const std::vector<uint8_t> chunk = source.chunk();
  for (size_t cut = 0; cut < chunk.size(); ++cut) {
    Amp b;
    b.readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
    const float v = b.parameter("V").asFloat();
    ASSERT_TRUE(v == 0.5f || v == 0.8f) << cut;
  }
  Amp whole;
  ASSERT_TRUE(whole.readChunk(chunk));
  EXPECT_EQ(whole.parameter("em").asInt(), 2);
  // A stored FX Mode outside 0..2 is clamped.
  std::string xml = source.xml();
  for (const char* stored : {"7.000000", "-4.000000"}) {
    std::string changed = xml;
    const size_t at = changed.find("id=\"em\"");
    ASSERT_NE(at, std::string::npos);
    const size_t value = changed.find("value=\"", at) + 7;
    changed.replace(value, changed.find('"', value) - value, stored);
    Amp b;
    b.readXml(changed);
    const int32_t m = b.parameter("em").asInt();
    EXPECT_TRUE(m >= 0 && m <= 2) << stored << " " << m;
  }
}

TEST(ZidiDuzComponent, StereoSwitchesWithTheChorusOnMakeNoStep) {
  Amp still;
  still.parameter("em").setValue(2);
  const float plain = largestStep(still, 120, [](int) {});
  Amp a;
  a.parameter("em").setValue(2);
  const float switched = largestStep(a, 120, [&](int b) {
    if (b == 30) a.parameter("CASSt").setValue(true);
    if (b == 80) a.parameter("CASSt").setValue(false);
  });
  EXPECT_LE(switched, plain * 1.05f);
  EXPECT_GT(plain, 0.0f);
}

TEST(ZidiDuzComponent, FxModeOffWithStereoOnKeepsTheRightMemberUntilItsFadeEnds) {
  Amp a;
  a.parameter("em").setValue(2);
  a.parameter("CASSt").setValue(true);
  for (int b = 0; b < 20; ++b) a.block(0.1f);
  ASSERT_TRUE(a.pair().right().member().isProcessing());
  a.parameter("em").setValue(1);
  a.block(0.1f);
  EXPECT_TRUE(a.pair().right().isProcessing());
  EXPECT_TRUE(a.pair().right().member().isProcessing()) << "fading";
  for (int b = 0; b < 40; ++b) a.block(0.1f);
  EXPECT_FALSE(a.pair().right().member().isProcessing());
  EXPECT_FALSE(a.pair().left().member().isProcessing());
  for (int b = 0; b < 4; ++b) a.block(0.1f);
  EXPECT_EQ(a.left[10], a.right[10]) << "mono input, no member: both sides equal";
}

TEST_F(ZidiDuzInRack, AppendedToAnEmptyChainItBringsItsCabinetAndPlaysWithoutAllocating) {
  Component* amp = create(JazzAmp::kTypeId);
  ASSERT_NE(dynamic_cast<JazzAmp*>(amp), nullptr);
  rack().appendComponent(amp);
  EXPECT_EQ(userTypes(), (std::vector<uint32_t>{JazzAmp::kTypeId, 156000}));
  ParameterBase* cab = amp->next->audio()->findParameter("Cab");
  ASSERT_NE(cab, nullptr);
  EXPECT_EQ(cab->asInt(), 8);
  runBlock();
  ParameterBase& mode = *amp->audio()->findParameter("em");
  ParameterBase& stereo = *amp->audio()->findParameter("CASSt");
  const auto edit = [&](int i) {
    mode.setValue(i % 3);
    stereo.setValue(i % 4 < 2);
  };
  EXPECT_EQ(allocationsWhilePlaying(24, 0.2f, edit), 0u);
  editWhilePlaying(200, 0.2f, edit);
}
