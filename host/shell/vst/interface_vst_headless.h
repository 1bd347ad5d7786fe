#pragma once

// The VST 2.4 bridge without an editor: turns the host's view of a plug-in
// (the descriptor, the dispatcher's opcodes, fixed-size text buffers, pins,
// parameter properties, chunks and the replacing process call) into calls
// on the host interface and the instrument behind it.
//
// The editor opcodes are left to a layer above (the dispatcher is virtual
// and the editor view value has virtual hooks): here the editor opcodes
// answer 0 and the editor-idle call runs the application's idle work.
//
// Threads:
// - processReplacing and processEvents run on the host's audio thread. The
//   block takes the processing mutex only with a try-lock (busy: silence),
//   never allocates and never throws; MIDI beyond the per-block capacity and
//   events the pools cannot take are dropped and counted.
// - setParameter and string2parameter may come from any thread: before
//   processing has started (or after suspend) the instrument takes the
//   value at once under the processing mutex, otherwise it goes onto a
//   lock-free stack that the next block applies in arrival order. Changes
//   still on the stack when the host suspends reach the instrument in
//   suspend(), and before getChunk and getParameter while audio is not
//   processed, so what the host reads or saves holds them.
// - The instrument's edit notifications that were not sent to the host at
//   once are delivered on the next dispatcher call made off the audio thread
//   (the host's idle and editor-idle calls among them), in their order.
// - The instrument's idle work runs from a periodic application timer (the
//   40 ms base tick), which Qt delivers wherever its events are processed
//   on the user-interface thread: the runtime's pump on the host's idle
//   calls (asked for with audioMasterNeedIdle) and other calls, or a host's
//   GLib loop. So it runs whether the editor is open or not.
// - Everything else runs on the thread the host calls the dispatcher from.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/shell/pxs_aware_interface.h"
#include "host/shell/vst/audio_effect.h"

namespace VL::AB {

// What the plug-in object is made from.
struct PlugInRecord {
  VL::VST2::HostCallback hostCallback = nullptr;
  int32_t uniqueId = 0;
  int32_t programCount = 128;
  int32_t parameterCount = 512;
  int32_t inputCount = 4;
  int32_t outputCount = 2;
};

// What the bridge learned about the host at construction.
struct HostInfo {
  // Host kinds.
  enum Kind : int32_t {
    kVlHost = 1,
    kVlDxi = 2,
    kGroovella = 3,
    kPemrose = 4,
    kCubaseUpTo3700 = 10,
    kCubaseUpTo5999 = 11,
    kCubaseUpTo8199 = 12,
    kCubase8200 = 14,
    kCubaseLater = 19,
    kNuendo = 20,
    kLogic = 30,
    kAudioEase = 40,
    kLive = 50,
    kReaper = 51,
    kDigitalPerformer = 52,
    kFruityWrapper = 53,
    kOther = 99,
  };
  // Can-do bits, in the order they are asked.
  static constexpr int kCanDoCount = 16;
  static const char* const kCanDoTexts[kCanDoCount];

  int32_t kind = 0;
  char vendor[256] = {};
  char product[80] = {};
  int32_t vendorVersion = 0;
  uint32_t canDo = 0;
  // The host's answer to audioMasterNeedIdle was 1: it sends effIdle.
  bool sendsIdle = false;

  bool can(uint32_t bit) const { return (canDo & bit) != 0; }
};

class InterfaceVSTHeadless : public VL::VST2::AudioEffectX, public PXSAwareInterface<InterfaceBase> {
 public:
  // The product's texts for the host.
  static constexpr const char* kVendorName = "Velorine GmbH";
  // Host buffers the texts are copied into, in bytes with the terminating
  // zero.
  static constexpr size_t kProgramNameBytes = 24;
  static constexpr size_t kParameterLabelBytes = 8;
  static constexpr size_t kParameterDisplayBytes = 16;
  static constexpr size_t kParameterNameBytes = 17;
  static constexpr size_t kEffectNameBytes = 32;
  static constexpr size_t kVendorBytes = 64;
  static constexpr size_t kPinLabelBytes = 64;
  // Host MIDI events taken per block; the rest of a larger list is dropped
  // and counted.
  static constexpr int32_t kMaxMidiPerBlock = 4096;
  // Process level of an offline render.
  static constexpr int32_t kOfflineLevel = 4;
  // The can-do text answered 1 in the dispatcher.
  static constexpr const char* kPxsCallbacks = "PXSCallbacks";

  explicit InterfaceVSTHeadless(const PlugInRecord& record);
  // Shuts the host interface down (the instrument is deleted) while the
  // bridge is still whole.
  ~InterfaceVSTHeadless() override;

  // Whether the instrument's idle timer runs.
  bool idleTimerRunning() const;

  // Both bases name an edit notification: the host call of the SDK layer
  // (index) and the instrument's notification with a mode (index, mode).
  using InterfaceBase::beginEdit;
  using InterfaceBase::endEdit;
  using VL::VST2::AudioEffectX::beginEdit;
  using VL::VST2::AudioEffectX::endEdit;

  // --- Dispatcher -------------------------------------------------------------
  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
  // Delivers the queued edit notifications before any opcode but the
  // audio thread's.
  void onDispatch(int32_t opcode) override;

  // --- Programs, parameters, texts -------------------------------------------
  void setProgram(int32_t program) override;
  int32_t getProgram() override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(int32_t index, char* label) override;
  void getParameterDisplay(int32_t index, char* text) override;
  void getParameterName(int32_t index, char* text) override;
  bool string2parameter(int32_t index, char* text) override;
  bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
  bool getParameterProperties(int32_t index, VL::VST2::VstParameterProperties* properties) override;
  void setParameter(int32_t index, float value) override;
  float getParameter(int32_t index) override;

  // --- Identity ---------------------------------------------------------------
  bool getInputProperties(int32_t index, VL::VST2::VstPinProperties* properties) override;
  bool getOutputProperties(int32_t index, VL::VST2::VstPinProperties* properties) override;
  VL::VST2::VstPlugCategory getPlugCategory() override;
  bool getEffectName(char* name) override;
  bool getProductString(char* text) override;
  bool getVendorString(char* text) override;
  int32_t getVendorVersion() override;
  int32_t canDo(char* text) override;
  // The preset-metadata routing: "VL" reads, "Vl" asks for the size, "vl"
  // writes a property (high 16 bits of the index; the id in the low 16).
  intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
  int32_t startProcess() override;
  int32_t stopProcess() override;

  // --- Processing, state, chunks ----------------------------------------------
  void processReplacing(float** inputs, float** outputs, int32_t frames) override;
  int32_t processEvents(VL::VST2::VstEvents* events) override;
  void suspend() override;
  void resume() override;
  void setSampleRate(float rate) override;
  void setBlockSize(int32_t frames) override;
  void close() override;
  int32_t getChunk(void** data, bool isPreset = false) override;
  int32_t setChunk(void* data, int32_t byteSize, bool isPreset = false) override;

  // --- The host interface's host side -----------------------------------------
  bool initialise() override;
  bool isProcessing() const override;
  bool sendMidiToHost(uint32_t word, int32_t position) override;
  void hostBeginEdit(int32_t index) override;
  void hostAutomate(int32_t index, float value) override;
  void hostEndEdit(int32_t index) override;
  void programChanged() override;
  void requestDisplayUpdate() override;
  void latencyChanged() override;
  // Reads the host's transport into the record (left as it is when the
  // host gives none).
  void fillTimeInfo(TransportInfo& info);
  // The vendor-specific host call with a 16-byte record (its two halves
  // swapped); true when the host answers 1.
  bool sendVendorRecord(const uint8_t record[16]);
  // The instrument's latency at the host rate plus the delay of the
  // sample-rate converters, as the plug-in's delay.
  void reportLatency();
  // Hands the queued edit notifications to the host in their order. Does
  // nothing on the audio thread or while another thread delivers.
  void deliverEditNotifications();

  // --- Facts --------------------------------------------------------------------
  const HostInfo& hostInfo() const { return m_hostInfo; }
  int32_t hostKind() const { return m_hostInfo.kind; }
  const char* hostProductString() const { return m_hostInfo.product; }
  bool pxsHost() const { return m_pxsHost.load(std::memory_order_relaxed); }
  void setPxsHost(bool on) { m_pxsHost.store(on, std::memory_order_relaxed); }
  bool processingStarted() const { return m_processingStarted.load(std::memory_order_acquire); }
  // Host MIDI events dropped because a block's list held more than
  // kMaxMidiPerBlock.
  uint64_t droppedMidiEvents() const { return m_droppedMidi.load(std::memory_order_relaxed); }

  // The host kind for a host's texts and version (the detection table).
  static int32_t hostKindFor(const char* vendor, const char* product, int32_t vendorVersion);
  // The speaker name of a channel of a bus of the given channel type.
  static const char* speakerName(int32_t channelType, int32_t channel);

 protected:
  // Offline detection and the host's transport, once per block with the
  // processing mutex held.
  void getTransportInfo(TransportInfo& info) override;

 private:
  class IdleTicker;

  void detectHost();
  bool pinProperties(int32_t index, VL::VST2::VstPinProperties* properties, bool input);

  HostInfo m_hostInfo;
  std::atomic<bool> m_pxsHost{false};
  std::atomic<bool> m_processingStarted{false};
  std::atomic<VL::VST2::VstEvents*> m_pendingHostEvents{nullptr};
  // Frames of the host block in progress, or of the last one (0 before the
  // first): MIDI sent to the host lands inside it.
  std::atomic<int32_t> m_hostBlockFrames{0};
  // The host's MIDI of one block, converted (allocated once).
  std::unique_ptr<HostMidiMessage[]> m_midi;
  std::atomic<uint64_t> m_droppedMidi{0};
  // The buffer handed out by getChunk; kept until the next getChunk.
  VL::GP::MemoryStream m_chunkStream;
  std::mutex m_chunkMutex;
  std::mutex m_notificationMutex;
  // The instrument's idle timer; none without an application on this
  // thread (tests that drive the bridge alone).
  std::unique_ptr<IdleTicker> m_idleTicker;
};

}  // namespace VL::AB
