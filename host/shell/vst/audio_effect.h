#pragma once

// The plug-in side of the VST 2.4 interface as a C++ object: AudioEffect
// (the descriptor, the dispatcher and the version 1 operations),
// AudioEffectX (the version 2 operations) and AEffEditor (the editor the
// dispatcher's editor opcodes talk to).
//
// The descriptor handed to the host carries static functions that find the
// object again (AEffect::object) and call its virtual operations. Each
// dispatcher opcode maps to one overridable operation whose default answers
// what a plug-in without that feature answers. The host-callback wrappers
// (getTimeInfo, canHostDo, beginEdit, ...) call the host with the
// descriptor; without a host callback they answer 0.
//
// No exception ever leaves the descriptor's functions into the host: the
// dispatcher answers 0 and the process functions write silence instead.
// effClose closes the object and deletes it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/shell/vst/vst2_abi.h"

namespace VL::VST2 {

class AudioEffect;

// The editor behind the dispatcher's editor opcodes. The defaults describe
// a plug-in without a view: no rectangle, open fails.
class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
  virtual ~AEffEditor() = default;
  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  virtual AudioEffect* getEffect() { return effect; }
  // The view's rectangle; false (and a null rectangle) when there is none.
  virtual bool getRect(ERect** rect) {
    if (rect != nullptr) *rect = nullptr;
    return false;
  }
  // Stores the host's window; true when the view was made.
  virtual bool open(void* window) {
    systemWindow = window;
    return false;
  }
  virtual void close() { systemWindow = nullptr; }
  virtual bool isOpen() { return systemWindow != nullptr; }
  virtual void idle() {}
  // Keys the host hands over; true when the editor took them.
  virtual bool onKeyDown(VstKeyCode& key) {
    (void)key;
    return false;
  }
  virtual bool onKeyUp(VstKeyCode& key) {
    (void)key;
    return false;
  }
  virtual bool onWheel(float distance) {
    (void)distance;
    return false;
  }
  virtual bool setKnobMode(int32_t mode) {
    (void)mode;
    return false;
  }

 protected:
  AudioEffect* effect = nullptr;
  void* systemWindow = nullptr;
};

class AudioEffect {
 public:
  AudioEffect(HostCallback audioMaster, int32_t numPrograms, int32_t numParams);
  // Deletes the editor.
  virtual ~AudioEffect();
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // The descriptor handed to the host.
  AEffect* getAeffect() { return &cEffect; }
  // The object behind a descriptor made here; null for any other.
  static AudioEffect* fromEffect(AEffect* effect);

  // Maps an opcode to its operation (the version 1 opcodes here, the others
  // in AudioEffectX). Runs on whatever thread the host calls from.
  virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  // Runs before every opcode the host sends through the descriptor (except
  // effClose), whichever layer then answers it.
  virtual void onDispatch(int32_t opcode) { (void)opcode; }

  // --- State ----------------------------------------------------------------
  virtual void open() {}
  // effClose; the object is deleted right after.
  virtual void close() {}
  // effMainsChanged with 0 (suspend) or 1 (resume).
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(int32_t frames) { blockSize = frames; }

  // --- Processing (audio thread) -------------------------------------------
  // The default writes silence to every output.
  virtual void processReplacing(float** inputs, float** outputs, int32_t frames);
  virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t frames);

  // --- Parameters -----------------------------------------------------------
  virtual void setParameter(int32_t index, float value) {
    (void)index;
    (void)value;
  }
  virtual float getParameter(int32_t index) {
    (void)index;
    return 0.0f;
  }
  // setParameter, then tells the host (audioMasterAutomate).
  virtual void setParameterAutomated(int32_t index, float value);

  // --- Programs and texts ---------------------------------------------------
  // Text operations write into the host's buffer, always terminated; the
  // dispatcher passes no null buffer.
  virtual int32_t getProgram() { return curProgram; }
  virtual void setProgram(int32_t program) { curProgram = program; }
  virtual void setProgramName(char* name) { (void)name; }
  virtual void getProgramName(char* name) { name[0] = 0; }
  virtual void getParameterLabel(int32_t index, char* label) {
    (void)index;
    label[0] = 0;
  }
  virtual void getParameterDisplay(int32_t index, char* text) {
    (void)index;
    text[0] = 0;
  }
  virtual void getParameterName(int32_t index, char* text) {
    (void)index;
    text[0] = 0;
  }

  // --- Chunks -----------------------------------------------------------------
  // The state as bytes owned by the plug-in; the byte count, 0 for none.
  virtual int32_t getChunk(void** data, bool isPreset = false) {
    (void)data;
    (void)isPreset;
    return 0;
  }
  // Restores the state from the host's bytes; 0 when refused.
  virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false) {
    (void)data;
    (void)byteSize;
    (void)isPreset;
    return 0;
  }

  // --- Descriptor set-up ------------------------------------------------------
  virtual void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
  virtual void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
  virtual void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
  virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  virtual void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
  virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
  virtual void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
  void setFlag(int32_t flag, bool state) {
    if (state)
      cEffect.flags |= flag;
    else
      cEffect.flags &= ~flag;
  }
  void setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
  }
  AEffEditor* getEditor() const { return editor; }
  float getSampleRate() const { return sampleRate; }
  int32_t getBlockSize() const { return blockSize; }
  int32_t getNumPrograms() const { return numPrograms; }
  int32_t getNumParams() const { return numParams; }
  HostCallback getAudioMaster() const { return audioMaster; }

  // --- Host calls -------------------------------------------------------------
  // Any host opcode with this descriptor; 0 without a host callback.
  intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const;
  virtual int32_t getMasterVersion();
  virtual int32_t getCurrentUniqueId();
  virtual void masterIdle();

 protected:
  HostCallback audioMaster = nullptr;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.0f;
  int32_t blockSize = 1024;
  int32_t numPrograms = 0;
  int32_t numParams = 0;
  int32_t curProgram = 0;
  AEffect cEffect{};

 private:
  static intptr_t dispatchEffect(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  static void processAccumulating(AEffect* e, float** inputs, float** outputs, int32_t frames);
  static void processReplacingEffect(AEffect* e, float** inputs, float** outputs, int32_t frames);
  static void processDoubleEffect(AEffect* e, double** inputs, double** outputs, int32_t frames);
  static void setParameterEffect(AEffect* e, int32_t index, float value);
  static float getParameterEffect(AEffect* e, int32_t index);
};

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(HostCallback audioMaster, int32_t numPrograms, int32_t numParams);
  ~AudioEffectX() override;

  // The version 2 opcodes; everything else goes to AudioEffect.
  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

  // --- Events, parameters and programs --------------------------------------
  // The host's events for the next block; 1 when they were taken.
  virtual int32_t processEvents(VstEvents* events) {
    (void)events;
    return 0;
  }
  virtual bool canParameterBeAutomated(int32_t index) {
    (void)index;
    return true;
  }
  // text null: may texts be converted at all.
  virtual bool string2parameter(int32_t index, char* text) {
    (void)index;
    (void)text;
    return false;
  }
  virtual int32_t getNumCategories() { return 1; }
  virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) {
    (void)category;
    (void)index;
    (void)text;
    return false;
  }
  virtual bool copyProgram(int32_t destination) {
    (void)destination;
    return false;
  }
  virtual bool beginSetProgram() { return false; }
  virtual bool endSetProgram() { return false; }
  virtual bool getParameterProperties(int32_t index, VstParameterProperties* properties) {
    (void)index;
    (void)properties;
    return false;
  }

  // --- Pins, speakers, identity --------------------------------------------
  virtual bool getInputProperties(int32_t index, VstPinProperties* properties) {
    (void)index;
    (void)properties;
    return false;
  }
  virtual bool getOutputProperties(int32_t index, VstPinProperties* properties) {
    (void)index;
    (void)properties;
    return false;
  }
  virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) {
    (void)input;
    (void)output;
    return false;
  }
  virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output);
  // Synth flag set: synth; otherwise unknown.
  virtual VstPlugCategory getPlugCategory();
  // Text buffers: effect name kVstMaxEffectNameLen, vendor and product
  // kVstMaxVendorStrLen / kVstMaxProductStrLen bytes.
  virtual bool getEffectName(char* name) {
    (void)name;
    return false;
  }
  virtual bool getVendorString(char* text) {
    (void)text;
    return false;
  }
  virtual bool getProductString(char* text) {
    (void)text;
    return false;
  }
  virtual int32_t getVendorVersion() { return 0; }
  virtual int32_t getVstVersion() { return kVstVersion; }
  virtual bool getErrorText(char* text) {
    (void)text;
    return false;
  }
  // 1 yes, -1 no, 0 don't know.
  virtual int32_t canDo(char* text) {
    (void)text;
    return 0;
  }
  virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) {
    (void)index;
    (void)value;
    (void)ptr;
    (void)opt;
    return 0;
  }
  virtual int32_t getTailSize() { return 0; }
  virtual bool keysRequired() { return false; }
  virtual int32_t getNextShellPlugin(char* name) {
    (void)name;
    return 0;
  }

  // --- Processing set-up ----------------------------------------------------
  virtual bool setBypass(bool onOff) {
    (void)onOff;
    return false;
  }
  virtual bool setBlockSizeAndSampleRate(int32_t frames, float rate) {
    blockSize = frames;
    sampleRate = rate;
    return true;
  }
  virtual int32_t startProcess() { return 0; }
  virtual int32_t stopProcess() { return 0; }
  virtual bool setProcessPrecision(int32_t precision) {
    (void)precision;
    return false;
  }
  virtual int32_t setTotalSampleToProcess(int32_t value) { return value; }
  virtual bool setPanLaw(int32_t type, float value) {
    (void)type;
    (void)value;
    return false;
  }
  virtual int32_t beginLoadBank(void* info) {
    (void)info;
    return 0;
  }
  virtual int32_t beginLoadProgram(void* info) {
    (void)info;
    return 0;
  }
  virtual int32_t getNumMidiInputChannels() { return 0; }
  virtual int32_t getNumMidiOutputChannels() { return 0; }

  // --- Descriptor set-up ------------------------------------------------------
  virtual void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
  virtual void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

  // --- Host calls -------------------------------------------------------------
  // audioMasterWantMidi.
  virtual bool wantEvents(int32_t filter = 1);
  // The host's transport, or null. The record belongs to the host.
  virtual VstTimeInfo* getTimeInfo(int32_t filter);
  // audioMasterProcessEvents; true when the host answers 1.
  virtual bool sendVstEventsToHost(VstEvents* events);
  // The host's answer to a can-do text (1 yes, -1 no, 0 don't know).
  virtual int32_t canHostDo(const char* text);
  // Into buffers of kVstMaxVendorStrLen and kVstMaxProductStrLen bytes (at
  // least); a text the host did not terminate is cut and terminated.
  virtual bool getHostVendorString(char* text);
  virtual bool getHostProductString(char* text);
  virtual int32_t getHostVendorVersion();
  virtual intptr_t hostVendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
  virtual bool ioChanged();
  virtual bool sizeWindow(int32_t width, int32_t height);
  virtual bool updateDisplay();
  virtual int32_t getCurrentProcessLevel();
  virtual int32_t getAutomationState();
  virtual double updateSampleRate();
  virtual int32_t updateBlockSize();
  virtual int32_t getInputLatency();
  virtual int32_t getOutputLatency();
  virtual bool beginEdit(int32_t index);
  virtual bool endEdit(int32_t index);
};

// Copies a text into a host buffer of `capacity` bytes: at most capacity - 1
// bytes of the text, cut before an incomplete UTF-8 sequence, then a
// terminating zero. Nothing for a null buffer or a capacity of 0. Returns
// the bytes of text copied.
size_t copyHostText(char* destination, std::string_view text, size_t capacity);
// The text in a host buffer that may lack its terminating zero: the bytes up
// to the first zero or `capacity`.
std::string_view hostText(const char* text, size_t capacity);

}  // namespace VL::VST2
