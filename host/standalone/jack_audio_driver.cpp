#include "host/standalone/jack_audio_driver.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/debug_log.h"

namespace VL::ORA::STANDALONE {

namespace {

constexpr const char* kLogChannel = "+AB.Jack";

// The ports of the server that are physical, of one type and direction;
// freed with jack_free.
std::vector<std::string> listPorts(jack_client_t* client, const char* type, unsigned long flags) {
  std::vector<std::string> names;
  const char** ports = jack_get_ports(client, nullptr, type, flags);
  if (ports == nullptr) return names;
  for (size_t i = 0; ports[i] != nullptr; ++i) names.emplace_back(ports[i]);
  jack_free(ports);
  return names;
}

jack_client_t* openClient(const std::string& name, const std::string& server) {
  jack_status_t status;
  const auto options = JackOptions(JackNoStartServer | JackServerName);
  return jack_client_open(name.c_str(), options, &status, server.c_str());
}

// Keeps JACK's own messages off standard error while probing for a server
// that may not run (it reports every failed connection).
void quietErrors(const char*) {}

}  // namespace

// ---------------------------------------------------------------------------
// Device

JackAudioDevice::JackAudioDevice(JackAudioDriver* driver, std::string serverName, std::string clientName,
                                 int32_t inputs, int32_t outputs)
    : AudioDevice(driver),
      jackDriver_(driver),
      serverName_(std::move(serverName)),
      requestedClientName_(std::move(clientName)),
      minInputs_(std::max<int32_t>(inputs, 1)),
      minOutputs_(std::max<int32_t>(outputs, 1)),
      midi_(std::make_unique<VL::AB::HostMidiMessage[]>(size_t(kMaxMidiPerBuffer))) {}

JackAudioDevice::~JackAudioDevice() { close(); }

bool JackAudioDevice::open() {
  if (isOpen()) return true;
  lost_ = false;
  // A server that does not run is said once, below, in our words.
  jack_set_error_function(&quietErrors);
  jack_client_t* client = openClient(requestedClientName_, serverName_);
  jack_set_error_function(nullptr);
  if (client == nullptr) {
    VL::GP::debugLog(kLogChannel, "The JACK server \"" + serverName_ + "\" cannot be reached.");
    return false;
  }
  physicalInputs_ = listPorts(client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsOutput);
  physicalOutputs_ = listPorts(client, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
  const size_t ins = std::max<size_t>(physicalInputs_.size(), size_t(minInputs_));
  const size_t outs = std::max<size_t>(physicalOutputs_.size(), size_t(minOutputs_));
  inputPorts_.assign(ins, nullptr);
  outputPorts_.assign(outs, nullptr);
  bool ok = true;
  for (size_t i = 0; i < ins && ok; ++i) {
    const std::string n = "in_" + std::to_string(i + 1);
    inputPorts_[i] = jack_port_register(client, n.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    ok = inputPorts_[i] != nullptr;
  }
  for (size_t i = 0; i < outs && ok; ++i) {
    const std::string n = "out_" + std::to_string(i + 1);
    outputPorts_[i] = jack_port_register(client, n.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    ok = outputPorts_[i] != nullptr;
  }
  if (ok) midiPort_ = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  ok = ok && midiPort_ != nullptr;
  ok = ok && jack_set_process_callback(client, &JackAudioDevice::processEntry, this) == 0;
  ok = ok && jack_set_buffer_size_callback(client, &JackAudioDevice::bufferSizeEntry, this) == 0;
  ok = ok && jack_set_sample_rate_callback(client, &JackAudioDevice::sampleRateEntry, this) == 0;
  ok = ok && jack_set_xrun_callback(client, &JackAudioDevice::xrunEntry, this) == 0;
  if (!ok) {
    VL::GP::debugLog(kLogChannel, "The JACK client's ports or callbacks could not be set up.");
    jack_client_close(client);
    inputPorts_.clear();
    outputPorts_.clear();
    midiPort_ = nullptr;
    return false;
  }
  jack_on_info_shutdown(
      client, [](jack_status_t code, const char* reason, void* self) { shutdownEntry(int(code), reason, self); }, this);
  inputActive_.assign(ins, false);
  outputActive_.assign(outs, false);
  inputBuffers_.assign(ins, nullptr);
  outputBuffers_.assign(outs, nullptr);
  rate_ = jack_get_sample_rate(client);
  bufferFrames_ = jack_get_buffer_size(client);
  client_.store(client, std::memory_order_release);
  present_ = true;
  return true;
}

void JackAudioDevice::releaseClient() {
  jack_client_t* client = client_.exchange(nullptr, std::memory_order_acq_rel);
  if (client == nullptr) return;
  // A server that went away leaves a client that can only be closed.
  jack_client_close(client);
  inputPorts_.clear();
  outputPorts_.clear();
  midiPort_ = nullptr;
}

void JackAudioDevice::close() {
  stop();
  releaseClient();
}

void JackAudioDevice::start() {
  jack_client_t* client = client_.load(std::memory_order_acquire);
  if (client == nullptr || lost_ || isRunning()) return;
  callbacks_.setRunning(true);
  if (jack_activate(client) != 0) {
    callbacks_.setRunning(false);
    VL::GP::debugLog(kLogChannel, "The JACK client could not be activated.");
    return;
  }
  // Ports connect only while the client is active.
  for (uint32_t i = 0; i < inputActive_.size(); ++i)
    if (inputActive_[i]) connectChannel(true, i, true);
  for (uint32_t i = 0; i < outputActive_.size(); ++i)
    if (outputActive_[i]) connectChannel(false, i, true);
  if (jackDriver_ != nullptr)
    for (JackMidiPort* port : jackDriver_->runningMidiPorts(serverName_)) connectMidiSource(port->source(), true);
}

void JackAudioDevice::stop() {
  if (!isRunning()) return;
  {
    // No buffer switch is in progress once this is held.
    std::lock_guard<std::mutex> lock(callbacks_.callbackMutex());
    callbacks_.setRunning(false);
  }
  jack_client_t* client = client_.load(std::memory_order_acquire);
  if (client != nullptr && !lost_) jack_deactivate(client);
}

bool JackAudioDevice::outputChannelCount(int32_t& count) {
  count = isOpen() ? int32_t(outputPorts_.size()) : 0;
  return isOpen();
}

bool JackAudioDevice::inputChannelCount(int32_t& count) {
  count = isOpen() ? int32_t(inputPorts_.size()) : 0;
  return isOpen();
}

void JackAudioDevice::connectChannel(bool input, uint32_t channel, bool connect) {
  jack_client_t* client = client_.load(std::memory_order_acquire);
  if (client == nullptr || lost_) return;
  const std::vector<std::string>& physical = input ? physicalInputs_ : physicalOutputs_;
  if (channel >= physical.size()) return;  // a channel without a physical port of its own
  jack_port_t* port = input ? inputPorts_[channel] : outputPorts_[channel];
  const char* ours = jack_port_name(port);
  const char* source = input ? physical[channel].c_str() : ours;
  const char* destination = input ? ours : physical[channel].c_str();
  if (connect)
    jack_connect(client, source, destination);
  else
    jack_disconnect(client, source, destination);
}

bool JackAudioDevice::setOutputChannelActive(uint32_t channel, bool active) {
  if (!isOpen() || channel >= outputActive_.size()) return false;
  outputActive_[channel] = active;
  if (isRunning()) connectChannel(false, channel, active);
  return true;
}

bool JackAudioDevice::setInputChannelActive(uint32_t channel, bool active) {
  if (!isOpen() || channel >= inputActive_.size()) return false;
  inputActive_[channel] = active;
  if (isRunning()) connectChannel(true, channel, active);
  return true;
}

bool JackAudioDevice::outputChannelName(uint32_t channel, std::string& out) {
  if (!isOpen() || channel >= outputPorts_.size()) return false;
  out = channel < physicalOutputs_.size() ? physicalOutputs_[channel]
                                          : std::string(jack_port_name(outputPorts_[channel]));
  return true;
}

bool JackAudioDevice::inputChannelName(uint32_t channel, std::string& out) {
  if (!isOpen() || channel >= inputPorts_.size()) return false;
  out = channel < physicalInputs_.size() ? physicalInputs_[channel] : std::string(jack_port_name(inputPorts_[channel]));
  return true;
}

bool JackAudioDevice::supportedSampleRates(std::vector<uint32_t>& out) {
  out.clear();
  if (!isOpen()) return false;
  out.push_back(rate_.load());
  return true;
}

bool JackAudioDevice::sampleRate(int32_t& rate) {
  if (!isOpen()) return false;
  rate = int32_t(rate_.load());
  return true;
}

bool JackAudioDevice::setSampleRate(uint32_t rate) {
  // The server's rate is the only one.
  return isOpen() && rate == rate_.load();
}

bool JackAudioDevice::latency(int32_t& value) {
  if (!isOpen()) return false;
  value = int32_t(bufferFrames_.load());
  return true;
}

bool JackAudioDevice::setLatency(int32_t& value) {
  if (!isOpen()) return false;
  // The buffer size is the server's, for every client of it.
  const int32_t requested = value;
  value = int32_t(bufferFrames_.load());
  return requested == value;
}

int32_t JackAudioDevice::maxBlockFrames() const {
  if (!isOpen()) return 0;
  return std::max<int32_t>(int32_t(bufferFrames_.load()), kMaxBufferFrames);
}

std::string JackAudioDevice::clientName() const {
  jack_client_t* client = client_.load(std::memory_order_acquire);
  if (client == nullptr) return std::string();
  const char* n = jack_get_client_name(client);
  return n != nullptr ? std::string(n) : std::string();
}

bool JackAudioDevice::connectMidiSource(const std::string& source, bool connect) {
  jack_client_t* client = client_.load(std::memory_order_acquire);
  if (client == nullptr || lost_ || !isRunning() || midiPort_ == nullptr) return false;
  const char* ours = jack_port_name(midiPort_);
  const int result =
      connect ? jack_connect(client, source.c_str(), ours) : jack_disconnect(client, source.c_str(), ours);
  return result == 0 || (connect && result == EEXIST);
}

int JackAudioDevice::processCycle(uint32_t frames) noexcept {
  const size_t ins = inputPorts_.size(), outs = outputPorts_.size();
  for (size_t i = 0; i < ins; ++i)
    inputBuffers_[i] = static_cast<const float*>(jack_port_get_buffer(inputPorts_[i], frames));
  for (size_t i = 0; i < outs; ++i)
    outputBuffers_[i] = static_cast<float*>(jack_port_get_buffer(outputPorts_[i], frames));
  int32_t midiCount = 0;
  if (midiPort_ != nullptr) {
    void* buffer = jack_port_get_buffer(midiPort_, frames);
    const uint32_t events = buffer != nullptr ? jack_midi_get_event_count(buffer) : 0;
    for (uint32_t k = 0; k < events && midiCount < kMaxMidiPerBuffer; ++k) {
      jack_midi_event_t e;
      if (jack_midi_event_get(&e, buffer, k) != 0 || e.size == 0) continue;
      const uint8_t status = e.buffer[0];
      if (status < 0x80 || status >= 0xF0) continue;  // channel messages only
      VL::AB::HostMidiMessage& m = midi_[size_t(midiCount++)];
      m = VL::AB::HostMidiMessage{};
      m.frame = int32_t(e.time);
      m.status = status;
      m.data1 = e.size > 1 ? uint8_t(e.buffer[1] & 0x7F) : 0;
      m.data2 = e.size > 2 ? uint8_t(e.buffer[2] & 0x7F) : 0;
    }
  }
  const bool processed = callbacks_.bufferSwitch(frames, double(rate_.load(std::memory_order_relaxed)),
                                                 [&](int64_t startUs, int64_t endUs) {
                                                   VL::AB::AudioDeviceClient* target = client();
                                                   VL::AB::DeviceBlock block;
                                                   block.inputs = inputBuffers_.data();
                                                   block.inputCount = int32_t(ins);
                                                   block.outputs = outputBuffers_.data();
                                                   block.outputCount = int32_t(outs);
                                                   block.frames = int32_t(frames);
                                                   block.windowStartUs = startUs;
                                                   block.windowEndUs = endUs;
                                                   block.midi = midi_.get();
                                                   block.midiCount = midiCount;
                                                   if (target != nullptr)
                                                     target->processDeviceBlock(block);
                                                   else
                                                     for (size_t i = 0; i < outs; ++i)
                                                       std::memset(outputBuffers_[i], 0, frames * sizeof(float));
                                                 });
  if (!processed)
    for (size_t i = 0; i < outs; ++i)
      if (outputBuffers_[i] != nullptr) std::memset(outputBuffers_[i], 0, frames * sizeof(float));
  return 0;
}

int JackAudioDevice::processEntry(uint32_t frames, void* self) {
  return static_cast<JackAudioDevice*>(self)->processCycle(frames);
}

int JackAudioDevice::bufferSizeEntry(uint32_t frames, void* self) {
  auto* device = static_cast<JackAudioDevice*>(self);
  device->bufferFrames_.store(frames, std::memory_order_release);
  device->callbacks_.message(VL::AB::kDriverBufferSizeChange, int32_t(frames));
  return 0;
}

int JackAudioDevice::sampleRateEntry(uint32_t rate, void* self) {
  auto* device = static_cast<JackAudioDevice*>(self);
  const uint32_t old = device->rate_.exchange(rate, std::memory_order_acq_rel);
  // The first call reports the rate the client opened with.
  if (old != rate) device->callbacks_.sampleRateDidChange(double(rate));
  return 0;
}

int JackAudioDevice::xrunEntry(void* self) {
  static_cast<JackAudioDevice*>(self)->callbacks_.message(VL::AB::kDriverOverload, 0);
  return 0;
}

void JackAudioDevice::shutdownEntry(int code, const char* reason, void* self) {
  (void)code;
  (void)reason;
  // Only atomics: this may run in a signal-like context.
  auto* device = static_cast<JackAudioDevice*>(self);
  device->lost_.store(true, std::memory_order_release);
  device->present_.store(false, std::memory_order_release);
  device->callbacks_.setRunning(false);
  device->postEvents(VL::AB::kDeviceLost);
}

// ---------------------------------------------------------------------------
// MIDI ports

bool JackMidiPort::open() {
  open_ = true;
  return true;
}

void JackMidiPort::close() {
  stop();
  open_ = false;
}

bool JackMidiPort::start() {
  if (!open_) return false;
  running_ = true;
  // Connected now when the device runs, else when it starts.
  if (JackAudioDevice* device = driver_ != nullptr ? driver_->deviceFor(server_) : nullptr)
    device->connectMidiSource(source_, true);
  return true;
}

void JackMidiPort::stop() {
  if (!running_) return;
  running_ = false;
  if (JackAudioDevice* device = driver_ != nullptr ? driver_->deviceFor(server_) : nullptr)
    device->connectMidiSource(source_, false);
}

// ---------------------------------------------------------------------------
// Driver

JackAudioDriver::JackAudioDriver(std::string clientName, std::string serverName, int32_t inputs, int32_t outputs)
    : clientName_(std::move(clientName)), serverName_(std::move(serverName)), inputs_(inputs), outputs_(outputs) {
  if (serverName_.empty()) {
    const char* env = std::getenv("JACK_DEFAULT_SERVER");
    serverName_ = env != nullptr && *env != '\0' ? env : "default";
  }
}

JackAudioDriver::~JackAudioDriver() {
  // The devices close their clients before the ports that refer to them go.
  devices_.clear();
}

std::vector<VL::AB::AudioDevice*> JackAudioDriver::devices() {
  std::vector<VL::AB::AudioDevice*> list;
  for (auto& d : devices_) list.push_back(d.get());
  return list;
}

JackAudioDevice* JackAudioDriver::deviceFor(const std::string& server) const {
  for (const auto& d : devices_)
    if (d->serverName() == server) return d.get();
  return nullptr;
}

JackAudioDevice& JackAudioDriver::deviceOf(const std::string& server, bool& made) {
  made = false;
  if (JackAudioDevice* d = deviceFor(server)) return *d;
  devices_.push_back(std::make_unique<JackAudioDevice>(this, server, clientName_, inputs_, outputs_));
  made = true;
  return *devices_.back();
}

void JackAudioDriver::addMidiSources(const std::string& server, jack_client_t* client) {
  for (const std::string& source : listPorts(client, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput)) {
    // Our own client's ports are not sources.
    if (source.rfind(clientName_ + ":", 0) == 0) continue;
    const bool known = std::any_of(midiPorts_.begin(), midiPorts_.end(), [&](const std::unique_ptr<JackMidiPort>& p) {
      return p->server() == server && p->source() == source;
    });
    if (known) continue;
    const std::string shown = server == serverName_ ? source : source + " (" + server + ")";
    midiPorts_.push_back(std::make_unique<JackMidiPort>(this, server, source, shown));
  }
}

bool JackAudioDriver::probe(const std::string& server) {
  bool made = false;
  JackAudioDevice& device = deviceOf(server, made);
  // Our own client answers for the server while it is open.
  if (jack_client_t* own = device.client_.load(std::memory_order_acquire)) {
    // A server that shut down leaves a client that can only be closed.
    if (device.lost_.load(std::memory_order_acquire)) return false;
    addMidiSources(server, own);
    return true;
  }
  jack_set_error_function(&quietErrors);
  jack_client_t* client = openClient(clientName_ + " probe", server);
  jack_set_error_function(nullptr);
  device.setPresent(client != nullptr);
  if (client == nullptr) return false;
  addMidiSources(server, client);
  jack_client_close(client);
  return true;
}

bool JackAudioDriver::enumerate() {
  const size_t before = devices_.size();
  probe(serverName_);
  return devices_.size() != before;
}

VL::AB::AudioDevice* JackAudioDriver::lookFor(const std::string& name) {
  const std::string server = name.empty() ? serverName_ : name;
  return probe(server) ? deviceFor(server) : nullptr;
}

void JackAudioDriver::collectMidiPorts(std::vector<VL::AB::MidiPort*>& ports) {
  for (auto& p : midiPorts_) ports.push_back(p.get());
}

std::vector<JackMidiPort*> JackAudioDriver::runningMidiPorts(const std::string& server) const {
  std::vector<JackMidiPort*> running;
  for (const auto& p : midiPorts_)
    if (p->server() == server && p->isRunning()) running.push_back(p.get());
  return running;
}

}  // namespace VL::ORA::STANDALONE
