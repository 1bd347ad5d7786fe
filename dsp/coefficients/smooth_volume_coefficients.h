#pragma once

// The volume pedal's gain law (SmoothVolume): pure functions of the pedal
// position and the curve's settings.
//
//   bent position  p' = p + h (1 - 4 (p - 0.5)^2), kept within 0..1 (the
//                  bend is 0 at both ends of the travel, largest at half)
//   level          m (1 - p') + o dB (p' = 0: the minimum level m, p' = 1:
//                  full level, both shifted by the volume offset o)
//   gain           E(1200 + 9.965784 level), the exponential table's gain
//                  (0 below about -120 dB)

namespace VL::DSP {

// The parameter scales (normalised value v, 0..1).
inline float smoothVolumeOffsetDb(float v) noexcept { return 40.0f * v - 20.0f; }
inline float smoothVolumeMinimumDb(float v) noexcept { return 80.0f * v - 80.0f; }
inline float smoothVolumeBend(float v) noexcept { return v - 0.5f; }

// The bent pedal position, within 0..1.
float smoothVolumeBentPosition(float pedal, float bend) noexcept;
// The level in dB of pedal `pedal` with bend `bend`, minimum `minimumDb` and
// offset `offsetDb`.
float smoothVolumeLevelDb(float pedal, float bend, float minimumDb, float offsetDb) noexcept;
// Its linear gain.
float smoothVolumeGain(float pedal, float bend, float minimumDb, float offsetDb) noexcept;

}  // namespace VL::DSP
