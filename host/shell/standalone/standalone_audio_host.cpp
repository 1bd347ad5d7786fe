#include "host/shell/standalone/standalone_audio_host.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include <QCoreApplication>
#include <QThread>

#include "host/shell/app/maker_settings.h"
#include "host/shell/standalone/driver_callbacks.h"
#include "platform/debug_log.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/stream.h"

namespace VL::AB {

namespace {

constexpr const char* kLogChannel = "+AB.Standalone";
// Events the host posts to its own target for what a device recorded.
constexpr int kEventDeviceSampleRateChanged = 10995;

std::mutex& subKeyMutex() {
  static std::mutex m;
  return m;
}

std::string& subKeyText() {
  static std::string text;
  return text;
}

std::string format(const char* pattern, const std::string& key, uint32_t index) {
  std::string text(pattern);
  text += key;
  text += ' ';
  text += std::to_string(index);
  return text;
}

std::string legacyName(const char* pattern, uint32_t index) { return std::string(pattern) + std::to_string(index); }

// Reads decimal digits from text[pos] on; none give 0. Saturates far beyond
// any channel number, so a long run of digits cannot overflow.
int32_t readDigits(const std::string& text, size_t& pos) {
  int64_t value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = std::min<int64_t>(value * 10 + (text[pos] - '0'), INT32_MAX);
    ++pos;
  }
  return int32_t(value);
}

}  // namespace

void setStandaloneRegistrySubKey(const std::string& subKey) {
  std::lock_guard<std::mutex> lock(subKeyMutex());
  subKeyText() = subKey;
}

std::string standaloneRegistrySubKey() {
  std::lock_guard<std::mutex> lock(subKeyMutex());
  return subKeyText();
}

// ---------------------------------------------------------------------------
// The host's own event target and its tick

class StandaloneAudioHost::HostTarget : public VL::UIA::EventTarget {
 public:
  explicit HostTarget(StandaloneAudioHost& host) : host_(host) {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) return;
    manager_ = VL::UIA::EventTimerManager::current();
    if (manager_ != nullptr) timer_ = manager_->add(this, VL::UIA::EventTimerManager::kDefaultTickMs, 0);
  }
  ~HostTarget() override {
    if (timer_ != nullptr && VL::UIA::EventTimerManager::current() == manager_) manager_->remove(this, timer_);
  }
  HostTarget(const HostTarget&) = delete;
  HostTarget& operator=(const HostTarget&) = delete;

  bool handleEvent(int id, void* data, int extra) override {
    (void)data;
    (void)extra;
    // Delivered from a Qt event: nothing may escape into the event loop.
    try {
      if (id == VL::UIA::kEventTimer) {
        host_.idle();
        return true;
      }
      return host_.handleHostEvent(id);
    } catch (const std::exception& error) {
      VL::GP::debugLog(kLogChannel, std::string("The audio host's event failed: ") + error.what());
    } catch (...) {
      VL::GP::debugLog(kLogChannel, "The audio host's event failed.");
    }
    return true;
  }

 private:
  StandaloneAudioHost& host_;
  VL::UIA::EventTimerManager* manager_ = nullptr;
  VL::UIA::EventTimer* timer_ = nullptr;
};

// Marks the routes set while it lives as part of loading (or clearing) a
// routing, not changes from outside.
class StandaloneAudioHost::RoutingLoad {
 public:
  explicit RoutingLoad(StandaloneAudioHost& host) : host_(host) { ++host_.routingLoads_; }
  ~RoutingLoad() { --host_.routingLoads_; }
  RoutingLoad(const RoutingLoad&) = delete;
  RoutingLoad& operator=(const RoutingLoad&) = delete;

 private:
  StandaloneAudioHost& host_;
};

// ---------------------------------------------------------------------------
// Construction

StandaloneAudioHost::StandaloneAudioHost(std::vector<std::unique_ptr<AudioDriver>> drivers, uint32_t inputs,
                                         uint32_t outputs)
    : InterfaceBase(inputs, outputs),
      drivers_(std::move(drivers)),
      inputRouting_(this->inputs(), -1),
      outputRouting_(this->outputs(), -1),
      midiClock_(std::make_unique<MidiClock>()),
      blockInputs_(std::max<uint32_t>(this->inputs(), 1), nullptr),
      blockOutputs_(std::max<uint32_t>(this->outputs(), 1), nullptr),
      blockMidi_(std::make_unique<HostMidiMessage[]>(size_t(kMaxMidiPerBlock))) {
  setClock(std::make_shared<SyncedClock>(this, 120.0f));
  drivers_.erase(std::remove(drivers_.begin(), drivers_.end(), nullptr), drivers_.end());
  {
    ExclusiveLock lock(deviceListMutex_);
    for (auto& driver : drivers_) {
      driver->setMidiSink(&midiInput_);
      driver->enumerate();
      for (AudioDevice* device : driver->devices()) {
        if (device == nullptr) continue;
        device->setClient(this);
        devices_.push_back(device);
      }
    }
  }
  std::string chosen;
  VL::GP::registryReadString(kMidiPortsValueName, "", chosen, VL::GP::RegistryView::User);
  for (size_t start = 0; start < chosen.size();) {
    size_t end = chosen.find('\n', start);
    if (end == std::string::npos) end = chosen.size();
    if (end > start) chosenMidiPorts_.push_back(chosen.substr(start, end - start));
    start = end + 1;
  }
  rebuildMidiPorts();
  restoreMidiPorts();
  target_ = std::make_unique<HostTarget>(*this);
  eventTargetId_ = VL::UIA::registerAsyncEventTarget(target_.get());
}

StandaloneAudioHost::~StandaloneAudioHost() {
  if (eventTargetId_ != 0) VL::UIA::unregisterAsyncEventTarget(eventTargetId_);
  target_.reset();
  if (AudioDevice* d = handle_.device()) {
    if (d->isRunning()) d->stop();
    if (d->isOpen()) d->close();
    handle_.assignDevice(nullptr);
  }
  for (auto& handle : midiHandles_) {
    if (handle->isRunning()) handle->stop();
    if (handle->isOpen()) handle->close();
  }
  for (auto& driver : drivers_) driver->setMidiSink(nullptr);
  // The instrument goes while every part of the host still exists; the
  // drivers (and with them the devices) go after it.
  InterfaceBase::shutdown();
}

// ---------------------------------------------------------------------------
// Listeners and events

void StandaloneAudioHost::addListener(VL::UIA::EventTarget* listener) {
  if (listener == nullptr) return;
  std::lock_guard<std::mutex> lock(listenerMutex_);
  listeners_.push_back(listener);
}

void StandaloneAudioHost::removeListener(VL::UIA::EventTarget* listener) {
  std::lock_guard<std::mutex> lock(listenerMutex_);
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void StandaloneAudioHost::postHostEvent(int id) {
  if (eventTargetId_ != 0 && VL::UIA::asyncEventsRunning()) {
    VL::UIA::postAsyncEvent(eventTargetId_, id);
    return;
  }
  handleHostEvent(id);
}

void StandaloneAudioHost::relay(int id) {
  std::vector<VL::UIA::EventTarget*> listeners;
  {
    std::lock_guard<std::mutex> lock(listenerMutex_);
    listeners = listeners_;
  }
  // A listener that goes away during the relay removes itself first; the
  // copy is checked against the live list before each call.
  for (VL::UIA::EventTarget* listener : listeners) {
    {
      std::lock_guard<std::mutex> lock(listenerMutex_);
      if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    }
    listener->handleEvent(id, nullptr, 0);
  }
}

bool StandaloneAudioHost::handleHostEvent(int id) {
  switch (id) {
    case kEventDeviceBufferSizeChanged:
      prepareBlockSize();
      relay(kEventDeviceChanged);
      return true;
    case kEventDeviceLatenciesChanged:
      relay(kEventDeviceChanged);
      return true;
    case kEventDeviceResetRequest: {
      // The driver wants the device opened again.
      AudioDevice* d = handle_.device();
      if (d != nullptr) selectDevice(d, d->isRunning());
      return true;
    }
    case kEventDeviceSampleRateChanged: {
      AudioDevice* d = handle_.device();
      const int32_t rate = d != nullptr ? d->sampleRateChangedTo() : 0;
      if (rate > 0 && uint32_t(rate) != hostRate()) {
        // The server changed its rate: the interface follows it.
        suspendProcessing(true);
        InterfaceBase::setSampleRate(uint32_t(rate));
        suspendProcessing(false);
        prepareBlockSize();
      }
      relay(kEventDeviceChanged);
      return true;
    }
    case kEventDeviceLost:
      releaseLostDevice();
      relay(kEventDeviceLost);
      relay(kEventDeviceChanged);
      return true;
    default:
      relay(id);
      return true;
  }
}

void StandaloneAudioHost::idle() {
  if (IInstrument* i = instrument()) i->idle();
  if (AudioDevice* d = handle_.device()) {
    handleDeviceEvents(*d, d->takeEvents());
    return;
  }
  if (!hasWanted_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextLook_) return;
  nextLook_ = now + kLookInterval;
  if (lookForWantedDevice(true))
    VL::GP::debugLog(kLogChannel, "The audio device \"" + deviceKey() + "\" is there; playing on it.");
}

void StandaloneAudioHost::handleDeviceEvents(AudioDevice& device, uint32_t events) {
  (void)device;
  if (events & kDeviceLost) {
    // Whatever else it reported no longer matters.
    postHostEvent(kEventDeviceLost);
    return;
  }
  if (events & kDeviceBufferSizeChanged) postHostEvent(kEventDeviceBufferSizeChanged);
  if (events & kDeviceLatenciesChanged) postHostEvent(kEventDeviceLatenciesChanged);
  if (events & kDeviceSampleRateChanged) postHostEvent(kEventDeviceSampleRateChanged);
  if (events & kDeviceResetRequest) postHostEvent(kEventDeviceResetRequest);
  if (events & kDeviceXrun) relay(kEventDeviceXrun);
}

void StandaloneAudioHost::releaseLostDevice() {
  AudioDevice* d = handle_.device();
  if (d == nullptr) return;
  std::string name;
  d->name(name);
  const std::string driver = d->driverName();
  // Its routing stays stored for the next time the device is there.
  if (!saveRoutingValue()) saveDeviceRouting();
  if (d->isRunning()) d->stop();
  if (d->isOpen()) d->close();
  {
    const RoutingLoad clearing(*this);
    for (uint32_t i = 0; i < uint32_t(inputRouting_.size()); ++i) setChannelRoute(i, -1, false);
    for (uint32_t i = 0; i < uint32_t(outputRouting_.size()); ++i) setChannelRoute(i, -1, true);
  }
  handle_.assignDevice(nullptr);
  // The next tick looks for it again.
  nextLook_ = std::chrono::steady_clock::time_point{};
  VL::GP::debugLog(kLogChannel, "The audio device \"" + driver + ' ' + name +
                                    "\" has stopped (its server shut down or it was removed). Running without an "
                                    "audio device, looking for it again once a second.");
}

// ---------------------------------------------------------------------------
// Devices

void StandaloneAudioHost::collectDriverNames(std::vector<std::string>& names) {
  names.clear();
  SharedLock lock(deviceListMutex_);
  for (AudioDevice* d : devices_) {
    const std::string name = d->driverName();
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
}

void StandaloneAudioHost::collectDevices(const std::string& driverName, std::map<AudioDevice*, std::string>& devices) {
  devices.clear();
  SharedLock lock(deviceListMutex_);
  for (AudioDevice* d : devices_) {
    if (!driverName.empty() && d->driverName() != driverName) continue;
    std::string name;
    d->name(name);
    devices[d] = name;
  }
}

std::vector<AudioDevice*> StandaloneAudioHost::devices() {
  SharedLock lock(deviceListMutex_);
  return devices_;
}

bool StandaloneAudioHost::adoptDevices(AudioDriver& driver) {
  bool changed = false;
  for (AudioDevice* device : driver.devices()) {
    if (device == nullptr || std::find(devices_.begin(), devices_.end(), device) != devices_.end()) continue;
    device->setClient(this);
    devices_.push_back(device);
    changed = true;
  }
  return changed;
}

void StandaloneAudioHost::rescanDevices() {
  bool changed = false;
  {
    ExclusiveLock lock(deviceListMutex_);
    for (auto& driver : drivers_) {
      driver->enumerate();
      changed = adoptDevices(*driver) || changed;
    }
  }
  const size_t before = midiHandles_.size();
  rebuildMidiPorts();
  restoreMidiPorts();
  if (changed) postHostEvent(kEventDeviceListChanged);
  if (midiHandles_.size() != before) postHostEvent(kEventMidiPortsChanged);
}

void StandaloneAudioHost::setWantedDevice(const std::string& driverName, const std::string& deviceName) {
  hasWanted_ = true;
  wantedDriver_ = driverName;
  wantedName_ = deviceName;
  nextLook_ = std::chrono::steady_clock::time_point{};
}

std::string StandaloneAudioHost::wantedDeviceKey() const {
  if (!hasWanted_ || wantedDriver_.empty() || wantedName_.empty()) return std::string();
  return wantedDriver_ + ' ' + wantedName_;
}

bool StandaloneAudioHost::lookForWantedDevice(bool start) {
  if (!hasWanted_) return false;
  AudioDevice* found = nullptr;
  bool changed = false;
  {
    ExclusiveLock lock(deviceListMutex_);
    for (auto& driver : drivers_) {
      std::string name;
      driver->name(name);
      if (!wantedDriver_.empty() && name != wantedDriver_) continue;
      found = driver->lookFor(wantedName_);
      changed = adoptDevices(*driver) || changed;
      if (found != nullptr) break;
    }
  }
  // A server that answers lists its MIDI sources; chosen ones among them
  // are switched on (ports known before are left to the next rescan).
  const size_t before = midiHandles_.size();
  rebuildMidiPorts();
  if (midiHandles_.size() != before) restoreMidiPorts();
  if (changed) postHostEvent(kEventDeviceListChanged);
  if (midiHandles_.size() != before) postHostEvent(kEventMidiPortsChanged);
  if (found == nullptr) return false;
  if (!selectDevice(found, false)) {
    // There, but it does not open (busy, refusing): not every second.
    nextLook_ = std::chrono::steady_clock::now() + kRetryAfterFailedOpen;
    return false;
  }
  applyStoredConfiguration();
  if (start) handle_.start();
  return true;
}

AudioDevice* StandaloneAudioHost::findDevice(const std::string& driverName, const std::string& deviceName) {
  SharedLock lock(deviceListMutex_);
  for (AudioDevice* d : devices_) {
    std::string name;
    d->name(name);
    if (name == deviceName && d->driverName() == driverName) return d;
  }
  return nullptr;
}

std::string StandaloneAudioHost::deviceKey() const {
  AudioDevice* d = handle_.device();
  if (d == nullptr) return std::string();
  std::string name;
  d->name(name);
  return d->driverName() + ' ' + name;
}

std::string StandaloneAudioHost::currentDeviceKey() const { return deviceKey(); }

bool StandaloneAudioHost::selectDevice(AudioDevice* device, bool start) {
  SharedLock listLock(deviceListMutex_);
  if (device == nullptr || std::find(devices_.begin(), devices_.end(), device) == devices_.end()) return false;

  if (AudioDevice* old = handle_.device()) {
    if (!saveRoutingValue()) saveDeviceRouting();
    if (old->isRunning()) old->stop();
    if (old->isOpen()) old->close();
  }
  handle_.assignDevice(device);
  // The stored routing kept for the old device does not bind the new one.
  keepStoredRouting_ = false;

  if (device->open()) {
    std::string name;
    device->name(name);
    hasWanted_ = true;
    wantedDriver_ = device->driverName();
    wantedName_ = name;
    if (!loadRouting()) setDefaultRouting();
    int32_t rate = 0;
    if (handle_.sampleRate(rate)) setSampleRate(uint32_t(rate));
    prepareBlockSize();
    if (start) device->start();
    postHostEvent(kEventDeviceChanged);
    return true;
  }
  {
    const RoutingLoad clearing(*this);
    for (uint32_t i = 0; i < uint32_t(inputRouting_.size()); ++i) setChannelRoute(i, -1, false);
    for (uint32_t i = 0; i < uint32_t(outputRouting_.size()); ++i) setChannelRoute(i, -1, true);
  }
  handle_.assignDevice(nullptr);
  return false;
}

bool StandaloneAudioHost::setSampleRate(uint32_t rate) {
  const bool wasRunning = handle_.isRunning();
  if (wasRunning) handle_.stop();
  int32_t old = 0;
  if (!handle_.sampleRate(old)) {
    // Nothing to change; a device that ran goes on running.
    if (wasRunning) handle_.start();
    return false;
  }
  // A rate the interface cannot run at is refused before the device is
  // asked: a device that takes any rate must not leave the interface
  // without one (and the host silent).
  bool accepted = InterfaceBase::setSampleRate(rate) && handle_.setSampleRate(rate);
  if (!accepted) {
    InterfaceBase::setSampleRate(uint32_t(old));
    handle_.setSampleRate(uint32_t(old));
  }
  prepareBlockSize();
  if (wasRunning) handle_.start();
  return accepted;
}

void StandaloneAudioHost::supportedSampleRates(std::vector<uint32_t>& rates) {
  rates.clear();
  std::vector<uint32_t> offered;
  handle_.supportedSampleRates(offered);
  for (uint32_t r : offered)
    if (isSampleRateUsable(r)) rates.push_back(r);
}

bool StandaloneAudioHost::hasControlPanel() { return handle_.hasControlPanel(); }

void StandaloneAudioHost::openControlPanel() { handle_.openControlPanel(); }

// ---------------------------------------------------------------------------
// Routing

bool StandaloneAudioHost::internalToGroup(uint32_t internal, bool output, int32_t& group, int32_t& channel) const {
  const ChannelGroupList& list = output ? const_cast<StandaloneAudioHost*>(this)->ownOutputs()
                                        : const_cast<StandaloneAudioHost*>(this)->ownInputs();
  uint32_t first = 0;
  for (size_t g = 0; g < list.size(); ++g) {
    const uint32_t n = list.blocks[g]->channelCount;
    if (internal < first + n) {
      group = int32_t(g);
      channel = int32_t(internal - first);
      return true;
    }
    first += n;
  }
  return false;
}

bool StandaloneAudioHost::setChannelRoute(uint32_t internal, int32_t external, bool output) {
  suspendProcessing(true);
  const uint32_t internalCount = output ? outputs() : inputs();
  int32_t deviceCount = 0;
  if (handle_.isOpen()) {
    if (output)
      handle_.outputChannelCount(deviceCount);
    else
      handle_.inputChannelCount(deviceCount);
  }
  if (internal >= internalCount) {
    suspendProcessing(false);
    return false;
  }
  // A change from outside the loading is the routing the device has now.
  if (routingLoads_ == 0) keepStoredRouting_ = false;
  if (external < -1 || external >= deviceCount) external = -1;
  std::vector<int32_t>& table = output ? outputRouting_ : inputRouting_;
  auto mark = [this, output](uint32_t index, bool connected) {
    int32_t group = 0, channel = 0;
    if (!internalToGroup(index, output, group, channel)) return;
    if (output)
      setOutputChannelConnected(group, channel, connected);
    else
      setInputChannelConnected(group, channel, connected);
  };
  const int32_t old = table[internal];
  if (external != -1) {
    // One device channel feeds (or receives) one internal channel.
    for (uint32_t k = 0; k < uint32_t(table.size()); ++k) {
      if (table[k] != external) continue;
      mark(k, false);
      table[k] = -1;
    }
  }
  table[internal] = external;
  mark(internal, external != -1);
  if (output)
    applyOutputConnections();
  else
    applyInputConnections();
  if (old >= 0 && old < deviceCount) {
    if (output)
      handle_.setOutputChannelActive(uint32_t(old), false);
    else
      handle_.setInputChannelActive(uint32_t(old), false);
  }
  if (external != -1) {
    if (output)
      handle_.setOutputChannelActive(uint32_t(external), true);
    else
      handle_.setInputChannelActive(uint32_t(external), true);
  }
  suspendProcessing(false);
  return true;
}

void StandaloneAudioHost::setDefaultRouting() {
  const RoutingLoad loading(*this);
  int32_t inputs = 0, outputs = 0;
  handle_.inputChannelCount(inputs);
  handle_.outputChannelCount(outputs);
  for (uint32_t i = 0; i < uint32_t(inputRouting_.size()); ++i)
    setChannelRoute(i, int32_t(i) < inputs ? int32_t(i) : -1, false);
  for (uint32_t i = 0; i < uint32_t(outputRouting_.size()); ++i)
    setChannelRoute(i, int32_t(i) < outputs ? int32_t(i) : -1, true);
}

bool StandaloneAudioHost::loadRouting() {
  if (handle_.device() == nullptr) return false;
  const RoutingLoad loading(*this);
  std::string file;
  VL::GP::registryReadString(kUserConfigFileValueName, "", file, VL::GP::RegistryView::User);
  bool loaded = false;
  if (!file.empty())
    loaded = loadRoutingFile(file) || loadRoutingValue();
  else
    loaded = loadRoutingValue();
  if (loaded) return true;
  return applySavedRouting(deviceKey());
}

bool StandaloneAudioHost::loadRoutingFile(const std::string& path) {
  AudioDevice* d = handle_.device();
  if (d == nullptr) return false;
  const RoutingLoad loading(*this);
  // The value names the file again only once it has loaded.
  VL::GP::registryWriteString(kUserConfigFileValueName, "", VL::GP::RegistryView::User);
  VL::GP::registryFlush();
  VL::GP::FileStream stream;
  if (!stream.open(path, VL::GP::StorageMode::Read)) {
    VL::GP::debugLog(kLogChannel, "The routing file \"" + path + "\" cannot be read; it is not used.");
    return false;
  }
  stream.setByteOrder(1);
  const std::string driver = stream.readWideString();
  if (!stream.good() || driver.empty()) {
    VL::GP::debugLog(kLogChannel, "The routing file \"" + path + "\" names no driver; it is not used.");
    return false;
  }
  const std::string device = stream.readWideString();
  if (!stream.good()) {
    VL::GP::debugLog(kLogChannel, "The routing file \"" + path + "\" is cut short; it is not used.");
    return false;
  }
  std::string name;
  d->name(name);
  if (driver != d->driverName() || device != name) return false;
  const std::string routing = stream.readWideString();
  if (stream.state() == VL::GP::StorageState::Failed) {
    VL::GP::debugLog(kLogChannel, "The routing file \"" + path + "\" is cut short; it is not used.");
    return false;
  }
  if (!parseRoutingText(routing)) return false;
  VL::GP::registryWriteString(kUserConfigFileValueName, path, VL::GP::RegistryView::User);
  VL::GP::registryFlush();
  return true;
}

bool StandaloneAudioHost::loadRoutingValue() {
  const std::string subKey = standaloneRegistrySubKey();
  if (subKey.empty() || handle_.device() == nullptr) return false;
  VL::GP::RegistryKey key;
  if (!VL::ORA::APP::openMakerRegistryKey(key, subKey, VL::GP::RegistryKey::Read | VL::GP::RegistryKey::User))
    return false;
  std::string text;
  const bool found = key.readString("AB2 AudioIO [" + deviceKey() + "]", text);
  key.close();
  return found && parseRoutingText(text);
}

bool StandaloneAudioHost::parseRoutingText(const std::string& text) {
  const RoutingLoad loading(*this);
  keepStoredRouting_ = false;
  for (uint32_t i = 0; i < uint32_t(inputRouting_.size()); ++i) setChannelRoute(i, -1, false);
  for (uint32_t i = 0; i < uint32_t(outputRouting_.size()); ++i) setChannelRoute(i, -1, true);
  if (text.empty()) return false;
  if (text == "none") return true;
  int32_t deviceInputs = 0, deviceOutputs = 0;
  if (handle_.isOpen()) {
    handle_.inputChannelCount(deviceInputs);
    handle_.outputChannelCount(deviceOutputs);
  }
  std::vector<std::pair<uint32_t, bool>> refused;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const bool output = piece[0] == 'O';
    if (!output && piece[0] != 'I') {
      VL::GP::debugLog(kLogChannel, "Routing entry \"" + piece + "\" is neither an input nor an output; skipped.");
      continue;
    }
    size_t pos = 1;
    const int32_t internal = readDigits(piece, pos);
    if (pos >= piece.size() || piece[pos] != ' ') {
      VL::GP::debugLog(kLogChannel, "Routing entry \"" + piece + "\" is malformed; the stored routing is not used.");
      return false;
    }
    ++pos;
    const int32_t channel = readDigits(piece, pos);
    if (uint32_t(internal) >= (output ? outputs() : inputs())) {
      VL::GP::debugLog(kLogChannel, "Routing entry \"" + piece + "\" names no internal channel; skipped.");
      continue;
    }
    const int32_t deviceCount = output ? deviceOutputs : deviceInputs;
    if (channel >= deviceCount) {
      VL::GP::debugLog(kLogChannel, "Routing entry \"" + piece + "\" names a device " + (output ? "output" : "input") +
                                        " that \"" + deviceKey() + "\" does not have (it has " +
                                        std::to_string(deviceCount) + "); the channel takes its default route.");
      refused.emplace_back(uint32_t(internal), output);
      continue;
    }
    setChannelRoute(uint32_t(internal), channel, output);
  }
  routeToDefaults(refused);
  return true;
}

void StandaloneAudioHost::routeToDefaults(const std::vector<std::pair<uint32_t, bool>>& refused) {
  if (refused.empty()) return;
  // The stored routing says more than this device takes now; it stays as
  // it is stored.
  keepStoredRouting_ = true;
  const RoutingLoad loading(*this);
  int32_t deviceInputs = 0, deviceOutputs = 0;
  handle_.inputChannelCount(deviceInputs);
  handle_.outputChannelCount(deviceOutputs);
  for (const auto& [internal, output] : refused) {
    const std::vector<int32_t>& table = output ? outputRouting_ : inputRouting_;
    if (internal >= table.size() || table[internal] != -1) continue;  // routed by a later entry
    const int32_t channel = int32_t(internal);
    if (channel >= (output ? deviceOutputs : deviceInputs)) continue;
    // A device channel another internal channel has kept stays with it.
    if (std::find(table.begin(), table.end(), channel) != table.end()) continue;
    setChannelRoute(internal, channel, output);
  }
}

bool StandaloneAudioHost::applySavedRouting(const std::string& key) {
  if (handle_.device() == nullptr) return false;
  const RoutingLoad loading(*this);
  keepStoredRouting_ = false;
  bool result = true;
  if (key == deviceKey()) {
    std::vector<int32_t> outs, ins;
    readLegacyRouting(outs, ins);
    if (outs.empty() && !readDeviceRouting(key, outs, ins)) {
      setDefaultRouting();
      return true;
    }
    int32_t outCount = 0, inCount = 0;
    handle_.outputChannelCount(outCount);
    handle_.inputChannelCount(inCount);
    std::vector<std::pair<uint32_t, bool>> refused;
    auto apply = [&](uint32_t j, const std::vector<int32_t>& stored, int32_t count, bool output) {
      int32_t route = j < stored.size() ? stored[j] : -1;
      if (route < -1 || route >= count) {
        VL::GP::debugLog(kLogChannel, std::string("The stored ") + (output ? "output " : "input ") + std::to_string(j) +
                                          " names device channel " + std::to_string(route) + ", which \"" +
                                          deviceKey() + "\" does not have (it has " + std::to_string(count) +
                                          "); the channel takes its default route.");
        refused.emplace_back(j, output);
        route = -1;
      }
      if (!setChannelRoute(j, route, output)) result = false;
    };
    for (uint32_t j = 0; j < uint32_t(outputRouting_.size()); ++j) apply(j, outs, outCount, true);
    for (uint32_t j = 0; j < uint32_t(inputRouting_.size()); ++j) apply(j, ins, inCount, false);
    routeToDefaults(refused);
  } else {
    setDefaultRouting();
  }
  return result;
}

bool StandaloneAudioHost::applySavedRouting() {
  if (handle_.device() == nullptr) return false;
  std::string stored;
  VL::GP::registryReadString(kDeviceValueName, "", stored, VL::GP::RegistryView::User);
  if (stored == deviceKey()) return applySavedRouting(stored);
  setDefaultRouting();
  return true;
}

void StandaloneAudioHost::readLegacyRouting(std::vector<int32_t>& outputs, std::vector<int32_t>& inputs) {
  outputs.clear();
  inputs.clear();
  bool found = false;
  auto read = [&found](const char* pattern, size_t count, std::vector<int32_t>& out) {
    for (uint32_t i = 0; i < uint32_t(count); ++i) {
      int32_t value = -1;
      const std::string name = legacyName(pattern, i);
      if (VL::GP::registryReadInt(name, -1, value, VL::GP::RegistryView::User)) {
        VL::GP::registryDeleteValue(name, VL::GP::RegistryView::User);
        found = true;
      }
      out.push_back(value);
    }
  };
  read("AB2 OutputChannel ", outputRouting_.size(), outputs);
  read("AB2 InputChannel ", inputRouting_.size(), inputs);
  if (!found) {
    outputs.clear();
    inputs.clear();
  }
}

bool StandaloneAudioHost::readDeviceRouting(const std::string& key, std::vector<int32_t>& outputs,
                                            std::vector<int32_t>& inputs) {
  outputs.clear();
  inputs.clear();
  bool any = false;
  auto read = [&](const char* pattern, size_t count, std::vector<int32_t>& out) {
    for (uint32_t i = 0; i < uint32_t(count); ++i) {
      int32_t value = -1;
      VL::GP::registryReadInt(format(pattern, key, i), -1, value, VL::GP::RegistryView::User);
      if (value != -1) any = true;
      out.push_back(value);
    }
  };
  read("AB2 OutputChannel ", outputRouting_.size(), outputs);
  read("AB2 InputChannel ", inputRouting_.size(), inputs);
  if (!any) {
    for (size_t i = 0; i < outputs.size(); ++i) outputs[i] = int32_t(i);
    for (size_t i = 0; i < inputs.size(); ++i) inputs[i] = int32_t(i);
  }
  return any;
}

bool StandaloneAudioHost::saveDeviceRouting() {
  if (handle_.device() == nullptr) return false;
  if (keepStoredRouting_) return true;
  const std::string key = deviceKey();
  auto save = [&key](const char* pattern, const std::vector<int32_t>& table) {
    for (uint32_t i = 0; i < uint32_t(table.size()); ++i) {
      const std::string name = format(pattern, key, i);
      if (table[i] == -1)
        VL::GP::registryDeleteValue(name, VL::GP::RegistryView::User);
      else
        VL::GP::registryWriteInt(name, table[i], VL::GP::RegistryView::User);
    }
  };
  save("AB2 OutputChannel ", outputRouting_);
  save("AB2 InputChannel ", inputRouting_);
  return true;
}

bool StandaloneAudioHost::saveRoutingValue() {
  const std::string subKey = standaloneRegistrySubKey();
  if (subKey.empty() || handle_.device() == nullptr) return false;
  // A routing narrowed at loading is not the device's routing to keep.
  if (keepStoredRouting_) return true;
  VL::GP::RegistryKey key;
  if (!VL::ORA::APP::openMakerRegistryKey(key, subKey,
                                          VL::GP::RegistryKey::Read | VL::GP::RegistryKey::Write |
                                              VL::GP::RegistryKey::Create | VL::GP::RegistryKey::User))
    return false;
  std::string text;
  for (uint32_t i = 0; i < uint32_t(inputRouting_.size()); ++i) {
    VL::GP::registryDeleteValue(legacyName("AB2 InputChannel ", i), VL::GP::RegistryView::User);
    if (inputRouting_[i] != -1) text += "I" + std::to_string(i) + " " + std::to_string(inputRouting_[i]) + ",";
  }
  for (uint32_t i = 0; i < uint32_t(outputRouting_.size()); ++i) {
    VL::GP::registryDeleteValue(legacyName("AB2 OutputChannel ", i), VL::GP::RegistryView::User);
    if (outputRouting_[i] != -1) text += "O" + std::to_string(i) + " " + std::to_string(outputRouting_[i]) + ",";
  }
  if (text.empty()) text = "none";
  const bool written = key.writeString("AB2 AudioIO [" + deviceKey() + "]", text);
  key.close();
  return written;
}

// ---------------------------------------------------------------------------
// MIDI

void StandaloneAudioHost::rebuildMidiPorts() {
  std::vector<MidiPort*> ports;
  for (auto& driver : drivers_) driver->collectMidiPorts(ports);
  // Handles of ports already known stay (the settings page holds them);
  // new ports get a handle at the end of the chain.
  for (MidiPort* port : ports) {
    if (port == nullptr) continue;
    const bool known = std::any_of(midiHandles_.begin(), midiHandles_.end(),
                                   [port](const std::unique_ptr<MidiPortHandle>& h) { return h->port() == port; });
    if (known) continue;
    auto handle = std::make_unique<MidiPortHandle>(midiMutex_, port);
    if (!midiHandles_.empty()) midiHandles_.back()->setNext(handle.get());
    midiHandles_.push_back(std::move(handle));
  }
}

void StandaloneAudioHost::restoreMidiPorts() {
  for (auto& handle : midiHandles_) {
    std::string id;
    handle->id(id);
    if (std::find(chosenMidiPorts_.begin(), chosenMidiPorts_.end(), id) == chosenMidiPorts_.end()) continue;
    if (handle->isRunning()) continue;
    if (!handle->isOpen() && !handle->open()) continue;
    if (!handle->start()) {
      VL::GP::debugLog(kLogChannel, "The MIDI port \"" + id + "\" chosen earlier does not start.");
      continue;
    }
    midiRunning_[id] = true;
  }
}

void StandaloneAudioHost::noteMidiChoices() {
  for (auto& handle : midiHandles_) {
    std::string id;
    handle->id(id);
    const bool running = handle->isRunning();
    bool& before = midiRunning_[id];
    if (running == before) continue;
    before = running;
    auto it = std::find(chosenMidiPorts_.begin(), chosenMidiPorts_.end(), id);
    if (running && it == chosenMidiPorts_.end()) chosenMidiPorts_.push_back(id);
    if (!running && it != chosenMidiPorts_.end()) chosenMidiPorts_.erase(it);
  }
}

void StandaloneAudioHost::midiPorts(std::vector<MidiPortHandle*>& ports) {
  ports.clear();
  for (MidiPortHandle* h = midiHandles_.empty() ? nullptr : midiHandles_.front().get(); h != nullptr; h = h->next())
    ports.push_back(h);
}

void StandaloneAudioHost::setMidiClockOffset(int64_t offset) { midiClock_->setOffset(offset); }

// ---------------------------------------------------------------------------
// Settings

void StandaloneAudioHost::storeSettings() {
  if (handle_.device() != nullptr) {
    VL::GP::registryWriteString(kDeviceValueName, deviceKey(), VL::GP::RegistryView::User);
    int32_t rate = 0, latency = 0;
    if (handle_.sampleRate(rate)) VL::GP::registryWriteInt(kSampleRateValueName, rate, VL::GP::RegistryView::User);
    if (handle_.latency(latency)) VL::GP::registryWriteInt(kLatencyValueName, latency, VL::GP::RegistryView::User);
    if (!saveRoutingValue()) saveDeviceRouting();
  } else if (!wantedDeviceKey().empty()) {
    // The device waited for (named on the command line, or lost) is the
    // one to look for next time.
    VL::GP::registryWriteString(kDeviceValueName, wantedDeviceKey(), VL::GP::RegistryView::User);
  }
  noteMidiChoices();
  std::string chosen;
  for (const std::string& id : chosenMidiPorts_) chosen += id + '\n';
  VL::GP::registryWriteString(kMidiPortsValueName, chosen, VL::GP::RegistryView::User);
  VL::GP::registryFlush();
}

void StandaloneAudioHost::applyStoredConfiguration() {
  std::string stored;
  VL::GP::registryReadString(kDeviceValueName, "", stored, VL::GP::RegistryView::User);
  if (stored.empty() || stored != deviceKey()) return;
  // The stored configuration of that device, as far as it takes it.
  int32_t rate = 0, latency = 0, current = 0;
  if (VL::GP::registryReadInt(kSampleRateValueName, 0, rate, VL::GP::RegistryView::User) && rate > 0 &&
      handle_.sampleRate(current) && rate != current)
    setSampleRate(uint32_t(rate));
  if (VL::GP::registryReadInt(kLatencyValueName, 0, latency, VL::GP::RegistryView::User) && latency > 0) {
    handle_.setLatency(latency);
    prepareBlockSize();
  }
}

bool StandaloneAudioHost::selectInitialDevice(bool start) {
  std::string stored;
  VL::GP::registryReadString(kDeviceValueName, "", stored, VL::GP::RegistryView::User);
  const size_t blank = stored.find(' ');
  if (blank != std::string::npos && blank > 0 && blank + 1 < stored.size()) {
    // The device used last, and no other: when it is not there the host
    // waits for it.
    setWantedDevice(stored.substr(0, blank), stored.substr(blank + 1));
    return lookForWantedDevice(start);
  }
  AudioDevice* chosen = nullptr;
  for (AudioDevice* d : devices()) {
    if (!d->isPresent() || d->isSilent()) continue;
    if (selectDevice(d, false)) {
      chosen = d;
      break;
    }
  }
  if (chosen == nullptr) {
    setWantedDevice(std::string(), std::string());
    return false;
  }
  if (start) handle_.start();
  return true;
}

// ---------------------------------------------------------------------------
// Processing

bool StandaloneAudioHost::isProcessing() const {
  AudioDevice* d = handle_.device();
  return d != nullptr && d->isRunning() && isProcessingEnabled();
}

void StandaloneAudioHost::prepareBlockSize() {
  AudioDevice* d = handle_.device();
  const int32_t frames = d != nullptr ? d->maxBlockFrames() : 0;
  if (frames <= 0) return;
  setMaxBlockSize(uint32_t(frames));
  std::lock_guard<std::recursive_mutex> lock(processingMutex());
  if (frames <= preparedFrames_) return;
  zeros_.assign(size_t(frames), 0.0f);
  scratch_.assign(size_t(frames) * std::max<uint32_t>(outputs(), 1), 0.0f);
  preparedFrames_ = frames;
}

void StandaloneAudioHost::processDeviceBlock(const DeviceBlock& block) noexcept {
  const int32_t frames = block.frames;
  // Device outputs no internal channel feeds stay silent.
  for (int32_t c = 0; c < block.outputCount; ++c)
    if (block.outputs != nullptr && block.outputs[c] != nullptr && frames > 0)
      std::memset(block.outputs[c], 0, size_t(frames) * sizeof(float));
  if (frames <= 0) return;
  std::unique_lock<std::recursive_mutex> lock(processingMutex(), std::try_to_lock);
  if (!lock.owns_lock() || !isProcessingEnabled() || frames > preparedFrames_) {
    silentBlocks_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  const uint32_t ins = inputs(), outs = outputs();
  for (uint32_t i = 0; i < ins; ++i) {
    const int32_t r = inputRouting_[i];
    const float* source = (r >= 0 && r < block.inputCount && block.inputs != nullptr) ? block.inputs[r] : nullptr;
    blockInputs_[i] = source != nullptr ? source : zeros_.data();
  }
  for (uint32_t j = 0; j < outs; ++j) {
    const int32_t r = outputRouting_[j];
    float* target = (r >= 0 && r < block.outputCount && block.outputs != nullptr) ? block.outputs[r] : nullptr;
    blockOutputs_[j] = target != nullptr ? target : scratch_.data() + size_t(j) * size_t(preparedFrames_);
  }
  int32_t midiCount = 0;
  for (int32_t k = 0; k < block.midiCount && block.midi != nullptr; ++k) {
    if (midiCount == kMaxMidiPerBlock) {
      droppedMidi_.fetch_add(uint64_t(block.midiCount - k), std::memory_order_relaxed);
      break;
    }
    blockMidi_[size_t(midiCount++)] = block.midi[k];
  }
  midiCount += midiInput_.drain(blockMidi_.get() + midiCount, kMaxMidiPerBlock - midiCount);
  processHostBlock(blockInputs_.data(), blockOutputs_.data(), frames, blockMidi_.get(), midiCount);
  processedBlocks_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace VL::AB
