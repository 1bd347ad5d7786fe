#include "tools/tonenetfit/polynomial_fit.h"

#include <cmath>

namespace ToneNetFit {

std::vector<double> fitPolynomial(const std::vector<double>& x, const std::vector<double>& y, int degree,
                                  bool fixConstant, double constant) {
  const int first = fixConstant ? 1 : 0;
  const int columns = degree + 1 - first;
  const int rows = int(x.size());
  // Design matrix A (rows x columns) and right-hand side b.
  std::vector<std::vector<double>> a(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(columns)));
  std::vector<double> b(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    double power = fixConstant ? x[size_t(i)] : 1.0;
    for (int j = 0; j < columns; ++j) {
      a[size_t(i)][size_t(j)] = power;
      power *= x[size_t(i)];
    }
    b[size_t(i)] = y[size_t(i)] - (fixConstant ? constant : 0.0);
  }
  // Householder QR, applied to b as it goes.
  for (int k = 0; k < columns && k < rows; ++k) {
    double norm = 0.0;
    for (int i = k; i < rows; ++i) norm += a[size_t(i)][size_t(k)] * a[size_t(i)][size_t(k)];
    norm = std::sqrt(norm);
    if (norm == 0.0) continue;
    const double alpha = a[size_t(k)][size_t(k)] > 0.0 ? -norm : norm;
    std::vector<double> v(size_t(rows), 0.0);
    for (int i = k; i < rows; ++i) v[size_t(i)] = a[size_t(i)][size_t(k)];
    v[size_t(k)] -= alpha;
    double vv = 0.0;
    for (int i = k; i < rows; ++i) vv += v[size_t(i)] * v[size_t(i)];
    if (vv == 0.0) continue;
    for (int j = k; j < columns; ++j) {
      double dot = 0.0;
      for (int i = k; i < rows; ++i) dot += v[size_t(i)] * a[size_t(i)][size_t(j)];
      const double f = 2.0 * dot / vv;
      for (int i = k; i < rows; ++i) a[size_t(i)][size_t(j)] -= f * v[size_t(i)];
    }
    double dot = 0.0;
    for (int i = k; i < rows; ++i) dot += v[size_t(i)] * b[size_t(i)];
    const double f = 2.0 * dot / vv;
    for (int i = k; i < rows; ++i) b[size_t(i)] -= f * v[size_t(i)];
  }
  // Back substitution on R.
  std::vector<double> solution(size_t(columns), 0.0);
  for (int k = columns - 1; k >= 0; --k) {
    double s = b[size_t(k)];
    for (int j = k + 1; j < columns; ++j) s -= a[size_t(k)][size_t(j)] * solution[size_t(j)];
    const double d = a[size_t(k)][size_t(k)];
    solution[size_t(k)] = d != 0.0 ? s / d : 0.0;
  }
  std::vector<double> c(size_t(degree + 1), 0.0);
  if (fixConstant) c[0] = constant;
  for (int j = 0; j < columns; ++j) c[size_t(j + first)] = solution[size_t(j)];
  return c;
}

double evaluatePolynomial(const std::vector<double>& c, double x) {
  double s = 0.0;
  for (size_t k = c.size(); k-- > 0;) s = s * x + c[k];
  return s;
}

}  // namespace ToneNetFit
