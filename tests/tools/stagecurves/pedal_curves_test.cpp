// The drive pedals' clipping curves as the generator makes and checks them.

#include "tools/stagecurves/pedal_curves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace StageCurves;

TEST(PedalCurves, TheGeneratedCurvesMeetTheirFactsAndTheirTablesSettle) {
  std::vector<std::string> findings;
  const std::vector<PedalCurve> curves = pedalCurves(findings);
  EXPECT_TRUE(findings.empty()) << (findings.empty() ? "" : findings.front());
  ASSERT_EQ(curves.size(), 7u);
  for (const TableCheck& check : pedalTableChecks()) {
    for (const PedalCurve& c : curves) {
      if (c.name != check.name) continue;
      const TableFacts facts = checkTable(check, c.points, findings);
      EXPECT_LE(facts.searchSteps, 4u) << c.name;
    }
  }
  EXPECT_TRUE(findings.empty()) << (findings.empty() ? "" : findings.front());
}

TEST(PedalCurves, ACurveThatMissesAFactIsNamed) {
  std::vector<std::string> findings;
  std::vector<PedalCurve> curves = pedalCurves(findings);
  ASSERT_TRUE(findings.empty());
  struct Case {
    const char* what;
    void (*spoil)(Curve&);
    const char* expected;
  };
  const Case cases[] = {
      {"end", [](Curve& c) { c[255] += 1e-3; }, "TS9: runs from"},
      {"middle", [](Curve& c) { c[128] = 1e-9; }, "TS9: point 128"},
      {"fold", [](Curve& c) { c[200] = c[199] - 0.1; }, "TS9: falls at point 200"},
      {"flat", [](Curve& c) { c[1] = c[0] + 1e-4; }, "TS9: not flat"},
  };
  for (const Case& k : cases) {
    Curve c = curves[0].points;
    k.spoil(c);
    std::vector<std::string> found;
    checkPedalCurve("TS9", VL::DSP::WaveShapingTables::kTS9Ends, true, c, found);
    ASSERT_FALSE(found.empty()) << k.what;
    EXPECT_EQ(found.front().rfind(k.expected, 0), 0u) << found.front();
  }
  // A clipper passes zero through zero and limits both ways.
  EXPECT_EQ(diodeClipper(0.0, 1e3, 1.7, 1.7), 0.0);
  EXPECT_LT(diodeClipper(10.0, 1e3, 1.7, 1.7), 1.0);
  EXPECT_GT(diodeClipper(-10.0, 1e3, 1.7, 1.7), -1.0);
}
