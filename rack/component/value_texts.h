#pragma once

// The value texts the component bindings share: a value text turns a
// parameter's normalised value (a float as it is, a switch as 0 or 1, an
// int as its step's fraction of the range) into what the user reads. C
// locale, one definition each, whichever component shows them.

#include <string>

namespace VL::DSP {
class SyncHelper;
}

namespace VL::ORA::COMP {

class Component;

// "on" from 0.5 up, else "off" (the shared switch text stored presets and
// hosts have always shown; 0.5 itself reads "on").
void onOffValueText(float normalizedValue, std::string& out, Component* owner);
// Ten-scale knobs: "%2.2f" of 10 x (0.5 shows "5.00", 1 "10.00").
void knobValueText(float normalizedValue, std::string& out, Component* owner);
// Mains voltage: "%3.0f VAC" of 220 x (0.5 shows "110 VAC").
void variacValueText(float normalizedValue, std::string& out, Component* owner);
// Mains frequency: "60 Hz" from 0.5 up, else "50 Hz".
void mainsFrequencyValueText(float normalizedValue, std::string& out, Component* owner);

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
// A linear gain as "%+5.1fdB" of 20 log10 gain + offsetDb; "-Inf dB" below
// a gain of 1e-5 (and for a gain that is not a number).
std::string decibelGainText(float gain, float offsetDb = 0.0f);

// --- Formatters of the delays and of the tempo-synced controls -------------

// The frequency of pitch p (60 steps per octave, 1200 = 1 Hz) from the
// shared exp2 table: 0 below the table, 2^20 above it.
float pitchFrequency(float p);
// "%4.1f %%" of 100 x (levels, feedback, mix).
void percentValueText(float normalizedValue, std::string& out, Component* owner);
// "%3.0f" of 100 x (the Decklane knobs).
void hundredValueText(float normalizedValue, std::string& out, Component* owner);
// "%1.2f" of the value itself (0.5 shows "0.50").
void unitValueText(float normalizedValue, std::string& out, Component* owner);
// "%+1.2f" of 2 x - 1 (a width from -1.00 to +1.00).
void stereoWidthValueText(float normalizedValue, std::string& out, Component* owner);
// Quad Delay "Bass": "%4.0f Hz" of the pitch (1 - x) 400 + 1581.8816 (8372
// Hz at 0 down to 82 Hz at 1).
void quadDelayBassValueText(float normalizedValue, std::string& out, Component* owner);
// Quad Delay "Treble": "%4.0f Hz" of the pitch 1381.8816 + 600 x (MIDI
// notes 0 to 120: 8 Hz to 8372 Hz).
void quadDelayTrebleValueText(float normalizedValue, std::string& out, Component* owner);
// Quad Delay "Rate": "%2.2f Hz" of the pitch 400 x + 1081.8816 (0.26 Hz to
// 25.96 Hz).
void quadDelayRateValueText(float normalizedValue, std::string& out, Component* owner);
// Decklane Delay "Filter": "Off" at exactly 0.5 (or NaN), else "%3.0f %%" of
// the distance from the centre, 0 to 100 to either side.
void decklaneFilterValueText(float normalizedValue, std::string& out, Component* owner);
// Decklane Delay "Time": with "Free" on "%4.0f ms" of `freeSeconds` x 1000,
// else the synced step of x (syncedDelayTimeTexts).
std::string decklaneTimeText(float normalizedValue, bool free, float freeSeconds);
// The tempo-synced time controls: the helper's note value while synced,
// else its period "%4.0f ms".
std::string syncOrPeriodText(const VL::DSP::SyncHelper& helper, float normalizedValue);
// The tempo-synced rate controls: the note value while synced, else the
// rate "%3.2f Hz".
std::string noteValueText(const VL::DSP::SyncHelper& helper, float normalizedValue);

}  // namespace VL::ORA::COMP

namespace VL::ORA::COMP {

// Eleven-step knobs that start at one: "%2.2f" of 11 x + 1 ("1.00" at 0,
// "12.00" at 1).
void oneToTwelveValueText(float normalizedValue, std::string& out, Component* owner);

// Six-position knobs that start at one: "%4.2f" of 5 x + 1 ("1.00" at 0,
// "6.00" at 1).
void oneToSixValueText(float normalizedValue, std::string& out, Component* owner);

// An int parameter over lo..hi: "%d" of the int its converter hands the
// model, lo + (hi - lo) x rounded (halves to even) and kept in lo..hi.
std::string intRangeText(float normalizedValue, int lo, int hi);
template <int Lo, int Hi>
void intRangeValueText(float normalizedValue, std::string& out, Component* owner) {
  (void)owner;
  out = intRangeText(normalizedValue, Lo, Hi);
}

// A pan switch (a bool): "Right" where the switch is on, else "Left".
void panSwitchValueText(float normalizedValue, std::string& out, Component* owner);

// The note value of a grid rate (dsp/base/octave_grid.h) at 120 BPM: "1/2"
// at 1 Hz, "1/4" at 2 Hz, "1/4T" at 3 Hz, "1/4." at 4/3 Hz, "2/1" at 0.25
// Hz; "%.0f/%.0f" of 1 and v from v = 0.8 up, else of 1/v and 1, with "."
// or "T" after it. Empty for a rate off the grid or not above 0.
std::string gridNoteValueText(double gridHz);

}  // namespace VL::ORA::COMP
