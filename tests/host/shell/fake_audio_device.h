#pragma once

// A fake audio driver and device for the standalone host's tests: channel
// counts, rates and latency as configured, every call counted, channel
// switches recorded, opening that can be made to fail, a start that can be
// held on a gate (to keep a shared entry of the device handle), and buffers
// driven by the test through the device's client; a device can be listed
// while it is not there, and the driver counts its looks. Plus an
// instrument that copies one input group (the main input unless told) to
// its output and records the MIDI it is given.

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/shell/instrument.h"
#include "host/shell/interface_base.h"
#include "host/shell/standalone/audio_device.h"
#include "host/shell/standalone/midi_port.h"

namespace ampora_test {

struct FakeDeviceConfig {
  std::string name = "Device";
  int32_t inputs = 2;
  int32_t outputs = 2;
  std::vector<uint32_t> rates = {44100, 48000};
  uint32_t rate = 48000;
  int32_t latency = 256;
  bool opens = true;
  // Listed but not there (a JACK server that does not run) until set.
  bool present = true;
};

class FakeAudioDevice : public VL::AB::AudioDevice {
 public:
  FakeAudioDevice(VL::AB::AudioDriver* driver, FakeDeviceConfig config) : AudioDevice(driver), c(std::move(config)) {
    rate = c.rate;
    latencyValue = c.latency;
  }

  void name(std::string& out) const override { out = c.name; }
  bool open() override {
    ++opens;
    if (!c.opens || !c.present) return false;
    isOpen_ = true;
    return true;
  }
  void close() override {
    ++closes;
    running_ = false;
    isOpen_ = false;
    activeInputs.clear();
    activeOutputs.clear();
  }
  void start() override {
    ++starts;
    if (gated) {
      std::unique_lock<std::mutex> lock(gateMutex);
      inStart = true;
      gateChanged.notify_all();
      gateChanged.wait(lock, [this] { return !gated; });
      inStart = false;
    }
    if (isOpen_) running_ = true;
  }
  void stop() override {
    ++stops;
    running_ = false;
  }
  bool isOpen() const override { return isOpen_; }
  bool isRunning() const override { return running_; }
  bool outputChannelCount(int32_t& count) override {
    count = c.outputs;
    return true;
  }
  bool inputChannelCount(int32_t& count) override {
    count = c.inputs;
    return true;
  }
  bool setOutputChannelActive(uint32_t channel, bool active) override {
    if (active)
      activeOutputs.insert(channel);
    else
      activeOutputs.erase(channel);
    return true;
  }
  bool setInputChannelActive(uint32_t channel, bool active) override {
    if (active)
      activeInputs.insert(channel);
    else
      activeInputs.erase(channel);
    return true;
  }
  bool outputChannelName(uint32_t channel, std::string& out) override {
    if (int32_t(channel) >= c.outputs || channel == unnamedChannel) return false;
    out = "out " + std::to_string(channel + 1);
    return true;
  }
  bool inputChannelName(uint32_t channel, std::string& out) override {
    if (int32_t(channel) >= c.inputs || channel == unnamedChannel) return false;
    out = "in " + std::to_string(channel + 1);
    return true;
  }
  bool supportedSampleRates(std::vector<uint32_t>& out) override {
    out = c.rates;
    return true;
  }
  bool sampleRate(int32_t& value) override {
    value = int32_t(rate);
    return true;
  }
  bool setSampleRate(uint32_t value) override {
    rateRequests.push_back(value);
    for (uint32_t r : c.rates)
      if (r == value) {
        rate = value;
        return true;
      }
    return false;
  }
  bool latency(int32_t& value) override {
    value = latencyValue;
    return true;
  }
  bool setLatency(int32_t& value) override {
    // Rounds up to a multiple of 64, as many devices adjust.
    latencyValue = ((value + 63) / 64) * 64;
    value = latencyValue;
    return true;
  }
  int32_t maxBlockFrames() const override { return isOpen_ ? 4096 : 0; }
  bool isPresent() const override { return c.present; }

  // Runs one buffer through the client, as the device's thread would.
  void runBuffer(const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                 const std::vector<VL::AB::HostMidiMessage>& midi = {}) {
    std::vector<const float*> in;
    for (const auto& ch : inputs) in.push_back(ch.data());
    std::vector<float*> out;
    for (auto& ch : outputs) out.push_back(ch.data());
    VL::AB::DeviceBlock block;
    block.inputs = in.data();
    block.inputCount = int32_t(in.size());
    block.outputs = out.data();
    block.outputCount = int32_t(out.size());
    block.frames = outputs.empty() ? 0 : int32_t(outputs[0].size());
    block.midi = midi.data();
    block.midiCount = int32_t(midi.size());
    if (VL::AB::AudioDeviceClient* target = client()) target->processDeviceBlock(block);
  }

  // Holds start() until release().
  void hold() {
    std::lock_guard<std::mutex> lock(gateMutex);
    gated = true;
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(gateMutex);
      gated = false;
    }
    gateChanged.notify_all();
  }
  void waitInStart() {
    std::unique_lock<std::mutex> lock(gateMutex);
    gateChanged.wait(lock, [this] { return inStart; });
  }

  FakeDeviceConfig c;
  uint32_t rate = 48000;
  int32_t latencyValue = 256;
  std::set<uint32_t> activeInputs;
  std::set<uint32_t> activeOutputs;
  std::vector<uint32_t> rateRequests;
  uint32_t unnamedChannel = 1000;
  std::atomic<int> opens{0}, closes{0}, starts{0}, stops{0};

 private:
  std::atomic<bool> isOpen_{false};
  std::atomic<bool> running_{false};
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool gated = false;
  bool inStart = false;
};

class FakeMidiPort : public VL::AB::MidiPort {
 public:
  FakeMidiPort(std::string name, int32_t direction) : name_(std::move(name)), direction_(direction) {}
  bool open() override {
    ++opens;
    open_ = true;
    return true;
  }
  void close() override {
    ++closes;
    open_ = false;
  }
  bool start() override {
    ++starts;
    running_ = open_;
    return running_;
  }
  void stop() override {
    ++stops;
    running_ = false;
  }
  bool isOpen() const override { return open_; }
  bool isRunning() const override { return running_; }
  std::string name() const override { return name_; }
  std::string id() const override { return "fake:" + name_; }
  int32_t direction() const override { return direction_; }

  int opens = 0, closes = 0, starts = 0, stops = 0;

 private:
  std::string name_;
  int32_t direction_;
  bool open_ = false;
  bool running_ = false;
};

class FakeAudioDriver : public VL::AB::AudioDriver {
 public:
  explicit FakeAudioDriver(std::string name, std::vector<FakeDeviceConfig> configs = {}) : name_(std::move(name)) {
    for (auto& c : configs) devices_.push_back(std::make_unique<FakeAudioDevice>(this, c));
  }
  void name(std::string& out) const override { out = name_; }
  std::vector<VL::AB::AudioDevice*> devices() override {
    std::vector<VL::AB::AudioDevice*> list;
    for (auto& d : devices_) list.push_back(d.get());
    return list;
  }
  void collectMidiPorts(std::vector<VL::AB::MidiPort*>& ports) override {
    for (auto& p : midiPorts) ports.push_back(p.get());
  }
  VL::AB::AudioDevice* lookFor(const std::string& name) override {
    ++looks;
    return AudioDriver::lookFor(name);
  }
  FakeAudioDevice& device(size_t i) { return *devices_[i]; }

  std::vector<std::unique_ptr<FakeMidiPort>> midiPorts;
  int looks = 0;

 private:
  std::string name_;
  std::vector<std::unique_ptr<FakeAudioDevice>> devices_;
};

// Copies an input group (0, the main input, unless told) to output group 0
// and records the MIDI status bytes of each block's events.
class CopyingInstrument : public VL::AB::IInstrument {
 public:
  explicit CopyingInstrument(VL::AB::InterfaceBase* host, uint32_t sourceGroup = 0)
      : IInstrument(host, 8), sourceGroup_(sourceGroup) {
    midi.reserve(1024);
  }
  void process() override {
    VL::AB::HostEvent e;
    int32_t next = 0;
    while (host()->nextEvent(int32_t(blockFrames()), e, next))
      if (e.type == VL::AB::HostEvent::kMidi && midi.size() < midi.capacity()) midi.push_back(e.status());
    VL::AB::AudioBlock& in = inputGroups()[sourceGroup_];
    VL::AB::AudioBlock& out = outputGroups()[0];
    for (uint32_t c = 0; c < out.channelCount; ++c) {
      float* o = out.channel(c);
      if (o == nullptr) continue;
      const float* i = (in.hasAudio() && c < in.channelCount && !in.isChannelSilent(c)) ? in.channel(c) : nullptr;
      if (i != nullptr)
        std::memcpy(o, i, out.frames * sizeof(float));
      else
        std::memset(o, 0, out.frames * sizeof(float));
      out.setChannelSilent(c, false);
    }
  }
  std::vector<uint8_t> midi;

 private:
  uint32_t sourceGroup_;
};

}  // namespace ampora_test
