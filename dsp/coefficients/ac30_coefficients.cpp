#include "dsp/coefficients/ac30_coefficients.h"

#include <algorithm>
#include <cmath>

#include "dsp/base/exp2_table.h"
#include "dsp/coefficients/coefficient_forms.h"

namespace VL::DSP {

namespace {

// Gain of -30 dB: the volume law's value at v = 0, taken off so that the
// knob's end is silent.
constexpr float kVolumeFloor = 0.031622775f;

// Coefficient of the one-pole at MIDI note `note`.
float notePole(float note, float omegaScale) noexcept { return onePole(exp2Lookup(noteIndex(note)), omegaScale); }

}  // namespace

float ac30VolumeLaw(float v) noexcept { return exp2Lookup(298.9735f * v + 901.0265f) - kVolumeFloor; }

float ac30NormalGain(float v) noexcept { return ac30VolumeLaw(v) * 1.0326555f; }

float ac30BrilliantGain(float v) noexcept { return ac30VolumeLaw(v) * 1.8360614f; }

float ac30BrilliantCurve(float v) noexcept {
  const float d = v - 0.5f;
  return 0.53095526f - 2.123821f * (d * d);
}

AC30Treble ac30Treble(float treble, float bass, float omegaScale) noexcept {
  AC30Treble c;
  c.trebleCoef = 0.0164104f - treble * 0.01124f;
  c.bassCoef = c.trebleCoef * bass * 4.4884f;
  const float cube = treble * treble * treble;
  c.trebleCube = cube * 0.08390659f;
  // Note 86.3 + 27.7 t^3 in the note form: 1381.8816 + 431.5 + 138.5 t^3.
  c.treblePole = onePole(exp2Lookup(cube * 138.5f + 1813.3816f), omegaScale);
  return c;
}

AC30Bass ac30Bass(float bass, float trebleCoef, float omegaScale) noexcept {
  AC30Bass c;
  c.bassCoef = bass * trebleCoef * 4.4884f;
  c.bassPoleLow = onePole(exp2Lookup(125.0f - bass * 85.0f + 1381.8816f), omegaScale);
  c.bassPoleHigh = onePole(exp2Lookup(365.0f - bass * 120.0f + 1381.8816f), omegaScale);
  return c;
}

AC30ToneCut ac30ToneCut(float v) noexcept {
  AC30ToneCut c;
  c.cut = v * 0.631f;
  c.direct = (1.0f - v) * 0.631f;
  return c;
}

float ac30TremoloSpeedHz(float v) noexcept { return 5.0f * v + 2.0f; }

float ac30TremoloCyclesPerBeat(float speedHz) noexcept {
  if (!(speedHz > 0.0f) || !std::isfinite(speedHz)) return 0.0f;
  // The rate's pitch in semitones above 8.1758 Hz, and the pitch of the
  // power of two in Hz at or below it, one octave at a time.
  const float pitch = 17.31234f * std::log(speedHz) - 36.37632f;
  const float octave = 12.0f * std::trunc(pitch / 12.0f + 103.531364f) - 1236.3763f;
  float hz = exp2Lookup(5.0f * octave + 1381.8816f);
  const float above = pitch - octave;
  if (above > 3.0f) hz *= 4.0f / 3.0f;
  if (above < -3.0f) hz *= 0.75f;
  return hz * 0.5f;
}

float ac30TremoloStep(float period, float speedHz, bool synced, float beatsPerSecond, float cyclesPerBeat) noexcept {
  return period * 4.0f * (synced ? beatsPerSecond * cyclesPerBeat : speedHz);
}

float ac30TremoloAmplitude(float depth, bool aq5Mode, float currentAmplitude) noexcept {
  const float amplitude = (aq5Mode ? 10.0f : 50.0f) * depth;
  return currentAmplitude < 0.0f ? -amplitude : amplitude;
}

float ac30RippleStep(bool sixtyHz, float period) noexcept { return (sixtyHz ? 120.0f : 100.0f) * period; }

float ac30SupplyVoltage(float v) noexcept { return std::max(1.0f, (v - 0.5f) * 1050.0f + 525.0f); }

float ac30SagDb(float v) noexcept { return (v - 0.5f) * -40.0f; }

float ac30ResponseSemitones(float v) noexcept { return v * 48.0f - 24.0f; }

float ac30BiasFactor(float v) noexcept { return 0.11f * v; }

AC30Sag ac30Sag(float responseSemitones, float sagDb, float period) noexcept {
  // r/2 dB in the decibel form, and -34 dB as its constant 861.1633.
  const float half = responseSemitones * 4.982892f;
  AC30Sag c;
  c.load = exp2Lookup(half + 861.1633f) * -414.9f * period;
  c.charge = period * exp2Lookup(sagDb * 9.965784f + half + 861.1633f) * 1000.0f;
  return c;
}

AC30ResponsePoles ac30ResponsePoles(float responseSemitones, float omegaScale) noexcept {
  const float shift = 5.0f * responseSemitones;
  AC30ResponsePoles c;
  c.choke = onePole(exp2Lookup(shift + 1391.8816f), omegaScale);
  c.node1 = onePole(exp2Lookup(shift + 1171.8816f), omegaScale);
  c.node2 = onePole(exp2Lookup(shift + 1101.8816f), omegaScale);
  return c;
}

AC30FixedCoefficients ac30FixedCoefficients(float omegaScale) noexcept {
  AC30FixedCoefficients c;
  const float coupling[4] = {-20.0f, -20.0f, -15.0f, -15.0f};
  const float plate[4] = {115.0f, 130.0f, 131.0f, 130.0f};
  const float cathode[4] = {-19.0f, -9.0f, 74.0f, 74.0f};
  for (int lane = 0; lane < 4; ++lane) {
    c.coupling[lane] = notePole(coupling[lane], omegaScale);
    c.plate[lane] = notePole(plate[lane], omegaScale);
    c.cathode[lane] = notePole(cathode[lane], omegaScale);
  }
  c.networkHigh = notePole(72.0f, omegaScale);
  c.normalHigh = notePole(0.0f, omegaScale);
  c.brightHigh = notePole(122.0f, omegaScale);
  c.powerCoupling = notePole(27.0f, omegaScale);
  c.cathodeCurrent = notePole(8.0f, omegaScale);
  c.outputCurrent = notePole(124.0f, omegaScale);
  c.outputTracker = notePole(-40.0f, omegaScale);
  return c;
}

}  // namespace VL::DSP
