#pragma once

// The speaker load of the amplifier models: the loudspeaker impedance their
// power stage drives, as a bank of up to three recursive sections (the cone
// resonance, the enclosure's resonance, the voice coil's rise toward the
// treble). The cabinet that follows an amplifier hands it the record of its
// selected loudspeaker (an index into speakerLoadRecords); the amplifier
// turns it into bank coefficients with speakerLoadCoefficients and runs the
// bank in its kernel (SpeakerLoadBank, dsp/kernels/speaker_load_kernel.h).
//
// Pure functions and constant data: nothing here allocates, locks or
// throws, so a hand-over may be computed on the audio thread.

#include <cstdint>
#include <type_traits>

#include "dsp/kernels/speaker_load_kernel.h"

namespace VL::DSP {

// One loudspeaker: analog (s-plane) zeros and poles in hertz (a root s of
// the analog transfer function stored as s / 2 pi), as (real, imaginary)
// pairs; stable poles have negative real parts. 24 consecutive floats.
struct SpeakerLoadRecord {
  struct Root {
    float re;
    float im;
  };
  // A resonance: two zeros, a conjugate pole pair (pole1 the one with the
  // positive imaginary part) and a linear gain.
  struct Resonance {
    Root zero1;
    Root zero2;
    Root pole1;
    Root pole2;
    float gain;
  };
  Resonance section1;
  Resonance section2;
  // A real zero and pole with a gain.
  Root zero3;
  Root pole3;
  float gain3;
  float overallGain;
};
static_assert(sizeof(SpeakerLoadRecord) == 24 * sizeof(float) && std::is_trivially_copyable_v<SpeakerLoadRecord>,
              "a speaker-load record is 24 consecutive floats");

// The records by the speaker index the cabinets use. Index 27 stands for no
// speaker load (all zero but the gains of section 3 and the whole, 1); it
// is never turned into coefficients.
inline constexpr int32_t kSpeakerLoadRecordCount = 28;
inline constexpr int32_t kNoSpeakerLoad = 27;
extern const SpeakerLoadRecord speakerLoadRecords[kSpeakerLoadRecordCount];

// A model's own change of the records of some speakers: the gain of one
// section (1, 2 or 3) of the records firstIndex..lastIndex, times factor.
struct SpeakerGainAdjustment {
  int32_t firstIndex;
  int32_t lastIndex;
  int32_t section;
  float factor;
};

// What differs between the amplifier models (their row of the speaker-load
// table): which sections sound, where the model's output constant G goes,
// which form of the bank the kernel runs and which speakers' records the
// model changes.
struct SpeakerLoadLayout {
  // All three sections, or section 3 alone (lanes 0 and 1 then get zero
  // feed-forward coefficients and stay silent; their feedback coefficients
  // are still formed).
  bool allSections = false;
  // G x the record's overall gain scales the feed-forward coefficients and
  // the output factor is 1; otherwise the coefficients keep unit scale and
  // that product is the output factor.
  bool gainInBank = false;
  // The model's output constant G.
  float outputConstant = 1.0f;
  // Models with an "AQ4 Mode" switch: G goes into the bank while the mode
  // is on and is the output factor while it is off (gainInBank is then
  // not read).
  bool aq4Placement = false;
  // The bank's second form (SpeakerLoadBankOrange): all three sections,
  // G x the overall gain in the section gains.
  bool orangeForm = false;
  // The model's adjustments by speaker index (none: null and 0).
  const SpeakerGainAdjustment* adjustments = nullptr;
  int32_t adjustmentCount = 0;
  // Models whose "AQ4 Mode" drops section 3's zero: b1 of lane 2 is 0
  // while the mode is on (the bass head).
  bool aq4DropsSection3Zero = false;
  // Section 3's zero dropped in the coefficients formed with this layout
  // (placed() sets it from the flag above and the mode).
  bool section3ZeroDropped = false;

  // The layout under `aq4Mode`.
  constexpr SpeakerLoadLayout placed(bool aq4Mode) const noexcept {
    SpeakerLoadLayout l = *this;
    if (aq4Placement) l.gainInBank = aq4Mode;
    if (aq4DropsSection3Zero) l.section3ZeroDropped = aq4Mode;
    return l;
  }
};

// The adjustments of the two British heads: records 23 to 26 with
// section 1's gain halved, record 19 with section 2's gain x 0.55.
inline constexpr SpeakerGainAdjustment kBritishHeadSpeakerAdjustments[] = {{23, 26, 1, 0.5f}, {19, 19, 2, 0.55f}};

// The record of speaker `index` as `layout`'s model reads it: `record` with
// the gains the layout's adjustments name for that index changed.
SpeakerLoadRecord adjustedSpeakerLoad(const SpeakerLoadRecord& record, int32_t index,
                                      const SpeakerLoadLayout& layout) noexcept;

// The no-load state: every coefficient 0 but b0 of lane 2, which passes the
// input; with the gain in the bank b0 of lane 2 is G and the factor 1, else
// b0 of lane 2 is 1 and the factor G.
SpeakerLoadCoefficients noSpeakerLoad(const SpeakerLoadLayout& layout) noexcept;

// The bank for `record` at `kernelRate` (the rate at which the model's
// kernel runs the bank), by the bilinear map z = (c + r) / (c - r) of every
// root r with c = rate / pi; pole pairs of sections 1 and 2 are kept at
// least c x 0.00031166576 (about rate / 10080 Hz) off the real axis.
// Answers false, and leaves `out` as it was, when a coefficient or the
// output factor is not finite or a sounding section is unstable (a record
// whose roots make a divisor of the map zero or not a number, a pole on or
// right of the imaginary axis, a rate that is not positive and finite):
// the caller then plays no load.
bool speakerLoadCoefficients(const SpeakerLoadRecord& record, float kernelRate, const SpeakerLoadLayout& layout,
                             SpeakerLoadCoefficients& out) noexcept;

// The same bank in its second form (SpeakerLoadBankOrange), every section
// sounding: per section P = Re P1 + Re P2, -Q = -(Re Z1 + Re Z2),
// -PP = Im P1 Im P2 - Re P1 Re P2, QQ = Re Z1 Re Z2 - Im Z1 Im Z2 and
// g = the section's gain x G x the overall gain (section 3: P = Re Zp,
// -Q = -Re Zq). The same refusals as above.
bool speakerLoadOrangeCoefficients(const SpeakerLoadRecord& record, float kernelRate, const SpeakerLoadLayout& layout,
                                   SpeakerLoadOrangeCoefficients& out) noexcept;

// Its no-load state: lanes 0 to 2 pass nothing but lane 2 (gain G), lane 3
// gain 1.
SpeakerLoadOrangeCoefficients noSpeakerLoadOrange(const SpeakerLoadLayout& layout) noexcept;

// The speaker load a model keeps: the index and a copy of the record the
// cabinet last handed over, and the "AQ4 Mode" flag, so that the bank can
// be formed again under another mode or at another rate. Plain data: the
// model is copied as an image with it.
struct KeptSpeakerLoad {
  int32_t index = kNoSpeakerLoad;
  bool hasRecord = false;
  SpeakerLoadRecord record{};
  bool aq4Mode = false;

  // A hand-over: an index outside 0..26 or no record keeps no load.
  void keep(int32_t speakerIndex, const SpeakerLoadRecord* r) noexcept {
    hasRecord = r != nullptr && speakerIndex >= 0 && speakerIndex < kNoSpeakerLoad;
    index = hasRecord ? speakerIndex : kNoSpeakerLoad;
    if (hasRecord) record = *r;
  }
  // The bank at `kernelRate` under the kept mode: the no-load state when
  // nothing is kept or the record gives no usable bank.
  SpeakerLoadCoefficients coefficients(float kernelRate, const SpeakerLoadLayout& layout) const noexcept {
    const SpeakerLoadLayout placed = layout.placed(aq4Mode);
    SpeakerLoadCoefficients c = noSpeakerLoad(placed);
    if (hasRecord) speakerLoadCoefficients(adjustedSpeakerLoad(record, index, placed), kernelRate, placed, c);
    return c;
  }
  // The same in the bank's second form.
  SpeakerLoadOrangeCoefficients orangeCoefficients(float kernelRate, const SpeakerLoadLayout& layout) const noexcept {
    SpeakerLoadOrangeCoefficients c = noSpeakerLoadOrange(layout);
    if (hasRecord) speakerLoadOrangeCoefficients(adjustedSpeakerLoad(record, index, layout), kernelRate, layout, c);
    return c;
  }
};

// The record a cabinet hands over for a speaker index: null for index 27
// and for any index outside 0..27 (no load).
inline const SpeakerLoadRecord* speakerLoadRecord(int32_t index) noexcept {
  return index >= 0 && index < kNoSpeakerLoad ? &speakerLoadRecords[index] : nullptr;
}

}  // namespace VL::DSP
