#pragma once

// A small VST 2.4 host for tests and the command-line tool.
//
// A Module is a plug-in library loaded by path (dlopen) whose "VSTPluginMain"
// entry point (or "main" in older Linux plug-ins) makes instances. An Instance is one plug-in opened through that
// entry point with a host callback of its own: it answers the host version
// (2400 unless configured otherwise), time info from a settable transport,
// the can-do questions plug-ins ask, the sample rate and block size, the
// vendor and product texts, and records every call the plug-in makes
// (automate, beginEdit, endEdit, sizeWindow, ...). The instance drives the
// plug-in: rate and block size, resume and suspend, float processing in
// blocks of at most the announced size, chunks, any opcode, close.
//
// Everything runs on the thread that calls it; the host is meant for tests
// and offline processing, not for real-time use.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/shell/vst/vst2_abi.h"

namespace vsthost {

using VL::VST2::AEffect;

// A loaded plug-in library. Instances keep it loaded while they live.
class Module {
 public:
  // Loads the library and finds "VSTPluginMain" (or the legacy name "main"
  // that older Linux plug-ins export). Null with a reason in
  // `error` when the file cannot be loaded or has no entry point. With
  // keepLoaded the library is never unloaded (RTLD_NODELETE).
  static std::shared_ptr<Module> load(const std::string& path, std::string& error, bool keepLoaded = false);
  // A plug-in linked into this process (a test drives the product's own
  // entry code in-process, beside its internals): no library is loaded,
  // `entry` is its entry point; Instance::createWith takes another one.
  static std::shared_ptr<Module> linked(const std::string& name, VL::VST2::PluginEntryProc entry = nullptr);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& path() const { return path_; }
  VL::VST2::PluginEntryProc entry() const { return entry_; }
  // Any exported symbol of the library, or null.
  void* symbol(const char* name) const;

 private:
  Module() = default;
  std::string path_;
  void* handle_ = nullptr;
  VL::VST2::PluginEntryProc entry_ = nullptr;
};

// The transport the host reports through audioMasterGetTime.
struct Transport {
  double tempo = 120.0;
  int32_t timeSigNumerator = 4;
  int32_t timeSigDenominator = 4;
  bool playing = false;
  bool recording = false;
  bool cycleActive = false;
  double cycleStartPpq = 0.0;
  double cycleEndPpq = 0.0;
  // Frames since the start of the song; advanced by process() while playing.
  double samplePosition = 0.0;
};

struct HostConfig {
  // The answer to audioMasterVersion; 0 plays a host without VST 2.
  int32_t versionAnswer = VL::VST2::kVstVersion;
  std::string vendor = "Velorine";
  std::string product = "vst-host";
  int32_t vendorVersion = 1;
  // Texts answered 1 to audioMasterCanDo; every other text gets 0.
  std::set<std::string> canDo = {"sendVstEvents",       "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
                                 "receiveVstMidiEvent", "sizeWindow",       "supplyIdle",      "startStopProcess"};
  double sampleRate = 44100.0;
  int32_t blockSize = 512;
  // The answer to audioMasterNeedIdle: 1 for a host that then sends effIdle,
  // 0 for one that sends no idle calls.
  bool acceptsIdleRequest = true;
};

// One call the plug-in made to the host.
struct HostCall {
  int32_t opcode = 0;
  int32_t index = 0;
  intptr_t value = 0;
  float opt = 0.0f;
  // The text of can-do questions.
  std::string text;
  intptr_t answer = 0;
};

// Name of a host-callback opcode ("audioMasterAutomate", ...) or its number.
std::string hostOpcodeName(int32_t opcode);
// A four-character code as text when it is printable ("Vl$A"), else hex.
std::string fourCharText(int32_t code);

class Instance {
 public:
  // Calls the module's entry point with this instance's host callback. Null
  // with a reason when the entry point answers null or the descriptor is
  // not a VST 2 descriptor. The plug-in is not opened yet (see open()).
  static std::unique_ptr<Instance> create(std::shared_ptr<Module> module, const HostConfig& config, std::string& error);
  // The same through another entry function of the module (for example a
  // second exported factory with more arguments), called with this
  // instance's host callback.
  using EntryFunction = std::function<AEffect*(VL::VST2::HostCallback host)>;
  static std::unique_ptr<Instance> createWith(std::shared_ptr<Module> module, const EntryFunction& entry,
                                              const HostConfig& config, std::string& error);
  // Closes the plug-in when still open.
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  AEffect* effect() const { return effect_; }
  bool isOpen() const { return effect_ != nullptr; }

  // Any opcode; 0 once closed.
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);

  // The usual start: effOpen, sample rate, block size, resume.
  void open();
  void setSampleRate(double rate);
  void setBlockSize(int32_t frames);
  void resume();
  void suspend();
  bool isResumed() const { return resumed_; }
  // effClose; the descriptor is gone afterwards.
  void close();

  // Processes `frames` frames (any number; split into blocks of at most the
  // announced block size). `inputs` must hold effect()->numInputs channel
  // pointers and `outputs` effect()->numOutputs; a null channel pointer is
  // replaced by silence (input) or a scratch buffer (output).
  void process(const float* const* inputs, float* const* outputs, int32_t frames);
  // Processes planar audio: the input channels are mapped onto the
  // plug-in's inputs (see mapInputs); the result has numOutputs channels.
  std::vector<std::vector<float>> processPlanar(const std::vector<std::vector<float>>& input);
  // Which source channel feeds each plug-in input (-1: silence): channel i
  // feeds input i; a mono source also feeds input 1; the rest are silent.
  static std::vector<int> mapInputs(uint32_t sourceChannels, uint32_t pluginInputs);

  // Chunks (effGetChunk / effSetChunk); false when the plug-in has none or
  // refuses.
  bool getChunk(std::vector<uint8_t>& chunk, bool programOnly = false);
  bool setChunk(const std::vector<uint8_t>& chunk, bool programOnly = false);

  // Identity and parameters.
  std::string effectName();
  std::string vendorString();
  std::string productString();
  int32_t vendorVersion();
  int32_t vstVersion();
  intptr_t canDo(const std::string& text);
  std::string parameterName(int32_t index);
  std::string parameterDisplay(int32_t index);
  std::string parameterLabel(int32_t index);
  float getParameter(int32_t index);
  void setParameter(int32_t index, float value);

  // Host side.
  Transport& transport() { return transport_; }
  const HostConfig& config() const { return config_; }
  // Every call the plug-in made to the host, in order.
  std::vector<HostCall> calls() const;
  size_t callCount(int32_t opcode) const;
  void clearCalls();
  // Frames processed so far and blocks handed to the plug-in.
  uint64_t framesProcessed() const { return framesProcessed_; }
  uint64_t blocksProcessed() const { return blocksProcessed_; }

  // The answer the host callback gives; public for the callback trampoline.
  intptr_t hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

 private:
  Instance(std::shared_ptr<Module> module, const HostConfig& config);
  void fillTimeInfo();
  void record(HostCall call);

  std::shared_ptr<Module> module_;
  HostConfig config_;
  AEffect* effect_ = nullptr;
  Transport transport_;
  VL::VST2::VstTimeInfo timeInfo_{};
  bool resumed_ = false;
  bool inProcess_ = false;
  uint64_t framesProcessed_ = 0;
  uint64_t blocksProcessed_ = 0;
  mutable std::mutex callsMutex_;
  std::vector<HostCall> calls_;
  std::vector<std::vector<float>> scratch_;
};

}  // namespace vsthost
