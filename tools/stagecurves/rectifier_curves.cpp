#include "tools/stagecurves/rectifier_curves.h"

#include <cmath>

#include "dsp/models/shared/rectifier_stage_ranges.h"
#include "tools/stagecurves/valve_curves.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::InputRange;

// Where the power curve leaves cut-off.
constexpr double kPowerCutOff = 40.0;

double zeroAt(const InputRange& r) { return double(kPoints) * double(r.zeroPosition); }

CurveDefinition gainStage(const char* name, const InputRange& range, double load, double step, double grid) {
  return preampGainStage(name, zeroAt(range), load, step, grid);
}

// One side of the phase splitter: a long-tailed pair (82 kOhm plate loads,
// 1 kOhm bias, 22 kOhm tail) balanced where the table puts a zero input.
CurveDefinition splitter(const char* name, const InputRange& range, bool following, double load = 82e3) {
  CurveDefinition s;
  s.name = name;
  s.stage = [following, load](double input) {
    const PairPlates p = longTailedPair(kPreampTriode, input, kPreampSupply, load, 1e3, 22e3);
    return (following ? p.plateB : p.plateA) / kPreampSupply;
  };
  s.step = 0.03;
  s.zeroAt = zeroAt(range);
  s.first = {false, 0.0, 0.0};
  s.last = {false, 1.0, 1.0};
  s.direction = following ? 1 : -1;
  s.lowest = -0.5;
  s.highest = 1.5;
  return s;
}

}  // namespace

std::vector<CurveDefinition> rectifierCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> d;
  // Stage 1 (and 4): 100 kOhm load, the cathode feedback of the model
  // moves its resting point, so the curve reaches well to either side.
  d.push_back(gainStage("RectifierA2btoA3a", kRectifierStage1Range, 100e3, 0.02, -1.0));
  // Stage 2: behind a grid stopper, 100 kOhm load.
  d.push_back(gainStage("RectifierR_G2atoA2a", kRectifierStage2Range, 100e3, 0.02, -1.2));
  // Stage 3: a cold low-gain stage on 220 kOhm, spread over a wide grid
  // span.
  d.push_back(gainStage("RectifierG2btoA2b", kRectifierStage3Range, 220e3, 0.03, -1.5));
  d.back().flatStart = false;
  d.push_back(splitter("RectifierG5batoA5a", kRectifierSplitterARange, false));
  d.push_back(splitter("RectifierG5batoA5b", kRectifierSplitterBRange, true));
  // Output pair, grid to plate current of one pentode: exactly 0 at cut-off
  // (table position 40 and below).
  d.push_back(powerPentodeCurve("RectifierR_G7toI67", kPowerCutOff));
  return d;
}

std::vector<TableCheck> rectifierTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"RectifierA2btoA3a", kRectifierStage1Range, -1.0},
      {"RectifierR_G2atoA2a", kRectifierStage2Range, -1.0},
      {"RectifierG2btoA2b", kRectifierStage3Range, zeroAt(kRectifierStage3Range)},
      {"RectifierG5batoA5a", kRectifierSplitterARange, zeroAt(kRectifierSplitterARange)},
      {"RectifierG5batoA5b", kRectifierSplitterBRange, zeroAt(kRectifierSplitterBRange)},
      {"RectifierR_G7toI67", kRectifierPowerTubeRange, zeroAt(kRectifierPowerTubeRange)},
  };
}

void checkRectifierCurves(const std::vector<FittedCurve>& curves, size_t first, std::vector<std::string>& findings) {
  using namespace VL::DSP::WaveShapingTables;
  if (curves.size() < first + 6) {
    findings.push_back("Rectifier: missing curves");
    return;
  }
  // The fourth stage is a second table of the first curve: its range must
  // settle too.
  TableCheck stage4{"RectifierA2btoA3a (stage 4)", kRectifierStage4Range, -1.0};
  checkTable(stage4, curves[first].points, findings);
  const Curve& power = curves[first + 5].points;
  if (power[0] != 0.0) findings.push_back("RectifierR_G7toI67: does not start at exactly 0");
  // The resting point of the reset's supply: a conducting, finite current
  // below the curve's top.
  const float reservoir = RectifierRest::kSupply * RectifierRest::kReservoir;
  const double rest = zeroAt(kRectifierPowerTubeRange) +
                      double(rectifierPowerRestOffset(float(kPoints) * kRectifierPowerTubeRange.gain, reservoir));
  const double atRest = interpolate(power, rest);
  if (!(rest > kPowerCutOff) || !(atRest > 0.0) || !(atRest < power[kPoints - 1]) || !std::isfinite(atRest))
    findings.push_back("RectifierR_G7toI67: the power valves do not idle in conduction at the reset's supply");
}

std::vector<CurveDefinition> signatureCurveDefinitions() {
  using namespace VL::DSP::WaveShapingTables;
  std::vector<CurveDefinition> d;
  d.push_back(gainStage("RectifierRmStnStage1", kSignatureStage1Range, 100e3, 0.02, -1.0));
  d.push_back(gainStage("RectifierRmStnStage2", kSignatureStage2Range, 100e3, 0.02, -1.2));
  d.push_back(gainStage("RectifierRmStnStage3", kSignatureStage3Range, 220e3, 0.03, -1.5));
  d.back().flatStart = false;
  d.push_back(gainStage("RectifierRmStnStage4", kSignatureStage4Range, 100e3, 0.02, -1.1));
  d.push_back(splitter("RectifierRmStnSplitterP", kSignatureSplitterPRange, true, 100e3));
  d.push_back(splitter("RectifierRmStnSplitterN", kSignatureSplitterNRange, false, 100e3));
  d.push_back(powerPentodeCurve("RectifierRmStnPowerTube", kPowerCutOff));
  return d;
}

std::vector<TableCheck> signatureTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  return {
      {"RectifierRmStnStage1", kSignatureStage1Range, -1.0},
      {"RectifierRmStnStage2", kSignatureStage2Range, -1.0},
      {"RectifierRmStnStage3", kSignatureStage3Range, zeroAt(kSignatureStage3Range)},
      {"RectifierRmStnStage4", kSignatureStage4Range, -1.0},
      {"RectifierRmStnSplitterP", kSignatureSplitterPRange, zeroAt(kSignatureSplitterPRange)},
      {"RectifierRmStnSplitterN", kSignatureSplitterNRange, zeroAt(kSignatureSplitterNRange)},
      {"RectifierRmStnPowerTube", kSignaturePowerTubeRange, -1.0},
  };
}

void checkSignatureCurves(const std::vector<FittedCurve>& curves, size_t first, std::vector<std::string>& findings) {
  using namespace VL::DSP::WaveShapingTables;
  if (curves.size() < first + 7) {
    findings.push_back("RectifierRmStn: missing curves");
    return;
  }
  const Curve& power = curves[first + 6].points;
  if (power[0] != 0.0) findings.push_back("RectifierRmStnPowerTube: does not start at exactly 0");
  const double rest = zeroAt(kSignaturePowerTubeRange) +
                      double(signaturePowerRestOffset(float(kPoints) * kSignaturePowerTubeRange.gain));
  const double atRest = interpolate(power, rest);
  if (!(rest > kPowerCutOff) || !(atRest > 0.0) || !(atRest < power[kPoints - 1]) || !std::isfinite(atRest))
    findings.push_back("RectifierRmStnPowerTube: the power valves do not idle in conduction at the reset's supply");
}

}  // namespace StageCurves
