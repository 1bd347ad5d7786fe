#pragma once

// Least-squares fits of polynomials in one variable, solved by Householder
// QR on the monomial basis (the normal equations of a degree-14 fit on
// 0..1 are too ill-conditioned for double precision; QR on the design
// matrix is not). Deterministic: the same samples give the same bits.

#include <vector>

namespace ToneNetFit {

// Coefficients c[0..degree] (c[k] of x^k) minimising the squared error over
// the samples (x[i], y[i]). With `fixConstant`, c[0] is `constant` exactly
// and the other coefficients fit y - constant.
std::vector<double> fitPolynomial(const std::vector<double>& x, const std::vector<double>& y, int degree,
                                  bool fixConstant = false, double constant = 0.0);

// sum c[k] x^k by Horner's rule.
double evaluatePolynomial(const std::vector<double>& c, double x);

}  // namespace ToneNetFit
