#pragma once

// The band layout of the graphic equaliser: eight bands at equal pitch
// steps from the lowest to the highest MIDI note, each reaching halfway
// (in pitch) to its neighbours. Pure functions; no state.

namespace VL::DSP {

struct GraphicBandLayout {
  float hz[8] = {};
  float ratio = 1.0f;  // 2^(step / 24), shared by all bands
  float step = 0.0f;   // semitones between neighbouring bands
};

// "Min Freq" x: MIDI note 20 + 55 x; "Max Freq" x: 85 + 45 x.
float graphicLowestNote(float x) noexcept;
float graphicHighestNote(float x) noexcept;
// "Gain Range" x: 1 + 29 x dB.
float graphicGainRange(float x) noexcept;
GraphicBandLayout graphicBandLayout(float lowestNote, float highestNote) noexcept;
// The gain of a band value v (-1..1) over a range of `rangeDb`: v x range dB.
float graphicBandGain(float value, float rangeDb) noexcept;

}  // namespace VL::DSP
