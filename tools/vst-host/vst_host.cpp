#include "tools/vst-host/vst_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace vsthost {

using namespace VL::VST2;

namespace {

// The instance whose entry-point call is running on this thread: the
// plug-in may call the host before its descriptor carries our pointer.
thread_local Instance* t_creating = nullptr;

// Plug-ins write more than the documented text limits now and then; every
// text buffer the host hands out is this large and zeroed.
constexpr size_t kTextBuffer = 512;
// Calls kept for inspection; counting goes on beyond it.
constexpr size_t kMaxRecordedCalls = 100000;
// The largest chunk the host accepts from a plug-in.
constexpr intptr_t kMaxChunkSize = intptr_t(1) << 30;

intptr_t hostTrampoline(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  Instance* instance = nullptr;
  if (effect && effect->user) instance = static_cast<Instance*>(effect->user);
  if (!instance) instance = t_creating;
  if (!instance) {
    // A call that belongs to no instance (a plug-in thread after close):
    // answer the version so that the plug-in keeps thinking it runs in a
    // VST 2 host, and nothing else.
    return opcode == audioMasterVersion ? kVstVersion : 0;
  }
  return instance->hostCallback(effect, opcode, index, value, ptr, opt);
}

std::string boundedText(const char* text, size_t limit) {
  if (!text) return {};
  size_t n = 0;
  while (n < limit && text[n] != '\0') ++n;
  return std::string(text, n);
}

void copyText(void* destination, const std::string& text, size_t capacity) {
  if (!destination || capacity == 0) return;
  char* out = static_cast<char*>(destination);
  const size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// ---------------------------------------------------------------------------
// Names

std::string hostOpcodeName(int32_t opcode) {
  static const std::map<int32_t, const char*> names = {
      {audioMasterAutomate, "audioMasterAutomate"},
      {audioMasterVersion, "audioMasterVersion"},
      {audioMasterCurrentId, "audioMasterCurrentId"},
      {audioMasterIdle, "audioMasterIdle"},
      {audioMasterPinConnected, "audioMasterPinConnected"},
      {audioMasterWantMidi, "audioMasterWantMidi"},
      {audioMasterGetTime, "audioMasterGetTime"},
      {audioMasterProcessEvents, "audioMasterProcessEvents"},
      {audioMasterTempoAt, "audioMasterTempoAt"},
      {audioMasterGetNumAutomatableParameters, "audioMasterGetNumAutomatableParameters"},
      {audioMasterIOChanged, "audioMasterIOChanged"},
      {audioMasterNeedIdle, "audioMasterNeedIdle"},
      {audioMasterSizeWindow, "audioMasterSizeWindow"},
      {audioMasterGetSampleRate, "audioMasterGetSampleRate"},
      {audioMasterGetBlockSize, "audioMasterGetBlockSize"},
      {audioMasterGetInputLatency, "audioMasterGetInputLatency"},
      {audioMasterGetOutputLatency, "audioMasterGetOutputLatency"},
      {audioMasterWillReplaceOrAccumulate, "audioMasterWillReplaceOrAccumulate"},
      {audioMasterGetCurrentProcessLevel, "audioMasterGetCurrentProcessLevel"},
      {audioMasterGetAutomationState, "audioMasterGetAutomationState"},
      {audioMasterGetVendorString, "audioMasterGetVendorString"},
      {audioMasterGetProductString, "audioMasterGetProductString"},
      {audioMasterGetVendorVersion, "audioMasterGetVendorVersion"},
      {audioMasterVendorSpecific, "audioMasterVendorSpecific"},
      {audioMasterCanDo, "audioMasterCanDo"},
      {audioMasterGetLanguage, "audioMasterGetLanguage"},
      {audioMasterGetDirectory, "audioMasterGetDirectory"},
      {audioMasterUpdateDisplay, "audioMasterUpdateDisplay"},
      {audioMasterBeginEdit, "audioMasterBeginEdit"},
      {audioMasterEndEdit, "audioMasterEndEdit"},
  };
  const auto it = names.find(opcode);
  return it != names.end() ? it->second : "audioMaster#" + std::to_string(opcode);
}

std::string fourCharText(int32_t code) {
  const uint32_t u = static_cast<uint32_t>(code);
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((u >> shift) & 0xFF);
    if (c < 32 || c > 126) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", u);
      return hex;
    }
    text.push_back(c);
  }
  return text;
}

// ---------------------------------------------------------------------------
// Module

std::shared_ptr<Module> Module::load(const std::string& path, std::string& error, bool keepLoaded) {
  int flags = RTLD_NOW | RTLD_LOCAL;
  if (keepLoaded) flags |= RTLD_NODELETE;
  void* handle = ::dlopen(path.c_str(), flags);
  if (!handle) {
    const char* reason = ::dlerror();
    error = "cannot load " + path + ": " + (reason ? reason : "unknown error");
    return nullptr;
  }
  // "VSTPluginMain" is the 2.4 name; older Linux plug-ins export the same
  // function as "main" only.
  auto entry = reinterpret_cast<PluginEntryProc>(::dlsym(handle, "VSTPluginMain"));
  if (!entry) entry = reinterpret_cast<PluginEntryProc>(::dlsym(handle, "main"));
  if (!entry) {
    error = path + " has no entry point VSTPluginMain (nor main)";
    ::dlclose(handle);
    return nullptr;
  }
  std::shared_ptr<Module> module(new Module());
  module->path_ = path;
  module->handle_ = handle;
  module->entry_ = entry;
  return module;
}

std::shared_ptr<Module> Module::linked(const std::string& name, PluginEntryProc entry) {
  std::shared_ptr<Module> module(new Module());
  module->path_ = name;
  module->entry_ = entry;
  return module;
}

Module::~Module() {
  if (handle_) ::dlclose(handle_);
}

void* Module::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

// ---------------------------------------------------------------------------
// Instance

Instance::Instance(std::shared_ptr<Module> module, const HostConfig& config)
    : module_(std::move(module)), config_(config) {}

std::unique_ptr<Instance> Instance::create(std::shared_ptr<Module> module, const HostConfig& config,
                                           std::string& error) {
  if (!module || !module->entry()) {
    error = "no module";
    return nullptr;
  }
  const PluginEntryProc entry = module->entry();
  return createWith(
      std::move(module), [entry](HostCallback host) { return entry(host); }, config, error);
}

std::unique_ptr<Instance> Instance::createWith(std::shared_ptr<Module> module, const EntryFunction& entry,
                                               const HostConfig& config, std::string& error) {
  if (!module || !entry) {
    error = "no module";
    return nullptr;
  }
  std::unique_ptr<Instance> instance(new Instance(module, config));
  Instance* previous = t_creating;
  t_creating = instance.get();
  AEffect* effect = entry(&hostTrampoline);
  t_creating = previous;
  if (!effect) {
    error = "the plug-in's entry point answered null";
    return nullptr;
  }
  if (effect->magic != kEffectMagic) {
    error = "the plug-in's descriptor is not a VST 2 descriptor";
    return nullptr;
  }
  effect->user = instance.get();
  instance->effect_ = effect;
  // effOpen comes first (see open()); until then the size is only the
  // host's own limit for process().
  instance->config_.blockSize = std::max(config.blockSize, 1);
  return instance;
}

Instance::~Instance() { close(); }

intptr_t Instance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  if (!effect_ || !effect_->dispatcher) return 0;
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Instance::open() {
  dispatch(effOpen);
  setSampleRate(config_.sampleRate);
  setBlockSize(config_.blockSize);
  resume();
}

void Instance::setSampleRate(double rate) {
  config_.sampleRate = rate;
  timeInfo_.sampleRate = rate;
  dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
}

void Instance::setBlockSize(int32_t frames) {
  if (frames <= 0) frames = 1;
  config_.blockSize = frames;
  dispatch(effSetBlockSize, 0, frames);
}

void Instance::resume() {
  if (!effect_ || resumed_) return;
  dispatch(effMainsChanged, 0, 1);
  dispatch(effStartProcess);
  resumed_ = true;
}

void Instance::suspend() {
  if (!effect_ || !resumed_) return;
  dispatch(effStopProcess);
  dispatch(effMainsChanged, 0, 0);
  resumed_ = false;
}

void Instance::close() {
  if (!effect_) return;
  suspend();
  dispatch(effClose);
  // The descriptor belongs to the plug-in and is gone after effClose.
  effect_ = nullptr;
}

std::vector<int> Instance::mapInputs(uint32_t sourceChannels, uint32_t pluginInputs) {
  std::vector<int> map(pluginInputs, -1);
  for (uint32_t i = 0; i < pluginInputs; ++i) {
    if (i < sourceChannels)
      map[i] = static_cast<int>(i);
    else if (sourceChannels == 1 && i == 1)
      map[i] = 0;
  }
  return map;
}

void Instance::process(const float* const* inputs, float* const* outputs, int32_t frames) {
  if (!effect_ || frames <= 0) return;
  const int32_t inCount = std::max(effect_->numInputs, 0);
  const int32_t outCount = std::max(effect_->numOutputs, 0);
  const int32_t block = std::max(config_.blockSize, 1);

  // Silence for missing inputs, scratch for missing outputs, one per pin.
  scratch_.resize(size_t(inCount) + size_t(outCount));
  for (auto& buffer : scratch_) buffer.assign(size_t(block), 0.0f);
  std::vector<float*> in(size_t(inCount) + 1, nullptr);
  std::vector<float*> out(size_t(outCount) + 1, nullptr);

  const bool replacing = effect_->processReplacing != nullptr;
  for (int32_t done = 0; done < frames;) {
    const int32_t n = std::min(block, frames - done);
    for (int32_t c = 0; c < inCount; ++c) {
      const float* source = inputs ? inputs[c] : nullptr;
      if (source) {
        in[size_t(c)] = const_cast<float*>(source + done);
      } else {
        std::fill(scratch_[size_t(c)].begin(), scratch_[size_t(c)].end(), 0.0f);
        in[size_t(c)] = scratch_[size_t(c)].data();
      }
    }
    for (int32_t c = 0; c < outCount; ++c) {
      float* target = outputs ? outputs[c] : nullptr;
      out[size_t(c)] = target ? target + done : scratch_[size_t(inCount + c)].data();
      // The accumulating entry adds to what is there.
      if (!replacing) std::fill(out[size_t(c)], out[size_t(c)] + n, 0.0f);
    }
    inProcess_ = true;
    if (replacing)
      effect_->processReplacing(effect_, in.data(), out.data(), n);
    else if (effect_->process)
      effect_->process(effect_, in.data(), out.data(), n);
    inProcess_ = false;
    if (transport_.playing) transport_.samplePosition += n;
    framesProcessed_ += uint64_t(n);
    ++blocksProcessed_;
    done += n;
  }
}

std::vector<std::vector<float>> Instance::processPlanar(const std::vector<std::vector<float>>& input) {
  std::vector<std::vector<float>> output;
  if (!effect_) return output;
  size_t frames = 0;
  for (const auto& channel : input) frames = std::max(frames, channel.size());
  const uint32_t inCount = uint32_t(std::max(effect_->numInputs, 0));
  const uint32_t outCount = uint32_t(std::max(effect_->numOutputs, 0));
  // Channels shorter than the longest are padded with silence.
  std::vector<std::vector<float>> padded(input.size());
  for (size_t c = 0; c < input.size(); ++c) {
    padded[c] = input[c];
    padded[c].resize(frames, 0.0f);
  }
  const std::vector<int> map = mapInputs(uint32_t(input.size()), inCount);
  std::vector<const float*> in(inCount, nullptr);
  for (uint32_t i = 0; i < inCount; ++i)
    if (map[i] >= 0) in[i] = padded[size_t(map[i])].data();
  output.assign(outCount, std::vector<float>(frames, 0.0f));
  std::vector<float*> out(outCount, nullptr);
  for (uint32_t c = 0; c < outCount; ++c) out[c] = output[c].data();
  // Whole blocks at a time; process() splits further when needed.
  for (size_t done = 0; done < frames;) {
    const int32_t n = int32_t(std::min<size_t>(frames - done, size_t(1) << 20));
    std::vector<const float*> inAt(inCount, nullptr);
    std::vector<float*> outAt(outCount, nullptr);
    for (uint32_t i = 0; i < inCount; ++i) inAt[i] = in[i] ? in[i] + done : nullptr;
    for (uint32_t c = 0; c < outCount; ++c) outAt[c] = out[c] + done;
    process(inAt.data(), outAt.data(), n);
    done += size_t(n);
  }
  return output;
}

bool Instance::getChunk(std::vector<uint8_t>& chunk, bool programOnly) {
  chunk.clear();
  void* data = nullptr;
  const intptr_t size = dispatch(effGetChunk, programOnly ? 1 : 0, 0, &data);
  if (size <= 0 || size > kMaxChunkSize || !data) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  chunk.assign(bytes, bytes + size);
  return true;
}

bool Instance::setChunk(const std::vector<uint8_t>& chunk, bool programOnly) {
  if (!effect_) return false;
  // The plug-in may keep reading the buffer during the call only.
  std::vector<uint8_t> copy = chunk;
  return dispatch(effSetChunk, programOnly ? 1 : 0, intptr_t(copy.size()), copy.empty() ? nullptr : copy.data()) != 0;
}

std::string Instance::effectName() {
  char text[kTextBuffer] = {};
  dispatch(effGetEffectName, 0, 0, text);
  return boundedText(text, kTextBuffer - 1);
}

std::string Instance::vendorString() {
  char text[kTextBuffer] = {};
  dispatch(effGetVendorString, 0, 0, text);
  return boundedText(text, kTextBuffer - 1);
}

std::string Instance::productString() {
  char text[kTextBuffer] = {};
  dispatch(effGetProductString, 0, 0, text);
  return boundedText(text, kTextBuffer - 1);
}

int32_t Instance::vendorVersion() { return static_cast<int32_t>(dispatch(effGetVendorVersion)); }

int32_t Instance::vstVersion() { return static_cast<int32_t>(dispatch(effGetVstVersion)); }

intptr_t Instance::canDo(const std::string& text) {
  std::string copy = text;
  return dispatch(effCanDo, 0, 0, copy.data());
}

std::string Instance::parameterName(int32_t index) {
  char text[kTextBuffer] = {};
  dispatch(effGetParamName, index, 0, text);
  return boundedText(text, kTextBuffer - 1);
}

std::string Instance::parameterDisplay(int32_t index) {
  char text[kTextBuffer] = {};
  dispatch(effGetParamDisplay, index, 0, text);
  return boundedText(text, kTextBuffer - 1);
}

std::string Instance::parameterLabel(int32_t index) {
  char text[kTextBuffer] = {};
  dispatch(effGetParamLabel, index, 0, text);
  return boundedText(text, kTextBuffer - 1);
}

float Instance::getParameter(int32_t index) {
  if (!effect_ || !effect_->getParameter) return 0.0f;
  return effect_->getParameter(effect_, index);
}

void Instance::setParameter(int32_t index, float value) {
  if (effect_ && effect_->setParameter) effect_->setParameter(effect_, index, value);
}

std::vector<HostCall> Instance::calls() const {
  std::lock_guard<std::mutex> lock(callsMutex_);
  return calls_;
}

size_t Instance::callCount(int32_t opcode) const {
  std::lock_guard<std::mutex> lock(callsMutex_);
  return size_t(std::count_if(calls_.begin(), calls_.end(), [&](const HostCall& c) { return c.opcode == opcode; }));
}

void Instance::clearCalls() {
  std::lock_guard<std::mutex> lock(callsMutex_);
  calls_.clear();
}

void Instance::record(HostCall call) {
  std::lock_guard<std::mutex> lock(callsMutex_);
  if (calls_.size() < kMaxRecordedCalls) calls_.push_back(std::move(call));
}

void Instance::fillTimeInfo() {
  const Transport& t = transport_;
  VstTimeInfo& info = timeInfo_;
  info = VstTimeInfo{};
  info.samplePos = t.samplePosition;
  info.sampleRate = config_.sampleRate;
  info.nanoSeconds = static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  const double seconds = config_.sampleRate > 0.0 ? t.samplePosition / config_.sampleRate : 0.0;
  info.ppqPos = seconds * t.tempo / 60.0;
  info.tempo = t.tempo;
  // Quarter notes per bar from the time signature.
  const double barLength =
      t.timeSigDenominator > 0 ? 4.0 * t.timeSigNumerator / static_cast<double>(t.timeSigDenominator) : 4.0;
  info.barStartPos =
      barLength > 0.0 ? barLength * static_cast<double>(static_cast<int64_t>(info.ppqPos / barLength)) : 0.0;
  info.cycleStartPos = t.cycleStartPpq;
  info.cycleEndPos = t.cycleEndPpq;
  info.timeSigNumerator = t.timeSigNumerator;
  info.timeSigDenominator = t.timeSigDenominator;
  info.flags = kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid | kVstCyclePosValid;
  if (t.playing) info.flags |= kVstTransportPlaying;
  if (t.recording) info.flags |= kVstTransportRecording;
  if (t.cycleActive) info.flags |= kVstTransportCycleActive;
}

intptr_t Instance::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  (void)effect;
  HostCall call;
  call.opcode = opcode;
  call.index = index;
  call.value = value;
  call.opt = opt;
  intptr_t answer = 0;
  switch (opcode) {
    case audioMasterVersion:
      answer = config_.versionAnswer;
      break;
    case audioMasterCurrentId:
      answer = effect_ ? effect_->uniqueID : 0;
      break;
    case audioMasterNeedIdle:
      answer = config_.acceptsIdleRequest ? 1 : 0;
      break;
    case audioMasterWantMidi:
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterProcessEvents:
    case audioMasterWillReplaceOrAccumulate:
    case audioMasterGetLanguage:
      answer = 1;
      break;
    case audioMasterGetTime:
      fillTimeInfo();
      answer = reinterpret_cast<intptr_t>(&timeInfo_);
      break;
    case audioMasterTempoAt:
      answer = static_cast<intptr_t>(transport_.tempo * 10000.0);
      break;
    case audioMasterGetSampleRate:
      answer = static_cast<intptr_t>(config_.sampleRate);
      break;
    case audioMasterGetBlockSize:
      answer = config_.blockSize;
      break;
    case audioMasterGetCurrentProcessLevel:
      answer = inProcess_ ? kVstProcessLevelRealtime : kVstProcessLevelUser;
      break;
    case audioMasterGetAutomationState:
      answer = 1;  // off
      break;
    case audioMasterGetVendorString:
      copyText(ptr, config_.vendor, kVstMaxVendorStrLen);
      answer = ptr ? 1 : 0;
      break;
    case audioMasterGetProductString:
      copyText(ptr, config_.product, kVstMaxProductStrLen);
      answer = ptr ? 1 : 0;
      break;
    case audioMasterGetVendorVersion:
      answer = config_.vendorVersion;
      break;
    case audioMasterCanDo:
      call.text = boundedText(static_cast<const char*>(ptr), 255);
      answer = config_.canDo.count(call.text) ? 1 : 0;
      break;
    default:
      // Automate, idle, pin connections ("0 = connected"), latencies,
      // directory and everything unknown: 0.
      answer = 0;
      break;
  }
  call.answer = answer;
  if (opcode != audioMasterGetTime && opcode != audioMasterGetCurrentProcessLevel) record(std::move(call));
  return answer;
}

}  // namespace vsthost
