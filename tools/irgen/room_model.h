#pragma once

// The room around a cabinet: the cabinet heard through a distant microphone
// (cabinet_model.h), convolved with a seeded reflection pattern of the room
// per channel:
//
//   direct sound   after the path to the microphone (variation A 2.5 ms,
//                  B 4.5 ms), slightly different per channel
//   early reflections  eight taps 5 to 35 ms later with alternating signs
//                  and falling levels
//   diffuse tail   normal noise from 8 ms on, faded in over 12 ms, decaying
//                  by 60 dB over the room's length, low-passed by one pole
//                  whose cutoff falls from 9 kHz to 2.5 kHz (air and wall
//                  absorption take the highs first) and high-passed at
//                  80 Hz
//
// The seeds come from the amplifier index, the variation and the channel,
// so every run gives the same response.

#include <cstdint>
#include <vector>

namespace IrGen {

// Length of a room response in seconds.
constexpr double kRoomSeconds = 0.3;

// Two channels of kRoomSeconds at `rate`, not yet normalised.
std::vector<std::vector<double>> roomResponse(int32_t index, bool variationB, double rate);

}  // namespace IrGen
