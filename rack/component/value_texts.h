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

}  // namespace VL::ORA::COMP

namespace VL::ORA::COMP {

// Eleven-step knobs that start at one: "%2.2f" of 11 x + 1 ("1.00" at 0,
// "12.00" at 1).
void oneToTwelveValueText(float normalizedValue, std::string& out, Component* owner);

}  // namespace VL::ORA::COMP
