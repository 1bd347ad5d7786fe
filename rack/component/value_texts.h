#pragma once

// The value texts the component bindings share: a value text turns a
// parameter's normalised value (a float as it is, a switch as 0 or 1, an
// int as its step's fraction of the range) into what the user reads. C
// locale, one definition each, whichever component shows them.

#include <string>

namespace VL::ORA::COMP {

class Component;

// "on" from 0.5 up, "off" below.
void onOffValueText(float normalizedValue, std::string& out, Component* owner);
// Ten-scale knobs: "%2.2f" of 10 x (0.5 shows "5.00", 1 "10.00").
void knobValueText(float normalizedValue, std::string& out, Component* owner);
// Mains voltage: "%3.0f VAC" of 220 x (0.5 shows "110 VAC").
void variacValueText(float normalizedValue, std::string& out, Component* owner);
// Mains frequency: "60 Hz" from 0.5 up, else "50 Hz".
void mainsFrequencyValueText(float normalizedValue, std::string& out, Component* owner);

// Percent: "%4.1f %%" of 100 x (0.5 shows "50.0 %").
void percentValueText(float normalizedValue, std::string& out, Component* owner);
// Pan: "Left" at 0, "Center" at 0.5, "Right" at 1; between, "%3.0f %s"
// of |200 x - 100| with "Right" from 0.5 up, else "Left" (0.25 shows
// " 50 Left").
void panValueText(float normalizedValue, std::string& out, Component* owner);
// Volume: the gain g = (81^x - 1) / 8 (0 at 0, 1 at 0.5, 10 at 1) from the
// exponential table, as "%+5.1fdB" of 20 log10 g; "-Inf dB" below a gain of
// 1e-5.
void volumeValueText(float normalizedValue, std::string& out, Component* owner);
// The gain the volume text shows.
float volumeTextGain(float normalizedValue);

}  // namespace VL::ORA::COMP
