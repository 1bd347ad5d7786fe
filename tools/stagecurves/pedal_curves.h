#pragma once

// The clipping curves of the stage-table drive pedals (TS9, Rat, MT2 and
// the two Zuroruzeduza stages): diode clippers and an op-amp stage of our
// own, sampled at 256 points and brought to the end values their tables
// need (pedal_stage_ranges.h), then checked.

#include <string>
#include <vector>

#include "dsp/models/shared/pedal_stage_ranges.h"
#include "tools/stagecurves/curve_fit.h"
#include "tools/stagecurves/table_checks.h"

namespace StageCurves {

struct PedalCurve {
  std::string name;
  Curve points{};
};

// TS9, Rat, MT2, JackhammerOverdrive, JackhammerDistortion, FuzzFace,
// BigFuzz, in that order.
// Appends every fact a curve misses to `findings` ("<name>: <what>").
std::vector<PedalCurve> pedalCurves(std::vector<std::string>& findings);

// The facts of one pedal curve: its end values within 1e-6, exactly 0 at
// point 128, never falling, flat over both end pairs where asked, finite.
// Appends each miss to `findings`, naming the curve.
void checkPedalCurve(const std::string& name, const VL::DSP::WaveShapingTables::PedalCurveEnds& ends, bool flatEnds,
                     const Curve& curve, std::vector<std::string>& findings);

// The facts of a fuzz curve: its end values within 1e-6, never falling,
// finite; FuzzFace also negative throughout and flat over both end pairs,
// BigFuzz exactly odd-symmetric (point 255 - i is minus point i).
void checkFuzzCurve(const std::string& name, const VL::DSP::WaveShapingTables::PedalCurveEnds& ends, bool oddSymmetric,
                    const Curve& curve, std::vector<std::string>& findings);

// The collector of a common-emitter transistor stage with an emitter
// resistor, as the output swing of the single-ended fuzz: the base driven
// to `base` volts over the rest bias; the collector voltage in volts, from
// the supply at cut-off down to a soft saturation.
double fuzzCollector(double base);

// The output of an emitter-coupled transistor pair for a differential
// input of `x` volts, relative to its tail current: odd in x, -1..1.
double transistorPair(double x);

// The tables the pedals build from them (curve name, range), checked like
// the amplifiers' tables.
std::vector<TableCheck> pedalTableChecks();

// The steady-state output of a diode clipper: a source x through `resistor`
// into a pair of diodes to ground whose forward voltages differ per side
// (emission factors nNegative, nPositive). Solved by Newton steps.
double diodeClipper(double x, double resistor, double nNegative, double nPositive);

}  // namespace StageCurves
