#include "tools/irgen/room_model.h"

#include <cmath>

#include "tools/irgen/cabinet_model.h"
#include "tools/irgen/fft.h"
#include "tools/irgen/random.h"

namespace IrGen {

namespace {

// The reflection pattern of one channel, `frames` long.
std::vector<double> reflectionPattern(uint64_t seed, bool variationB, int channel, double rate, size_t frames) {
  Random random(seed);
  std::vector<double> pattern(frames, 0.0);
  auto at = [&](double seconds) { return size_t(std::lround(seconds * rate)); };

  const double direct = (variationB ? 4.5e-3 : 2.5e-3) + 0.15e-3 * channel;
  if (at(direct) < frames) pattern[at(direct)] += 1.0;
  for (int i = 0; i < 8; ++i) {
    const double delay = direct + random.uniform(5e-3, 35e-3);
    const double level = random.uniform(0.25, 0.6) * std::exp(-delay / 0.05);
    const size_t k = at(delay);
    if (k < frames) pattern[k] += (i % 2 == 0 ? -level : level);
  }

  // The diffuse tail: 60 dB of decay over the room's length.
  const double decayPerSecond = std::log(1000.0) / kRoomSeconds;
  const double tailStart = direct + 8e-3;
  const double fadeIn = 12e-3;
  double lowPassState = 0.0;
  double highPassIn = 0.0, highPassOut = 0.0;
  const double highPassCoefficient = std::exp(-2.0 * M_PI * 80.0 / rate);
  for (size_t k = at(tailStart); k < frames; ++k) {
    const double t = double(k) / rate - tailStart;
    const double progress = t / (kRoomSeconds - tailStart);
    const double cutoff = 9000.0 * std::pow(2500.0 / 9000.0, std::min(1.0, progress));
    const double a = std::exp(-2.0 * M_PI * cutoff / rate);
    lowPassState = (1.0 - a) * random.normal() + a * lowPassState;
    highPassOut = highPassCoefficient * (highPassOut + lowPassState - highPassIn);
    highPassIn = lowPassState;
    const double envelope = 0.22 * std::exp(-decayPerSecond * t) * std::min(1.0, t / fadeIn);
    pattern[k] += envelope * highPassOut;
  }
  return pattern;
}

}  // namespace

std::vector<std::vector<double>> roomResponse(int32_t index, bool variationB, double rate) {
  const size_t frames = size_t(std::lround(kRoomSeconds * rate));
  // The distant microphone hears the cabinet's first 40 ms.
  const std::vector<double> cabinet =
      cabinetResponse(index, micPlacement(variationB, true), rate, size_t(std::lround(0.04 * rate)));
  std::vector<std::vector<double>> channels;
  for (int channel = 0; channel < 2; ++channel) {
    const uint64_t seed = seedOf(uint64_t(index) + 1, variationB ? 2 : 1, uint64_t(channel) + 1);
    std::vector<double> room = convolve(cabinet, reflectionPattern(seed, variationB, channel, rate, frames));
    room.resize(frames);
    const size_t fade = size_t(rate * 0.01);
    for (size_t i = 0; i < fade && i < frames; ++i) {
      const double x = double(i + 1) / double(fade + 1);
      room[frames - 1 - i] *= 0.5 - 0.5 * std::cos(M_PI * x);
    }
    channels.push_back(std::move(room));
  }
  return channels;
}

}  // namespace IrGen
