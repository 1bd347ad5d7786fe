// The "EQ Shelving", "EQ Parametric", "EQ Graphic" and "Custom EQ"
// components: rows, stamps and starting values, the value texts, the curve
// and label operations of the panels, saved states, bad input, and the
// four in the rack (allocation-free blocks, curves filled while they
// process).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "rack/component/parameter.h"
#include "rack/components/equalisers.h"
#include "support/lone_component.h"
#include "support/rack_document_test.h"
#include "tests/support/alloc_counter.h"

namespace {

using namespace VL::ORA::COMP;

constexpr int32_t kBlock = 128;

using ampora_test::PedalAudio;
template <class C>
using Unit = ampora_test::LoneComponent<C, PedalAudio, kBlock>;

template <class F>
void forEachEqualiser(F&& f) {
  f(Unit<EQ_Shelf>{}, "EQ Shelving");
  f(Unit<EQ_Param>{}, "EQ Parametric");
  f(Unit<EQ_Graphic>{}, "EQ Graphic");
  f(Unit<ToneEQ>{}, "Custom EQ");
}

}  // namespace

TEST(EqualiserComponents, RowsStampsAndStartingValues) {
  struct Row {
    std::vector<std::string> ids;
    uint32_t type;
    int32_t stamp;
    bool big;
  };
  const auto check = [](auto&& u, const Row& row, const char* name) {
    SCOPED_TRACE(name);
    std::vector<std::string> ids;
    for (const auto& p : u.audio().parameters()) ids.push_back(p->id());
    EXPECT_EQ(ids, row.ids);
    EXPECT_EQ(u.component.typeId(), row.type);
    EXPECT_EQ(u.component.typeName(), name);
    EXPECT_EQ(u.component.hasBigView(), row.big);
    EXPECT_FALSE(u.component.isStereoSwitchable());
    for (const auto& p : u.audio().parameters()) {
      SCOPED_TRACE(p->id());
      EXPECT_EQ(p->versionCode(), row.stamp);
      if (p->id() == "Pwr") continue;
      EXPECT_TRUE(p->isStored() && p->isAutomatable() && p->isModulatable() && p->isControllable() &&
                  p->hasFlags(ParameterBase::kUndoable));
      const bool corner = row.type <= 26000 && (p->id() == "F1" || p->id() == "F2");
      EXPECT_EQ(p->asFloat(), !corner ? 0.5f : (p->id() == "F1" ? 0.4f : 0.6f));
    }
  };
  check(Unit<EQ_Shelf>{}, {{"Pwr", "Vol", "F1", "G1", "F2", "G2"}, 25000, 0, true}, "EQ Shelving");
  check(Unit<EQ_Param>{}, {{"Pwr", "Vol", "F1", "G1", "Q1", "F2", "G2", "Q2"}, 26000, 0, true}, "EQ Parametric");
  check(Unit<EQ_Graphic>{},
        {{"Pwr", "V", "mi", "ma", "r", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"}, 32000, 0, false}, "EQ Graphic");
  check(Unit<ToneEQ>{}, {{"Pwr", "t", "v", "f", "s"}, 86000, 706241545, false}, "Custom EQ");
  Unit<EQ_Param> p;
  EXPECT_EQ(p.parameter("Q2").name(), "Q 2");
  EXPECT_NEAR(p.audio().ownDsp().bandFrequency(0), 317.0f, 1.0f);
  EXPECT_NEAR(p.audio().ownDsp().bandFrequency(1), 1262.0f, 3.0f);
  Unit<EQ_Shelf> s;
  EXPECT_NEAR(s.audio().ownDsp().lowFrequency(), 191.0f, 1.0f);
  EXPECT_NEAR(s.audio().ownDsp().highFrequency(), 2091.0f, 3.0f);
}

TEST(EqualiserComponents, ValueTexts) {
  Unit<EQ_Shelf> shelf;
  Unit<EQ_Param> param;
  Unit<EQ_Graphic> graphic;
  Unit<ToneEQ> tone;
  struct Case {
    std::function<std::string(const char*, float)> text;
    const char* id;
    float x;
    const char* expected;
  };
  const auto of = [](auto& u) { return [&u](const char* id, float x) { return u.text(id, x); }; };
  const std::vector<Case> cases = {
      {of(shelf), "Vol", 0.0f, "-20.0dB"}, {of(shelf), "G1", 0.5f, " +0.0dB"},  {of(shelf), "G2", 1.0f, "+20.0dB"},
      {of(param), "Vol", 1.0f, "+20.0dB"}, {of(param), "G1", 0.0f, "-20.0dB"},  {of(param), "G2", 0.5f, " +0.0dB"},
      {of(graphic), "V", 0.5f, " +0.0dB"}, {of(param), "F1", 0.0f, "  20 Hz"},  {of(param), "F2", 1.0f, "20000 Hz"},
      {of(param), "F1", 0.4f, " 317 Hz"},  {of(param), "F2", 0.6f, "1262 Hz"},  {of(shelf), "F1", 0.0f, "  40 Hz"},
      {of(shelf), "F1", 1.0f, "2000 Hz"},  {of(shelf), "F1", 0.4f, " 191 Hz"},  {of(shelf), "F2", 0.6f, "2091 Hz"},
      {of(shelf), "F2", 0.0f, " 200 Hz"},  {of(shelf), "F2", 1.0f, "10000 Hz"}, {of(param), "Q1", 0.5f, "0.50"},
      {of(graphic), "r", 0.5f, " 15.5dB"}, {of(graphic), "mi", 0.0f, "  26"},   {of(graphic), "mi", 1.0f, " 622"},
      {of(graphic), "ma", 0.0f, " 1.1k"},  {of(graphic), "ma", 1.0f, "14.9k"},  {of(graphic), "b3", 0.5f, "+0.00"},
      {of(graphic), "b8", 0.0f, "-1.00"},  {of(tone), "v", 0.5f, " 0 dB"},      {of(tone), "v", 0.75f, "+10 dB"},
      {of(tone), "v", 0.0f, "-20 dB"},     {of(tone), "f", 0.0f, "82 Hz"},      {of(tone), "f", 1.0f, "4699 Hz"},
      {of(tone), "t", 0.5f, "5.00"},       {of(tone), "s", 1.0f, "10.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text(c.id, c.x), c.expected) << c.id << " " << c.x;
  // Without a component the edit texts stay empty; the Custom EQ's "Freq"
  // leaves the text as it was.
  for (const char* id : {"Vol", "F1", "G2"}) EXPECT_EQ(ampora_test::valueTextOf(param.parameter(id), 0.3f), "") << id;
  for (const char* id : {"mi", "ma", "r", "V"}) EXPECT_EQ(ampora_test::valueTextOf(graphic.parameter(id), 0.3f), "");
  std::string kept = "kept";
  tone.parameter("f").valueText()(0.5f, kept, nullptr);
  EXPECT_EQ(kept, "kept");
}

TEST(EqualiserComponents, CurveAndLabelOperations) {
  constexpr int32_t kColumns = 800, kHeight = 116;
  std::vector<int32_t> rows(kColumns, -9);
  Unit<EQ_Graphic> g;
  EQ_GraphicAU& au = g.audio();
  EXPECT_TRUE(au.responseCurveChanged());
  au.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_FALSE(au.responseCurveChanged());
  for (int32_t r : rows) ASSERT_EQ(r, 58);
  g.parameter("b4").setValue(1.0f);
  EXPECT_TRUE(au.responseCurveChanged());
  au.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_FALSE(au.responseCurveChanged());
  EXPECT_GT(*std::max_element(rows.begin(), rows.end()), 58);
  for (int32_t r : rows) ASSERT_LE(r, 115);
  // Labels: the default bands, a change of "Min Freq" raises the flag for
  // good; no label outside 0..7.
  std::string label;
  au.bandFrequencyText(label, 0);
  const std::string lowest = label;
  au.bandFrequencyText(label, 7);
  EXPECT_EQ(label, " 4.1k");  // note 107.5
  g.parameter("mi").setValue(0.0f);
  EXPECT_TRUE(au.bandLabelsChanged());
  au.fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_TRUE(au.bandLabelsChanged());
  au.bandFrequencyText(label, 0);
  EXPECT_EQ(label, "  26");
  EXPECT_NE(label, lowest);
  for (int band : {-1, 8}) {
    au.bandFrequencyText(label, band);
    EXPECT_EQ(label, "") << band;
  }

  // The parametric and the shelving panels each ask their own binding.
  Unit<EQ_Param> p;
  Unit<EQ_Shelf> s;
  p.audio().fillResponseCurve(rows.data(), kColumns, kHeight);
  s.audio().fillResponseCurve(rows.data(), kColumns, kHeight);
  EXPECT_FALSE(p.audio().responseCurveChanged());
  EXPECT_FALSE(s.audio().responseCurveChanged());
  p.parameter("G1").setValue(1.0f);
  EXPECT_TRUE(p.audio().responseCurveChanged());
  EXPECT_FALSE(s.audio().responseCurveChanged());
  s.parameter("G2").setValue(0.0f);
  EXPECT_TRUE(s.audio().responseCurveChanged());
  std::vector<int32_t> untouched(3, 7);
  s.audio().fillResponseCurve(untouched.data(), 0, kHeight);
  EXPECT_FALSE(s.audio().responseCurveChanged());
  p.audio().fillResponseCurve(nullptr, 3, kHeight);
  p.audio().fillResponseCurve(untouched.data(), 3, 0);
  for (int32_t r : untouched) EXPECT_EQ(r, 7);
}

TEST(EqualiserComponents, SavedStatesRestoreEveryValueAndCutChunksFailCleanly) {
  const auto check = [](auto source, auto fromXml, auto fromChunk, const char* name) {
    SCOPED_TRACE(name);
    float v = 0.11f;
    for (const auto& p : source.audio().parameters())
      if (p->isFloat()) p->setValue(v += 0.07f);
    const std::vector<uint8_t> chunk = source.chunk();
    fromXml.readXml(source.xml());
    ASSERT_TRUE(fromChunk.readChunk(chunk));
    for (const auto& p : source.audio().parameters()) {
      if (!p->isFloat()) continue;
      EXPECT_FLOAT_EQ(fromXml.parameter(p->id().c_str()).asFloat(), p->asFloat()) << p->id();
      EXPECT_FLOAT_EQ(fromChunk.parameter(p->id().c_str()).asFloat(), p->asFloat()) << p->id();
    }
    for (size_t cut = 0; cut < chunk.size(); ++cut) {
      auto b = std::make_unique<std::remove_reference_t<decltype(source)>>();
      b->readChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + long(cut)));
      const auto x = std::array<float, kBlock>{};
      b->block(x.data(), x.data());
      for (float y : b->left) ASSERT_TRUE(std::isfinite(y)) << cut;
    }
  };
  check(Unit<EQ_Shelf>{}, Unit<EQ_Shelf>{}, Unit<EQ_Shelf>{}, "EQ Shelving");
  check(Unit<EQ_Param>{}, Unit<EQ_Param>{}, Unit<EQ_Param>{}, "EQ Parametric");
  check(Unit<EQ_Graphic>{}, Unit<EQ_Graphic>{}, Unit<EQ_Graphic>{}, "EQ Graphic");
  check(Unit<ToneEQ>{}, Unit<ToneEQ>{}, Unit<ToneEQ>{}, "Custom EQ");
}

TEST(EqualiserComponents, BadValuesIntoEveryParameterKeepTheOutputFinite) {
  forEachEqualiser([&](auto u, const char* name) {
    SCOPED_TRACE(name);
    u.expectFiniteUnderBadValues();
  });
}

namespace {
class EqualiserRackTest : public ampora_test::RackDocumentTest {};
}  // namespace

// The registry makes each equaliser; edits while they play allocate nothing
// in the blocks; the panels fill their curves while the audio thread
// processes (under ThreadSanitizer no race).
TEST_F(EqualiserRackTest, TheEqualisersPlayInTheRackAndDrawTheirCurvesWhileTheyProcess) {
  const std::vector<Component*> eqs = appendAll({25000u, 26000u, 32000u, 86000u});
  ASSERT_EQ(eqs.size(), 4u);
  EXPECT_NE(dynamic_cast<EQ_Shelf*>(eqs[0]), nullptr);
  EXPECT_NE(dynamic_cast<EQ_Param*>(eqs[1]), nullptr);
  EXPECT_NE(dynamic_cast<EQ_Graphic*>(eqs[2]), nullptr);
  EXPECT_NE(dynamic_cast<ToneEQ*>(eqs[3]), nullptr);
  for (int b = 0; b < 4; ++b) runBlock();
  uint64_t allocations = 0;
  for (int b = 0; b < 20; ++b) {
    eqs[0]->audio()->findParameter("G1")->setValue(float(b) / 20.0f);
    eqs[1]->audio()->findParameter("F2")->setValue(float(b) / 20.0f);
    eqs[2]->audio()->findParameter("b5")->setValue(float(b) / 20.0f);
    eqs[2]->audio()->findParameter("ma")->setValue(float(b) / 20.0f);
    eqs[3]->audio()->findParameter("s")->setValue(float(b) / 20.0f);
    ampora::test::ScopedAllocationCounter counter;
    runBlock(0.3f);
    allocations += counter.allocations();
  }
  EXPECT_EQ(allocations, 0u);

  auto* graphic = static_cast<EQ_Graphic*>(eqs[2])->pedalAudio();
  auto* param = static_cast<EQ_Param*>(eqs[1])->pedalAudio();
  std::atomic<bool> stop{false};
  std::thread audioThread([&] {
    for (int b = 0; b < 200 && !stop.load(); ++b) runBlock(0.3f);
  });
  std::vector<int32_t> rows(800);
  std::string label;
  for (int i = 0; i < 50; ++i) {
    eqs[2]->audio()->findParameter("b2")->setValue(float(i % 10) / 10.0f);
    if (graphic->responseCurveChanged()) graphic->fillResponseCurve(rows.data(), 800, 116);
    graphic->bandFrequencyText(label, i % 8);
    param->fillResponseCurve(rows.data(), 800, 116);
    for (int32_t r : rows) ASSERT_TRUE(r >= 0 && r <= 115);
  }
  stop = true;
  audioThread.join();
}
