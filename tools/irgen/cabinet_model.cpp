#include "tools/irgen/cabinet_model.h"

#include <array>
#include <cmath>
#include <complex>
#include <stdexcept>

#include "tools/irgen/fft.h"
#include "tools/irgen/min_phase.h"
#include "tools/irgen/random.h"

namespace IrGen {

namespace {

using C = std::complex<double>;

// Per amplifier index: cone Hz, cone Q, bump Hz, bump dB, presence Hz,
// presence dB, presence Q, voice-coil Hz. Open-backed combos sit higher and
// looser at the low end; closed 4x12 boxes lower with a larger bump; bass
// cabinets reach lowest and roll off earliest.
const std::array<SpeakerModel, 23> kSpeakers = {{
    {95.0, 1.10, 120.0, 2.0, 2500.0, 6.0, 1.4, 5200.0},   //  0 open-backed 2x12
    {45.0, 0.80, 80.0, 4.0, 1500.0, 2.0, 1.0, 4500.0},    //  1 bass 4x10
    {85.0, 1.20, 110.0, 3.0, 2800.0, 5.0, 1.3, 5500.0},   //  2
    {80.0, 1.00, 100.0, 3.0, 2200.0, 4.0, 1.2, 5000.0},   //  3
    {75.0, 1.30, 105.0, 4.0, 3000.0, 5.0, 1.5, 6000.0},   //  4
    {90.0, 1.00, 120.0, 2.0, 2600.0, 6.0, 1.4, 5800.0},   //  5
    {80.0, 1.10, 100.0, 3.0, 2400.0, 5.0, 1.3, 5200.0},   //  6
    {78.0, 1.20, 95.0, 4.0, 2900.0, 6.0, 1.5, 5600.0},    //  7
    {70.0, 0.90, 110.0, 2.0, 1800.0, 2.0, 1.0, 4800.0},   //  8 clean jazz combo
    {82.0, 1.10, 100.0, 3.0, 2700.0, 5.0, 1.4, 5400.0},   //  9
    {76.0, 1.20, 100.0, 4.0, 2800.0, 6.0, 1.5, 5600.0},   // 10
    {80.0, 1.00, 100.0, 3.0, 2300.0, 4.0, 1.2, 5100.0},   // 11
    {72.0, 1.30, 90.0, 5.0, 3200.0, 6.0, 1.6, 6200.0},    // 12
    {88.0, 1.00, 130.0, 2.0, 2600.0, 5.0, 1.3, 6000.0},   // 13
    {100.0, 1.10, 140.0, 2.0, 2000.0, 4.0, 1.1, 4800.0},  // 14 small open-backed combo
    {74.0, 1.20, 95.0, 4.0, 3100.0, 6.0, 1.5, 6000.0},    // 15
    {70.0, 1.30, 90.0, 5.0, 3300.0, 5.0, 1.6, 6400.0},    // 16
    {72.0, 1.20, 95.0, 4.0, 3000.0, 6.0, 1.5, 5800.0},    // 17
    {42.0, 0.80, 75.0, 4.0, 1200.0, 2.0, 1.0, 4200.0},    // 18 bass 1x15
    {40.0, 0.80, 70.0, 4.0, 1300.0, 3.0, 1.0, 4000.0},    // 19 bass 8x10
    {68.0, 1.20, 95.0, 4.0, 2900.0, 6.0, 1.5, 5800.0},    // 20
    {75.0, 1.20, 100.0, 4.0, 3000.0, 6.0, 1.5, 6000.0},   // 21
    {73.0, 1.20, 95.0, 4.0, 3100.0, 6.0, 1.5, 5900.0},    // 22
}};

C second_order_high_pass(C s, double w0, double q) { return (s * s) / (s * s + s * (w0 / q) + w0 * w0); }

C second_order_low_pass(C s, double w0, double q) { return (w0 * w0) / (s * s + s * (w0 / q) + w0 * w0); }

// An analogue bell: gain dB at w0, unity far from it.
C bell(C s, double w0, double q, double db) {
  const double a = std::pow(10.0, db / 40.0);
  return (s * s + s * (a / q) * w0 + w0 * w0) / (s * s + s * (w0 / (a * q)) + w0 * w0);
}

}  // namespace

const SpeakerModel& speakerModel(int32_t index) {
  if (index < 0 || index >= int32_t(kSpeakers.size())) throw std::out_of_range("no speaker model");
  return kSpeakers[size_t(index)];
}

uint64_t breakupSeed(int32_t index) { return seedOf(uint64_t(index) + 1, 0xCAB); }

MicPlacement micPlacement(bool variationB, bool distant) {
  if (distant) return variationB ? MicPlacement{2.6, 0.55, 3500.0, -4.0} : MicPlacement{1.8, 0.5, 6000.0, -3.0};
  return variationB ? MicPlacement{0.6, 0.35, 4500.0, -2.0} : MicPlacement{0.25, 0.25, 0.0, 0.0};
}

double cabinetMagnitude(const SpeakerModel& speaker, const MicPlacement& mic, uint64_t seed, double hz) {
  const double w = 2.0 * M_PI * hz;
  const C s(0.0, w);
  C h = second_order_high_pass(s, 2.0 * M_PI * speaker.coneHz, speaker.coneQ);
  h *= bell(s, 2.0 * M_PI * speaker.bumpHz, 1.2, speaker.bumpDb);
  h *= bell(s, 2.0 * M_PI * speaker.presenceHz, speaker.presenceQ, speaker.presenceDb + mic.presenceShiftDb);
  Random breakup(seed);
  for (int i = 0; i < 3; ++i) {
    const double f = breakup.uniform(1200.0, 5000.0);
    const double q = breakup.uniform(4.0, 8.0);
    const double db = breakup.uniform(-3.0, 3.0);
    h *= bell(s, 2.0 * M_PI * f, q, db);
  }
  // Fourth-order Butterworth: two sections with Q 0.5412 and 1.3066.
  const double wc = 2.0 * M_PI * speaker.voiceCoilHz;
  h *= second_order_low_pass(s, wc, 0.5411961) * second_order_low_pass(s, wc, 1.3065630);
  if (mic.offAxisHz > 0.0) h *= second_order_low_pass(s, 2.0 * M_PI * mic.offAxisHz, 0.7071068);
  const double tau = mic.combDelayMs * 1e-3;
  const C comb = 1.0 + mic.combGain * std::exp(C(0.0, -w * tau));
  return std::abs(h * comb);
}

std::vector<double> cabinetResponse(int32_t index, const MicPlacement& mic, double rate, size_t frames) {
  const SpeakerModel& speaker = speakerModel(index);
  // A transform long enough that the cepstrum of the sharpest bell does not
  // fold back onto the response.
  const size_t n = nextPowerOfTwo(std::max<size_t>(frames * 2, size_t(rate * 1.2)));
  std::vector<double> magnitudes(n / 2 + 1);
  const uint64_t seed = breakupSeed(index);
  for (size_t k = 0; k <= n / 2; ++k) {
    const double hz = double(k) * rate / double(n);
    magnitudes[k] = cabinetMagnitude(speaker, mic, seed, hz);
  }
  std::vector<double> response = minimumPhaseResponse(magnitudes, n);
  response.resize(frames);
  const size_t fade = std::min(frames, size_t(rate * 0.005));
  for (size_t i = 0; i < fade; ++i) {
    const double x = double(i + 1) / double(fade + 1);
    response[frames - 1 - i] *= 0.5 - 0.5 * std::cos(M_PI * x);
  }
  return response;
}

}  // namespace IrGen
