#include "tools/irgen/fft.h"

#include <cmath>
#include <utility>

namespace IrGen {

size_t nextPowerOfTwo(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

void fft(std::vector<Complex>& data, bool inverse) {
  const size_t n = data.size();
  if (n < 2) return;
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  const double sign = inverse ? 1.0 : -1.0;
  for (size_t len = 2; len <= n; len <<= 1) {
    const size_t half = len / 2;
    // Twiddles from the angle of each index (not by repeated products), so
    // rounding does not accumulate over long transforms.
    std::vector<Complex> twiddle(half);
    for (size_t k = 0; k < half; ++k) {
      const double angle = sign * 2.0 * M_PI * double(k) / double(len);
      twiddle[k] = Complex(std::cos(angle), std::sin(angle));
    }
    for (size_t start = 0; start < n; start += len) {
      for (size_t k = 0; k < half; ++k) {
        const Complex u = data[start + k];
        const Complex v = data[start + k + half] * twiddle[k];
        data[start + k] = u + v;
        data[start + k + half] = u - v;
      }
    }
  }
  if (inverse)
    for (Complex& x : data) x /= double(n);
}

std::vector<double> convolve(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || b.empty()) return {};
  const size_t length = a.size() + b.size() - 1;
  const size_t n = nextPowerOfTwo(length);
  std::vector<Complex> fa(n), fb(n);
  for (size_t i = 0; i < a.size(); ++i) fa[i] = a[i];
  for (size_t i = 0; i < b.size(); ++i) fb[i] = b[i];
  fft(fa, false);
  fft(fb, false);
  for (size_t i = 0; i < n; ++i) fa[i] *= fb[i];
  fft(fa, true);
  std::vector<double> out(length);
  for (size_t i = 0; i < length; ++i) out[i] = fa[i].real();
  return out;
}

}  // namespace IrGen
