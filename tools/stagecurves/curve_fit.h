#pragma once

// One stage curve: a physical transfer function sampled at 256 points at
// equal input steps, placed on its input axis by an input offset and
// brought to its end values by an affine output map, then checked against
// the facts it must meet. Nothing here allocates beyond the curve's own
// array and the text of the findings.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace StageCurves {

constexpr int kPoints = 256;
using Curve = std::array<double, kPoints>;

// One end of the output map: the physical output `physical` (or, with
// `atTablePoint`, the table's own end point) becomes `value`.
struct OutputEnd {
  bool atTablePoint = false;
  double physical = 0.0;
  double value = 0.0;
};

struct CurveDefinition {
  std::string name;
  // The stage's physical output for an input (volts).
  std::function<double(double)> stage;
  double step = 0.0;  // input per table point

  // Placement: either the input offset that makes the curve, interpolated
  // at anchorPosition, equal anchorValue (searched between offsetLow and
  // offsetHigh), or a fixed zero: input 0 at table position zeroAt.
  bool anchored = false;
  double anchorPosition = 0.0;
  double anchorValue = 0.0;
  double offsetLow = 0.0;
  double offsetHigh = 0.0;
  double zeroAt = 0.0;

  // Optionally, after the placement: the curve is scaled about first.value
  // so that it rises by spanValue from table position spanBase to
  // spanPosition (a stage's output swing between two resting inputs).
  bool spanAnchored = false;
  double spanBase = 0.0;
  double spanPosition = 0.0;
  double spanValue = 0.0;

  OutputEnd first;  // map of point 0's end
  OutputEnd last;   // map of point 255's end

  // What the result must show.
  int direction = 0;       // -1 never rises, +1 never falls
  bool flatStart = false;  // points 0 and 1 equal
  bool flatEnd = false;    // points 254 and 255 equal
  bool exactEnds = false;  // points 0 and 255 are exactly first.value and last.value
  bool risingEnd = false;  // the last segment still rises
  double lowest = 0.0;     // every point within lowest..highest
  double highest = 1.0;
};

// The curve interpolated linearly at table position x, continued beyond
// either end along the end segment.
double interpolate(const Curve& curve, double x);

// The curve for input offset `offset` (the input at point 0).
Curve sampleCurve(const CurveDefinition& definition, double offset);

struct FittedCurve {
  Curve points{};
  double offset = 0.0;
  int offsetSteps = 0;  // bisection steps of the anchor search
};

// Places the curve (solving the anchor where there is one) and appends
// every fact it misses to `findings` ("<name>: <what>").
FittedCurve fitCurve(const CurveDefinition& definition, std::vector<std::string>& findings);

}  // namespace StageCurves
