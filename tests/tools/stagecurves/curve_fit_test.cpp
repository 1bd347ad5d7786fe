#include "tools/stagecurves/curve_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/stagecurves/ac30_curves.h"
#include "tools/stagecurves/hot_rod_curves.h"
#include "tools/stagecurves/jcm_curves.h"
#include "tools/stagecurves/rex51_curves.h"
#include "tools/stagecurves/plexi_curves.h"
#include "dsp/models/shared/plexi_stage_ranges.h"
#include "dsp/models/shared/tweed_lux_stage_ranges.h"
#include "tools/stagecurves/table_checks.h"
#include "tools/stagecurves/tube_stages.h"
#include "tools/stagecurves/tweed_lux_curves.h"

using namespace StageCurves;

namespace {

const Triode kTriode{100.0, 1.4, 1.0 / 1060.0};

// Each curve fitted and its table checked as its model builds it: the names
// agree and every operating-point search settles within four segments.
std::vector<FittedCurve> fitAndCheckTables(const std::vector<CurveDefinition>& definitions,
                                           const std::vector<TableCheck>& checks, std::vector<std::string>& findings) {
  std::vector<FittedCurve> curves;
  for (size_t k = 0; k < definitions.size() && k < checks.size(); ++k) {
    EXPECT_EQ(definitions[k].name, checks[k].name);
    curves.push_back(fitCurve(definitions[k], findings));
    const TableFacts facts = checkTable(checks[k], curves.back().points, findings);
    EXPECT_TRUE(facts.settled) << checks[k].name;
    EXPECT_LE(facts.searchSteps, 4u) << checks[k].name;
  }
  return curves;
}

bool mentions(const std::vector<std::string>& findings, const std::string& text) {
  return std::any_of(findings.begin(), findings.end(),
                     [&](const std::string& f) { return f.find(text) != std::string::npos; });
}

// A falling curve with both ends flat: a gain stage between cut-off and
// grid current.
CurveDefinition inputStage() {
  CurveDefinition s;
  s.name = "Stage";
  s.stage = [](double grid) { return gainStagePlate(kTriode, grid, 0.0, 300.0, 220e3); };
  s.step = 0.015;
  s.anchored = true;
  s.anchorPosition = 134.45;
  s.anchorValue = 0.608902;
  s.offsetLow = -8.0;
  s.offsetHigh = 0.0;
  s.first = {false, 300.0, 0.849077};
  s.last = {false, gainStagePlate(kTriode, 0.0, 0.0, 300.0, 220e3), 0.260216};
  s.direction = -1;
  s.flatStart = s.flatEnd = s.exactEnds = true;
  return s;
}

TEST(CurveFitTest, TheTubeStagesBehaveAsTheirCircuits) {
  // Cut off: the plate sits exactly at the supply; grid current holds the
  // stage at its 0 V state above that.
  EXPECT_EQ(gainStagePlate(kTriode, -5.0, 0.0, 300.0, 220e3), 300.0);
  EXPECT_EQ(gainStagePlate(kTriode, 0.5, 0.0, 300.0, 220e3), gainStagePlate(kTriode, 0.0, 0.0, 300.0, 220e3));
  // On its load line: supply = plate + load x current.
  const double plate = gainStagePlate(kTriode, -1.5, 0.0, 300.0, 220e3);
  EXPECT_NEAR(plate + 220e3 * kTriode.plateCurrent(-1.5, plate), 300.0, 1e-9);
  // A follower's cathode carries its current through the cathode load.
  const double cathode = followerCathode(kTriode, 150.0, 300.0, 470e3);
  EXPECT_LT(cathode, 300.0);
  EXPECT_NEAR(kTriode.plateCurrent(150.0 - cathode, 300.0 - cathode), cathode / 470e3, 1e-12);
  // A balanced pair has equal plates; driving grid A moves them apart.
  const PairPlates balanced = longTailedPair(kTriode, 0.0, 300.0, 100e3, 1e3, 22e3);
  EXPECT_NEAR(balanced.plateA, balanced.plateB, 1e-9);
  const PairPlates driven = longTailedPair(kTriode, 0.5, 300.0, 100e3, 1e3, 22e3);
  EXPECT_LT(driven.plateA, balanced.plateA);
  EXPECT_GT(driven.plateB, balanced.plateB);
  EXPECT_EQ(Pentode({1.5, 1.0}).plateCurrent(-1.0), 0.0);
}

TEST(CurveFitTest, AFittedCurveMeetsItsAnchorAndEnds) {
  std::vector<std::string> findings;
  const FittedCurve fitted = fitCurve(inputStage(), findings);
  EXPECT_TRUE(findings.empty()) << findings.front();
  EXPECT_NEAR(interpolate(fitted.points, 134.45), 0.608902, 1e-9);
  EXPECT_EQ(fitted.points.front(), 0.849077);
  EXPECT_EQ(fitted.points.back(), 0.260216);
  EXPECT_LE(fitted.offsetSteps, 200);
}

TEST(CurveFitTest, EveryMissIsReportedByName) {
  struct Case {
    const char* what;
    void (*change)(CurveDefinition&);
    const char* finding;
  } cases[] = {
      {"unreachable anchor", [](CurveDefinition& s) { s.anchorValue = 0.95; }, "Stage: no input offset"},
      {"table too narrow for flat ends", [](CurveDefinition& s) { s.step = 0.005; }, "Stage: first two points differ"},
      {"end value not met", [](CurveDefinition& s) { s.last.physical = 120.0; }, "Stage: ends at"},
      {"wrong direction", [](CurveDefinition& s) { s.direction = 1; }, "Stage: is not monotone"},
      {"outside the range", [](CurveDefinition& s) { s.highest = 0.8; }, "lies outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurveDefinition definition = inputStage();
    c.change(definition);
    std::vector<std::string> findings;
    fitCurve(definition, findings);
    EXPECT_TRUE(mentions(findings, c.finding)) << (findings.empty() ? std::string("no finding") : findings.front());
  }
}

TEST(CurveFitTest, TableChecksReportASearchThatDoesNotSettleOrLandsElsewhere) {
  // Flat up to point 100, then steep: with strong feedback the segment
  // solutions point at each other and the search never settles; the
  // check reports it instead of hanging.
  Curve curve{};
  for (int i = 0; i < kPoints; ++i) curve[size_t(i)] = i <= 100 ? 0.0 : 2.0 * (double(i) - 100.0);
  const TableCheck check{"Oscillating", {true, 111.0f / 256.0f, 1.0f / 256.0f, 1.0f, true}, 111.0};
  std::vector<std::string> findings;
  const TableFacts facts = checkTable(check, curve, findings);
  EXPECT_FALSE(facts.settled);
  EXPECT_TRUE(mentions(findings, "Oscillating: the operating-point search did not settle"));
  EXPECT_TRUE(mentions(findings, "Oscillating: a zero input lands at"));
}

TEST(CurveFitTest, TheAC30CurvesPassEveryCheck) {
  const PowerRest rest = ac30PowerRest();
  EXPECT_NEAR(rest.position, 138.40, 0.01);
  EXPECT_NEAR(rest.value, 0.2750, 1e-4);
  const std::vector<CurveDefinition> definitions = ac30CurveDefinitions(rest);
  const std::vector<TableCheck> checks = ac30TableChecks();
  ASSERT_EQ(definitions.size(), checks.size());
  std::vector<std::string> findings;
  for (size_t k = 0; k < definitions.size(); ++k) {
    EXPECT_EQ(definitions[k].name, checks[k].name);
    const FittedCurve fitted = fitCurve(definitions[k], findings);
    const TableFacts facts = checkTable(checks[k], fitted.points, findings);
    EXPECT_LE(facts.searchSteps, 4u);
    if (k + 1 == definitions.size()) checkPowerRest(fitted.points, rest, findings);
  }
  EXPECT_TRUE(findings.empty()) << findings.front();
}

// The lead amplifier's six curves: every anchor, end and search met; the
// gain stages' swing between their zero and resting inputs as fitted; a
// swing the curve cannot make, or a power curve that flattens at its top,
// is named.
TEST(CurveFitTest, TheLeadAmplifierCurvesPassEveryCheckAndMissesAreNamed) {
  const std::vector<CurveDefinition> definitions = jcmCurveDefinitions();
  const std::vector<TableCheck> checks = jcmTableChecks();
  ASSERT_EQ(definitions.size(), 6u);
  ASSERT_EQ(definitions.size(), checks.size());
  std::vector<std::string> findings;
  for (size_t k = 0; k < definitions.size(); ++k) {
    EXPECT_EQ(definitions[k].name, checks[k].name);
    const FittedCurve fitted = fitCurve(definitions[k], findings);
    const TableFacts facts = checkTable(checks[k], fitted.points, findings);
    EXPECT_TRUE(facts.settled) << checks[k].name;
    EXPECT_LE(facts.searchSteps, 4u) << checks[k].name;
    if (definitions[k].spanAnchored)
      EXPECT_NEAR(
          interpolate(fitted.points, definitions[k].spanPosition) - interpolate(fitted.points, definitions[k].spanBase),
          definitions[k].spanValue, 1e-9);
  }
  EXPECT_TRUE(findings.empty()) << findings.front();

  CurveDefinition flat = definitions[1];
  flat.spanPosition = flat.spanBase;
  std::vector<std::string> flatFindings;
  fitCurve(flat, flatFindings);
  EXPECT_TRUE(mentions(flatFindings, "TwinG7atoA7a: is flat between positions"));

  CurveDefinition power = definitions[5];
  power.stage = [](double control) { return std::min(std::max(control, 0.0), 50.0); };
  std::vector<std::string> powerFindings;
  fitCurve(power, powerFindings);
  EXPECT_TRUE(mentions(powerFindings, "PlexiG4toIA4: does not rise at its top"));
}

// The two-channel head's twelve curves: every end and search met, the
// third stages identical, splitter 1 folding back at its top, the power
// curve from exactly 0 with its resting point beyond its top; a curve that
// misses one of these facts is named.
TEST(CurveFitTest, TheTwoChannelHeadCurvesPassEveryCheckAndMissesAreNamed) {
  const std::vector<CurveDefinition> definitions = rex51CurveDefinitions();
  const std::vector<TableCheck> checks = rex51TableChecks();
  ASSERT_EQ(definitions.size(), 12u);
  ASSERT_EQ(definitions.size(), checks.size());
  std::vector<std::string> findings;
  const std::vector<FittedCurve> curves = fitAndCheckTables(definitions, checks, findings);
  checkRex51Curves(definitions, curves, 0, findings);
  EXPECT_TRUE(findings.empty()) << findings.front();
  EXPECT_EQ(curves[3].points, curves[4].points);
  EXPECT_EQ(curves[11].points[0], 0.0);

  std::vector<FittedCurve> broken = curves;
  broken[4].points[100] += 1e-3;
  broken[9].points = curves[10].points;
  broken[9].points[255] = 2.0;
  broken[11].points[0] = 1e-9;
  std::vector<std::string> brokenFindings;
  checkRex51Curves(definitions, broken, 0, brokenFindings);
  EXPECT_TRUE(mentions(brokenFindings, "Rex51Stage3Lead: not the same data"));
  EXPECT_TRUE(mentions(brokenFindings, "Rex51Splitter1: does not fold back"));
  EXPECT_TRUE(mentions(brokenFindings, "Rex51PowerTube: does not start at exactly 0"));
}

// The hot-rod head's nine curves: every end and search met, stage 4 resting
// on its falling last segment beyond the table, stage 5 folding back with
// a cathode loop below 0.8, the power curve from exactly 0; a curve that
// misses one of these facts is named.
TEST(CurveFitTest, TheHotRodCurvesPassEveryCheckAndMissesAreNamed) {
  const std::vector<CurveDefinition> definitions = hotRodCurveDefinitions();
  const std::vector<TableCheck> checks = hotRodTableChecks();
  ASSERT_EQ(definitions.size(), 9u);
  ASSERT_EQ(definitions.size(), checks.size());
  std::vector<std::string> findings;
  const std::vector<FittedCurve> curves = fitAndCheckTables(definitions, checks, findings);
  checkHotRodCurves(definitions, curves, 0, findings);
  EXPECT_TRUE(findings.empty()) << findings.front();
  EXPECT_EQ(curves[8].points[0], 0.0);

  std::vector<FittedCurve> broken = curves;
  broken[3].points[255] = broken[3].points[254];
  broken[4].points = curves[0].points;
  for (double& v : broken[4].points) v *= 30.0;
  broken[8].points[0] = 1e-9;
  std::vector<std::string> brokenFindings;
  checkHotRodCurves(definitions, broken, 0, brokenFindings);
  EXPECT_TRUE(mentions(brokenFindings, "HotRodStage4: does not fall on its last segment"));
  EXPECT_TRUE(mentions(brokenFindings, "HotRodStage5: does not fold back"));
  EXPECT_TRUE(mentions(brokenFindings, "HotRodStage5: its cathode loop reaches a gain of"));
  EXPECT_TRUE(mentions(brokenFindings, "HotRodPowerTube: does not start at exactly 0"));
}

// The curves the "Plex" and "Ravirire" heads add pass their checks, and
// the lead amplifier's curves they share, positioned with the heads' own
// ranges, settle their operating points within four segments.
TEST(CurveFitTest, TheHeadsCurvesAndTheSharedOnesAtTheHeadsRangesPassTheirChecks) {
  using namespace VL::DSP::WaveShapingTables;
  const std::vector<CurveDefinition> own = plexiCurveDefinitions();
  const std::vector<TableCheck> ownChecks = plexiTableChecks();
  ASSERT_EQ(own.size(), ownChecks.size());
  std::vector<std::string> findings;
  for (size_t k = 0; k < own.size(); ++k) {
    EXPECT_EQ(own[k].name, ownChecks[k].name);
    const TableFacts facts = checkTable(ownChecks[k], fitCurve(own[k], findings).points, findings);
    EXPECT_TRUE(facts.settled) << own[k].name;
  }
  const std::vector<CurveDefinition> lead = jcmCurveDefinitions();
  const auto curveOf = [&](const char* name) {
    for (const CurveDefinition& d : lead)
      if (d.name == name) return fitCurve(d, findings).points;
    ADD_FAILURE() << name;
    return Curve{};
  };
  const TableCheck shared[] = {
      {"PlexiInItoA1B", kPlexiInputRange, -1.0},
      {"PlexiG3AtoA3A", kPlexiSplitterARange, -1.0},
      {"PlexiG3AtoA3B", kPlexiSplitterBRange, -1.0},
      {"PlexiG3AtoA3B", kBassmanSplitterBRange, -1.0},
  };
  for (const TableCheck& c : shared) {
    const TableFacts facts = checkTable(c, curveOf(c.name.c_str()), findings);
    EXPECT_TRUE(facts.settled) << c.name;
    EXPECT_LE(facts.searchSteps, 4u) << c.name;
  }
  EXPECT_TRUE(findings.empty()) << findings.front();
}

// The "Rerur Izovavi" curves pass their checks (the second triode's
// search, which starts beyond the table's end, within four segments), and
// the inverter's two sides swing alike at rest per volt of input: the
// following side on its last segment's continuation, the inverting side
// where a zero input lands.
TEST(CurveFitTest, TheTweedHeadCurvesPassTheirChecksAndItsInverterSidesSwingAlike) {
  using namespace VL::DSP::WaveShapingTables;
  const std::vector<CurveDefinition> own = tweedLuxCurveDefinitions();
  const std::vector<TableCheck> checks = tweedLuxTableChecks();
  ASSERT_EQ(own.size(), checks.size());
  std::vector<std::string> findings;
  std::vector<Curve> curves;
  for (size_t k = 0; k < own.size(); ++k) {
    EXPECT_EQ(own[k].name, checks[k].name);
    curves.push_back(fitCurve(own[k], findings).points);
    const TableFacts facts = checkTable(checks[k], curves.back(), findings);
    EXPECT_TRUE(facts.settled) << own[k].name;
    EXPECT_LE(facts.searchSteps, 4u) << own[k].name;
  }
  ASSERT_TRUE(findings.empty()) << findings.front();
  const Curve& following = curves[2];
  const Curve& inverting = curves[3];
  const double followingGain = (following[255] - following[254]) * 256.0 * double(kTweedLuxSplitterPRange.gain);
  const double at = 256.0 * double(kTweedLuxSplitterNRange.zeroPosition);
  const size_t i = size_t(at);
  const double invertingGain = (inverting[i + 1] - inverting[i]) * 256.0 * double(kTweedLuxSplitterNRange.gain);
  EXPECT_GT(followingGain, 0.0);
  EXPECT_LT(invertingGain, 0.0);
  EXPECT_NEAR(followingGain / -invertingGain, 1.0, 0.25) << followingGain << " " << invertingGain;
}

}  // namespace
