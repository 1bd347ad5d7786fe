#include "host/shell/vst/audio_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VL::VST2 {

namespace {

// Host-callback answers are pointer-sized; these are the values hosts give
// for "yes".
bool answeredOne(intptr_t answer) { return answer == 1; }

void silence(float** outputs, int32_t count, int32_t frames) {
  if (outputs == nullptr || frames <= 0) return;
  for (int32_t c = 0; c < count; ++c)
    if (outputs[c] != nullptr) std::memset(outputs[c], 0, size_t(frames) * sizeof(float));
}

void silence(double** outputs, int32_t count, int32_t frames) {
  if (outputs == nullptr || frames <= 0) return;
  for (int32_t c = 0; c < count; ++c)
    if (outputs[c] != nullptr) std::memset(outputs[c], 0, size_t(frames) * sizeof(double));
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts

size_t copyHostText(char* destination, std::string_view text, size_t capacity) {
  if (destination == nullptr || capacity == 0) return 0;
  size_t n = std::min(text.size(), capacity - 1);
  const size_t zero = text.substr(0, n).find('\0');
  if (zero != std::string_view::npos) n = zero;
  if (n < text.size() && (uint8_t(text[n]) & 0xC0) == 0x80) {
    // The first byte left out continues a UTF-8 sequence: leave out the
    // whole sequence, from its lead byte on.
    size_t lead = n;
    while (lead > 0 && (uint8_t(text[lead - 1]) & 0xC0) == 0x80) --lead;
    n = lead > 0 ? lead - 1 : 0;
  }
  std::memcpy(destination, text.data(), n);
  destination[n] = 0;
  return n;
}

std::string_view hostText(const char* text, size_t capacity) {
  if (text == nullptr) return {};
  return std::string_view(text, strnlen(text, capacity));
}

// ---------------------------------------------------------------------------
// AudioEffect

AudioEffect::AudioEffect(HostCallback master, int32_t programs, int32_t params)
    : audioMaster(master), numPrograms(programs), numParams(params) {
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = &AudioEffect::dispatchEffect;
  cEffect.process = &AudioEffect::processAccumulating;
  cEffect.setParameter = &AudioEffect::setParameterEffect;
  cEffect.getParameter = &AudioEffect::getParameterEffect;
  cEffect.numPrograms = programs;
  cEffect.numParams = params;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.flags = 0;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
  cEffect.version = 1;
  cEffect.processReplacing = &AudioEffect::processReplacingEffect;
  cEffect.processDoubleReplacing = &AudioEffect::processDoubleEffect;
}

AudioEffect::~AudioEffect() {
  delete editor;
  editor = nullptr;
  cEffect.object = nullptr;
  cEffect.magic = 0;
}

AudioEffect* AudioEffect::fromEffect(AEffect* effect) {
  if (effect == nullptr || effect->magic != kEffectMagic) return nullptr;
  return static_cast<AudioEffect*>(effect->object);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const {
  if (audioMaster == nullptr) return 0;
  return audioMaster(const_cast<AEffect*>(&cEffect), opcode, index, value, ptr, opt);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      return 1;
    case effSetProgram:
      if (value >= 0 && value < numPrograms) setProgram(int32_t(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr != nullptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      if (ptr != nullptr) getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName: {
      if (ptr == nullptr) return 0;
      char* text = static_cast<char*>(ptr);
      if (index < 0 || index >= numParams) {
        text[0] = 0;
        return 0;
      }
      if (opcode == effGetParamLabel)
        getParameterLabel(index, text);
      else if (opcode == effGetParamDisplay)
        getParameterDisplay(index, text);
      else
        getParameterName(index, text);
      return 0;
    }
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(int32_t(value));
      return 0;
    case effMainsChanged:
      if (value != 0)
        resume();
      else
        suspend();
      return 0;
    case effEditGetRect:
      if (editor == nullptr) return 0;
      return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      if (editor == nullptr) return 0;
      return editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor == nullptr) return 0;
      editor->close();
      return 1;
    case effEditIdle:
      if (editor == nullptr) return 0;
      editor->idle();
      return 1;
    case effIdentify:
      return fourCharCode('N', 'v', 'E', 'f');
    case effGetChunk:
      if (ptr == nullptr) return 0;
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
      if (value < 0 || value > INT32_MAX) return 0;
      return setChunk(ptr, int32_t(value), index != 0);
    default:
      return 0;
  }
}

void AudioEffect::processReplacing(float** inputs, float** outputs, int32_t frames) {
  (void)inputs;
  silence(outputs, cEffect.numOutputs, frames);
}

void AudioEffect::processDoubleReplacing(double** inputs, double** outputs, int32_t frames) {
  (void)inputs;
  silence(outputs, cEffect.numOutputs, frames);
}

void AudioEffect::setParameterAutomated(int32_t index, float value) {
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

int32_t AudioEffect::getMasterVersion() {
  const intptr_t v = callHost(audioMasterVersion);
  return v != 0 ? int32_t(v) : 1;
}

int32_t AudioEffect::getCurrentUniqueId() { return int32_t(callHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

// The descriptor's functions. Nothing is thrown into the host.

intptr_t AudioEffect::dispatchEffect(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  AudioEffect* self = fromEffect(e);
  if (self == nullptr) return 0;
  if (opcode == effClose) {
    try {
      self->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
    }
    delete self;
    return 1;
  }
  try {
    self->onDispatch(opcode);
    return self->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void AudioEffect::processAccumulating(AEffect* e, float** inputs, float** outputs, int32_t frames) {
  // The accumulating call is gone from the 2.4 interface; a host that still
  // makes it gets its outputs left as they are.
  (void)e;
  (void)inputs;
  (void)outputs;
  (void)frames;
}

void AudioEffect::processReplacingEffect(AEffect* e, float** inputs, float** outputs, int32_t frames) {
  AudioEffect* self = fromEffect(e);
  if (self == nullptr) return;
  try {
    self->processReplacing(inputs, outputs, frames);
  } catch (...) {
    silence(outputs, e->numOutputs, frames);
  }
}

void AudioEffect::processDoubleEffect(AEffect* e, double** inputs, double** outputs, int32_t frames) {
  AudioEffect* self = fromEffect(e);
  if (self == nullptr) return;
  try {
    self->processDoubleReplacing(inputs, outputs, frames);
  } catch (...) {
    silence(outputs, e->numOutputs, frames);
  }
}

void AudioEffect::setParameterEffect(AEffect* e, int32_t index, float value) {
  AudioEffect* self = fromEffect(e);
  if (self == nullptr) return;
  try {
    self->setParameter(index, value);
  } catch (...) {
  }
}

float AudioEffect::getParameterEffect(AEffect* e, int32_t index) {
  AudioEffect* self = fromEffect(e);
  if (self == nullptr) return 0.0f;
  try {
    return self->getParameter(index);
  } catch (...) {
    return 0.0f;
  }
}

// ---------------------------------------------------------------------------
// AudioEffectX

AudioEffectX::AudioEffectX(HostCallback master, int32_t programs, int32_t params)
    : AudioEffect(master, programs, params) {}

AudioEffectX::~AudioEffectX() = default;

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case effProcessEvents:
      return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
      return (index >= 0 && index < numParams && canParameterBeAutomated(index)) ? 1 : 0;
    case effString2Parameter:
      if (index < 0 || index >= numParams) return 0;
      return string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetNumProgramCategories:
      return getNumCategories();
    case effGetProgramNameIndexed:
      if (ptr == nullptr) return 0;
      return getProgramNameIndexed(int32_t(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effCopyProgram:
      return copyProgram(index) ? 1 : 0;
    case effConnectInput:
    case effConnectOutput:
      return 0;
    case effGetInputProperties:
      if (ptr == nullptr) return 0;
      return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
      if (ptr == nullptr) return 0;
      return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
      return getPlugCategory();
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
      return 0;
    case effSetSpeakerArrangement:
      return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                   static_cast<VstSpeakerArrangement*>(ptr))
                 ? 1
                 : 0;
    case effSetBlockSizeAndSampleRate:
      return setBlockSizeAndSampleRate(int32_t(value), opt) ? 1 : 0;
    case effSetBypass:
      return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      if (ptr == nullptr) return 0;
      return getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetErrorText:
      if (ptr == nullptr) return 0;
      return getErrorText(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
      if (ptr == nullptr) return 0;
      return getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
      if (ptr == nullptr) return 0;
      return getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
      return getVendorVersion();
    case effVendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
      if (ptr == nullptr) return 0;
      return canDo(static_cast<char*>(ptr));
    case effGetTailSize:
      return getTailSize();
    case effGetParameterProperties:
      if (ptr == nullptr || index < 0 || index >= numParams) return 0;
      return getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effKeysRequired:
      return keysRequired() ? 1 : 0;
    case effGetVstVersion:
      return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
      if (editor == nullptr) return 0;
      VstKeyCode key{};
      key.character = index;
      key.virt = static_cast<unsigned char>(value);
      key.modifier = static_cast<unsigned char>(std::lround(opt));
      return (opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key)) ? 1 : 0;
    }
    case effSetEditKnobMode:
      if (editor == nullptr) return 0;
      return editor->setKnobMode(int32_t(value)) ? 1 : 0;
    case effGetMidiProgramName:
    case effGetMidiProgramCategory:
    case effHasMidiProgramsChanged:
    case effGetMidiKeyName:
      return 0;
    case effGetCurrentMidiProgram:
      return -1;
    case effBeginSetProgram:
      return beginSetProgram() ? 1 : 0;
    case effEndSetProgram:
      return endSetProgram() ? 1 : 0;
    case effGetSpeakerArrangement:
      return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                   static_cast<VstSpeakerArrangement**>(ptr))
                 ? 1
                 : 0;
    case effShellGetNextPlugin:
      if (ptr == nullptr) return 0;
      return getNextShellPlugin(static_cast<char*>(ptr));
    case effStartProcess:
      return startProcess();
    case effStopProcess:
      return stopProcess();
    case effSetTotalSampleToProcess:
      return setTotalSampleToProcess(int32_t(value));
    case effSetPanLaw:
      return setPanLaw(int32_t(value), opt) ? 1 : 0;
    case effBeginLoadBank:
      return beginLoadBank(ptr);
    case effBeginLoadProgram:
      return beginLoadProgram(ptr);
    case effSetProcessPrecision:
      return setProcessPrecision(int32_t(value)) ? 1 : 0;
    case effGetNumMidiInputChannels:
      return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels:
      return getNumMidiOutputChannels();
    default:
      return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

bool AudioEffectX::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) {
  if (input != nullptr) *input = nullptr;
  if (output != nullptr) *output = nullptr;
  return false;
}

VstPlugCategory AudioEffectX::getPlugCategory() {
  return (cEffect.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategUnknown;
}

bool AudioEffectX::wantEvents(int32_t filter) { return answeredOne(callHost(audioMasterWantMidi, 0, filter)); }

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter) {
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
  return answeredOne(callHost(audioMasterProcessEvents, 0, 0, events));
}

int32_t AudioEffectX::canHostDo(const char* text) {
  if (text == nullptr) return 0;
  return int32_t(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

bool AudioEffectX::getHostVendorString(char* text) {
  if (text == nullptr) return false;
  text[0] = 0;
  const bool ok = callHost(audioMasterGetVendorString, 0, 0, text) != 0;
  text[kVstMaxVendorStrLen - 1] = 0;
  return ok;
}

bool AudioEffectX::getHostProductString(char* text) {
  if (text == nullptr) return false;
  text[0] = 0;
  const bool ok = callHost(audioMasterGetProductString, 0, 0, text) != 0;
  text[kVstMaxProductStrLen - 1] = 0;
  return ok;
}

int32_t AudioEffectX::getHostVendorVersion() { return int32_t(callHost(audioMasterGetVendorVersion)); }

intptr_t AudioEffectX::hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
  return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

bool AudioEffectX::sizeWindow(int32_t width, int32_t height) {
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

int32_t AudioEffectX::getCurrentProcessLevel() { return int32_t(callHost(audioMasterGetCurrentProcessLevel)); }

int32_t AudioEffectX::getAutomationState() { return int32_t(callHost(audioMasterGetAutomationState)); }

double AudioEffectX::updateSampleRate() {
  const intptr_t rate = callHost(audioMasterGetSampleRate);
  if (rate > 0) sampleRate = float(rate);
  return sampleRate;
}

int32_t AudioEffectX::updateBlockSize() {
  const intptr_t frames = callHost(audioMasterGetBlockSize);
  if (frames > 0 && frames <= INT32_MAX) blockSize = int32_t(frames);
  return blockSize;
}

int32_t AudioEffectX::getInputLatency() { return int32_t(callHost(audioMasterGetInputLatency)); }

int32_t AudioEffectX::getOutputLatency() { return int32_t(callHost(audioMasterGetOutputLatency)); }

bool AudioEffectX::beginEdit(int32_t index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(int32_t index) { return callHost(audioMasterEndEdit, index) != 0; }

}  // namespace VL::VST2
