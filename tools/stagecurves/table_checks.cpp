#include "tools/stagecurves/table_checks.h"

#include <cmath>
#include <cstdio>

#include "dsp/base/wave_shaping_table.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::AC30PowerRest;
using VL::DSP::WaveShapingTables::InputRange;

class GeneratedTable : public VL::DSP::WaveShapingTables::TableBase {
 public:
  explicit GeneratedTable(const Curve& points) : TableBase(kPoints), points_(points) {}
  const double* curve() const override { return points_.data(); }

 private:
  Curve points_;
};

std::string text(const char* pattern, double a, double b = 0.0) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return buffer;
}

}  // namespace

TableFacts checkTable(const TableCheck& check, const Curve& curve, std::vector<std::string>& findings) {
  const InputRange& r = check.range;
  GeneratedTable table(curve);
  table.setInputRange(r.findOperatingPoint, r.zeroPosition, r.gain, r.feedback, r.useFeedback);
  TableFacts facts;
  facts.zeroPosition = double(table.indexOffset()) + double(table.fractionOffset());
  facts.operatingPoint = double(table.operatingPoint());
  facts.searchSteps = table.searchSteps();
  facts.settled = table.operatingPointSettled();
  if (check.zeroPosition >= 0.0 && !(std::fabs(facts.zeroPosition - check.zeroPosition) <= 0.01))
    findings.push_back(check.name +
                       text(": a zero input lands at %.4f instead of %.2f", facts.zeroPosition, check.zeroPosition));
  if (!facts.settled)
    findings.push_back(check.name +
                       text(": the operating-point search did not settle (%.0f segments)", facts.searchSteps));
  else if (facts.searchSteps > 4)
    findings.push_back(check.name +
                       text(": the operating-point search took %.0f segments (at most 4)", facts.searchSteps));
  return facts;
}

std::vector<TableCheck> ac30TableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"AC30IntoA1a", kAC30IntoA1aRange, 134.45},   {"AC30A1atoK2a", kAC30A1atoK2aRange, 106.34},
      {"AC30MixtoA5B", kAC30MixtoA5BRange, 125.44}, {"AC30MixtoA5A", kAC30MixtoA5ARange, 128.0},
      {"AC30G89toI89", kAC30G89toI89Range, 118.02},
  };
}

double checkPowerRest(const Curve& powerCurve, const PowerRest& rest, std::vector<std::string>& findings) {
  const InputRange& r = VL::DSP::WaveShapingTables::kAC30G89toI89Range;
  GeneratedTable table(powerCurve);
  table.setInputRange(r.findOperatingPoint, r.zeroPosition, r.gain, r.feedback, r.useFeedback);
  const float reservoir = AC30PowerRest::kReservoir * AC30PowerRest::kSupply;
  const float seeded = AC30PowerRest::kCathodeCurrent * AC30PowerRest::kSupply;
  int i = int(std::floor(rest.position));
  i = i < 0 ? 0 : (i > kPoints - 1 ? kPoints - 1 : i);
  const float* v = table.values();
  const float value = v[2 * i] + v[2 * i + 1] * float(rest.position - double(i));
  const float drawn = 2.0f * value * reservoir;
  if (!(std::fabs(drawn - seeded) <= 1e-5f * seeded))
    findings.push_back("AC30G89toI89" +
                       text(": at rest the output pair draws %.4f instead of the seeded %.4f", drawn, seeded));
  return double(drawn);
}

}  // namespace StageCurves
