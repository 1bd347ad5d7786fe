#include "tools/irgen/min_phase.h"

#include <algorithm>
#include <cmath>

#include "tools/irgen/fft.h"

namespace IrGen {

std::vector<double> minimumPhaseResponse(const std::vector<double>& magnitudes, size_t n, double floor) {
  const size_t half = n / 2;
  std::vector<Complex> spectrum(n);
  for (size_t k = 0; k <= half; ++k) {
    const double m = std::max(magnitudes[k], floor);
    spectrum[k] = std::log(m);
    if (k > 0 && k < half) spectrum[n - k] = spectrum[k];
  }
  fft(spectrum, true);  // the real cepstrum
  // Fold: keep time 0 and n/2, double the positive times, drop the rest.
  for (size_t i = 1; i < half; ++i) {
    spectrum[i] = 2.0 * spectrum[i].real();
    spectrum[n - i] = 0.0;
  }
  spectrum[0] = spectrum[0].real();
  spectrum[half] = spectrum[half].real();
  fft(spectrum, false);
  for (Complex& x : spectrum) x = std::exp(x);
  fft(spectrum, true);
  std::vector<double> response(n);
  for (size_t i = 0; i < n; ++i) response[i] = spectrum[i].real();
  return response;
}

}  // namespace IrGen
