#include "rack/component/time_info.h"

namespace VL::ORA::COMP {

void TimeInfoRelay::tempoChanged(double bpm) noexcept {
  tempo_.store(bpm, std::memory_order_relaxed);
  pending_.fetch_or(kTempo, std::memory_order_release);
}

void TimeInfoRelay::positionChanged(double quarterNotes, bool playing) noexcept {
  position_.store(quarterNotes, std::memory_order_relaxed);
  playing_.store(playing, std::memory_order_relaxed);
  pending_.fetch_or(kPosition, std::memory_order_release);
}

void TimeInfoRelay::timeInfoChanged(const VL::DSP::TimeInfo* info) noexcept {
  haveRecord_ = info != nullptr;
  if (info != nullptr) record_ = *info;
  pending_.fetch_or(kRecord, std::memory_order_release);
}

void TimeInfoRelay::deliver(VL::DSP::TimeInfoListener& listener) noexcept {
  const uint32_t what = pending_.exchange(0, std::memory_order_acq_rel);
  if ((what & kTempo) != 0) listener.tempoChanged(tempo_.load(std::memory_order_relaxed));
  if ((what & kPosition) != 0)
    listener.positionChanged(position_.load(std::memory_order_relaxed), playing_.load(std::memory_order_relaxed));
  if ((what & kRecord) != 0) listener.timeInfoChanged(haveRecord_ ? &record_ : nullptr);
}

}  // namespace VL::ORA::COMP
