#include "rack/tables/tempo_division_texts.h"

#include <cmath>
#include <iterator>

namespace VL::ORA {

namespace {

const char* const kBeatLength[] = {"4/4", "3/4", "2/4", "3/8", "1/4", "3/16", "2/16", "1/16", "1/32"};
const char* const kSlicerPattern[] = {"P1", "P2", "P3", "P4", "P5"};
const char* const kSlicerStyle[] = {"S1", "S2", "S3", "S4", "S5"};
const char* const kSyncedDelayTime[] = {"4/4", "3/8", "1/4", "3/16", "1/8", "1/16", "1/32"};
const char* const kSyncedGateRate[] = {"OFF", "1/4", "1/8", "1/16", "1/32"};

}  // namespace

int32_t StepTexts::indexOf(float v) const noexcept {
  const int32_t last = int32_t(count) - 1;
  const float scaled = v * float(last);
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= float(last)) return last;
  // Halves to even, the processor's default rounding.
  return int32_t(std::nearbyint(scaled));
}

const char* StepTexts::at(float v) const noexcept { return entries[indexOf(v)]; }

const StepTexts& beatLengthTexts() {
  static const StepTexts texts{kBeatLength, std::size(kBeatLength)};
  return texts;
}

const StepTexts& slicerPatternTexts() {
  static const StepTexts texts{kSlicerPattern, std::size(kSlicerPattern)};
  return texts;
}

const StepTexts& slicerStyleTexts() {
  static const StepTexts texts{kSlicerStyle, std::size(kSlicerStyle)};
  return texts;
}

const StepTexts& syncedDelayTimeTexts() {
  static const StepTexts texts{kSyncedDelayTime, std::size(kSyncedDelayTime)};
  return texts;
}

const StepTexts& syncedGateRateTexts() {
  static const StepTexts texts{kSyncedGateRate, std::size(kSyncedGateRate)};
  return texts;
}

}  // namespace VL::ORA
