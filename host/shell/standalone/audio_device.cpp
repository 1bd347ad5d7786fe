#include "host/shell/standalone/audio_device.h"

namespace VL::AB {

// ---------------------------------------------------------------------------
// AudioDevice

AudioDevice::~AudioDevice() = default;

AudioDevice* AudioDriver::lookFor(const std::string& name) {
  enumerate();
  for (AudioDevice* d : devices()) {
    if (d == nullptr || !d->isPresent()) continue;
    std::string n;
    d->name(n);
    if (name.empty() ? !d->isSilent() : n == name) return d;
  }
  return nullptr;
}

std::string AudioDevice::driverName() const {
  std::string text;
  if (driver_ != nullptr) driver_->name(text);
  return text;
}

void AudioDevice::postEvents(uint32_t events) noexcept {
  if (notificationsSuppressed()) events &= ~uint32_t(kDeviceResetRequest | kDeviceSampleRateChanged);
  if (events != 0) events_.fetch_or(events, std::memory_order_acq_rel);
}

void AudioDevice::postSampleRateChange(int32_t rate) noexcept {
  if (notificationsSuppressed()) return;
  changedRate_.store(rate, std::memory_order_release);
  events_.fetch_or(kDeviceSampleRateChanged, std::memory_order_acq_rel);
}

void AudioDevice::countXrun() noexcept {
  xruns_.fetch_add(1, std::memory_order_relaxed);
  events_.fetch_or(kDeviceXrun, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------------
// AudioDeviceHandle

template <class Call>
bool AudioDeviceHandle::tryDevice(Call call) {
  TrySharedLock lock(mutex_);
  if (!lock.owns()) return false;
  AudioDevice* d = device();
  if (d == nullptr) return false;
  return call(*d);
}

bool AudioDeviceHandle::latency(int32_t& value) {
  value = 0;
  return tryDevice([&](AudioDevice& d) { return d.latency(value); });
}

bool AudioDeviceHandle::setLatency(int32_t& value) {
  bool called = false;
  const bool ok = tryDevice([&](AudioDevice& d) {
    called = true;
    return d.setLatency(value);
  });
  if (!called) value = 0;
  return ok;
}

bool AudioDeviceHandle::inputChannelCount(int32_t& count) {
  count = 0;
  return tryDevice([&](AudioDevice& d) { return d.inputChannelCount(count); });
}

bool AudioDeviceHandle::outputChannelCount(int32_t& count) {
  count = 0;
  return tryDevice([&](AudioDevice& d) { return d.outputChannelCount(count); });
}

bool AudioDeviceHandle::inputChannelName(uint32_t channel, std::string& out) {
  out.clear();
  return tryDevice([&](AudioDevice& d) { return d.inputChannelName(channel, out); });
}

bool AudioDeviceHandle::outputChannelName(uint32_t channel, std::string& out) {
  out.clear();
  return tryDevice([&](AudioDevice& d) { return d.outputChannelName(channel, out); });
}

bool AudioDeviceHandle::sampleRate(int32_t& rate) {
  rate = 48000;
  return tryDevice([&](AudioDevice& d) { return d.sampleRate(rate); });
}

bool AudioDeviceHandle::setSampleRate(uint32_t rate) {
  return tryDevice([&](AudioDevice& d) { return d.setSampleRate(rate); });
}

bool AudioDeviceHandle::supportedSampleRates(std::vector<uint32_t>& out) {
  out.clear();
  return tryDevice([&](AudioDevice& d) { return d.supportedSampleRates(out); });
}

bool AudioDeviceHandle::setInputChannelActive(uint32_t channel, bool active) {
  return tryDevice([&](AudioDevice& d) { return d.setInputChannelActive(channel, active); });
}

bool AudioDeviceHandle::setOutputChannelActive(uint32_t channel, bool active) {
  return tryDevice([&](AudioDevice& d) { return d.setOutputChannelActive(channel, active); });
}

bool AudioDeviceHandle::isOpen() {
  return tryDevice([](AudioDevice& d) { return d.isOpen(); });
}

bool AudioDeviceHandle::isRunning() {
  return tryDevice([](AudioDevice& d) { return d.isRunning(); });
}

bool AudioDeviceHandle::isOpenAndStopped() {
  return tryDevice([](AudioDevice& d) { return d.isOpen() && !d.isRunning(); });
}

bool AudioDeviceHandle::hasControlPanel() {
  return tryDevice([](AudioDevice& d) { return d.hasControlPanel(); });
}

bool AudioDeviceHandle::openControlPanel() {
  TrySharedLock lock(mutex_);
  if (!lock.owns()) return false;
  AudioDevice* d = device();
  lock.release();
  return d != nullptr && d->openControlPanel();
}

bool AudioDeviceHandle::start() {
  SharedLock lock(mutex_);
  AudioDevice* d = device();
  if (d == nullptr) return false;
  d->start();
  return true;
}

void AudioDeviceHandle::stop() {
  SharedLock lock(mutex_);
  if (AudioDevice* d = device()) d->stop();
}

void AudioDeviceHandle::setDevice(AudioDevice* device) {
  ExclusiveLock lock(mutex_);
  device_.store(device, std::memory_order_release);
}

void AudioDeviceHandle::assignDevice(AudioDevice* device) {
  if (device != nullptr) {
    device->name(deviceName_);
    driverName_ = device->driverName();
  }
  setDevice(device);
}

}  // namespace VL::AB
