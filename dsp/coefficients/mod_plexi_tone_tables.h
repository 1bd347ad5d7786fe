#pragma once

// The modified Plexi head's tone-stack tables ("Ruz Ozez" / "Vazo Zivo"):
// nine tables over the Bass step (row) and Mid step (column), 0..10 each,
// and Z over the Mid step. Tables 0, 1, 3, 4 and 6 hold pole frequencies in
// Hz, 2 and 5 branch gains, 7 the shape coefficient and 8 the normaliser.
// The data is generated at build time by tools/plexitonetables.

namespace VL::DSP {

inline constexpr int kModPlexiToneTableCount = 9;
inline constexpr int kModPlexiToneSteps = 11;

extern const float kModPlexiToneTables[kModPlexiToneTableCount][kModPlexiToneSteps][kModPlexiToneSteps];
extern const float kModPlexiToneZ[kModPlexiToneSteps];

}  // namespace VL::DSP
