#include "tools/stagecurves/head_stages.h"

namespace StageCurves {

double headZeroAt(const VL::DSP::WaveShapingTables::InputRange& range) {
  return double(kPoints) * double(range.zeroPosition);
}

CurveDefinition headGainStage(const char* name, const VL::DSP::WaveShapingTables::InputRange& range, double load,
                              double step, double grid) {
  return preampGainStage(name, headZeroAt(range), load, step, grid);
}

CurveDefinition headSplitter(const char* name, const VL::DSP::WaveShapingTables::InputRange& range, bool following,
                             double foldBack) {
  CurveDefinition s;
  s.name = name;
  const double top = 0.6;  // grid volts above balance where the fold-back starts
  s.stage = [following, foldBack, top](double input) {
    const PairPlates p = longTailedPair(kPreampTriode, input, kPreampSupply, 100e3, 1e3, 22e3);
    double v = (following ? p.plateB : p.plateA) / kPreampSupply;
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

CurveDefinition headPowerTube(const char* name, double cutOff) { return powerPentodeCurve(name, cutOff); }

}  // namespace StageCurves
