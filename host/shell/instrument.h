#pragma once

// The abstract instrument: the object that does the audio work behind the
// host interface. The interface activates and deactivates it, runs its
// process() for every block, tells it the sample rate, asks it for its
// channel groups, and forwards the host's questions about parameters,
// programs and state. Every operation has a plain default so that a derived
// instrument overrides only what it needs.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dsp/base/audio_block.h"
#include "host/core/parameter_info.h"

namespace VL::GP {
class Stream;
}

namespace VL::AB {

class InterfaceBase;

// Description of one channel group.
struct ChannelInfo {
  // Characters offered for the name; 0 = no name wanted.
  int32_t maxNameLength = 0;
  std::string name;
  // Arrangement code; its channel count is channelCountOfArrangement().
  int32_t arrangement = 0;
};

class IInstrument {
 public:
  IInstrument(InterfaceBase* host, int32_t parameterCount);
  virtual ~IInstrument();
  IInstrument(const IInstrument&) = delete;
  IInstrument& operator=(const IInstrument&) = delete;

  // Life cycle.
  virtual bool activate() { return true; }
  virtual void deactivate() {}
  // Processes one block from inputGroups() into outputGroups(), reading the
  // interface's block events. Runs on the audio thread: must not allocate,
  // block or throw.
  virtual void process() = 0;
  // The peak level the outputs of the last block keep to (the instrument's
  // output limiter while it runs), 0 when it promises none. The audio
  // thread, after process(): the interface holds the same ceiling after
  // its output converter.
  virtual float outputCeiling() const noexcept { return 0.0f; }
  // End of the interface's initialise.
  virtual void configurationChanged() {}
  // A channel was connected or disconnected.
  virtual void connectionsChanged() {}
  // The rate the instrument runs at (the interface's internal rate).
  virtual void setSampleRate(uint32_t rate) { (void)rate; }
  virtual void setOfflineMode(bool offline) { (void)offline; }
  virtual bool isSampleRateSupported(uint32_t rate) const {
    (void)rate;
    return true;
  }
  // Latency in frames at the internal rate.
  virtual int32_t latency() const { return 0; }

  // Host processing notifications.
  virtual void startProcess() {}
  virtual void stopProcess() {}
  // The host switched the plug-in off (suspend).
  virtual void processingStopped() {}

  // Channel groups. Defaults: arrangement 1 when the interface has exactly
  // one channel of that direction, else 2; names "In 1", "Out 1", ...
  // shortened to the characters offered.
  virtual bool getInputProperties(int32_t group, ChannelInfo& info);
  virtual bool getOutputProperties(int32_t group, ChannelInfo& info);

  // Programs.
  virtual int32_t getProgram() { return 0; }
  virtual void setProgram(int32_t program) { (void)program; }
  // program -1 is the current program. Default "<empty>".
  virtual void getProgramName(int32_t program, std::string& name);
  virtual void setProgramName(int32_t program, const std::string& name) {
    (void)program;
    (void)name;
  }

  // Parameters (normalised values 0..1).
  virtual void getParameterName(int32_t index, std::string& name);
  virtual void getParameterProperties(int32_t index, ParameterInfo& info);
  virtual float getParameter(int32_t index) {
    (void)index;
    return 0.0f;
  }
  virtual void setParameter(int32_t index, float value, int32_t flags = 0) {
    (void)index;
    (void)value;
    (void)flags;
  }
  // The denormalised value printed with "%f".
  virtual bool getParameterDisplay(int32_t index, float value, std::string& text);
  // Reads a number and normalises it; false when the text is not a number.
  virtual bool parseParameter(int32_t index, const std::string& text, float& value);
  virtual float denormalise(int32_t index, float x);
  // Clamped to 0..1.
  virtual float normalise(int32_t index, float value);

  virtual bool midiPortStatusTexts(std::map<std::string, std::string>& texts, bool output) {
    (void)texts;
    (void)output;
    return false;
  }

  // Whole state as a chunk.
  virtual bool getChunk(VL::GP::Stream& stream, bool preset) {
    (void)stream;
    (void)preset;
    return false;
  }
  virtual bool setChunk(VL::GP::Stream& stream, bool preset, uint64_t size) {
    (void)stream;
    (void)preset;
    (void)size;
    return false;
  }

  // Preset metadata exchanged with hosts that support it.
  // Writes metadata into the stream; the answer code goes to the host (3:
  // nothing written).
  virtual int32_t writePresetMetadata(VL::GP::Stream& stream) {
    (void)stream;
    return 3;
  }
  virtual int32_t openFile(VL::GP::Stream& stream, const void* data, uint64_t size) {
    (void)stream;
    (void)data;
    (void)size;
    return 0;
  }
  virtual bool presetDataSize(uint64_t& size) {
    (void)size;
    return false;
  }
  virtual bool writePresetData(VL::GP::Stream& stream) {
    (void)stream;
    return false;
  }
  virtual bool readPresetData(VL::GP::Stream& stream) {
    (void)stream;
    return false;
  }
  virtual bool setMetadataList(const std::vector<uint8_t>& bytes) {
    (void)bytes;
    return false;
  }
  virtual bool setMetadataList2(const std::vector<uint8_t>& bytes) {
    (void)bytes;
    return false;
  }

  // User-interface thread: the instrument's periodic work (what arrived on
  // the audio thread and must be carried out here, host display updates).
  // The bridge runs it from a periodic application timer, which the runtime's
  // pump delivers whether an editor is open or not; an open editor's tick
  // runs it too.
  virtual void idle() {}

  // Components of the rack.
  virtual void suspendComponents() {}
  virtual void resumeComponents() {}
  virtual bool componentsAreSuspended() const { return false; }

  // Other names of the operations above.
  bool inputChannelInfo(int32_t group, ChannelInfo& info) { return getInputProperties(group, info); }
  bool outputChannelInfo(int32_t group, ChannelInfo& info) { return getOutputProperties(group, info); }
  int32_t currentProgram() { return getProgram(); }
  void programName(int32_t program, std::string& name) { getProgramName(program, name); }
  void parameterName(int32_t index, std::string& name) { getParameterName(index, name); }
  void parameterInfo(int32_t index, ParameterInfo& info) { getParameterProperties(index, info); }
  bool parameterDisplay(int32_t index, float value, std::string& text) {
    return getParameterDisplay(index, value, text);
  }

  // Live instruments in the process.
  static int32_t instanceCount();

  InterfaceBase* host() const { return m_host; }
  int32_t parameterCount() const { return m_parameterCount; }
  ChannelGroupList& inputGroups() { return m_inputGroups; }
  ChannelGroupList& outputGroups() { return m_outputGroups; }
  const ChannelGroupList& inputGroups() const { return m_inputGroups; }
  const ChannelGroupList& outputGroups() const { return m_outputGroups; }
  // Frames of the block being processed (at the internal rate).
  uint32_t blockFrames() const { return m_blockFrames; }

 protected:
  InterfaceBase* m_host;
  int32_t m_parameterCount;
  ChannelGroupList m_inputGroups;
  ChannelGroupList m_outputGroups;
  uint32_t m_blockFrames = 0;

 private:
  friend class InterfaceBase;
};

// Live instruments in the process.
inline int32_t instanceCount() { return IInstrument::instanceCount(); }

}  // namespace VL::AB
