// tonenetfit: fits the polynomial coefficients of the "Rerur Izovavi" tone
// and volume network to its circuit model (network_model.h) and writes
// them as C++ constants.
//
//   tonenetfit <output.cpp> [--report]
//
// The forms are the network's own (dsp/coefficients/tweed_lux_coefficients.h):
// for the normal channel, 1 / g1 = ((G t + F) t + H) t + M with F, G, H and
// M polynomials of degree 14 in the tapered volume n whose constant terms
// are given, and the treble path's 1 / g3 = ((r1 t + r2) t + r3) t + X3
// with each r the reciprocal of a polynomial of degree 12 in n; for the
// bright channel, cubics in the tone t whose coefficients are polynomials
// of degree 8 in the tapered volume e. Each coefficient is first fitted
// per volume over the tone (least squares on a fine grid), then over the
// volume.
//
// The fit is checked: every coefficient finite, the given constant terms
// kept bit for bit, and each fitted function within its tolerance of the
// model on a grid finer than the fit's. Any miss is printed naming the
// function, nothing is written and the program fails, so the build stops.
// The output is the same byte for byte on every run; it is written to a
// temporary file beside the target and renamed over it.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/tonenetfit/network_model.h"
#include "tools/tonenetfit/polynomial_fit.h"

namespace {

using namespace ToneNetFit;
using Poly = std::vector<double>;

constexpr double kPi = 3.141592653589793;

// Chebyshev nodes on lo..hi (dense toward both ends, where a polynomial
// fit misbehaves first).
std::vector<double> nodes(int count, double lo, double hi) {
  std::vector<double> x;
  for (int i = 0; i < count; ++i)
    x.push_back(lo + (hi - lo) * 0.5 * (1.0 - std::cos(kPi * (double(i) + 0.5) / double(count))));
  return x;
}

std::vector<double> grid(int count, double lo, double hi) {
  std::vector<double> x;
  for (int i = 0; i < count; ++i) x.push_back(lo + (hi - lo) * double(i) / double(count - 1));
  return x;
}

// Per volume x, the cubic in t (coefficients of 1, t, t^2, t^3) fitting
// f(t, x) over tLo..tHi; with `unitConstant` the constant is held at 1.
std::vector<Poly> cubicsOver(const std::vector<double>& xs, const std::function<double(double, double)>& f, double tLo,
                             double tHi, bool unitConstant) {
  const std::vector<double> ts = nodes(64, tLo, tHi);
  std::vector<Poly> result;
  for (double x : xs) {
    std::vector<double> y;
    for (double t : ts) y.push_back(f(t, x));
    result.push_back(fitPolynomial(ts, y, 3, unitConstant, 1.0));
  }
  return result;
}

// Coefficient k of each per-volume cubic, fitted over the volume.
Poly fitCoefficient(const std::vector<double>& xs, const std::vector<Poly>& cubics, int k, int degree, bool fixConstant,
                    double constant, bool reciprocal = false) {
  std::vector<double> y;
  for (const Poly& c : cubics) y.push_back(reciprocal ? 1.0 / c[size_t(k)] : c[size_t(k)]);
  return fitPolynomial(xs, y, degree, fixConstant, constant);
}

struct Findings {
  std::vector<std::string> misses;
  bool report = false;

  void checkFinite(const char* name, const Poly& p) {
    for (double c : p)
      if (!std::isfinite(c)) {
        misses.push_back(std::string(name) + ": a coefficient is not finite");
        return;
      }
  }
  void checkConstant(const char* name, const Poly& p, double constant) {
    if (p.empty() || p[0] != constant) misses.push_back(std::string(name) + ": misses its given constant term");
  }
  // The largest relative error of `fitted` against `model` over the grid.
  void checkClose(const char* name, const std::function<double(double, double)>& fitted,
                  const std::function<double(double, double)>& model, double tLo, double tHi, double tolerance) {
    double worst = 0.0;
    for (double x : grid(101, 0.0001, 1.0))
      for (double t : grid(101, tLo, tHi)) {
        const double m = model(t, x);
        const double e = std::fabs(fitted(t, x) - m) / std::max(std::fabs(m), 1e-9);
        if (!(e <= worst)) worst = e;  // also catches a NaN
      }
    if (report) std::printf("%-22s largest relative error %.3g\n", name, worst);
    if (!(worst <= tolerance))
      misses.push_back(std::string(name) + ": misses the network model by " + std::to_string(worst));
  }
};

void writeArray(FILE* out, const char* type, const char* name, const Poly& p) {
  std::fprintf(out, "\nconst %s %s[%zu] = {", type, name, p.size());
  for (size_t k = 0; k < p.size(); ++k)
    std::fprintf(out, "%s%s%.17g%s", k % 3 == 0 ? "\n    " : " ", "", p[k],
                 std::strcmp(type, "float") == 0 ? "f," : ",");
  std::fprintf(out, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
  const char* output = nullptr;
  Findings findings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--report") == 0)
      findings.report = true;
    else if (output == nullptr)
      output = argv[i];
    else
      output = "";
  }
  if (output == nullptr || *output == '\0') {
    std::fprintf(stderr, "usage: tonenetfit <output.cpp> [--report]\n");
    return 2;
  }

  const std::vector<double> volumes = nodes(161, 0.0, 1.0);

  // Normal channel, mid path: F (t^2), G (t^3), H (t), M (1).
  const std::vector<Poly> mid = cubicsOver(volumes, normalMidInverse, 0.0, 1.0, false);
  const Poly polyM = fitCoefficient(volumes, mid, 0, 14, true, kConstantM);
  const Poly polyH = fitCoefficient(volumes, mid, 1, 14, true, kConstantH);
  const Poly polyF = fitCoefficient(volumes, mid, 2, 14, true, kConstantF);
  const Poly polyG = fitCoefficient(volumes, mid, 3, 14, true, kConstantG);
  // Treble path: r1 (t^3), r2 (t^2), r3 (t) as reciprocals of Q1..Q3.
  const std::vector<Poly> treble = cubicsOver(volumes, normalTrebleInverse, 0.0, 1.0, false);
  const Poly polyQ1 = fitCoefficient(volumes, treble, 3, 12, false, 0.0, true);
  const Poly polyQ2 = fitCoefficient(volumes, treble, 2, 12, false, 0.0, true);
  const Poly polyQ3 = fitCoefficient(volumes, treble, 1, 12, false, 0.0, true);

  // Bright channel: the low-pass weight's C; the corner factor's A, B, C
  // (D = 1); the bleed corner's cubic below and its reciprocal form above
  // the tone's middle.
  std::vector<double> lowC;
  for (double e : volumes) lowC.push_back(brightLowCoefficient(e));
  const Poly polyLowC = fitPolynomial(volumes, lowC, 8);
  const std::vector<Poly> corner = cubicsOver(volumes, brightCornerInverse, 0.0, 1.0, true);
  const Poly cornerC = fitCoefficient(volumes, corner, 1, 8, false, 0.0);
  const Poly cornerB = fitCoefficient(volumes, corner, 2, 8, false, 0.0);
  const Poly cornerA = fitCoefficient(volumes, corner, 3, 8, false, 0.0);
  const std::vector<Poly> bleedLow = cubicsOver(volumes, brightBleedCorner, 0.0, 0.5, false);
  Poly bleedLowPoly[4];
  for (int k = 0; k < 4; ++k) bleedLowPoly[k] = fitCoefficient(volumes, bleedLow, k, 8, false, 0.0);
  const auto bleedHighModel = [](double t, double e) { return 1.0 / (brightBleedCorner(t, e) - 1.0); };
  const std::vector<Poly> bleedHigh = cubicsOver(volumes, bleedHighModel, 0.5, 1.0, false);
  Poly bleedHighPoly[4];
  for (int k = 0; k < 4; ++k) bleedHighPoly[k] = fitCoefficient(volumes, bleedHigh, k, 8, false, 0.0);

  // Checks.
  const char* normalNames[] = {"normal F", "normal G", "normal H", "normal M"};
  const Poly* normal[] = {&polyF, &polyG, &polyH, &polyM};
  const double constants[] = {kConstantF, kConstantG, kConstantH, kConstantM};
  for (int k = 0; k < 4; ++k) {
    findings.checkFinite(normalNames[k], *normal[k]);
    findings.checkConstant(normalNames[k], *normal[k], constants[k]);
  }
  findings.checkFinite("normal Q1", polyQ1);
  findings.checkFinite("normal Q2", polyQ2);
  findings.checkFinite("normal Q3", polyQ3);
  findings.checkFinite("bright low C", polyLowC);
  findings.checkFinite("bright corner A", cornerA);
  findings.checkFinite("bright corner B", cornerB);
  findings.checkFinite("bright corner C", cornerC);
  for (int k = 0; k < 4; ++k) {
    findings.checkFinite("bright bleed (low tone)", bleedLowPoly[k]);
    findings.checkFinite("bright bleed (high tone)", bleedHighPoly[k]);
  }
  const auto ev = [](const Poly& p, double x) { return evaluatePolynomial(p, x); };
  findings.checkClose(
      "normal mid path g1",
      [&](double t, double n) { return ((ev(polyG, n) * t + ev(polyF, n)) * t + ev(polyH, n)) * t + ev(polyM, n); },
      normalMidInverse, 0.0, 1.0, 0.03);
  findings.checkClose(
      "normal treble path g3",
      [&](double t, double n) {
        const double r1 = 1.0 / ev(polyQ1, n), r2 = 1.0 / ev(polyQ2, n), r3 = 1.0 / ev(polyQ3, n);
        return ((r1 * t + r2) * t + r3) * t + (1.0 - (r1 + r2 + r3));
      },
      normalTrebleInverse, 0.0, 1.0, 0.01);
  findings.checkClose(
      "bright low-pass m", [&](double t, double e) { return ev(polyLowC, e) * t + 1.0; },
      [](double t, double e) { return brightLowCoefficient(e) * t + 1.0; }, 0.0, 1.0, 0.01);
  findings.checkClose(
      "bright corner l",
      [&](double t, double e) { return ((ev(cornerA, e) * t + ev(cornerB, e)) * t + ev(cornerC, e)) * t + 1.0; },
      brightCornerInverse, 0.0, 1.0, 0.02);
  findings.checkClose(
      "bright bleed w (low)",
      [&](double t, double e) {
        return ((ev(bleedLowPoly[3], e) * t + ev(bleedLowPoly[2], e)) * t + ev(bleedLowPoly[1], e)) * t +
               ev(bleedLowPoly[0], e);
      },
      brightBleedCorner, 0.0, 0.5, 0.02);
  findings.checkClose(
      "bright bleed w (high)",
      [&](double t, double e) {
        return 1.0 / (((ev(bleedHighPoly[3], e) * t + ev(bleedHighPoly[2], e)) * t + ev(bleedHighPoly[1], e)) * t +
                      ev(bleedHighPoly[0], e)) +
               1.0;
      },
      brightBleedCorner, 0.5, 1.0, 0.02);

  if (!findings.misses.empty()) {
    std::fprintf(stderr, "tonenetfit: the fitted tone network misses its facts:\n");
    for (const std::string& m : findings.misses) std::fprintf(stderr, "  %s\n", m.c_str());
    std::remove(output);
    return 1;
  }

  const std::string temporary = std::string(output) + ".tmp";
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "tonenetfit: cannot write %s\n", output);
    return 1;
  }
  std::fprintf(out,
               "// Generated by tools/tonenetfit from the tone network's circuit model; do not edit.\n\n"
               "#include \"dsp/coefficients/tweed_lux_network_fit.h\"\n\n"
               "namespace VL::DSP::TweedLuxNetworkFit {\n");
  writeArray(out, "double", "kNormalF", polyF);
  writeArray(out, "double", "kNormalG", polyG);
  writeArray(out, "double", "kNormalH", polyH);
  writeArray(out, "double", "kNormalM", polyM);
  writeArray(out, "double", "kNormalQ1", polyQ1);
  writeArray(out, "double", "kNormalQ2", polyQ2);
  writeArray(out, "double", "kNormalQ3", polyQ3);
  writeArray(out, "float", "kBrightLowC", polyLowC);
  writeArray(out, "float", "kBrightCornerA", cornerA);
  writeArray(out, "float", "kBrightCornerB", cornerB);
  writeArray(out, "float", "kBrightCornerC", cornerC);
  const char* lowNames[] = {"kBrightBleedLowD", "kBrightBleedLowC", "kBrightBleedLowB", "kBrightBleedLowA"};
  const char* highNames[] = {"kBrightBleedHighD", "kBrightBleedHighC", "kBrightBleedHighB", "kBrightBleedHighA"};
  for (int k = 3; k >= 0; --k) writeArray(out, "float", lowNames[k], bleedLowPoly[k]);
  for (int k = 3; k >= 0; --k) writeArray(out, "float", highNames[k], bleedHighPoly[k]);
  std::fprintf(out, "\n}  // namespace VL::DSP::TweedLuxNetworkFit\n");
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), output) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "tonenetfit: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
