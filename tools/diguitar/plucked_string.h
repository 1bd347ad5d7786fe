#pragma once

// A seeded plucked-string guitar as it leaves the instrument's output jack
// (a "DI" signal): the test input of the main job and of end-to-end tests.
// Each note is an extended Karplus-Strong string: a noise burst shaped by the
// pluck position runs round a delay line one period long, tuned by a
// first-order all-pass, damped by a two-tap loop filter, and picked up at
// one point along the string. Output is deterministic for a seed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VL::TOOLS {

struct PluckedNote {
  double startSeconds = 0.0;
  double frequency = 82.41;     // Hz
  double velocity = 1.0;        // 0..1
  double sustainSeconds = 2.0;  // how long the string rings before it is damped
};

struct DiGuitarSettings {
  double sampleRate = 48000.0;
  double seconds = 8.0;
  uint32_t seed = 1;
  // Peak level of the rendered take, in full scale (a hot single-coil DI
  // peaks around a quarter of full scale).
  double peak = 0.25;
};

// One ringing string, `frames` long, from its start.
std::vector<float> pluckString(const PluckedNote& note, double sampleRate, uint32_t seed, size_t frames);

// The notes of the built-in take: an open E chord strummed, an A chord,
// a single-note riff on the low strings and a held E, over about eight
// seconds.
std::vector<PluckedNote> defaultTake();

// Mixes the notes at their start times into one mono track of
// settings.seconds and scales it to settings.peak.
std::vector<float> renderTake(const std::vector<PluckedNote>& notes, const DiGuitarSettings& settings);

}  // namespace VL::TOOLS
