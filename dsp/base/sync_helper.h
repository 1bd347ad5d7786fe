#pragma once

// Tempo sync of a rate or time control, and an LFO that runs at that rate.
//
// SyncHelper turns one normalised control position (0..1) into a rate in Hz
// and back, either free (along one of the SyncCurve laws between freeMin
// and freeMax) or synced to the host tempo as a note value ("1/4", "1/8T",
// "1/16."). It gives the control's texts, carries a tap-tempo detector and
// keeps the position consistent after every change of rate, tempo or mode.
// A control that sets a time (a delay) is `inverted`: position 0 is the
// fastest rate (the shortest time).
//
// Note values are indices 1..39 of one table (noteValueText): a higher
// index is a longer note. Owners choose the range (setNoteRange), the rate
// limits (setRange / setRanges / setTimeLimits) and the free curve
// (setCurve) right after construction.
//
// LFOHelper adds a phase in [-1, 1) that advances at the rate and, while
// synced and the host plays, is pulled into step with the song position
// (by jumps, or gradually in steps of 0.0002 per sample).
//
// Both are TimeInfoListeners asking for tempo and position; the models that
// own them pass tempo and position on. They hold only plain values (the tap
// detector refers to the process-wide clock), so an owning model stays
// image-copyable. Nothing here allocates, locks or throws, except the text
// operations, which allocate their output (user-interface thread). A tempo
// that is not finite or not above 0 is ignored.

#include <cstdint>
#include <string>

#include "dsp/base/tempo_tap.h"
#include "dsp/base/time_info.h"

namespace VL::DSP {

enum class SyncCurve : int32_t {
  Linear = 0,
  Power = 1,
  Exponential = 2,
  PitchLinear = 3,
  PitchPower = 4,
  Callback = 5,
  Reciprocal = 6,
  ReciprocalPower = 7,
};

// Note-value indices of the table, for owners' ranges.
namespace NoteValue {
constexpr int32_t k1_512 = 1;
constexpr int32_t k1_128 = 7;
constexpr int32_t k1_64 = 10;
constexpr int32_t k1_32 = 13;
constexpr int32_t k1_16 = 16;
constexpr int32_t k1_8 = 19;
constexpr int32_t k1_4T = 20;
constexpr int32_t k1_4 = 22;
constexpr int32_t k1_4Dotted = 24;
constexpr int32_t k1_2 = 25;
constexpr int32_t k1_1 = 28;
constexpr int32_t k4_1 = 34;
constexpr int32_t k8_1 = 37;
constexpr int32_t kLast = 39;
}  // namespace NoteValue

// The note value's text ("1/4T"); "Error!" outside 1..39.
const char* noteValueText(int32_t index) noexcept;
// The MIDI note number of a frequency and back (69 = 440 Hz).
double noteOfFrequency(double hz) noexcept;
double frequencyOfNote(double note) noexcept;

class SyncHelper : public TimeInfoListener {
 public:
  // The owner's curve (SyncCurve::Callback): direction 0 maps a position to
  // a rate, 1 a rate to a position (hint: the position the caller expects).
  using CurveCallback = float (*)(float value, int32_t direction, float hint);

  explicit SyncHelper(const VL::GP::TickClock& clock = VL::GP::systemTickClock()) : tapTempo_(20, clock) {}

  int32_t timeInfoNeeds() const override { return kNeedsTempo | kNeedsPosition; }
  // Stores the tempo and, while synced, re-applies the control so the note
  // value stays and the rate follows.
  void tempoChanged(double bpm) noexcept override;

  virtual void setSynced(bool synced) noexcept;
  bool isSynced() const noexcept { return synced_; }
  // Beats per second; re-applies the control while synced.
  virtual void setBeatsPerSecond(double beatsPerSecond) noexcept;
  // The control moved: the rate follows (note value or free curve).
  virtual double setControlPosition(double position) noexcept;
  // A rate from elsewhere (a tap, a tempo-derived time): clamped into the
  // mode's limits; the position follows.
  virtual double setRate(double hz) noexcept;

  void setSampleRate(double sampleRate) noexcept;
  void setRange(double min, double max) noexcept;
  void setRanges(double syncedMin, double freeMin, double syncedMax, double freeMax) noexcept;
  // A time control: rates from 1000 / maxMs (both minima) to 1000 / minMs
  // (both maxima; minMs 0 leaves the maxima unbounded).
  void setTimeLimits(double minMs, double maxMs) noexcept;
  void setNoteRange(int32_t first, int32_t last) noexcept;
  void setCurve(SyncCurve curve, double exponent) noexcept;
  void setInverted(bool inverted) noexcept { inverted_ = inverted; }
  void setCurveCallback(CurveCallback callback) noexcept { curveCallback_ = callback; }

  // what 0: the rate in Hz; 1: the control position in the control's own
  // sense; other: the rate as a MIDI note number.
  double getValue(int32_t what) const noexcept;
  double rate() const noexcept { return rate_; }
  // The rate's period in ms (0 for a rate of 0).
  double periodMs() const noexcept { return rate_ > 0.0 ? 1000.0 / rate_ : 0.0; }
  double controlPosition() const noexcept { return getValue(1); }
  double beatsPerSecond() const noexcept { return beatsPerSecond_; }
  double sampleRate() const noexcept { return sampleRate_; }
  int32_t firstNote() const noexcept { return firstNote_; }
  int32_t lastNote() const noexcept { return lastNote_; }

  // The note index position x selects while synced.
  int32_t noteIndexAt(double position) const noexcept;
  // The rate of note index i at the current tempo (clamped to the free
  // range while free).
  double noteRate(int32_t index) const noexcept;
  // The free curve's rate at position x, and the position of a rate.
  double freeRateAt(double position) const noexcept;
  double freePositionOf(double hz, double hint = 0.0) const noexcept;

  // While synced the note value of x, else the free rate as "%3.2f Hz".
  std::string noteValueTextAt(double position) const;
  // The free curve's period at x as "%4.0f ms".
  std::string timeTextAt(double position) const;
  // The note value while synced, else the period (the delays' texts).
  std::string syncOrPeriodTextAt(double position) const {
    return synced_ ? noteValueTextAt(position) : timeTextAt(position);
  }

  // A tap-tempo button: on a press, the tap detector; from the second
  // accepted tap on, the tapped interval becomes the rate.
  void tap(bool pressed) noexcept;
  const TempoTap& tapTempo() const noexcept { return tapTempo_; }

 protected:
  void updatePosition(bool exact, double hint) noexcept;
  int32_t nearestNoteIndex(double hz) const noexcept;
  void reapplyControl() noexcept { setControlPosition(controlPosition()); }

  double sampleRate_ = 1.0;
  double rate_ = 1.0;
  double beatsPerSecond_ = 2.0;
  bool synced_ = false;
  double syncedPosition_ = 0.0;
  double freePosition_ = 0.0;
  double syncedMax_ = 0.0;
  double freeMax_ = 0.0;
  double syncedMin_ = 0.0;
  double freeMin_ = 0.0;
  SyncCurve curve_ = SyncCurve::Linear;
  bool inverted_ = false;
  double curveExponent_ = 1.0;
  int32_t firstNote_ = 0;
  int32_t lastNote_ = 40;
  int32_t noteCount_ = 1;
  double noteStep_ = 0.0;
  TempoTap tapTempo_;
  CurveCallback curveCallback_ = nullptr;
};

class LFOHelper : public SyncHelper {
 public:
  using SyncHelper::SyncHelper;

  void tempoChanged(double bpm) noexcept override;
  // Pulls the phase into step with the song position (followSongPosition).
  void positionChanged(double quarterNotes, bool playing) noexcept override;
  void setSynced(bool synced) noexcept override;
  void setBeatsPerSecond(double beatsPerSecond) noexcept override;
  double setControlPosition(double position) noexcept override;
  double setRate(double hz) noexcept override;
  // The tempo and the song position of one block together.
  void setBeatsPerSecond(double beatsPerSecond, double quarterNotes, bool playing) noexcept;

  // Follow the song position gradually (true) or by jumps.
  void setSmoothCorrection(bool smooth) noexcept { smoothCorrection_ = smooth; }
  void setIgnorePosition(bool ignore) noexcept { ignorePosition_ = ignore; }
  void setPhaseOffset(double offset) noexcept { phaseOffset_ = offset; }
  void setPhase(double phase) noexcept { phase_ = phase; }

  // One sample: the running correction, then the increment.
  void advance() noexcept {
    if (correcting_) {
      if (correctionSamplesLeft_ > 1) {
        --correctionSamplesLeft_;
        correctionRemaining_ -= correctionStep_;
        phase_ += correctionStep_;
      } else {
        correcting_ = false;
        phase_ += correctionRemaining_;
      }
      if (phase_ < -1.0) phase_ += 2.0;
    }
    phase_ += phaseIncrement_;
    while (phase_ >= 1.0) phase_ -= 2.0;
  }
  // The LFO value: phase plus offset, in [-1, 1].
  double value() const noexcept {
    const double v = phase_ + phaseOffset_;
    return v > 1.0 ? v - 2.0 : v;
  }

  double phase() const noexcept { return phase_; }
  double phaseIncrement() const noexcept { return phaseIncrement_; }
  double cyclesPerBeat() const noexcept { return cyclesPerBeat_; }
  bool correcting() const noexcept { return correcting_; }
  int32_t correctionSamplesLeft() const noexcept { return correctionSamplesLeft_; }
  double correctionStep() const noexcept { return correctionStep_; }

 private:
  void updateIncrements() noexcept;

  double cyclesPerBeat_ = 0.0;
  double phase_ = 0.0;
  double phaseIncrement_ = 0.0;
  double phaseOffset_ = 0.0;
  double correctionRemaining_ = 0.0;
  double correctionStep_ = 0.0;
  int32_t correctionSamplesLeft_ = 0;
  bool smoothCorrection_ = false;
  bool correcting_ = false;
  bool ignorePosition_ = false;
};

// Snaps a free rate (isNote false, Hz) or a MIDI note number (isNote true)
// to a time related to the tempo, in ms: the nearest octave of the grid
// 2^k Hz, widened by 4/3 or narrowed by 3/4 more than three semitones away.
// A tempo that is not finite or not above 0 counts as 120 BPM.
float tempoSyncedTimeMs(float value, bool isNote, float tempoBpm) noexcept;

}  // namespace VL::DSP
