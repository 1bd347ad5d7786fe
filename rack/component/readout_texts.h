#pragma once

// The value-text formatters that depend on the normalised value alone, for
// the components that show them (equalisers, cabinets, filters, pitch and
// synthesizer effects, the beat tools). Each takes x (0..1) and writes the
// text; C locale (VL::DSP::formatValueText). Frequencies go through the
// shared exp2 table (pitchFrequency, value_texts.h).

#include <string>

namespace VL::ORA::COMP {

// Frequency labels without a unit: "%4.1fk" of f / 1000 from 1 kHz up,
// else "%4.0f".
std::string frequencyLabel(float hz);

// "%4.0f Hz" of pitch x 338.63153 + 1519.3156 (40 Hz to 2 kHz).
std::string shelfLowFrequencyText(float x);
// "%4.0f Hz" of pitch x 338.63153 + 1658.6316 (200 Hz to 10 kHz).
std::string shelfHighFrequencyText(float x);
// "%4.0f Hz" of pitch x 597.947 + 1459.3156 (20 Hz to 20 kHz).
std::string parametricFrequencyText(float x);
// "%4.0f Hz" of pitch x 390 + 1591.8816 (92.5 Hz to 8372 Hz).
std::string synthFrequencyText(float x);
// "%.0f Hz" of pitch x 350 + 1581.8816 (82.4 Hz to 4699 Hz).
std::string toneEqFrequencyText(float x);
// "%5.0f Hz" of x 19930 + 70.
std::string peakFilterFrequencyText(float x);
// "%3.2f Hz" of x 517.0180101394653 + 6.231989860534668 (double precision).
std::string ringModPitchText(float x);
// frequencyLabel of pitch x 225 + 1806.8816 (1108.7 Hz to 14917 Hz).
std::string graphicMaxFrequencyText(float x);
// frequencyLabel of pitch x 275 + 1481.8816 (25.96 Hz to 622.3 Hz).
std::string graphicMinFrequencyText(float x);
// "%+5.1fdB" of x 40 - 20.
std::string gain20DbText(float x);
// "%+5.1fdB" of x 30 - 15.
std::string gain15DbText(float x);
// "%+5.1fdB" of low + (high - low) x.
std::string gainRangeDbText(float x, float low, float high);
// "%5.1fdB" of x 29 + 1.
std::string graphicRangeText(float x);
// "%4.2f m" of x^2 5.
std::string distanceText(float x);
// "%+4.1f%%" of (pitchFrequency(x 61.74878 + 1169.1256) - 1) 100.
std::string cabinetSizeText(float x);
// "%3.0f%%" of x 100.
std::string mixPercentText(float x);
// "%3.0f %%" of x 90 + 10.
std::string grainPitchText(float x);
// "%3.0f %% / %3.0f %%" of (1 - x) 100 and x 100.
std::string dryWetSplitText(float x);
// "%3.0f %% AM / %3.0f %% RM" of (1 - x) 100 and x 100.
std::string amRmText(float x);
// "%3.0f" of x 200 up to 0.5, else "G%3.0f" of (1 - x) 200.
std::string gateText(float x);
// n = rint((x - 0.5) 100): "%+2d ct", "%2d ct" for 0.
std::string detuneCentsText(float x);
// n = rint(x 24 - 12): "%+2d", "%2d" for 0.
std::string semitoneText(float x);
// From 0.5: "+%2.0f" of (x - 0.5) 24; below: "%2.0f" of x 120 - 60.
std::string transposeKeyText(float x);
// "%+3.0f deg" of (x - 0.5) 360.
std::string rotateText(float x);
// "%4.0f ms" of x 1299 + 1.
std::string synthDelayText(float x);
// "%5.3f s" of x 3.92 + 0.08.
std::string synthRateText(float x);
// "%6.4f" of x 0.01.
std::string synthThresholdText(float x);
// "%1.2f" of 1 - x 0.5.
std::string stereoTimeText(float x);
// "%d" of trunc(x 4 + 1).
std::string notchCountText(float x);
// "2" to "8" in sevenths of the range.
std::string notchStepText(float x);
// One of 28 cabinet names by rint(x 27); empty outside 0..27.
std::string cabinetModelText(float x);
// With "Free" on "%3.0f BPM" of x 380 + 20, else the synced gate step.
std::string gaterRateText(float x, bool free);

}  // namespace VL::ORA::COMP
