#include "tools/stagecurves/preamp_curves.h"

namespace StageCurves {

CurveDefinition triodeGainCurve(const char* name, const Triode& tube, double supply, double load, double step,
                                double at, double grid) {
  CurveDefinition s;
  s.name = name;
  s.stage = [tube, supply, load](double g) { return gainStagePlate(tube, g, 0.0, supply, load) / supply; };
  s.step = step;
  s.zeroAt = at - grid / step;
  s.first = {false, 1.0, 1.0};
  s.last = {false, 0.0, 0.0};
  s.direction = -1;
  s.flatStart = true;
  s.lowest = -1.0;
  s.highest = 2.0;
  return s;
}

CurveDefinition pairSideCurve(const char* name, const Triode& tube, double supply, double load, double bias,
                              double tail, bool followingSide, double step, double at) {
  CurveDefinition s;
  s.name = name;
  s.stage = [tube, supply, load, bias, tail, followingSide](double input) {
    const PairPlates p = longTailedPair(tube, input, supply, load, bias, tail);
    return (followingSide ? p.plateB : p.plateA) / supply;
  };
  s.step = step;
  s.zeroAt = at;
  s.first = {false, 0.0, 0.0};
  s.last = {false, 1.0, 1.0};
  s.direction = followingSide ? 1 : -1;
  s.lowest = -1.0;
  s.highest = 2.0;
  return s;
}

}  // namespace StageCurves
