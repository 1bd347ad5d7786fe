#include "tools/diguitar/plucked_string.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace VL::TOOLS {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Low-pass "brightness" of the pluck: a plectrum near the bridge gives a
// bright burst; a softer velocity a darker one.
std::vector<double> excitation(size_t length, double velocity, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<double> burst(length);
  const double smoothing = 0.5 - 0.4 * std::clamp(velocity, 0.0, 1.0);
  double state = 0.0;
  for (double& x : burst) {
    state += (1.0 - smoothing) * (d(rng) - state);
    x = state;
  }
  // Remove the burst's mean so the string carries no DC.
  double mean = 0.0;
  for (double x : burst) mean += x;
  mean /= double(length);
  for (double& x : burst) x -= mean;
  return burst;
}

}  // namespace

std::vector<float> pluckString(const PluckedNote& note, double sampleRate, uint32_t seed, size_t frames) {
  std::vector<float> out(frames, 0.0f);
  if (!(note.frequency > 20.0) || !(sampleRate > 4.0 * note.frequency)) return out;
  // The loop delays by the line plus half a sample (the loop filter); the
  // all-pass supplies the fraction left over.
  const double period = sampleRate / note.frequency;
  const size_t line = size_t(std::floor(period - 0.5));
  const double fraction = period - 0.5 - double(line);
  const double allpass = (1.0 - fraction) / (1.0 + fraction);
  std::vector<double> string = excitation(line, note.velocity, seed);
  // The pluck at about an eighth of the string's length cancels the
  // harmonics with a node there (a feed-forward comb on the burst).
  const size_t pluckAt = std::max<size_t>(1, line / 8);
  for (size_t i = line; i-- > pluckAt;) string[i] -= string[i - pluckAt];
  // Loop gain per period: the note falls by 60 dB over its sustain.
  const double sustainPeriods = std::max(1.0, note.sustainSeconds * note.frequency);
  const double loopGain = std::pow(10.0, -3.0 / sustainPeriods);
  const double level = 0.2 + 0.8 * std::clamp(note.velocity, 0.0, 1.0);
  double previous = 0.0, apIn = 0.0, apOut = 0.0;
  size_t position = 0;
  for (size_t n = 0; n < frames; ++n) {
    const double current = string[position];
    // Two-tap average: the strings' losses rise with frequency.
    const double filtered = loopGain * 0.5 * (current + previous);
    previous = current;
    const double tuned = allpass * (filtered - apOut) + apIn;
    apIn = filtered;
    apOut = tuned;
    string[position] = tuned;
    position = position + 1 == line ? 0 : position + 1;
    out[n] = float(level * current);
  }
  return out;
}

std::vector<PluckedNote> defaultTake() {
  // Open strings E2 A2 D3 G3 B3 E4 and the chord tones of the take.
  const double e2 = 82.41, g2 = 98.0, a2 = 110.0, b2 = 123.47, e3 = 164.81, g3 = 196.0, gs3 = 207.65, a3 = 220.0,
               b3 = 246.94, cs4 = 277.18, e4 = 329.63;
  std::vector<PluckedNote> take;
  const auto strum = [&take](double start, std::vector<double> strings, double velocity) {
    for (size_t i = 0; i < strings.size(); ++i)
      take.push_back({start + 0.012 * double(i), strings[i], velocity * (1.0 - 0.04 * double(i)), 2.5});
  };
  strum(0.0, {e2, b2, e3, gs3, b3, e4}, 0.9);  // E major
  strum(1.5, {a2, e3, a3, cs4, e4}, 0.8);      // A major
  const double riff[] = {e2, e2, g2, a2, e2, b2, e2, a2};
  for (size_t i = 0; i < sizeof(riff) / sizeof(riff[0]); ++i)
    take.push_back({3.0 + 0.3 * double(i), riff[i], i % 2 == 0 ? 1.0 : 0.7, 0.6});
  take.push_back({5.6, e2, 1.0, 4.0});
  take.push_back({5.6, b2, 0.8, 4.0});
  take.push_back({5.6, e3, 0.7, 4.0});
  take.push_back({6.2, g3, 0.6, 1.5});
  return take;
}

std::vector<float> renderTake(const std::vector<PluckedNote>& notes, const DiGuitarSettings& settings) {
  const size_t frames = size_t(std::max(0.0, settings.seconds * settings.sampleRate));
  std::vector<double> mix(frames, 0.0);
  uint32_t seed = settings.seed;
  for (const PluckedNote& note : notes) {
    const size_t start = size_t(std::max(0.0, note.startSeconds * settings.sampleRate));
    if (start >= frames) continue;
    // A new pluck on the same string damps the old one: notes simply ring
    // for their sustain, which a take this short does not notice.
    const std::vector<float> voice = pluckString(note, settings.sampleRate, seed++, frames - start);
    for (size_t i = 0; i < voice.size(); ++i) mix[start + i] += voice[i];
  }
  // The pickup and cable: a gentle high cut near 5 kHz.
  const double cut = 1.0 - std::exp(-2.0 * kPi * 5000.0 / settings.sampleRate);
  double state = 0.0, peak = 0.0;
  for (double& x : mix) {
    state += cut * (x - state);
    x = state;
    peak = std::max(peak, std::fabs(x));
  }
  std::vector<float> out(frames);
  const double scale = peak > 0.0 ? settings.peak / peak : 0.0;
  for (size_t i = 0; i < frames; ++i) out[i] = float(mix[i] * scale);
  return out;
}

}  // namespace VL::TOOLS
