#include "dsp/base/tempo_tap.h"

#include <algorithm>

namespace VL::DSP {

uint32_t TempoTap::elapsedMs(int64_t from, int64_t to) const {
  return uint32_t(VL::GP::ticksToMilliseconds(from, to, clock_->frequency()));
}

void TempoTap::startSequence() {
  firstTap_ = lastTap_ = clock_->now();
  tapCount_ = 1;
}

void TempoTap::tap() {
  if (tapCount_ == 0) {
    startSequence();
    return;
  }
  const int64_t now = clock_->now();
  // A second tap within the same millisecond is a bounce of the first.
  if (elapsedMs(lastTap_, now) == 0) return;
  const uint32_t average = elapsedMs(firstTap_, now) / tapCount_;
  bool accept = false;
  if (average == 0) {
    // Several taps within a few milliseconds: never an average of 0.
    accept = false;
  } else if (tapCount_ == 1) {
    accept = 60000.0 / double(average) >= double(minTempo_);
  } else {
    const uint32_t previous = elapsedMs(firstTap_, lastTap_) / (tapCount_ - 1);
    accept = previous == 0 || 63000.0 / double(average) > 60000.0 / double(previous);
  }
  if (!accept) {
    startSequence();
    return;
  }
  lastTap_ = clock_->now();
  ++tapCount_;
}

uint32_t TempoTap::intervalMs() const {
  if (tapCount_ < 2) return 0;
  return elapsedMs(firstTap_, lastTap_) / (tapCount_ - 1);
}

double TempoTap::tempoBpm() const {
  const uint32_t interval = intervalMs();
  if (interval == 0) return 0.0;
  // Later taps may stretch the average below the minimum a second tap
  // must reach.
  const double slowest = minTempo_ > 0 ? double(minTempo_) : 1.0;
  return std::clamp(60000.0 / double(interval), std::min(slowest, kMaxTempoBpm), kMaxTempoBpm);
}

double TempoTap::timeoutMs() const {
  const uint32_t interval = intervalMs();
  return interval == 0 ? 0.0 : 60000.0 / (57142.85714285714 / double(interval));
}

}  // namespace VL::DSP
