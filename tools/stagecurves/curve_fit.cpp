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

Curve sampleCurve(const CurveDefinition& definition, double offset) {
  Curve physical{};
  for (int i = 0; i < kPoints; ++i) physical[size_t(i)] = definition.stage(offset + double(i) * definition.step);
  const double from = definition.first.atTablePoint ? physical.front() : definition.first.physical;
  const double to = definition.last.atTablePoint ? physical.back() : definition.last.physical;
  Curve curve{};
  for (int i = 0; i < kPoints; ++i) {
    // Written so that s = 0 and s = 1 give the end values exactly.
    const double s = (physical[size_t(i)] - from) / (to - from);
    curve[size_t(i)] = definition.first.value * (1.0 - s) + definition.last.value * s;
  }
  return curve;
}

FittedCurve fitCurve(const CurveDefinition& definition, std::vector<std::string>& findings) {
  auto fail = [&](const std::string& what) { findings.push_back(definition.name + ": " + what); };
  FittedCurve fitted;

  if (definition.anchored) {
    auto miss = [&](double offset) {
      return interpolate(sampleCurve(definition, offset), definition.anchorPosition) - definition.anchorValue;
    };
    double lo = definition.offsetLow, hi = definition.offsetHigh;
    double missLo = miss(lo), missHi = miss(hi);
    if (!(missLo * missHi <= 0.0)) {
      fail(format("no input offset in %.6g..%.6g reaches %.6f at position %.4f", lo, hi, definition.anchorValue) +
           format(" (the curve gives %.6f..%.6f there)", definition.anchorValue + missLo,
                  definition.anchorValue + missHi));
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
    fitted.offset = -definition.zeroAt * definition.step;
  }
  fitted.points = sampleCurve(definition, fitted.offset);
  if (definition.spanAnchored) {
    const double swing =
        interpolate(fitted.points, definition.spanPosition) - interpolate(fitted.points, definition.spanBase);
    if (!(std::fabs(swing) > 1e-12)) {
      fail(format("is flat between positions %.4f and %.4f", definition.spanBase, definition.spanPosition));
    } else {
      const double k = definition.spanValue / swing;
      for (double& v : fitted.points) v = definition.first.value + (v - definition.first.value) * k;
    }
  }
  const Curve& c = fitted.points;

  for (int i = 0; i < kPoints; ++i) {
    if (!std::isfinite(c[size_t(i)])) {
      fail(format("point %.0f is not a number", i));
      return fitted;
    }
  }
  if (definition.anchored) {
    const double at = interpolate(c, definition.anchorPosition);
    if (!(std::fabs(at - definition.anchorValue) <= kAnchorTolerance))
      fail(
          format("gives %.9f at position %.4f instead of %.9f", at, definition.anchorPosition, definition.anchorValue));
  }
  if (definition.spanAnchored) {
    const double swing = interpolate(c, definition.spanPosition) - interpolate(c, definition.spanBase);
    if (!(std::fabs(swing - definition.spanValue) <= kAnchorTolerance))
      fail(
          format("rises by %.9f from position %.4f instead of %.9f", swing, definition.spanBase, definition.spanValue));
  }
  if (definition.exactEnds && (c.front() != definition.first.value || c.back() != definition.last.value))
    fail(format("ends at %.9f and %.9f instead of exactly %.9f", c.front(), c.back(), definition.first.value) +
         format(" and %.9f", definition.last.value));
  if (definition.flatStart && c[0] != c[1]) fail(format("first two points differ (%.9f, %.9f)", c[0], c[1]));
  if (definition.risingEnd && !(c[kPoints - 1] > c[kPoints - 2]))
    fail(format("does not rise at its top (%.9f, %.9f)", c[kPoints - 2], c[kPoints - 1]));
  if (definition.flatEnd && c[kPoints - 2] != c[kPoints - 1])
    fail(format("last two points differ (%.9f, %.9f)", c[kPoints - 2], c[kPoints - 1]));
  for (int i = 0; i < kPoints; ++i) {
    const double v = c[size_t(i)];
    if (v < definition.lowest || v > definition.highest) {
      fail(format("point %.0f = %.9f lies outside %.6g..", i, v, definition.lowest) +
           format("%.6g", definition.highest));
      break;
    }
    if (i > 0 && definition.direction * (v - c[size_t(i) - 1]) < 0.0) {
      fail(format("is not monotone at point %.0f (%.9f after %.9f)", i, v, c[size_t(i) - 1]));
      break;
    }
  }
  if (definition.direction != 0 && !(definition.direction * (c.back() - c.front()) > 0.0))
    fail(definition.direction > 0 ? "does not rise" : "does not fall");
  return fitted;
}

}  // namespace StageCurves
