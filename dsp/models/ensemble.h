#pragma once

// The "Ensemble" model: a stereo chorus and vibrato. Each channel runs a
// delay line swept by its own triangle LFO (the right one shifted by the
// Stereo amount), with a Bass/Mid/Treble tone section, a Delay control, a
// dry/wet Mix and a Volume (-15 dB to +15 dB). Chorus sweeps around 2.6 ms
// at the Intensity rate (0.1 Hz to 3 Hz); vibrato sweeps a shorter, deeper
// delay at the Rate (3.24 Hz to 11.56 Hz) with the delay smoothed by the
// LFO rate.
//
// The rate is free, or with Sync snapped to the octave grid
// (dsp/base/octave_grid.h) and taken as LFO cycles per two beats of the
// host tempo, so at 120 BPM a synced rate equals its grid rate; the LFOs
// follow the song position while synced. Tempos that are not finite or not
// above 0 never reach the LFOs.
//
// Serves the "Ensemble" component (which passes the host tempo) and the
// "Zidi Duz" amplifier as its vibrato/chorus member (no tempo). The lines
// are fixed arrays inside the model (dsp/kernels/ensemble_kernel.h); prepare
// sets the length used (12 ms rounded up to a power of two: 1024 at 44.1
// kHz, 2048 at 88.2, 4096 at 176.4) and clears them, allocating nothing.
// Setters take knob values 0..1 (clamped; NaN ignored). The lamp is
// published once per block as a relaxed atomic. Holds only plain values:
// copied as an image.

#include <cstdint>

#include "dsp/base/effect_base.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/base/relaxed_atomic.h"
#include "dsp/kernels/ensemble_kernel.h"

namespace VL::DSP {

class alignas(64) OraEnsemble : public EffectBase {
 public:
  using CopiedAsImage = OraEnsemble;
  enum Lane : int32_t {
    kCentreLane = 0,
    kDepthLane = 1,
    kLineGainLane = 2,
    kBassLane = 3,
    kDryLeftLane = 4,
    kWetLeftLane = 5,
    kDryRightLane = 6,
    kWetRightLane = 7,
    kFadeLane = 8
  };

  // A rate as a note number (69 + 12 log2(Hz / 440)) in Hz, from the
  // exponential table.
  static double noteHz(double note) noexcept;
  // The free vibrato rate and chorus rate of a knob position, in Hz.
  static double vibratoRateHz(float x) noexcept;
  static double chorusRateHz(float x) noexcept;

  int32_t timeInfoNeeds() const override { return kNeedsTempo | kNeedsPosition; }
  void tempoChanged(double bpm) noexcept override;
  void positionChanged(double quarterNotes, bool playing) noexcept override;

  void setParamMode(bool vibrato) noexcept;
  void setParamTempoSync(bool on) noexcept;
  void setParamVibratoRate(float x) noexcept;
  void setParamVibratoDepth(float x) noexcept;
  void setParamChorusIntens(float x) noexcept;
  // The chorus rate in Hz (the "Zidi Duz" Depth maps its own range here);
  // rates that are not finite or not above 0 are ignored.
  void setChorusRateHz(double hz) noexcept;
  void setParamDelay(float x) noexcept;
  void setParamStereo(float x) noexcept;
  void setParamMix(float x) noexcept;
  void setParamVolume(float x) noexcept;
  void setParamBass(float x) noexcept;
  void setParamMid(float x) noexcept;
  void setParamTreble(float x) noexcept;
  float displayLfoLamp() const noexcept { return lamp_.load(); }

  void process(float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // The ramp and bypass fade, then the lamp (once per block).
  void advanceBypassFade() noexcept;

  bool vibratoMode() const noexcept { return vibrato_; }
  bool tempoSync() const noexcept { return sync_; }
  // The LFO rate in Hz (from the increment) and the grid rate of the
  // current note (cycles per beat x 2).
  double lfoRateHz() const noexcept;
  double gridRateHz() const noexcept { return 2.0 * gridRateHalf_; }
  double beatsPerSecond() const noexcept { return beatsPerSecond_; }
  int32_t lineLength() const noexcept { return kernel_.mask + 1; }
  const ParameterRamp<12>& ramp() const noexcept { return ramp_; }
  const OraEnsembleKernelState& kernelState() const noexcept { return kernel_; }

 protected:
  bool onInitialize() override;
  void onRelease() override {}
  void onPrepare(float sampleRate, int32_t blockSize, int32_t rateDivisor) override;
  void onReset() override;
  void onActivate(bool fade) noexcept override;
  void onDeactivate(bool fade) noexcept override;

 private:
  bool snap() const noexcept { return state() == Off; }
  void updateModulationRate(double note) noexcept;
  void updateIncrements() noexcept;
  void updateMix() noexcept;
  void updateCentre() noexcept;
  void applyMode() noexcept;
  void updateToneCoefficients() noexcept;
  float coefficient(double hz) const noexcept;

  ParameterRamp<12> ramp_;
  double invRate_ = 1.0 / 44100.0;
  double omega_ = 6.283 / 44100.0;
  bool vibrato_ = false;
  bool sync_ = false;
  double beatsPerSecond_ = 2.0;
  double chorusNote_ = -28.789097;
  double vibratoNote_ = -5.0;
  double gridRateHalf_ = 0.75;
  double freeRate_ = 1.55;
  float mix_ = 0.5f;
  float volume_ = 1.0f;
  float delayGain_ = 1.0f;
  float chorusDelay_ = 2.3f;
  float depthFactor_ = 4.296f;
  float depth_ = 0.5f;
  float bassGain_ = 0.316f;
  float bassScale_ = 0.0f;
  double midHz_ = 0.0;
  double trebleHz_ = 0.0;
  RelaxedAtomic<float> lamp_{0.0f};
  OraEnsembleKernelState kernel_;
};

}  // namespace VL::DSP
