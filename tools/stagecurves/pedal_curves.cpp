#include "tools/stagecurves/pedal_curves.h"

#include <cmath>
#include <cstdio>

#include "dsp/models/shared/pedal_stage_ranges.h"

namespace StageCurves {

namespace {

using VL::DSP::WaveShapingTables::PedalCurveEnds;

constexpr double kThermalVoltage = 0.025852;
constexpr double kSaturationCurrent = 2.52e-9;
constexpr int kMiddle = kPoints / 2;

std::string describe(const char* format, double a, double b) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// One pedal stage: the clipper's input spans -span..span volts over the
// table, input 0 at the middle point; each side is scaled to its end value,
// so the middle point is exactly 0 and the ends are exact.
struct PedalStage {
  const char* name;
  double span;
  double resistor;
  double nNegative;
  double nPositive;
  double preGain;  // op-amp gain ahead of the diodes
  PedalCurveEnds ends;
  bool flatEnds;
};

Curve sample(const PedalStage& s) {
  Curve c{};
  const double low = diodeClipper(-s.span * s.preGain, s.resistor, s.nNegative, s.nPositive);
  const double high = diodeClipper(double(kPoints - 1 - kMiddle) / double(kMiddle) * s.span * s.preGain, s.resistor,
                                   s.nNegative, s.nPositive);
  for (int i = 0; i < kPoints; ++i) {
    const double x = double(i - kMiddle) / double(kMiddle) * s.span * s.preGain;
    const double y = diodeClipper(x, s.resistor, s.nNegative, s.nPositive);
    if (i < kMiddle)
      c[size_t(i)] = y / low * s.ends.first;
    else if (i > kMiddle)
      c[size_t(i)] = y / high * s.ends.last;
    else
      c[size_t(i)] = 0.0;
  }
  c[0] = s.ends.first;
  c[kPoints - 1] = s.ends.last;
  if (s.flatEnds) {
    c[1] = c[0];
    c[kPoints - 2] = c[kPoints - 1];
  }
  return c;
}

}  // namespace

void checkPedalCurve(const std::string& name, const PedalCurveEnds& ends, bool flatEnds, const Curve& c,
                     std::vector<std::string>& findings) {
  if (!(std::fabs(c[0] - ends.first) <= 1e-6) || !(std::fabs(c[kPoints - 1] - ends.last) <= 1e-6))
    findings.push_back(name + describe(": runs from %.6f to %.6f", c[0], c[kPoints - 1]));
  if (c[kMiddle] != 0.0) findings.push_back(name + describe(": point 128 is %.9f, not 0%.0f", c[kMiddle], 0.0));
  for (int i = 1; i < kPoints; ++i)
    if (!(c[size_t(i)] >= c[size_t(i - 1)])) {
      findings.push_back(name + describe(": falls at point %.0f (%.9f)", double(i), c[size_t(i)]));
      break;
    }
  if (flatEnds && (c[1] != c[0] || c[kPoints - 2] != c[kPoints - 1]))
    findings.push_back(name + describe(": not flat at its ends (%.9f, %.9f)", c[1] - c[0], c[255] - c[254]));
  for (double v : c)
    if (!std::isfinite(v)) {
      findings.push_back(name + ": holds a value that is not finite");
      break;
    }
}

namespace {

const PedalStage kStages[] = {
    // Op-amp overdrive with a silicon pair in its feedback loop: soft and
    // slightly asymmetric (the negative side clips a little later).
    {"TS9", 1.2, 4.7e3, 1.9, 1.75, 6.0, VL::DSP::WaveShapingTables::kTS9Ends, true},
    // Op-amp into a hard silicon pair to ground.
    {"Rat", 2.0, 1.0e3, 1.55, 1.62, 5.0, VL::DSP::WaveShapingTables::kRatEnds, false},
    // Two cascaded gain stages into a nearly symmetric clamp.
    {"MT2", 1.5, 2.2e3, 1.7, 1.7, 8.0, VL::DSP::WaveShapingTables::kMT2Ends, false},
    // The Zuroruzeduza's overdrive path: a soft pair, and its distortion
    // path: a harder one after more gain.
    {"JackhammerOverdrive", 1.0, 10e3, 2.2, 2.1, 4.0, VL::DSP::WaveShapingTables::kJackhammerEnds, false},
    {"JackhammerDistortion", 1.0, 1.0e3, 1.4, 1.45, 6.0, VL::DSP::WaveShapingTables::kJackhammerEnds, false},
};

}  // namespace

double diodeClipper(double x, double resistor, double nNegative, double nPositive) {
  if (x == 0.0) return 0.0;
  // The current into the diodes at node voltage y, minus the current the
  // resistor delivers; rises with y, so bisection between 0 and x finds the
  // node voltage.
  const auto mismatch = [&](double y) {
    const double diode = y >= 0.0 ? kSaturationCurrent * std::expm1(y / (nPositive * kThermalVoltage))
                                  : -kSaturationCurrent * std::expm1(-y / (nNegative * kThermalVoltage));
    return diode - (x - y) / resistor;
  };
  double lo = x < 0.0 ? x : 0.0;
  double hi = x < 0.0 ? 0.0 : x;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mismatch(mid) > 0.0)
      hi = mid;
    else
      lo = mid;
  }
  return 0.5 * (lo + hi);
}

double fuzzCollector(double base) {
  // Silicon transistor at 0.45 mA of rest current, 10 k collector load,
  // 100 ohm emitter resistor, 9 V supply.
  constexpr double kIs = 1e-14, kRc = 10e3, kRe = 100.0, kSupply = 9.0, kSaturation = 0.2, kKnee = 0.08;
  const double restCurrent = 0.45e-3;
  const double restBase = kThermalVoltage * std::log1p(restCurrent / kIs) + kRe * restCurrent;
  const double v = restBase + base;
  // v = Vt ln(1 + I / Is) + Re I rises with I: bisection over I.
  double lo = -kIs * (1.0 - 1e-12);
  double hi = std::fabs(v) / kRe + 1e-3;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (kThermalVoltage * std::log1p(mid / kIs) + kRe * mid > v)
      hi = mid;
    else
      lo = mid;
  }
  const double linear = kSupply - kRc * 0.5 * (lo + hi);
  // The collector cannot fall below saturation: a soft floor.
  return kSaturation + kKnee * std::log1p(std::exp((linear - kSaturation) / kKnee));
}

double transistorPair(double x) { return std::tanh(x / (2.0 * kThermalVoltage)); }

void checkFuzzCurve(const std::string& name, const PedalCurveEnds& ends, bool oddSymmetric, const Curve& c,
                    std::vector<std::string>& findings) {
  if (!(std::fabs(c[0] - ends.first) <= 1e-6) || !(std::fabs(c[kPoints - 1] - ends.last) <= 1e-6))
    findings.push_back(name + describe(": runs from %.6f to %.6f", c[0], c[kPoints - 1]));
  for (int i = 1; i < kPoints; ++i)
    if (!(c[size_t(i)] >= c[size_t(i - 1)])) {
      findings.push_back(name + describe(": falls at point %.0f (%.9f)", double(i), c[size_t(i)]));
      break;
    }
  if (oddSymmetric) {
    for (int i = 0; i < kPoints; ++i)
      if (c[size_t(kPoints - 1 - i)] != -c[size_t(i)]) {
        findings.push_back(name + describe(": not odd-symmetric at point %.0f (%.9f)", double(i), c[size_t(i)]));
        break;
      }
  } else {
    for (int i = 0; i < kPoints; ++i)
      if (!(c[size_t(i)] < 0.0)) {
        findings.push_back(name + describe(": not negative at point %.0f (%.9f)", double(i), c[size_t(i)]));
        break;
      }
    if (c[1] != c[0] || c[kPoints - 2] != c[kPoints - 1])
      findings.push_back(name + describe(": not flat at its ends (%.9f, %.9f)", c[1] - c[0], c[255] - c[254]));
  }
  for (double v : c)
    if (!std::isfinite(v)) {
      findings.push_back(name + ": holds a value that is not finite");
      break;
    }
}

namespace {

// FuzzFace: the collector (negated, so the curve rises) over +-0.12 V at
// the base around the rest bias, which sits at the pedal's zero input
// (position 0.49); brought to its ends by one affine map.
Curve fuzzFaceCurve() {
  using VL::DSP::WaveShapingTables::kFuzzAceFuzzFaceRange;
  using VL::DSP::WaveShapingTables::kFuzzFaceEnds;
  const double rest = double(kPoints) * double(kFuzzAceFuzzFaceRange.zeroPosition);
  constexpr double kVoltsPerPoint = 0.12 / 128.0;
  Curve raw{};
  for (int i = 0; i < kPoints; ++i) raw[size_t(i)] = -fuzzCollector((double(i) - rest) * kVoltsPerPoint);
  const double scale = (kFuzzFaceEnds.last - kFuzzFaceEnds.first) / (raw[kPoints - 1] - raw[0]);
  Curve c{};
  for (int i = 0; i < kPoints; ++i) c[size_t(i)] = kFuzzFaceEnds.first + (raw[size_t(i)] - raw[0]) * scale;
  c[0] = c[1] = kFuzzFaceEnds.first;
  c[kPoints - 1] = c[kPoints - 2] = kFuzzFaceEnds.last;
  return c;
}

// BigFuzz: the transistor pair over +-0.15 V, the upper half computed and
// mirrored so the symmetry is exact.
Curve bigFuzzCurve() {
  using VL::DSP::WaveShapingTables::kBigFuzzEnds;
  constexpr double kMiddlePoint = 0.5 * double(kPoints - 1);
  const double top = transistorPair(0.15);
  Curve c{};
  for (int i = kPoints / 2; i < kPoints; ++i) {
    const double y = i == kPoints - 1
                         ? kBigFuzzEnds.last
                         : transistorPair((double(i) - kMiddlePoint) / kMiddlePoint * 0.15) / top * kBigFuzzEnds.last;
    c[size_t(i)] = y;
    c[size_t(kPoints - 1 - i)] = -y;
  }
  return c;
}

}  // namespace

std::vector<PedalCurve> pedalCurves(std::vector<std::string>& findings) {
  std::vector<PedalCurve> curves;
  for (const PedalStage& s : kStages) {
    PedalCurve c;
    c.name = s.name;
    c.points = sample(s);
    checkPedalCurve(s.name, s.ends, s.flatEnds, c.points, findings);
    curves.push_back(std::move(c));
  }
  curves.push_back({"FuzzFace", fuzzFaceCurve()});
  checkFuzzCurve("FuzzFace", VL::DSP::WaveShapingTables::kFuzzFaceEnds, false, curves.back().points, findings);
  curves.push_back({"BigFuzz", bigFuzzCurve()});
  checkFuzzCurve("BigFuzz", VL::DSP::WaveShapingTables::kBigFuzzEnds, true, curves.back().points, findings);
  return curves;
}

std::vector<TableCheck> pedalTableChecks() {
  using namespace VL::DSP::WaveShapingTables;
  const auto zero = [](const InputRange& r) { return double(kPoints) * double(r.zeroPosition); };
  return {
      {"TS9", kScorcherTS9Range, zero(kScorcherTS9Range)},
      {"TS9", kDemonTS9Range, zero(kDemonTS9Range)},
      {"Rat", kCatRatRange, zero(kCatRatRange)},
      {"MT2", kDistortionMT2Range, zero(kDistortionMT2Range)},
      {"MT2", kZoneMT2Range, zero(kZoneMT2Range)},
      {"JackhammerOverdrive", kJackhammerOverdriveRange, zero(kJackhammerOverdriveRange)},
      {"JackhammerDistortion", kJackhammerDistortionRange, zero(kJackhammerDistortionRange)},
      {"FuzzFace", kFuzzAceFuzzFaceRange, zero(kFuzzAceFuzzFaceRange)},
      {"BigFuzz", kBigFuzzPsiRange, zero(kBigFuzzPsiRange)},
  };
}

}  // namespace StageCurves
