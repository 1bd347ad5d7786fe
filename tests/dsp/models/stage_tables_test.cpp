#include "dsp/models/shared/stage_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "dsp/models/shared/stage_lookup.h"
#include "support/temp_folder.h"

using namespace VL::DSP::WaveShapingTables;

namespace {

// The curve interpolated at table position x (inside the table).
double interpolate(const TableBase& table, double x) {
  const double* c = table.curve();
  const int i = std::min(int(x), int(kStagePoints) - 2);
  return c[i] + (x - i) * (c[i + 1] - c[i]);
}

struct StageCase {
  const char* name;
  const TableBase& table;
  double zeroPosition;    // where the model expects a zero input
  double operatingPoint;  // the curve there, NaN where not given
};

std::vector<StageCase> ac30Stages() {
  const AC30StageTables& t = ac30StageTables();
  const double none = std::numeric_limits<double>::quiet_NaN();
  return {
      {"AC30IntoA1a", t.intoA1a, 134.45, 0.608902}, {"AC30A1atoK2a", t.a1aToK2a, 106.34, 0.604886},
      {"AC30MixtoA5B", t.mixToA5B, 125.44, none},   {"AC30MixtoA5A", t.mixToA5A, 128.0, none},
      {"AC30G89toI89", t.g89ToI89, 118.02, none},
  };
}

TEST(StageTablesTest, TheAC30TablesPutAZeroInputWhereTheModelExpectsIt) {
  for (const StageCase& c : ac30Stages()) {
    SCOPED_TRACE(c.name);
    const TableBase& table = c.table;
    EXPECT_EQ(table.pointCount(), 256u);
    const double zero = double(table.indexOffset()) + double(table.fractionOffset());
    EXPECT_NEAR(zero, c.zeroPosition, 0.01);
    EXPECT_GE(table.fractionOffset(), -0.5f);
    EXPECT_LE(table.fractionOffset(), 0.5f);
    EXPECT_TRUE(table.operatingPointSettled());
    EXPECT_LE(table.searchSteps(), 4u);
    if (!std::isnan(c.operatingPoint)) {
      // The anchor of the curve and the operating point the search finds.
      EXPECT_NEAR(interpolate(table, c.zeroPosition), c.operatingPoint, 1e-4);
      EXPECT_NEAR(table.operatingPoint(), c.operatingPoint, 1e-4);
    }
  }
  // Without feedback the operating point is the curve at the zero input.
  const AC30StageTables& t = ac30StageTables();
  EXPECT_NEAR(t.mixToA5B.operatingPoint(), interpolate(t.mixToA5B, 125.44), 1e-6);
  EXPECT_NEAR(t.mixToA5A.operatingPoint(), interpolate(t.mixToA5A, 128.0), 1e-6);
  EXPECT_EQ(t.g89ToI89.operatingPoint(), 0.0f);
}

TEST(StageTablesTest, TheCurvesHaveTheShapesOfTheirStages) {
  const AC30StageTables& t = ac30StageTables();
  const double* input = t.intoA1a.curve();
  EXPECT_EQ(input[0], 0.849077);
  EXPECT_EQ(input[255], 0.260216);
  EXPECT_EQ(input[0], input[1]);
  EXPECT_EQ(input[254], input[255]);

  const double* power = t.g89ToI89.curve();
  EXPECT_EQ(power[0], 0.0);
  EXPECT_EQ(power[255], 0.8);

  // Direction of each curve (1 rising, -1 falling), never turning back,
  // and every point a normalised voltage or current in 0..1.
  const struct {
    const TableBase& table;
    int direction;
  } shapes[] = {{t.intoA1a, -1},
                {t.a1aToK2a, -1},
                {t.mixToA5B, 1},
                {t.mixToA5A, -1},
                {t.g89ToI89, 1},
                // The bass head's gain stages fall.
                {svtStageTables().input, -1},
                {svtStageTables().second, -1},
                {svtStageTables().third, -1}};
  for (const auto& s : shapes) {
    const double* c = s.table.curve();
    EXPECT_GT(s.direction * (c[255] - c[0]), 0.1);
    for (int i = 0; i < 256; ++i) {
      ASSERT_GE(c[i], 0.0) << i;
      ASSERT_LE(c[i], 1.0) << i;
      if (i > 0) {
        ASSERT_GE(s.direction * (c[i] - c[i - 1]), 0.0) << i;
      }
    }
  }
}

// The modified lead head's six curves: the gain stages and the inverting
// splitter side fall, the following side rises and folds back at its top,
// the power curve starts at exactly 0 and still rises at its top; every
// searched stage is silent at a zero input, and the power valves rest
// inside the table above cut-off at the default supply and bias.
TEST(StageTablesTest, TheJumpCurvesHaveTheShapesOfTheirStages) {
  const JumpStageTables& t = jumpStageTables();
  const struct {
    const TableBase& table;
    int direction;
  } falling[] = {{t.boost, -1}, {t.stage1, -1}, {t.stage2, -1}, {t.splitterN, -1}, {t.power, 1}};
  for (const auto& f : falling) {
    const double* c = f.table.curve();
    EXPECT_GT(f.direction * (c[255] - c[0]), 0.1);
    for (int i = 1; i < 256; ++i) ASSERT_GE(f.direction * (c[i] - c[i - 1]), 0.0) << i;
  }
  const double* p = t.splitterP.curve();
  double peak = p[0];
  for (int i = 0; i < 256; ++i) peak = std::max(peak, p[i]);
  EXPECT_GT(p[200], p[0]);
  EXPECT_LT(p[255], peak) << "folds back at its top";
  EXPECT_EQ(t.power.curve()[0], 0.0);
  EXPECT_GT(t.power.curve()[255], t.power.curve()[254]);
  for (const TableBase* table : {static_cast<const TableBase*>(&t.boost), static_cast<const TableBase*>(&t.stage1),
                                 static_cast<const TableBase*>(&t.stage2), static_cast<const TableBase*>(&t.splitterP),
                                 static_cast<const TableBase*>(&t.splitterN)})
    EXPECT_NEAR(StageLookup::of(*table).evaluate(0.0f), 0.0f, 2e-7f);
  EXPECT_GT(t.boost.feedbackGain(), 0.0f) << "the cathode feedback amount the model's Nd holds";
  const StageLookup power = StageLookup::of(t.power);
  const float rest = jumpPowerRestOffset(power.scale, JumpRest::kSupply, 1.0f) + power.fraction;
  EXPECT_GT(rest - power.lower, 60.0f);
  EXPECT_LT(rest, power.upper);
  EXPECT_GT(power.at(rest), 0.0f);
}

TEST(StageTablesTest, AStageIsSilentAtRestAndFollowsItsEndSlopesBeyondTheTable) {
  const AC30StageTables& t = ac30StageTables();
  // Searched stages give 0 for a zero input (and no feedback yet) up to
  // single-precision rounding.
  for (const TableBase* table :
       {static_cast<const TableBase*>(&t.intoA1a), static_cast<const TableBase*>(&t.a1aToK2a),
        static_cast<const TableBase*>(&t.mixToA5B), static_cast<const TableBase*>(&t.mixToA5A)}) {
    EXPECT_NEAR(StageLookup::of(*table).evaluate(0.0f), 0.0f, 2e-7f);
  }

  // Both ends of the input stage are flat: any input beyond them gives the
  // end value.
  const StageLookup input = StageLookup::of(t.intoA1a);
  const float t0 = t.intoA1a.operatingPoint();
  for (float x : {-1.0f, -10.0f, -1e6f, -1e30f}) EXPECT_FLOAT_EQ(input.evaluate(x), float(0.849077 - double(t0))) << x;
  for (float x : {1.0f, 10.0f, 1e6f, 1e30f}) EXPECT_FLOAT_EQ(input.evaluate(x), float(0.260216 - double(t0))) << x;

  // The power stage is cut off (0) below and keeps rising along its last
  // segment above.
  const StageLookup power = StageLookup::of(t.g89ToI89);
  const float* v = t.g89ToI89.values();
  EXPECT_EQ(power.evaluate(-1.0f), 0.0f);
  EXPECT_EQ(power.evaluate(-1e30f), 0.0f);
  const float top = 255.0f - float(t.g89ToI89.indexOffset());
  for (float beyond : {1.0f, 10.0f, 300.0f})
    EXPECT_NEAR(power.at(top + beyond), v[2 * 255] + v[2 * 255 + 1] * beyond, 1e-5f * (1.0f + beyond)) << beyond;
  EXPECT_EQ(v[2 * 255 + 1], v[2 * 254 + 1]);

  // Not a number: a defined index, no read outside the table.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(input.evaluate(nan)));
  EXPECT_TRUE(std::isnan(power.at(nan)));
}

TEST(StageTablesTest, WithoutTheSearchTheRawCurveIsStored) {
  // The power stage as the model builds it, and the input stage built with
  // the search off: the values are the raw curve and a zero input gives
  // the curve at its position, not 0.
  AC30IntoA1a raw;
  raw.setInputRange(false, kAC30IntoA1aRange.zeroPosition, kAC30IntoA1aRange.gain, kAC30IntoA1aRange.feedback, true);
  for (const TableBase* table :
       {static_cast<const TableBase*>(&ac30StageTables().g89ToI89), static_cast<const TableBase*>(&raw)}) {
    EXPECT_EQ(table->operatingPoint(), 0.0f);
    EXPECT_EQ(table->searchSteps(), 0u);
    const double* c = table->curve();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table->values()[2 * i], float(c[i])) << i;
    const double zero = double(table->indexOffset()) + double(table->fractionOffset());
    EXPECT_NEAR(StageLookup::of(*table).evaluate(0.0f), interpolate(*table, zero), 1e-6);
  }
}

TEST(StageTablesTest, ThePowerStageRestsAtTheResetSeeds) {
  const TableBase& table = ac30StageTables().g89ToI89;
  const StageLookup power = StageLookup::of(table);
  const float v0 = AC30PowerRest::kSupply;
  const float cathodeCurrent = AC30PowerRest::kCathodeCurrent * v0;
  const float reservoir = AC30PowerRest::kReservoir * v0;
  const float grid = -AC30PowerRest::kBias * cathodeCurrent;
  const float position =
      ac30PowerTablePosition(grid, AC30PowerRest::kChokeNode * v0, reservoir, power.scale, power.fraction);
  EXPECT_NEAR(double(table.indexOffset()) + position, 138.40, 0.01);
  const float current = power.at(position);
  EXPECT_NEAR(current, 0.2750f, 1e-4f);
  // Push and pull each draw the curve times the reservoir; their sum is
  // the seeded cathode current.
  EXPECT_NEAR(2.0f * current * reservoir, cathodeCurrent, 1e-4f * cathodeCurrent);
}

TEST(StageTablesTest, TheSetIsBuiltOnceAndSharedByEveryCaller) {
  std::vector<const AC30StageTables*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &ac30StageTables(); });
  for (std::thread& thread : threads) thread.join();
  for (const AC30StageTables* tables : seen) EXPECT_EQ(tables, &ac30StageTables());
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(StageTablesTest, TheGeneratorWritesTheSameBytesOnEveryRun) {
  ampora_test::TempFolder folder("stagecurves");
  const std::filesystem::path first = folder.path() / "first.cpp";
  const std::filesystem::path second = folder.path() / "second.cpp";
  for (const std::filesystem::path& out : {first, second}) {
    const std::string command = std::string("\"") + AMPORA_STAGECURVES + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  const std::string written = readFile(first);
  EXPECT_GT(written.size(), 5u * 256u * 10u);
  EXPECT_EQ(written, readFile(second));
  // The build compiled the same curves.
  EXPECT_EQ(written, readFile(AMPORA_STAGE_CURVES_SOURCE));
  EXPECT_FALSE(std::filesystem::exists(first.string() + ".tmp"));
}

}  // namespace

// The "Zedazi" set: three falling gain triodes whose cathode feedback found
// an operating point, a splitter whose P output rises and N output falls,
// both balanced where a zero input lands, and the shared power curve cut
// off below this head's resting bias and rising to 1.
TEST(StageTablesTest, TheZedaziTablesHaveTheirShapesAndRestSilent) {
  const OrangeStageTables& t = orangeStageTables();
  const struct {
    const TableBase& table;
    int direction;
  } shapes[] = {{t.stage1, -1}, {t.stage2, -1}, {t.stage3, -1}, {t.splitterP, 1}, {t.splitterN, -1}, {t.power, 1}};
  for (const auto& s : shapes) {
    const double* c = s.table.curve();
    EXPECT_GT(s.direction * (c[255] - c[0]), 0.1);
    for (int i = 1; i < 256; ++i) ASSERT_GE(s.direction * (c[i] - c[i - 1]), 0.0) << i;
    if (&s.table != &t.power) {
      EXPECT_TRUE(s.table.operatingPointSettled());
      EXPECT_NEAR(StageLookup::of(s.table).evaluate(0.0f), 0.0f, 2e-7f);
    }
  }
  EXPECT_NEAR(float(t.splitterP.indexOffset()) + t.splitterP.fractionOffset(), 0.358f * 256.0f, 1e-3f);
  EXPECT_NEAR(float(t.splitterN.indexOffset()) + t.splitterN.fractionOffset(), 0.208f * 256.0f, 1e-3f);
  EXPECT_NEAR(float(t.power.indexOffset()) + t.power.fractionOffset(), 1.132f * 256.0f, 1e-3f);
  // The gain triodes' feedback pulls their zero inputs below the positions
  // their ranges name (the second's lands back inside the table).
  EXPECT_LT(float(t.stage2.indexOffset()), 255.0f);
  EXPECT_GT(t.stage2.operatingPoint(), 0.0f);
  EXPECT_LT(t.stage2.operatingPoint(), 1.0f);
  EXPECT_EQ(t.power.curve()[0], 0.0);
  EXPECT_EQ(t.power.operatingPoint(), 0.0f);
}

// The two four-mode heads' sets: every searched stage is silent at rest;
// the power valves store the raw curve and idle in conduction at the
// resting offset of their reset's supply.
TEST(StageTablesTest, TheFourModeHeadsStagesRestAtTheirOperatingPoints) {
  using VL::DSP::WaveShapingTables::RectifierRest;
  const RectifierStageTables& r = rectifierStageTables();
  const SignatureStageTables& s = signatureStageTables();
  for (const TableBase* table :
       {static_cast<const TableBase*>(&r.stage1), static_cast<const TableBase*>(&r.stage2),
        static_cast<const TableBase*>(&r.stage3), static_cast<const TableBase*>(&r.stage4),
        static_cast<const TableBase*>(&r.splitterA), static_cast<const TableBase*>(&r.splitterB),
        static_cast<const TableBase*>(&s.stage1), static_cast<const TableBase*>(&s.stage2),
        static_cast<const TableBase*>(&s.stage3), static_cast<const TableBase*>(&s.stage4),
        static_cast<const TableBase*>(&s.splitterP), static_cast<const TableBase*>(&s.splitterN)}) {
    EXPECT_TRUE(table->operatingPointSettled());
    EXPECT_LE(table->searchSteps(), 4u);
    EXPECT_NEAR(StageLookup::of(*table).evaluate(0.0f), 0.0f, 2e-7f);
  }
  const StageLookup power = StageLookup::of(r.power);
  const float rest = VL::DSP::WaveShapingTables::rectifierPowerRestOffset(
      power.scale, RectifierRest::kSupply * RectifierRest::kReservoir);
  EXPECT_EQ(r.power.operatingPoint(), 0.0f);
  EXPECT_GT(power.at(power.fraction + rest), 0.0f);
  EXPECT_LT(power.at(power.fraction + rest), 1.0f);
  const StageLookup signaturePower = StageLookup::of(s.power);
  const float signatureRest = VL::DSP::WaveShapingTables::signaturePowerRestOffset(signaturePower.scale);
  EXPECT_GT(signaturePower.at(signaturePower.fraction + signatureRest), 0.0f);
  EXPECT_LT(signaturePower.at(signaturePower.fraction + signatureRest), 1.0f);
}

// The two-channel head's seven curves: the four gain stages and the
// inverting splitter side fall, the following side rises (folding back at
// its top), the power curve starts at exactly 0 and rises to 1; every
// searched stage settles within four segments and is silent at a zero
// input, and the power valves rest above cut-off at the default supply and
// bias ((489 V x -0.08793456 - 56) on the table's scale over 1076).
TEST(StageTablesTest, TheRovoDororCurvesHaveTheShapesOfTheirStages) {
  const HiWattStageTables& t = hiWattStageTables();
  const struct {
    const char* name;
    const TableBase& table;
    int direction;  // 1 rising, -1 falling, 0 rising then folding back
  } stages[] = {{"stage 1 Normal", t.stage1Normal, -1},
                {"stage 1 Brilliant", t.stage1Brilliant, -1},
                {"stage 2", t.stage2, -1},
                {"stage 3", t.stage3, -1},
                {"splitter P", t.splitterP, 0},
                {"splitter N", t.splitterN, -1}};
  for (const auto& s : stages) {
    SCOPED_TRACE(s.name);
    const double* c = s.table.curve();
    if (s.direction != 0) {
      EXPECT_GT(s.direction * (c[255] - c[0]), 0.1);
      for (int i = 1; i < 256; ++i) ASSERT_GE(s.direction * (c[i] - c[i - 1]), 0.0) << i;
    } else {
      EXPECT_GT(c[200], c[0] + 0.1);
      EXPECT_LT(c[255], *std::max_element(c, c + 256)) << "folds back at its top";
    }
    EXPECT_TRUE(s.table.operatingPointSettled());
    EXPECT_LE(s.table.searchSteps(), 4u);
    EXPECT_NEAR(StageLookup::of(s.table).evaluate(0.0f), 0.0f, 2e-7f);
  }
  const double* p = t.power.curve();
  EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(p[255], 1.0);
  for (int i = 1; i < 256; ++i) ASSERT_GE(p[i], p[i - 1]) << i;
  EXPECT_EQ(t.power.operatingPoint(), 0.0f);
  const StageLookup power = StageLookup::of(t.power);
  const float rest = power.fraction + (489.0f * -0.08793456f - 56.0f) * power.scale / 1076.0f;
  EXPECT_GT(rest - power.lower, 40.0f) << "above cut-off";
  EXPECT_GT(power.at(rest), 0.0f);
  EXPECT_LT(power.at(rest), 1.0f);
}
