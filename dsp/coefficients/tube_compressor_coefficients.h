#pragma once

// The tube compressor's settings (TubeCompressor): pure functions of the
// normalised parameter values x (0..1), the sample rate and k = 6.283 / fs.
// E(i) = 2^(i/60 - 20) is the exponential table.
//
//   Input x       gain E(956.7153 x + 721.64233): 96 x - 48 dB
//   Output x      96 x - 48 dB (the lane holds dB)
//   Saturation x  drive E(1195.894 x + 602.053): 120 x - 60 dB
//   Threshold x   60 x - 60 dB
//   Ratio x       -x (the slope above the knee is 1 - x: 1 / (1 - x) : 1)
//   Knee x        29.5 x + 0.5 dB
//   Dynamic x     headroom factor E(1200 - 59.794704 x): -6 x dB
//   Attack x      a one-pole at MIDI note 60 - 120 x (261.6 Hz .. 0.26 Hz),
//                 min(0.99, k f)
//   Release x     m = E(1797.947 - 1195.894 x) (10^(3 - 6 x)); r = 1 - m / fs,
//                 0 when m / fs exceeds 1

namespace VL::DSP {

float tubeCompressorInputGain(float x) noexcept;
inline float tubeCompressorOutputDb(float x) noexcept { return 96.0f * x - 48.0f; }
float tubeCompressorDrive(float x) noexcept;
inline float tubeCompressorThresholdDb(float x) noexcept { return 60.0f * x - 60.0f; }
inline float tubeCompressorKneeDb(float x) noexcept { return 29.5f * x + 0.5f; }
float tubeCompressorDynamic(float x) noexcept;
// The attack coefficient at `k`; at most 0.99, 0 for a k that is not a number.
float tubeCompressorAttack(float x, float k) noexcept;
float tubeCompressorRelease(float x, float sampleRate) noexcept;
// The gain the meter shows for a reduction of `reductionDb`.
float tubeCompressorGainLevel(float reductionDb) noexcept;

}  // namespace VL::DSP
