#include "dsp/base/time_info_distributor.h"

#include <algorithm>
#include <cmath>

namespace VL::DSP {

int32_t TimeInfoDistributor::addListener(TimeInfoListener* listener) {
  if (listener == nullptr) return 0;
  const int32_t mask = listener->timeInfoNeeds();
  const bool wantsTempo = (mask & TimeInfoListener::kNeedsTempo) != 0;
  const bool wantsPosition = (mask & TimeInfoListener::kNeedsPosition) != 0;
  const bool wantsRecord = (mask & TimeInfoListener::kNeedsTimeInfo) != 0;

  // Always in this order: tempo, position, record.
  std::unique_lock<std::mutex> tempoLock(tempoLock_, std::defer_lock);
  std::unique_lock<std::mutex> positionLock(positionLock_, std::defer_lock);
  std::unique_lock<std::mutex> recordLock(recordLock_, std::defer_lock);
  if (wantsTempo) tempoLock.lock();
  if (wantsPosition) positionLock.lock();
  if (wantsRecord) recordLock.lock();

  // Room first, so that a failed allocation leaves every list as it was.
  if (wantsTempo) tempoListeners_.reserve(tempoListeners_.size() + 1);
  if (wantsPosition) positionListeners_.reserve(positionListeners_.size() + 1);
  if (wantsRecord) recordListeners_.reserve(recordListeners_.size() + 1);

  if (wantsTempo) {
    listener->tempoChanged(tempo());
    tempoListeners_.push_back(listener);
  }
  if (wantsPosition) {
    listener->positionChanged(position(), playing());
    positionListeners_.push_back(listener);
  }
  if (wantsRecord) {
    listener->timeInfoChanged(haveRecord_ ? &lastRecord_ : nullptr);
    recordListeners_.push_back(listener);
  }
  return mask;
}

void TimeInfoDistributor::removeListener(TimeInfoListener* listener) {
  if (listener == nullptr) return;
  auto removeFrom = [listener](std::mutex& lock, std::vector<TimeInfoListener*>& list) {
    std::lock_guard<std::mutex> guard(lock);
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
  };
  removeFrom(tempoLock_, tempoListeners_);
  removeFrom(positionLock_, positionListeners_);
  removeFrom(recordLock_, recordListeners_);
}

bool TimeInfoDistributor::setTempo(double bpm) noexcept {
  if (!std::isfinite(bpm) || !(bpm > 0.0)) return false;
  tempo_.store(bpm, std::memory_order_relaxed);
  tempoPending_.store(true, std::memory_order_release);
  return true;
}

void TimeInfoDistributor::deliverTempo() noexcept {
  std::unique_lock<std::mutex> lock(tempoLock_, std::try_to_lock);
  if (!lock.owns_lock()) {
    tempoPending_.store(true, std::memory_order_release);
    return;
  }
  tempoPending_.store(false, std::memory_order_relaxed);
  const double bpm = tempo();
  for (TimeInfoListener* listener : tempoListeners_) listener->tempoChanged(bpm);
}

void TimeInfoDistributor::deliverPosition() noexcept {
  std::unique_lock<std::mutex> lock(positionLock_, std::try_to_lock);
  if (!lock.owns_lock()) {
    positionPending_.store(true, std::memory_order_release);
    return;
  }
  positionPending_.store(false, std::memory_order_relaxed);
  const double quarterNotes = position();
  const bool isPlaying = playing();
  for (TimeInfoListener* listener : positionListeners_) listener->positionChanged(quarterNotes, isPlaying);
}

void TimeInfoDistributor::distributeTimeInfo(const TimeInfo* info) noexcept {
  if (info == nullptr) return;
  playing_.store((info->flags & TimeInfo::kPlaying) != 0, std::memory_order_relaxed);

  const double bpm = double(info->tempo);
  if (std::isfinite(bpm) && bpm > 0.0 && std::fabs(bpm - tempo()) > kChangeThreshold) {
    tempo_.store(bpm, std::memory_order_relaxed);
    tempoPending_.store(true, std::memory_order_relaxed);
  }
  if (tempoPending_.load(std::memory_order_acquire)) deliverTempo();

  const double quarterNotes = info->position.value;
  if (std::isfinite(quarterNotes) && std::fabs(quarterNotes - position()) > kChangeThreshold) {
    position_.store(quarterNotes, std::memory_order_relaxed);
    positionPending_.store(true, std::memory_order_relaxed);
  }
  if (positionPending_.load(std::memory_order_acquire)) deliverPosition();

  std::unique_lock<std::mutex> lock(recordLock_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  lastRecord_ = *info;
  haveRecord_ = true;
  for (TimeInfoListener* listener : recordListeners_) listener->timeInfoChanged(info);
}

void TimeInfoDistributor::broadcastTempo() noexcept { deliverTempo(); }

}  // namespace VL::DSP
