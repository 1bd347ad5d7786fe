#pragma once

// The fitted polynomials of the "Rerur Izovavi" tone and volume network
// (tweed_lux_coefficients.h), coefficient k of x^k first. They are fitted
// at build time by tools/tonenetfit to a circuit model of the network and
// compiled from the build tree; constant for the life of the program.
//
// Normal channel, in the tapered volume n: F, G, H, M of degree 14, the
// coefficients of t^2, t^3, t and 1 of the mid path's 1 / g1; Q1, Q2, Q3
// of degree 12, the reciprocals of the treble path's r1, r2, r3.
// Bright channel, in the tapered volume e (degree 8): the low-pass
// weight's coefficient C; the corner factor's A, B, C; the bleed corner's
// A..D below the tone's middle and of its reciprocal form above it.

namespace VL::DSP::TweedLuxNetworkFit {

extern const double kNormalF[15];
extern const double kNormalG[15];
extern const double kNormalH[15];
extern const double kNormalM[15];
extern const double kNormalQ1[13];
extern const double kNormalQ2[13];
extern const double kNormalQ3[13];

extern const float kBrightLowC[9];
extern const float kBrightCornerA[9];
extern const float kBrightCornerB[9];
extern const float kBrightCornerC[9];
extern const float kBrightBleedLowA[9];
extern const float kBrightBleedLowB[9];
extern const float kBrightBleedLowC[9];
extern const float kBrightBleedLowD[9];
extern const float kBrightBleedHighA[9];
extern const float kBrightBleedHighB[9];
extern const float kBrightBleedHighC[9];
extern const float kBrightBleedHighD[9];

}  // namespace VL::DSP::TweedLuxNetworkFit
