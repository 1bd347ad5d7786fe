#include "tools/stagecurves/curve_fit.h"

#include <cmath>
#include <cstdio>

namespace StageCurves {

namespace {

// Anchors are met to this (the checks of the stage tables allow 1e-4).
constexpr double kAnchorTolerance = 1e-9;

std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

}  // namespace

double interpolate(const Curve& curve, double x) {
  const int last = kPoints - 1;
  const int i = x <= 0.0 ? 0 : (x >= last ? last - 1 : int(x));
  return curve[size_t(i)] + (x - i) * (curve[size_t(i) + 1] - curve[size_t(i)]);
}

Curve sampleCurve(const CurveSpec& spec, double offset) {
  Curve physical{};
  for (int i = 0; i < kPoints; ++i) physical[size_t(i)] = spec.stage(offset + double(i) * spec.step);
  const double from = spec.first.atTablePoint ? physical.front() : spec.first.physical;
  const double to = spec.last.atTablePoint ? physical.back() : spec.last.physical;
  Curve curve{};
  for (int i = 0; i < kPoints; ++i) {
    // Written so that s = 0 and s = 1 give the end values exactly.
    const double s = (physical[size_t(i)] - from) / (to - from);
    curve[size_t(i)] = spec.first.value * (1.0 - s) + spec.last.value * s;
  }
  return curve;
}

FittedCurve fitCurve(const CurveSpec& spec, std::vector<std::string>& findings) {
  auto fail = [&](const std::string& what) { findings.push_back(spec.name + ": " + what); };
  FittedCurve fitted;

  if (spec.anchored) {
    auto miss = [&](double offset) {
      return interpolate(sampleCurve(spec, offset), spec.anchorPosition) - spec.anchorValue;
    };
    double lo = spec.offsetLow, hi = spec.offsetHigh;
    double missLo = miss(lo), missHi = miss(hi);
    if (!(missLo * missHi <= 0.0)) {
      fail(format("no input offset in %.6g..%.6g reaches %.6f at position %.4f", lo, hi, spec.anchorValue) +
           format(" (the curve gives %.6f..%.6f there)", spec.anchorValue + missLo, spec.anchorValue + missHi));
      fitted.offset = lo;
    } else {
      // Bounded bisection: at most 200 halvings, fewer when the interval
      // stops shrinking.
      for (fitted.offsetSteps = 0; fitted.offsetSteps < 200; ++fitted.offsetSteps) {
        const double mid = 0.5 * (lo + hi);
        if (!(mid > lo && mid < hi)) break;
        const double m = miss(mid);
        if ((m < 0.0) == (missLo < 0.0)) {
          lo = mid;
          missLo = m;
        } else {
          hi = mid;
        }
      }
      fitted.offset = 0.5 * (lo + hi);
    }
  } else {
    fitted.offset = -spec.zeroAt * spec.step;
  }
  fitted.points = sampleCurve(spec, fitted.offset);
  const Curve& c = fitted.points;

  for (int i = 0; i < kPoints; ++i) {
    if (!std::isfinite(c[size_t(i)])) {
      fail(format("point %.0f is not a number", i));
      return fitted;
    }
  }
  if (spec.anchored) {
    const double at = interpolate(c, spec.anchorPosition);
    if (!(std::fabs(at - spec.anchorValue) <= kAnchorTolerance))
      fail(format("gives %.9f at position %.4f instead of %.9f", at, spec.anchorPosition, spec.anchorValue));
  }
  if (spec.exactEnds && (c.front() != spec.first.value || c.back() != spec.last.value))
    fail(format("ends at %.9f and %.9f instead of exactly %.9f", c.front(), c.back(), spec.first.value) +
         format(" and %.9f", spec.last.value));
  if (spec.flatStart && c[0] != c[1]) fail(format("first two points differ (%.9f, %.9f)", c[0], c[1]));
  if (spec.flatEnd && c[kPoints - 2] != c[kPoints - 1])
    fail(format("last two points differ (%.9f, %.9f)", c[kPoints - 2], c[kPoints - 1]));
  for (int i = 0; i < kPoints; ++i) {
    const double v = c[size_t(i)];
    if (v < spec.lowest || v > spec.highest) {
      fail(format("point %.0f = %.9f lies outside %.6g..", i, v, spec.lowest) + format("%.6g", spec.highest));
      break;
    }
    if (i > 0 && spec.direction * (v - c[size_t(i) - 1]) < 0.0) {
      fail(format("is not monotone at point %.0f (%.9f after %.9f)", i, v, c[size_t(i) - 1]));
      break;
    }
  }
  if (spec.direction != 0 && !(spec.direction * (c.back() - c.front()) > 0.0))
    fail(spec.direction > 0 ? "does not rise" : "does not fall");
  return fitted;
}

}  // namespace StageCurves
