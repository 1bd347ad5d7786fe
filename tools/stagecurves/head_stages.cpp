#include "tools/stagecurves/head_stages.h"

namespace StageCurves {

double headZeroAt(const VL::DSP::WaveShapingTables::InputRange& range) {
  return double(kPoints) * double(range.zeroPosition);
}

CurveDefinition headGainStage(const char* name, const VL::DSP::WaveShapingTables::InputRange& range, double load,
                              double step, double grid) {
  CurveDefinition s;
  s.name = name;
  s.stage = [load](double g) {
    return gainStagePlate(kHeadPreampTriode, g, 0.0, kHeadPreampSupply, load) / kHeadPreampSupply;
  };
  s.step = step;
  s.zeroAt = headZeroAt(range) - grid / step;
  s.first = {false, 1.0, 1.0};
  s.last = {false, 0.0, 0.0};
  s.direction = -1;
  s.flatStart = true;
  return s;
}

CurveDefinition headSplitter(const char* name, const VL::DSP::WaveShapingTables::InputRange& range, bool following,
                             double foldBack) {
  CurveDefinition s;
  s.name = name;
  const double top = 0.6;  // grid volts above balance where the fold-back starts
  s.stage = [following, foldBack, top](double input) {
    const PairPlates p = longTailedPair(kHeadPreampTriode, input, kHeadPreampSupply, 100e3, 1e3, 22e3);
    double v = (following ? p.plateB : p.plateA) / kHeadPreampSupply;
    if (input > top) v -= foldBack * (input - top) * (input - top);
    return v;
  };
  s.step = 0.03;
  s.zeroAt = headZeroAt(range);
  s.first = {false, 0.0, 0.0};
  s.last = {false, 1.0, 1.0};
  s.direction = foldBack > 0.0 ? 0 : (following ? 1 : -1);
  s.lowest = -0.5;
  s.highest = 1.5;
  return s;
}

CurveDefinition headPowerTube(const char* name, double cutOff) {
  CurveDefinition s;
  s.name = name;
  s.stage = [](double control) { return kHeadPowerPentode.plateCurrent(control); };
  s.step = 1.0;
  s.zeroAt = cutOff;
  s.first = {false, 0.0, 0.0};
  s.last = {true, 0.0, 1.0};
  s.direction = 1;
  s.flatStart = s.exactEnds = s.risingEnd = true;
  return s;
}

}  // namespace StageCurves
