#include "tools/stagecurves/tube_stages.h"

#include <algorithm>
#include <cmath>

namespace StageCurves {

double Triode::plateCurrent(double vgk, double vpk) const {
  const double control = std::min(vgk, 0.0) + vpk / mu;
  return control > 0.0 ? perveance * std::pow(control, exponent) : 0.0;
}

double Pentode::plateCurrent(double controlVoltage) const {
  return controlVoltage > 0.0 ? perveance * std::pow(controlVoltage, exponent) : 0.0;
}

double gainStagePlate(const Triode& tube, double grid, double cathode, double supply, double load) {
  const double vgk = grid - cathode;
  // Cut off with the full supply on the plate: no current, no drop.
  if (tube.plateCurrent(vgk, supply - cathode) <= 0.0) return supply;
  // vp + load x ip(vp) rises with vp; the plate sits where it meets supply.
  return bisectFalling([&](double vp) { return supply - vp - load * tube.plateCurrent(vgk, vp - cathode); }, cathode,
                       supply);
}

double followerCathode(const Triode& tube, double grid, double supply, double cathodeLoad) {
  // The tube's current falls as the cathode rises; the cathode sits where
  // it equals the current through the cathode load.
  return bisectFalling([&](double vk) { return tube.plateCurrent(grid - vk, supply - vk) - vk / cathodeLoad; }, 0.0,
                       supply);
}

PairPlates longTailedPair(const Triode& tube, double input, double supply, double load, double bias, double tail) {
  // For a total cathode current I the cathodes sit at I (bias + tail) and
  // the grids' reference at I tail.
  auto plates = [&](double current) {
    const double cathode = current * (bias + tail);
    const double reference = current * tail;
    return PairPlates{gainStagePlate(tube, reference + input, cathode, supply, load),
                      gainStagePlate(tube, reference, cathode, supply, load)};
  };
  // The plates' currents fall as I rises; the pair sits where they sum to I.
  const double current = bisectFalling(
      [&](double i) {
        const PairPlates p = plates(i);
        return (supply - p.plateA) / load + (supply - p.plateB) / load - i;
      },
      0.0, supply / (bias + tail));
  return plates(current);
}

}  // namespace StageCurves
