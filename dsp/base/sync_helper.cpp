#include "dsp/base/sync_helper.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/base/value_format.h"

namespace VL::DSP {

namespace {

const char* const kNoteValueTexts[NoteValue::kLast + 1] = {
    "Error!", "1/512", "1/256T", "1/512.", "1/256", "1/128T", "1/256.", "1/128", "1/64T", "1/128.",
    "1/64",   "1/32T", "1/64.",  "1/32",   "1/16T", "1/32.",  "1/16",   "1/8T",  "1/16.", "1/8",
    "1/4T",   "1/8.",  "1/4",    "1/2T",   "1/4.",  "1/2",    "1/1T",   "1/2.",  "1/1",   "2/1T",
    "1/1.",   "2/1",   "4/1T",   "2/1.",   "4/1",   "8/1T",   "4/1.",   "8/1",   "16/1T", "8/1.",
};

bool positiveFinite(double x) { return x > 0.0 && std::isfinite(x); }

double clampTo(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

double clamp01(double x) {
  if (std::isnan(x)) return 0.0;
  return clampTo(x, 0.0, 1.0);
}

// A quotient that is not finite (a limit of 0 or infinity) counts as 0.
double finiteOr0(double x) { return std::isfinite(x) ? x : 0.0; }

}  // namespace

const char* noteValueText(int32_t index) noexcept {
  if (index < 1 || index > NoteValue::kLast) return kNoteValueTexts[0];
  return kNoteValueTexts[index];
}

double noteOfFrequency(double hz) noexcept { return 69.0 + 17.31234049066756 * std::log(hz / 440.0); }

double frequencyOfNote(double note) noexcept { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// --- SyncHelper ------------------------------------------------------------------------

void SyncHelper::tempoChanged(double bpm) noexcept {
  if (!positiveFinite(bpm)) return;
  beatsPerSecond_ = bpm * (1.0 / 60.0);
  if (synced_) reapplyControl();
}

void SyncHelper::setBeatsPerSecond(double beatsPerSecond) noexcept {
  if (!positiveFinite(beatsPerSecond) || beatsPerSecond == beatsPerSecond_) return;
  beatsPerSecond_ = beatsPerSecond;
  if (synced_) reapplyControl();
}

void SyncHelper::setSynced(bool synced) noexcept {
  if (synced == synced_) return;
  synced_ = synced;
  rate_ = synced ? clampTo(rate_, syncedMin_, syncedMax_) : clampTo(rate_, freeMin_, freeMax_);
  updatePosition(true, 0.0);
  // A synced control sits on a note value: the nearest one of the free
  // rate it had (the position found above) becomes the rate.
  if (synced) reapplyControl();
}

int32_t SyncHelper::noteIndexAt(double position) const noexcept {
  const double x = clamp01(position);
  const double onAxis = inverted_ ? x : 1.0 - x;
  if (onAxis == 1.0) return lastNote_;
  const int32_t index = int32_t(double(noteCount_) * onAxis + double(firstNote_));
  return std::clamp(index, firstNote_, lastNote_);
}

double SyncHelper::setControlPosition(double position) noexcept {
  const double x = clamp01(position);
  if (synced_) {
    rate_ = noteRate(noteIndexAt(x));
    updatePosition(false, inverted_ ? x : 1.0 - x);
  } else {
    rate_ = freeRateAt(x);
    updatePosition(true, x);
  }
  return rate_;
}

double SyncHelper::setRate(double hz) noexcept {
  if (std::isnan(hz)) return rate_;
  rate_ = synced_ ? clampTo(hz, syncedMin_, syncedMax_) : clampTo(hz, freeMin_, freeMax_);
  updatePosition(!synced_, 0.0);
  return rate_;
}

void SyncHelper::setSampleRate(double sampleRate) noexcept {
  if (!positiveFinite(sampleRate) || sampleRate == sampleRate_) return;
  sampleRate_ = sampleRate;
  updatePosition(true, 0.0);
}

void SyncHelper::setRange(double min, double max) noexcept { setRanges(min, min, max, max); }

void SyncHelper::setRanges(double syncedMin, double freeMin, double syncedMax, double freeMax) noexcept {
  syncedMin_ = std::max(syncedMin, 0.0);
  freeMin_ = std::max(freeMin, 0.0);
  syncedMax_ = std::max(syncedMax, 0.0);
  freeMax_ = std::max(freeMax, 0.0);
}

void SyncHelper::setTimeLimits(double minMs, double maxMs) noexcept {
  const double low = maxMs > 0.0 ? 1000.0 / maxMs : 0.0;
  const double high = minMs > 0.0 ? 1000.0 / minMs : double(std::numeric_limits<float>::max());
  setRange(low, high);
}

void SyncHelper::setNoteRange(int32_t first, int32_t last) noexcept {
  first = std::clamp(first, 1, NoteValue::kLast);
  last = std::clamp(last, first, NoteValue::kLast);
  firstNote_ = first;
  lastNote_ = last;
  noteCount_ = last - first + 1;
  noteStep_ = noteCount_ > 0 ? 1.0 / double(noteCount_) : 0.0;
}

void SyncHelper::setCurve(SyncCurve curve, double exponent) noexcept {
  curve_ = curve;
  curveExponent_ = exponent;
}

double SyncHelper::getValue(int32_t what) const noexcept {
  if (what == 0) return rate_;
  if (what == 1) {
    if (!synced_) return freePosition_;
    return inverted_ ? syncedPosition_ : 1.0 - syncedPosition_;
  }
  return noteOfFrequency(rate_);
}

namespace {

// Cycles per beat of each note value: 2^p plain, x 1.5 triplet, x 2/3
// dotted, with p = (22 - i) / 3 rounded toward zero and corrected for the
// negative values.
constexpr double power2(int32_t p) {
  double v = 1.0;
  for (; p > 0; --p) v *= 2.0;
  for (; p < 0; ++p) v *= 0.5;
  return v;
}

struct NoteMultiples {
  double value[NoteValue::kLast + 1];
  constexpr NoteMultiples() : value{} {
    for (int32_t i = 1; i <= NoteValue::kLast; ++i) {
      const int32_t p = (22 - i) / 3;
      if (i % 3 == 1)
        value[i] = power2(p);
      else if (i % 3 == 2)
        value[i] = power2(i < 23 ? p : p - 1) * 1.5;
      else
        value[i] = power2(i <= 21 ? p + 1 : p) * double(2.0f / 3.0f);
    }
  }
};

// Built by the compiler: ready before any static object can ask.
constexpr NoteMultiples kNoteMultiples;

}  // namespace

double SyncHelper::noteRate(int32_t index) const noexcept {
  const double hz = beatsPerSecond_ * kNoteMultiples.value[std::clamp(index, 1, int32_t(NoteValue::kLast))];
  return synced_ ? hz : clampTo(hz, freeMin_, freeMax_);
}

double SyncHelper::freeRateAt(double position) const noexcept {
  const double x = clamp01(position);
  const double xr = inverted_ ? 1.0 - x : x;  // curves 0 to 4
  const double xp = inverted_ ? x : 1.0 - x;  // the reciprocal curves
  const double min = freeMin_, max = freeMax_, e = curveExponent_;
  switch (curve_) {
    case SyncCurve::Linear:
      return min + xr * (max - min);
    case SyncCurve::Power:
      return min + std::pow(xr, e) * (max - min);
    case SyncCurve::Exponential:
      return min * std::pow(e, 2.0 * xr);
    case SyncCurve::PitchLinear:
    case SyncCurve::PitchPower: {
      const double shaped = curve_ == SyncCurve::PitchPower ? std::pow(xr, e) : xr;
      const double lo = noteOfFrequency(min), hi = noteOfFrequency(max);
      return finiteOr0(frequencyOfNote(lo + shaped * (hi - lo)));
    }
    case SyncCurve::Callback:
      return curveCallback_ != nullptr ? double(curveCallback_(float(x), 0, 0.0f)) : 0.0;
    case SyncCurve::Reciprocal:
    case SyncCurve::ReciprocalPower: {
      const double shaped = curve_ == SyncCurve::ReciprocalPower ? std::pow(xp, e) : xp;
      return finiteOr0(1.0 / ((1.0 / min - 1.0 / max) * shaped + 1.0 / max));
    }
  }
  return 0.0;
}

double SyncHelper::freePositionOf(double v, double hint) const noexcept {
  const double min = freeMin_, max = freeMax_, e = curveExponent_;
  double n;
  switch (curve_) {
    case SyncCurve::Linear:
      n = (v - min) / (max - min);
      break;
    case SyncCurve::Power:
      n = std::pow(std::max((v - min) / (max - min), 0.0), 1.0 / e);
      break;
    case SyncCurve::Exponential:
      n = 0.5 * std::log10(v / min) / std::log10(e);
      break;
    case SyncCurve::PitchLinear:
    case SyncCurve::PitchPower: {
      const double lo = noteOfFrequency(min), hi = noteOfFrequency(max);
      n = (noteOfFrequency(v) - lo) / (hi - lo);
      if (curve_ == SyncCurve::PitchPower) n = std::pow(std::max(n, 0.0), 1.0 / e);
      break;
    }
    case SyncCurve::Callback:
      return curveCallback_ != nullptr ? double(curveCallback_(float(v), 1, float(hint))) : 0.0;
    case SyncCurve::Reciprocal:
    case SyncCurve::ReciprocalPower: {
      n = (1.0 / v - 1.0 / max) / (1.0 / min - 1.0 / max);
      if (curve_ == SyncCurve::ReciprocalPower) n = std::pow(std::max(n, 0.0), 1.0 / e);
      n = finiteOr0(n);
      return inverted_ ? n : 1.0 - n;
    }
    default:
      return 0.0;
  }
  n = finiteOr0(n);
  return inverted_ ? 1.0 - n : n;
}

int32_t SyncHelper::nearestNoteIndex(double hz) const noexcept {
  for (int32_t i = firstNote_; i <= lastNote_; ++i) {
    const double r = noteRate(i);
    if (hz >= r) {
      if (i != firstNote_ && hz - r > noteRate(i - 1) - hz) return i - 1;
      return i;
    }
  }
  return lastNote_;
}

void SyncHelper::updatePosition(bool exact, double hint) noexcept {
  if (!synced_) {
    freePosition_ = clamp01(freePositionOf(rate_, hint));
    return;
  }
  const int32_t a = nearestNoteIndex(rate_);
  double e = (double(a - firstNote_) + 0.5) * noteStep_;
  if (exact) {
    if (a == firstNote_) e = 0.0;
    if (a == lastNote_) e = 1.0;
  } else {
    const double lo = double(a - firstNote_) * noteStep_;
    const double hi = lo + noteStep_;
    if (hint >= lo && (hint < hi || (a == lastNote_ && hint <= hi))) e = hint;
  }
  // Step to the nearest note value the synced limits allow. The number of
  // steps is bounded: limits that no note value meets end the search at
  // the end of the range instead of looping.
  bool movedUp = false, movedDown = false;
  double r = rate_;
  for (int32_t step = 0; step <= noteCount_ + 1; ++step) {
    e = clamp01(e);
    const int32_t t =
        e == 1.0 ? lastNote_ : std::clamp(int32_t(double(noteCount_) * e + double(firstNote_)), firstNote_, lastNote_);
    r = noteRate(t);
    if (r < syncedMin_) {
      e -= noteStep_;
      movedDown = true;
    } else if (r > syncedMax_) {
      e += noteStep_;
      movedUp = true;
    } else {
      break;
    }
  }
  e = clamp01(e);
  if (!exact && (movedUp || movedDown)) {
    const int32_t t = nearestNoteIndex(r);
    const double low = double(t - firstNote_) * noteStep_;
    const double high = double(t - firstNote_ + 1) * noteStep_ - 0.000009999999747378752;
    if (!inverted_)
      e = movedUp ? low : high;
    else
      e = movedUp ? high : low;
  }
  syncedPosition_ = e;
}

std::string SyncHelper::noteValueTextAt(double position) const {
  if (synced_) return noteValueText(noteIndexAt(position));
  return formatValueText("%3.2f Hz", freeRateAt(position));
}

std::string SyncHelper::timeTextAt(double position) const {
  const double r = freeRateAt(position);
  return formatValueText("%4.0f ms", r != 0.0 ? 1000.0 / r : 0.0);
}

void SyncHelper::tap(bool pressed) noexcept {
  if (!pressed) return;
  tapTempo_.tap();
  if (!tapTempo_.hasTempo()) return;
  const uint32_t interval = tapTempo_.intervalMs();
  if (interval != 0) setRate(1000.0 / double(interval));
}

// --- LFOHelper -------------------------------------------------------------------------

void LFOHelper::updateIncrements() noexcept {
  if (synced_ && beatsPerSecond_ > 0.0) cyclesPerBeat_ = rate_ / beatsPerSecond_;
  phaseIncrement_ = rate_ * 2.0 / sampleRate_;
}

void LFOHelper::tempoChanged(double bpm) noexcept {
  SyncHelper::tempoChanged(bpm);
  updateIncrements();
}

void LFOHelper::setSynced(bool synced) noexcept {
  if (!synced_) correcting_ = false;
  SyncHelper::setSynced(synced);
  updateIncrements();
}

void LFOHelper::setBeatsPerSecond(double beatsPerSecond) noexcept {
  SyncHelper::setBeatsPerSecond(beatsPerSecond);
  updateIncrements();
}

void LFOHelper::setBeatsPerSecond(double beatsPerSecond, double quarterNotes, bool playing) noexcept {
  setBeatsPerSecond(beatsPerSecond);
  positionChanged(quarterNotes, playing);
}

double LFOHelper::setControlPosition(double position) noexcept {
  SyncHelper::setControlPosition(position);
  updateIncrements();
  return phaseIncrement_;
}

double LFOHelper::setRate(double hz) noexcept {
  SyncHelper::setRate(hz);
  updateIncrements();
  return phaseIncrement_;
}

void LFOHelper::positionChanged(double quarterNotes, bool playing) noexcept {
  if (!synced_ || !playing || ignorePosition_ || !std::isfinite(quarterNotes)) return;
  const double c = quarterNotes * cyclesPerBeat_ + 100.0;
  double target = 2.0 * (c - std::floor(c));
  if (target > 1.0) target -= 2.0;
  if (!smoothCorrection_) {
    phase_ = target;
    return;
  }
  double error = target - phase_;
  if (std::fabs(error) >= 1.0) error += error > 0.0 ? -2.0 : 2.0;
  correctionRemaining_ = error;
  correctionSamplesLeft_ = int32_t(std::fabs(error) * 5000.0);
  if (correctionSamplesLeft_ == 0) {
    phase_ = target;
    correcting_ = false;
  } else {
    correctionStep_ = std::copysign(0.0002, error);
    correcting_ = true;
  }
}

// --- Tempo-related times -------------------------------------------------------------

float tempoSyncedTimeMs(float value, bool isNote, float tempoBpm) noexcept {
  if (!(tempoBpm > 0.0f) || !std::isfinite(tempoBpm)) tempoBpm = 120.0f;
  const float n = isNote ? value : float(noteOfFrequency(double(value)));
  if (!std::isfinite(n)) return 0.0f;
  const float grid = std::trunc(n * 0.083333336f + 103.53136444091797f);
  const float d = 12.0f * grid - 1236.3763427734375f;
  float e = 440.0f * std::exp2((d - 69.0f) / 12.0f);
  if (n - d > 3.0f)
    e *= 4.0f / 3.0f;
  else if (n - d < -3.0f)
    e *= 3.0f / 4.0f;
  return 1000.0f / ((tempoBpm / 60.0f) * e * 0.5f);
}

}  // namespace VL::DSP
