#pragma once

// A host and an instrument for driving the VST bridge in-process, without a
// module: FakeHost answers the plug-in's host calls and records them;
// BridgeInstrument passes its main input through and records what reaches
// it (events with their positions, direct parameter changes, chunks); Bridge
// builds an AmporaPlugIn over them and talks to it through its descriptor,
// as a host does.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include "host/shell/ampora_plugin.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/instrument.h"
#include "host/shell/interface_base.h"
#include "host/shell/vst/vst2_abi.h"
#include "support/host_buffers.h"
#include "platform/stream.h"

namespace bridge_test {

using namespace VL::VST2;
using VL::AB::HostEvent;
using VL::AB::IInstrument;
using VL::AB::InterfaceBase;

// One host call the plug-in made.
struct HostCall {
  int32_t opcode = 0;
  int32_t index = 0;
  intptr_t value = 0;
  float opt = 0.0f;
  std::string text;
};

// The host. One lives at a time; its callback finds it through a global.
class FakeHost {
 public:
  FakeHost() { current() = this; }
  ~FakeHost() {
    if (current() == this) current() = nullptr;
  }
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  static FakeHost*& current() {
    static FakeHost* host = nullptr;
    return host;
  }
  static intptr_t callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    FakeHost* host = current();
    return host != nullptr ? host->answer(effect, opcode, index, value, ptr, opt) : 0;
  }

  // Answers.
  int32_t version = kVstVersion;
  std::string vendor = "Velorine";
  std::string product = "FakeHost";
  int32_t vendorVersion = 1;
  std::set<std::string> canDo;
  std::atomic<int32_t> processLevel{kVstProcessLevelRealtime};
  // Transport answered to audioMasterGetTime; null answer when not valid.
  bool timeValid = false;
  VstTimeInfo time{};
  intptr_t vendorAnswer = 1;
  // The floating-point control register when the plug-in last asked for
  // the transport (its first query in a block).
  std::atomic<uint32_t> mxcsrAtTimeQuery{0};

  // What the plug-in sent.
  std::vector<uint8_t> vendorRecord;
  std::vector<VstMidiEvent> midi;

  std::vector<HostCall> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  size_t count(int32_t opcode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return size_t(std::count_if(calls_.begin(), calls_.end(), [&](const HostCall& c) { return c.opcode == opcode; }));
  }
  // Calls of these opcodes, in order.
  std::vector<HostCall> callsOf(std::initializer_list<int32_t> opcodes) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostCall> out;
    for (const HostCall& c : calls_)
      if (std::find(opcodes.begin(), opcodes.end(), c.opcode) != opcodes.end()) out.push_back(c);
    return out;
  }
  void clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  intptr_t answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    (void)effect;
    // The per-block queries are answered without recording: recording
    // allocates, and the audio path is checked for allocations.
    if (opcode == audioMasterGetTime) {
      mxcsrAtTimeQuery.store(_mm_getcsr());
      return timeValid ? reinterpret_cast<intptr_t>(&time) : 0;
    }
    if (opcode == audioMasterGetCurrentProcessLevel) return processLevel.load();
    HostCall call{opcode, index, value, opt, {}};
    intptr_t result = 0;
    switch (opcode) {
      case audioMasterVersion:
        result = version;
        break;
      case audioMasterGetVendorString:
        std::strncpy(static_cast<char*>(ptr), vendor.c_str(), kVstMaxVendorStrLen);
        result = 1;
        break;
      case audioMasterGetProductString:
        std::strncpy(static_cast<char*>(ptr), product.c_str(), kVstMaxProductStrLen);
        result = 1;
        break;
      case audioMasterGetVendorVersion:
        result = vendorVersion;
        break;
      case audioMasterCanDo:
        call.text = static_cast<const char*>(ptr);
        result = canDo.count(call.text) != 0 ? 1 : 0;
        break;
      case audioMasterProcessEvents: {
        const auto* list = static_cast<const VstEvents*>(ptr);
        for (int32_t i = 0; i < list->numEvents; ++i)
          midi.push_back(*reinterpret_cast<const VstMidiEvent*>(list->events[i]));
        result = 1;
        break;
      }
      case audioMasterVendorSpecific: {
        const auto* bytes = static_cast<const uint8_t*>(ptr);
        vendorRecord.assign(bytes, bytes + value);
        result = vendorAnswer;
        break;
      }
      default:
        result = 1;
        break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
    return result;
  }

  mutable std::mutex mutex_;
  std::vector<HostCall> calls_;
};

// What reached the instrument through the block's event list.
struct SeenEvent {
  uint32_t type = 0;
  int32_t position = 0;
  int32_t index = 0;  // parameter index, or the MIDI source
  float value = 0.0f;
  int32_t subKind = 0;
  uint8_t status = 0, data1 = 0, data2 = 0;
  float detune = 0.0f;
  int block = 0;
};

class BridgeInstrument : public IInstrument {
 public:
  explicit BridgeInstrument(InterfaceBase* host) : IInstrument(host, 512) {
    events.reserve(kMaxEvents);
    std::fill(std::begin(values), std::end(values), 0.0f);
    host->setQueueEditNotifications(true);
  }

  // Audio thread: records the block's events (without allocating), runs the
  // test's hook, then copies the main input to the output times gain.
  void process() override {
    ++blocks;
    frames = blockFrames();
    HostEvent e;
    int32_t next = 0;
    while (host()->nextEvent(INT32_MAX, e, next)) {
      if (events.size() == kMaxEvents) continue;
      SeenEvent s;
      s.type = e.type;
      s.position = e.position;
      s.block = blocks;
      if (e.type == HostEvent::kParameter) {
        s.index = e.parameterIndex();
        s.value = e.parameterValue();
        s.subKind = e.subKind();
      } else if (e.type == HostEvent::kMidi) {
        s.index = e.source;
        s.status = e.status();
        s.data1 = e.data1();
        s.data2 = e.data2();
        s.detune = e.detune();
      }
      events.push_back(s);
    }
    if (onProcess) onProcess();
    VL::AB::AudioBlock& in = inputGroups()[0];
    VL::AB::AudioBlock& out = outputGroups()[0];
    for (uint32_t c = 0; c < out.channelCount; ++c) {
      float* o = out.channel(c);
      if (o == nullptr) continue;
      const float* i = (in.hasAudio() && !in.isChannelSilent(c)) ? in.channel(c) : nullptr;
      for (uint32_t k = 0; k < out.frames; ++k) o[k] = i != nullptr ? i[k] * gain : 0.0f;
      out.setChannelSilent(c, false);
    }
  }

  void setSampleRate(uint32_t rate) override {
    rateGiven = rate;
    host()->applyRatePolicy(rate);
  }
  void setOfflineMode(bool offline) override { offlineGiven = offline; }
  int32_t latency() const override { return latencyFrames; }
  void startProcess() override { ++starts; }
  void stopProcess() override { ++stops; }
  void processingStopped() override { ++stopNotes; }

  bool getInputProperties(int32_t group, VL::AB::ChannelInfo& info) override {
    if (group >= int32_t(inputArrangements.size())) return false;
    info.arrangement = inputArrangements[size_t(group)];
    info.name = group == 0 ? "Main In" : "Side Chain";
    return true;
  }
  bool getOutputProperties(int32_t group, VL::AB::ChannelInfo& info) override {
    if (group >= int32_t(outputArrangements.size())) return false;
    info.arrangement = outputArrangements[size_t(group)];
    info.name = "Main Out";
    return true;
  }

  int32_t getProgram() override { return program; }
  void setProgram(int32_t p) override { program = p; }
  void getProgramName(int32_t p, std::string& name) override {
    name = p == -1 ? currentProgramName : "Program " + std::to_string(p);
  }
  void setProgramName(int32_t p, const std::string& name) override {
    if (p == -1) currentProgramName = name;
  }

  void getParameterProperties(int32_t index, VL::AB::ParameterInfo& info) override {
    std::string name = index == 7 ? "A parameter name far longer than any host buffer holds, and then some more"
                                  : "Param " + std::to_string(index);
    if (info.nameLength != 0 && name.size() > info.nameLength) name.resize(info.nameLength);
    info.name = info.nameLength != 0 ? name : std::string();
    info.label = index == 1 ? "dB" : "percent";
    info.step = index == 2 ? 2.0f : (index == 5 ? 5.0f : 0.0f);
    info.flags = index == 3 ? 4096 : 0;
  }
  float getParameter(int32_t index) override { return (index >= 0 && index < 512) ? values[index] : 0.0f; }
  void setParameter(int32_t index, float value, int32_t flags) override {
    (void)flags;
    if (index >= 0 && index < 512) values[index] = value;
    std::lock_guard<std::mutex> lock(directMutex);
    direct.push_back({index, value});
  }
  bool getParameterDisplay(int32_t index, float value, std::string& text) override {
    if (index == 9) return false;
    text = index == 8 ? "-123456789.123456789 dB" : std::to_string(int(value * 100.0f + 0.5f)) + " %";
    return true;
  }

  bool getChunk(VL::GP::Stream& stream, bool preset) override {
    lastPresetFlag = preset;
    if (!chunkOk) return false;
    stream.writeBytes(state.data(), state.size());
    return true;
  }
  bool setChunk(VL::GP::Stream& stream, bool preset, uint64_t size) override {
    lastPresetFlag = preset;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (stream.readBytes(bytes.data(), size) != size) return false;
    if (!acceptChunks || bytes.empty() || bytes[0] != 'S') return false;
    state = bytes;
    return true;
  }

  int32_t writePresetMetadata(VL::GP::Stream& stream) override {
    stream.writeBytes("META", 4);
    return 3;
  }
  int32_t openFile(VL::GP::Stream& stream, const void* data, uint64_t size) override {
    opened.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    openedThroughStream = stream.tell() == 0;
    return 7;
  }
  bool presetDataSize(uint64_t& size) override {
    size = 5;
    return hasPresetData;
  }
  bool writePresetData(VL::GP::Stream& stream) override { return stream.writeBytes("PRESE", 5) == 5; }
  bool readPresetData(VL::GP::Stream& stream) override {
    char b[3] = {};
    return stream.readBytes(b, 3) == 3 && std::memcmp(b, "abc", 3) == 0;
  }
  bool setMetadataList(const std::vector<uint8_t>& bytes) override {
    metadataList = bytes;
    return true;
  }

  void suspendComponents() override {
    ++componentSuspends;
    componentsSuspended = true;
  }
  void resumeComponents() override {
    ++componentResumes;
    componentsSuspended = false;
  }
  bool componentsAreSuspended() const override { return componentsSuspended; }

  static constexpr size_t kMaxEvents = 20000;
  std::vector<SeenEvent> events;
  std::function<void()> onProcess;
  int blocks = 0;
  uint32_t frames = 0;
  float gain = 1.0f;
  uint32_t rateGiven = 0;
  bool offlineGiven = false;
  int32_t latencyFrames = 0;
  int starts = 0, stops = 0, stopNotes = 0;
  std::vector<int32_t> inputArrangements{2, 2};
  std::vector<int32_t> outputArrangements{2};
  int32_t program = 0;
  std::string currentProgramName = "Clean Channel";
  float values[512];
  std::mutex directMutex;
  std::vector<std::pair<int32_t, float>> direct;
  bool chunkOk = true;
  bool acceptChunks = true;
  bool lastPresetFlag = false;
  std::vector<uint8_t> state{'S', '1', '2', '3'};
  std::vector<uint8_t> opened;
  bool openedThroughStream = false;
  bool hasPresetData = false;
  std::vector<uint8_t> metadataList;
  int componentSuspends = 0, componentResumes = 0;
  bool componentsSuspended = false;
};

// Host audio buffers: 4 inputs (main input filled with a ramp), 2 outputs.
struct HostBuffers : ampora_test::HostBuffers {
  explicit HostBuffers(int32_t n) : ampora_test::HostBuffers(4, 2, n) {
    for (int32_t k = 0; k < n; ++k) {
      in[0][size_t(k)] = 0.25f + 0.0001f * float(k % 1000);
      in[1][size_t(k)] = -0.5f;
    }
  }
};

// A plug-in over the fake host and the test instrument, driven through its
// descriptor.
class Bridge {
 public:
  explicit Bridge(int32_t inputs = 4, int32_t outputs = 2) {
    plugIn = new AmporaPlugIn(
        AmporaPlugIn::makeRecord(&FakeHost::callback, VL::ORA::APP::kProductUniqueId, inputs, outputs));
    instrument = new BridgeInstrument(plugIn);
    plugIn->setInstrument(instrument);
    initialised = plugIn->initialise();
    effect = plugIn->getAeffect();
  }
  ~Bridge() { close(); }
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  // The usual start of a host: rate, block size, resume.
  void start(float rate = 88200.0f, int32_t blockSize = 512) {
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
  }
  void process(HostBuffers& b) { effect->processReplacing(effect, b.inPtr.data(), b.outPtr.data(), b.frames); }
  void setParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }
  std::string text(int32_t opcode, int32_t index = 0, size_t capacity = 256) {
    std::vector<char> buffer(capacity, '\x7f');
    dispatch(opcode, index, 0, buffer.data());
    return std::string(buffer.data(), strnlen(buffer.data(), capacity));
  }
  void close() {
    if (effect != nullptr) dispatch(effClose);
    effect = nullptr;
    plugIn = nullptr;
    instrument = nullptr;
  }

  FakeHost* host = FakeHost::current();
  AmporaPlugIn* plugIn = nullptr;
  BridgeInstrument* instrument = nullptr;
  AEffect* effect = nullptr;
  bool initialised = false;
};

// The parameter events of a recorded list.
inline std::vector<SeenEvent> parameterEvents(const std::vector<SeenEvent>& events, int32_t subKind = 0) {
  std::vector<SeenEvent> out;
  for (const SeenEvent& e : events)
    if (e.type == HostEvent::kParameter && e.subKind == subKind) out.push_back(e);
  return out;
}

}  // namespace bridge_test
