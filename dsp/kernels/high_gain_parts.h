#pragma once

// Parts the high-gain amplifier kernels share beside the amplifier frame
// (amp_frame.h):
//
// - Iir4Coefficients and DoubleFilterSet: a fourth-order recursive filter
//   in double precision (a third-order one has b4 = a4 = 0), its
//   coefficients and histories held as the pairs (b1, b3), (b2, b4),
//   (-a1, -a3), (-a2, -a4) and (x1, x3), (x2, x4), (y1, y3), (y2, y4), so
//   that one two-lane multiply-add per pair gives the output.
// - CrossfadedIir4: such a filter with its previous set and a fade of its
//   own. A rebuild while the model plays copies the live set (with its
//   histories) into the previous set, starts the live set from zero
//   histories and fades from the previous output to the live one, linearly
//   over one ramp length; the fade belongs to this filter alone, so no
//   other control restarts it. A filter marked stale is rebuilt at a block
//   end only once its fade has landed, so a control moved continuously
//   rebuilds once per ramp length and never restarts a running fade.
// - NetworkBank: four clamped network lanes run side by side. A lane is a
//   section D(s) y = N(s) x + E(s) z whose conduction term z = (y - mu) / G
//   joins above a knee, discretised by the bilinear transform; per step
//   v = a x + s; below the knee (v <= th) y = k1 v and z = 0, above it
//   y = k2 v + c2 and z = k3 v + c3; then s = w1 y + w2 x + w3 z. A lane of
//   second order carries a second state s2 added to s first, then
//   s2 = q2 x - q1 y + q3 z (first-order lanes keep q = 0, so their s2
//   stays 0). A bank may give its lanes a second knee above the first
//   (upperKnee): from v >= th2 on, y = k2u v + c2u and z = k3u v + c3u (a
//   second conducting element with its own G and mu). setNetworkLane forms
//   a lane's constants from its bilinear rows, G and mu (and the second
//   element's); a model that re-forms a lane while it plays calls it from
//   its kernel. The builder from s-domain sections is in
//   dsp/coefficients/high_gain_coefficients.h.
// - PotNetworkLane: a second-order clamped lane behind a potentiometer
//   whose position p arrives per step (a ramped control): its input terms
//   scale with p and its conduction terms with (ea p + eb) p, so the
//   conductance of its knee segment, 1 / (G D0 - E0(p)), is formed per step
//   by an exact division.
//
// Plain data and inline functions: nothing here allocates, locks or throws.

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace VL::DSP {

// y[n] = b0 x[n] + ... + b4 x[n-4] - a1 y[n-1] - ... - a4 y[n-4]; a[0] is 1.
struct Iir4Coefficients {
  double b[5] = {};
  double a[5] = {1.0, 0.0, 0.0, 0.0, 0.0};

  bool finite() const noexcept {
    for (int k = 0; k < 5; ++k)
      if (!std::isfinite(b[k]) || !std::isfinite(a[k])) return false;
    return true;
  }
};

// One coefficient set with its histories.
struct alignas(16) DoubleFilterSet {
  double b0 = 0.0;
  double pad = 0.0;
  alignas(16) double b13[2] = {};
  alignas(16) double b24[2] = {};
  alignas(16) double na13[2] = {};
  alignas(16) double na24[2] = {};
  alignas(16) double x13[2] = {};
  alignas(16) double x24[2] = {};
  alignas(16) double y13[2] = {};
  alignas(16) double y24[2] = {};

  void setCoefficients(const Iir4Coefficients& c) noexcept {
    b0 = c.b[0];
    b13[0] = c.b[1];
    b13[1] = c.b[3];
    b24[0] = c.b[2];
    b24[1] = c.b[4];
    na13[0] = -c.a[1];
    na13[1] = -c.a[3];
    na24[0] = -c.a[2];
    na24[1] = -c.a[4];
  }
  Iir4Coefficients coefficients() const noexcept {
    Iir4Coefficients c;
    c.b[0] = b0;
    c.b[1] = b13[0];
    c.b[3] = b13[1];
    c.b[2] = b24[0];
    c.b[4] = b24[1];
    c.a[1] = -na13[0];
    c.a[3] = -na13[1];
    c.a[2] = -na24[0];
    c.a[4] = -na24[1];
    return c;
  }
  void clearHistory() noexcept {
    x13[0] = x13[1] = x24[0] = x24[1] = 0.0;
    y13[0] = y13[1] = y24[0] = y24[1] = 0.0;
  }
  // A history that left the finite numbers (a filter driven by a value no
  // stage should produce) starts again from rest.
  void keepFinite() noexcept {
    if (!std::isfinite(y13[0] + y13[1] + y24[0] + y24[1])) clearHistory();
  }

  double step(double x) noexcept {
    const __m128d vx13 = _mm_load_pd(x13);
    const __m128d vx24 = _mm_load_pd(x24);
    const __m128d vy13 = _mm_load_pd(y13);
    const __m128d vy24 = _mm_load_pd(y24);
    __m128d acc = _mm_add_pd(_mm_mul_pd(_mm_load_pd(b13), vx13), _mm_mul_pd(_mm_load_pd(b24), vx24));
    acc = _mm_add_pd(acc, _mm_add_pd(_mm_mul_pd(_mm_load_pd(na13), vy13), _mm_mul_pd(_mm_load_pd(na24), vy24)));
    const double y = b0 * x + (_mm_cvtsd_f64(acc) + _mm_cvtsd_f64(_mm_unpackhi_pd(acc, acc)));
    // (x1, x3) <- (x, x2); (x2, x4) <- (x1, x3); the same for y.
    _mm_store_pd(x24, vx13);
    _mm_store_pd(x13, _mm_unpacklo_pd(_mm_set_sd(x), vx24));
    _mm_store_pd(y24, vy13);
    _mm_store_pd(y13, _mm_unpacklo_pd(_mm_set_sd(y), vy24));
    return y;
  }
};

struct CrossfadedIir4 {
  DoubleFilterSet live;
  DoubleFilterSet previous;
  // Sub-samples left of the fade (0: landed, only the live set runs) and
  // the fade's length; the live set weighs 1 - left / length.
  int32_t fadeLeft = 0;
  int32_t fadeLength = 0;
  bool stale = false;

  bool fading() const noexcept { return fadeLeft > 0; }
  // Weight of the live set.
  float weight() const noexcept {
    return fadeLeft > 0 && fadeLength > 0 ? 1.0f - float(fadeLeft) / float(fadeLength) : 1.0f;
  }

  // Installs new coefficients. While the model plays (`fade` with a length
  // above 0) the live set moves into the previous set and the new one fades
  // in; otherwise the new set replaces the filter at once, from rest. A set
  // that is not finite changes nothing (false).
  bool rebuild(const Iir4Coefficients& c, bool fade, int32_t length) noexcept {
    if (!c.finite()) return false;
    if (fade && length > 0) {
      previous = live;
      fadeLength = length;
      fadeLeft = length;
    } else {
      fadeLeft = 0;
    }
    live.setCoefficients(c);
    live.clearHistory();
    return true;
  }
  // Ready for a rebuild at this block end: marked stale and not fading.
  bool rebuildDue() const noexcept { return stale && fadeLeft == 0; }

  float process(float x) noexcept {
    const double in = double(x);
    const double y = live.step(in);
    if (fadeLeft <= 0) return float(y);
    const double yOld = previous.step(in);
    const double w = 1.0 - double(fadeLeft) / double(fadeLength);
    --fadeLeft;
    return float(yOld + (y - yOld) * w);
  }
  void clear() noexcept {
    live.clearHistory();
    previous.clearHistory();
    fadeLeft = 0;
  }
};

// Four clamped network lanes (see above); any lane may be of second order.
struct alignas(16) NetworkBank {
  alignas(16) float a[4] = {};
  alignas(16) float th[4] = {};
  alignas(16) float k1[4] = {};
  alignas(16) float k2[4] = {};
  alignas(16) float c2[4] = {};
  alignas(16) float k3[4] = {};
  alignas(16) float c3[4] = {};
  alignas(16) float w1[4] = {};
  alignas(16) float w2[4] = {};
  alignas(16) float w3[4] = {};
  // The second-order weights per lane (0 in a first-order lane).
  alignas(16) float q1[4] = {};
  alignas(16) float q2[4] = {};
  alignas(16) float q3[4] = {};
  // Whether any lane is of second order.
  bool secondOrder = false;
  // The second knee (used when upperKnee): where it starts (+infinity for a
  // lane without one) and its segment's constants.
  alignas(16) float th2[4] = {kNoKnee, kNoKnee, kNoKnee, kNoKnee};
  alignas(16) float k2u[4] = {};
  alignas(16) float c2u[4] = {};
  alignas(16) float k3u[4] = {};
  alignas(16) float c3u[4] = {};
  bool upperKnee = false;

  static constexpr float kNoKnee = std::numeric_limits<float>::infinity();
};

struct alignas(16) NetworkState {
  alignas(16) float s[4] = {};
  alignas(16) float s2[4] = {};
};

// A lane's second conducting element: from where its segment meets the
// first one's, z = (y - mu) / G with this G and mu.
struct NetworkUpperKnee {
  bool present = false;
  double G = 1.0;
  double mu = 0.0;
};

// The constants of lane `lane` from the section's bilinear rows (D[k],
// N[k], E[k]: the coefficients of z^-k; order 1 leaves index 2 at 0), its
// conduction gain G and knee mu: a = N0, th = mu D0, k1 = 1 / D0,
// k2 = G q, c2 = -mu E0 q, k3 = q, c3 = -mu D0 q with q = 1 / (G D0 - E0),
// w = (-D1, N1, E1), q = (D2, N2, E2) for order 2. With a second element
// (upper.present) the same forms with its G and mu give k2u, c2u, k3u,
// c3u, and th2 is the input where the two segments' outputs meet (+infinity
// when they are parallel); without one th2 is +infinity. Exact divisions in
// double precision. False, and the lane untouched, when D0 or either
// G D0 - E0 is 0 or not finite or any constant is not finite.
inline bool setNetworkLane(NetworkBank& bank, int lane, int order, const double (&D)[3], const double (&N)[3],
                           const double (&E)[3], double G, double mu, const NetworkUpperKnee& upper = {}) noexcept {
  if (lane < 0 || lane > 3) return false;
  const double den = G * D[0] - E[0];
  if (!(D[0] != 0.0) || !std::isfinite(D[0]) || !(den != 0.0) || !std::isfinite(den)) return false;
  const double q = 1.0 / den;
  const bool second = order == 2;
  const double values[13] = {N[0],
                             mu * D[0],
                             1.0 / D[0],
                             G * q,
                             -mu * E[0] * q,
                             q,
                             -mu * D[0] * q,
                             -D[1],
                             N[1],
                             E[1],
                             second ? D[2] : 0.0,
                             second ? N[2] : 0.0,
                             second ? E[2] : 0.0};
  for (double v : values)
    if (!std::isfinite(v)) return false;
  double knee[5] = {double(NetworkBank::kNoKnee), 0.0, 0.0, 0.0, 0.0};
  if (upper.present) {
    const double denU = upper.G * D[0] - E[0];
    if (!(denU != 0.0) || !std::isfinite(denU)) return false;
    const double qu = 1.0 / denU;
    knee[1] = upper.G * qu;
    knee[2] = -upper.mu * E[0] * qu;
    knee[3] = qu;
    knee[4] = -upper.mu * D[0] * qu;
    const double slope = knee[1] - values[3];
    // Parallel segments never meet: the first one holds throughout.
    if (slope != 0.0) knee[0] = (values[4] - knee[2]) / slope;
    for (int k = 1; k < 5; ++k)
      if (!std::isfinite(knee[k])) return false;
    if (std::isnan(knee[0])) return false;
  }
  float* const targets[18] = {bank.a,  bank.th, bank.k1, bank.k2, bank.c2,  bank.k3,  bank.c3,  bank.w1,  bank.w2,
                              bank.w3, bank.q1, bank.q2, bank.q3, bank.th2, bank.k2u, bank.c2u, bank.k3u, bank.c3u};
  for (int k = 0; k < 13; ++k) targets[k][lane] = float(values[k]);
  for (int k = 0; k < 5; ++k) targets[13 + k][lane] = float(knee[k]);
  if (second) bank.secondOrder = true;
  if (upper.present) bank.upperKnee = true;
  return true;
}

// One step of the four lanes on inputs x; answers the outputs y.
inline __m128 stepNetworkBank(const NetworkBank& n, NetworkState& st, __m128 x) noexcept {
  const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_load_ps(n.a), x), _mm_load_ps(st.s));
  const __m128 above = _mm_cmpgt_ps(v, _mm_load_ps(n.th));
  const __m128 yLow = _mm_mul_ps(_mm_load_ps(n.k1), v);
  __m128 yHigh = _mm_add_ps(_mm_mul_ps(_mm_load_ps(n.k2), v), _mm_load_ps(n.c2));
  __m128 zHigh = _mm_add_ps(_mm_mul_ps(_mm_load_ps(n.k3), v), _mm_load_ps(n.c3));
  if (n.upperKnee) {
    const __m128 upper = _mm_cmpge_ps(v, _mm_load_ps(n.th2));
    const __m128 yUpper = _mm_add_ps(_mm_mul_ps(_mm_load_ps(n.k2u), v), _mm_load_ps(n.c2u));
    const __m128 zUpper = _mm_add_ps(_mm_mul_ps(_mm_load_ps(n.k3u), v), _mm_load_ps(n.c3u));
    yHigh = _mm_or_ps(_mm_and_ps(upper, yUpper), _mm_andnot_ps(upper, yHigh));
    zHigh = _mm_or_ps(_mm_and_ps(upper, zUpper), _mm_andnot_ps(upper, zHigh));
  }
  const __m128 y = _mm_or_ps(_mm_and_ps(above, yHigh), _mm_andnot_ps(above, yLow));
  const __m128 z = _mm_and_ps(above, zHigh);
  __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(n.w1), y), _mm_mul_ps(_mm_load_ps(n.w2), x)),
                        _mm_mul_ps(_mm_load_ps(n.w3), z));
  if (n.secondOrder) {
    const __m128 s2 = _mm_load_ps(st.s2);
    s = _mm_add_ps(s, s2);
    _mm_store_ps(st.s2, _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_load_ps(n.q2), x), _mm_mul_ps(_mm_load_ps(n.q1), y)),
                                   _mm_mul_ps(_mm_load_ps(n.q3), z)));
  }
  _mm_store_ps(st.s, s);
  return y;
}

// The potentiometer lane (see above): input terms a, w2, q2 (times p),
// the knee th = mu D0 with 1 / D0 below it, the knee segment's G, mu and
// D0, the recursion's -D1 and D2, and the conduction terms
// E_k(p) = (ea[k] p + eb[k]) p.
struct PotNetworkLane {
  float a = 0.0f, w2 = 0.0f, q2 = 0.0f;
  float th = 0.0f, k1 = 0.0f;
  float G = 0.0f, mu = 0.0f, D0 = 0.0f;
  float w1 = 0.0f, q1 = 0.0f;
  float ea[3] = {}, eb[3] = {};
};

struct PotNetworkState {
  float s = 0.0f;
  float s2 = 0.0f;
};

// One step on input x at potentiometer position p; answers y. At p = 0 the
// lane takes no input and its knee segment's denominator is G D0.
inline float stepPotNetworkLane(const PotNetworkLane& n, PotNetworkState& st, float x, float p) noexcept {
  const float px = p * x;
  const float v = n.a * px + st.s;
  float y = n.k1 * v;
  float z = 0.0f;
  if (v > n.th) {
    const float e0 = (n.ea[0] * p + n.eb[0]) * p;
    const float q = 1.0f / (n.G * n.D0 - e0);
    y = (n.G * v - n.mu * e0) * q;
    z = (v - n.mu * n.D0) * q;
  }
  st.s = n.w2 * px + n.w1 * y + ((n.ea[1] * p + n.eb[1]) * p) * z + st.s2;
  st.s2 = n.q2 * px - n.q1 * y + ((n.ea[2] * p + n.eb[2]) * p) * z;
  return y;
}

}  // namespace VL::DSP
