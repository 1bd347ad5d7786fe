#pragma once

// The host-independent half of the plug-in object. The VST bridge and the
// standalone audio host derive from it.
//
// It owns the instrument, the channel groups on both sides of it, the two
// sample-rate converters that run when the instrument works at another rate
// than the host, the host-event machinery, the transport clock and the
// processing-load meter. Every host block passes through processBlock(),
// which runs the instrument with flush-to-zero and denormals-are-zero set
// and restores the caller's floating-point environment afterwards.
//
// While resampling, the instrument's outputs pass the output converter,
// whose interpolation can carry a limited signal's peaks above the level
// the instrument's output limiter holds them to. The interface then holds
// that ceiling (IInstrument::outputCeiling) at the host's rate too: the
// limiter kernel of the rack's output stage after the converter, on the
// main output pair, with its knee at the ceiling (nothing is held below
// it), its fastest release and a hold of kCeilingStep frames, so it only
// dips for the converter's overshoots and gives the level back within
// milliseconds.
//
// Threads: processBlock() runs on the audio thread with the processing
// mutex held by the caller (a try-lock; the audio thread never waits). It
// never allocates, never blocks and never lets an exception out. Rate
// changes, suspension and set-up take the mutex on other threads. The
// calling thread is the audio thread for the duration of processHostBlock()
// (AudioContextScope), whichever thread the host processes on; from that
// context the interface never grows a pool, never locks and never makes a
// user-interface call to the host (edit notifications are queued).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dsp/base/audio_block.h"
#include "dsp/base/parameter_ramp.h"
#include "dsp/kernels/ora_limiter_kernel.h"
#include "host/core/host_events.h"
#include "host/shell/instrument.h"
#include "dsp/base/sample_rate_converter.h"
#include "host/core/synced_clock.h"
#include "host/core/thread_helpers.h"

namespace VL::AB {

// A MIDI message from the host at a frame of the host block.
struct HostMidiMessage {
  int32_t frame = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  int8_t detune = 0;
};

// Request record of property 5: a parameter's value text.
struct ParameterTextRequest {
  int32_t index = 0;
  float value = 0.0f;
  uint64_t capacity = 0;
  char* buffer = nullptr;
};

// The event-need bits (kWantsMidi, kWantsParameters, ...) are the clock's
// (ClockHost::EventNeeds).
class InterfaceBase : public ClockHost {
 public:
  // Host rates the rack runs at directly.
  static constexpr uint32_t kMinDirectRate = 88200;
  static constexpr uint32_t kMaxDirectRate = 176399;
  // The limiter that holds the instrument's output ceiling after the
  // output converter: its Release setting (0, the fastest: about 87 dB/s)
  // and the frames it steps at once (its hold).
  static constexpr float kCeilingRelease = 0.0f;
  static constexpr int32_t kCeilingStep = 32;
  // Host rates accepted at all; others are refused (the interface then
  // stays not ready and the host hears silence).
  static constexpr uint32_t kMinHostRate = 1000;
  static constexpr uint32_t kMaxHostRate = 1536000;
  // Notification codes.
  static constexpr int32_t kNotifyPresetData = 17;
  // Most edit notifications held at once (the notification pool's upper
  // capacity): far more than a user makes between two idle calls of a
  // host, and a bound on the memory of a host that makes none.
  static constexpr size_t kMaxNotificationNodes = 16384;

  using NotificationListener = std::function<void(int32_t code, const void* data, int64_t length)>;

  InterfaceBase(uint32_t inputs, uint32_t outputs);
  virtual ~InterfaceBase();
  InterfaceBase(const InterfaceBase&) = delete;
  InterfaceBase& operator=(const InterfaceBase&) = delete;

  // --- Instrument and life cycle -------------------------------------------

  // Attaches the instrument; the interface owns it from then on. An
  // instrument attached before is shut down and deleted first.
  void setInstrument(IInstrument* instrument);
  IInstrument* instrument() const { return m_instrument.get(); }

  // Activates the instrument, builds the channel groups and, when
  // resampling, the converters; tells the instrument its rate. False without
  // an instrument or when activation fails.
  virtual bool initialise();
  // Stops processing, deactivates the instrument and returns every queued
  // event node to its pool. The instrument stays attached.
  virtual void deinitialise();
  // deinitialise(), then deletes the instrument.
  virtual void shutdown();
  // Ready (initialised with a usable rate) and not suspended.
  virtual bool isProcessingEnabled() const;
  // What the instrument asks: is audio being processed? The bridge adds its
  // own condition (the host has started processing).
  virtual bool isProcessing() const { return isProcessingEnabled(); }
  // Waits for a running block to end and stops further processing until the
  // next initialise or rate change.
  void stop();
  bool isInitialised() const { return m_initialised.load(std::memory_order_acquire); }

  // Raises (true) or lowers (false, never below 0) the suspension count
  // under the processing mutex; while it is above 0 nothing is processed.
  void suspendProcessing(bool suspend);
  int32_t suspendCount() const { return m_suspendCount.load(std::memory_order_acquire); }

  virtual void setOfflineMode(bool offline);
  bool offline() const { return m_offline.load(std::memory_order_relaxed); }

  // --- Sample rates --------------------------------------------------------

  // Takes the host's rate and chooses the internal rate (the instrument's
  // own or through a resampling ratio). A rate outside kMinHostRate ..
  // kMaxHostRate is refused: false, and the interface is not ready.
  bool setSampleRate(uint32_t hostRate);
  // The host's rate as the host gives it (any double); truncated to whole
  // hertz after the range check.
  bool setHostSampleRate(double hostRate);
  // Internal rate = host rate x num / den; equal values switch resampling
  // off. Nothing happens when the same ratio is set again. Zero factors are
  // refused.
  void setResampleRatio(uint32_t den, uint32_t num);
  void setResamplingFactors(uint32_t down, uint32_t up) { setResampleRatio(down, up); }
  // The rack's rate policy, for the instrument to call when it is given a
  // rate: hosts from kMinDirectRate to kMaxDirectRate run directly, others
  // are resampled by the power of two nearest to 88,200 / host rate. The
  // ratio depends on the host rate only (not on a ratio an earlier host
  // rate left). Returns whether it changed the ratio.
  bool applyRatePolicy(uint32_t givenRate);
  // Down and up factors of that policy for a host rate.
  static void ratePolicyFactors(uint32_t hostRate, uint32_t& down, uint32_t& up);

  bool isSampleRateUsable(uint32_t rate) const;
  // A ratio num / den whose rate the instrument supports; the rate, or 0.
  uint32_t findResampleRatio(uint32_t rate, uint32_t& num, uint32_t& den) const;
  void configureConverters();
  // Clears both converters' histories.
  void resetConverters();
  // Largest host block the bridge announces; the converted blocks are sized
  // for it (never on the audio thread).
  void setMaxBlockSize(uint32_t frames);

  uint32_t hostRate() const { return m_hostRate; }
  uint32_t internalRate() const override { return m_internalRate; }
  int32_t internalFrameCount(int32_t hostFrames) const override {
    return m_resampling ? m_inputConverter.outputFrameCount(hostFrames) : hostFrames;
  }
  bool isResampling() const { return m_resampling; }
  // Internal rate / host rate.
  double resampleRatio() const { return m_eventPositionScale; }
  uint32_t usedNum() const { return m_usedNum; }
  uint32_t usedDen() const { return m_usedDen; }
  const SampleRateConverter& inputConverter() const { return m_inputConverter; }
  const SampleRateConverter& outputConverter() const { return m_outputConverter; }
  SampleRateConverter& inputConverter() { return m_inputConverter; }
  SampleRateConverter& outputConverter() { return m_outputConverter; }
  int32_t internalFrames() const { return m_internalFrames; }

  // --- Processing ----------------------------------------------------------

  std::recursive_mutex& processingMutex() { return m_mutex; }
  // Audio thread, mutex held: converts, runs the instrument, recycles the
  // block events, clips when asked and meters the load.
  void processBlock() noexcept;
  // One host block the way every bridge does it: when processing is enabled
  // and the mutex is free, prepares the block's events (transport, the
  // given MIDI messages, pending parameter changes), wraps the host's
  // buffers without copying, runs processBlock() and cleans the outputs;
  // otherwise writes silence. A block of 0 frames does nothing. Null
  // channel arrays or pointers are treated as missing channels. Returns
  // whether the instrument ran.
  bool processHostBlock(const float* const* inputs, float* const* outputs, int32_t frames,
                        const HostMidiMessage* midi = nullptr, int32_t midiCount = 0) noexcept;
  // Silences every host output channel.
  void silenceHostOutputs(float* const* outputs, int32_t frames) const noexcept;
  // Wraps the host's channel arrays in hostInputs() and hostOutputs().
  void wrapHostBuffers(const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
  // Clears the host output channels marked silent (or whole silent blocks).
  void cleanHostOutputs() noexcept;

  void setClipOutputs(bool clip) { m_clipOutputs.store(clip, std::memory_order_relaxed); }
  bool clipOutputs() const { return m_clipOutputs.load(std::memory_order_relaxed); }
  // Smoothed processing load in percent (0 to 100) and the last block's.
  float cpuLoad() const { return m_cpuLoad.load(std::memory_order_relaxed); }
  float cpuLoadInstant() const { return m_cpuLoadInstant.load(std::memory_order_relaxed); }
  // Blocks the interface refused (too large for the converted blocks) or in
  // which the instrument threw; both give silence.
  uint64_t refusedBlocks() const { return m_refusedBlocks.load(std::memory_order_relaxed); }
  uint64_t processFaults() const { return m_processFaults.load(std::memory_order_relaxed); }

  ChannelGroupList* hostInputs() const { return m_hostInputs; }
  ChannelGroupList* hostOutputs() const { return m_hostOutputs; }
  ChannelGroupList* instrumentInputs() const { return m_instrumentInputs; }
  ChannelGroupList* instrumentOutputs() const { return m_instrumentOutputs; }
  ChannelGroupList& ownInputs() { return m_ownInputs; }
  ChannelGroupList& ownOutputs() { return m_ownOutputs; }
  uint32_t inputs() const { return m_inputs; }
  uint32_t outputs() const { return m_outputs; }
  // Channels of the main input group (the first) as configured.
  uint32_t mainInputChannels() const { return m_ownInputs.empty() ? 0u : m_ownInputs[0].channelCount; }
  // Index of a bus (channel group) of the interface, or -1 when there is no
  // such bus or all its channels are disconnected.
  int32_t inputBusIndex(int32_t bus) const;
  int32_t outputBusIndex(int32_t bus) const;
  const std::vector<ChannelInfo>& inputChannelInfo() const { return m_inputChannelInfo; }
  const std::vector<ChannelInfo>& outputChannelInfo() const { return m_outputChannelInfo; }

  virtual void createInputGroups(ChannelGroupList& list);
  virtual void createOutputGroups(ChannelGroupList& list);
  virtual void resizeConnectionMasks();

  // --- Channel connections -------------------------------------------------

  // channel < 0: every channel of the group. Any thread; the audio thread
  // applies the masks at the start of the next block.
  void setInputChannelConnected(int32_t group, int32_t channel, bool connected);
  void setOutputChannelConnected(int32_t group, int32_t channel, bool connected);
  // The bridge's own disconnected masks (host side).
  void setHostInputMask(int32_t group, uint32_t mask);
  void setHostOutputMask(int32_t group, uint32_t mask);
  void applyInputConnections();
  void applyOutputConnections();

  // --- Events --------------------------------------------------------------

  uint32_t eventNeeds() const { return m_eventNeeds.load(std::memory_order_relaxed); }
  void setEventNeeds(uint32_t needs) { m_eventNeeds.store(needs, std::memory_order_relaxed); }
  int32_t midiSourceId() const override { return m_midiSourceId.load(std::memory_order_relaxed); }
  void setMidiSourceId(int32_t id) { m_midiSourceId.store(id, std::memory_order_relaxed); }

  // Fills a transport record from the host; the default leaves it as it is
  // (stopped, tempo 120, 4/4).
  virtual void getTransportInfo(TransportInfo& info) { (void)info; }
  // Audio thread: advances the clock with the host's transport and adds its
  // events to the block's list.
  void prepareTransport(int32_t hostFrames) noexcept;
  // Audio thread, after prepareTransport(): inserts a MIDI channel message
  // of the host at its frame
  // (scaled to the internal rate when resampling). System messages, and all
  // messages when the instrument wants no MIDI, are ignored. False when the
  // message was not inserted (ignored, or the pool had no free node).
  bool insertHostMidi(const HostMidiMessage& message) noexcept;
  // Audio thread: moves the pending parameter changes into the block list,
  // in arrival order, with positions scaled when resampling.
  void takePendingEvents() noexcept;
  // Any thread: queues a host parameter change for the next block. On the
  // audio thread (or when the pool cannot grow) it never allocates and
  // drops the change when no node is free (counted in droppedEvents()).
  void queueParameterChange(int32_t index, float value) noexcept;
  // Any thread but the audio thread: while audio is not processed
  // (isProcessing() false), hands the queued host parameter changes to the
  // instrument in arrival order under the processing mutex, so a change
  // made while audio ran and not taken by a block before the host stopped
  // still reaches the instrument (and the state it saves). While audio runs
  // it does nothing: the next block takes them.
  void applyQueuedHostChanges();
  // Any thread: a host's change of a parameter. While audio runs
  // (isProcessing(), or from the audio context) it is queued and reaches the
  // instrument on the audio thread as a block event at the start of the next
  // block; while audio is stopped the instrument's setParameter takes it at
  // once, under the processing mutex, so a block that starts meanwhile
  // waits for it. Never applied to the instrument directly while a block
  // may run.
  void applyHostParameter(int32_t index, float value);
  // The block's events: each event due at or before `position`, in list
  // order; nextPosition is the position of the next pending event or -1.
  bool nextEvent(int32_t position, HostEvent& event, int32_t& nextPosition) noexcept;
  // The same with a caller's cursor (null: from the first event).
  bool nextEvent(const HostEventNode*& cursor, int32_t frame, HostEvent& event, int32_t& nextPosition) const noexcept;
  HostEventList& blockEvents() { return m_events.list; }
  HostEventQueue& eventQueue() { return m_events; }
  HostEventQueue& notificationQueue() { return m_notifications; }
  uint64_t droppedEvents() const { return m_events.pool.droppedCount() + m_notifications.pool.droppedCount(); }
  // Edit notifications dropped because kMaxNotificationNodes were queued
  // (or, on the audio thread, no node was free).
  uint64_t droppedNotifications() const { return m_notifications.pool.droppedCount(); }

  // The instrument's edit notifications. Mode 1 reaches the host at once
  // (hostBeginEdit and friends) unless it is made in the audio context;
  // other modes, and mode 1 in the audio context, are queued when queueing
  // is on.
  // Queueing never throws and never waits: beyond kMaxNotificationNodes
  // queued notifications (on the audio thread: beyond the free nodes) a
  // notification is dropped and counted.
  void beginEdit(int32_t index, int32_t mode);
  void automate(int32_t index, float value, int32_t mode);
  void endEdit(int32_t index, int32_t mode);
  void setQueueEditNotifications(bool on) { m_queueEdits.store(on, std::memory_order_relaxed); }
  // Non-audio thread: hands every queued notification to the callback in
  // arrival order and recycles the nodes. One thread drains at a time: while
  // another thread drains (or from inside the callback) it does nothing and
  // returns false.
  bool drainNotifications(const std::function<void(const HostEvent&)>& callback);

  // Host calls the bridge supplies; the defaults do nothing.
  // sendMidiToHost is an audio-thread call (status in bits 16 to 23, the
  // position a frame of the host block in progress); the others are
  // user-interface calls.
  virtual bool sendMidiToHost(uint32_t word, int32_t position) {
    (void)word;
    (void)position;
    return false;
  }
  virtual void hostBeginEdit(int32_t index) { (void)index; }
  virtual void hostAutomate(int32_t index, float value) {
    (void)index;
    (void)value;
  }
  virtual void hostEndEdit(int32_t index) { (void)index; }
  virtual void programChanged() {}
  virtual void requestDisplayUpdate() {}
  virtual void latencyChanged() {}

  // Hands data to the host-side listener (code 17: preset data).
  virtual void notify(int32_t code, const void* data, int64_t length);
  void setNotificationListener(NotificationListener listener);

  // --- Host-extension properties -------------------------------------------

  // Id 0: size 0; id 1: 24 (handshake); id 5: 280 (parameter text).
  virtual bool queryPropertySize(int32_t id, uint64_t& size, bool& writable);
  virtual bool getProperty(int32_t id, void* data);
  virtual bool setProperty(int32_t id, void* data, int32_t flag);
  bool propertySize(int32_t id, uint64_t& size, bool& writable) { return queryPropertySize(id, size, writable); }
  // The handshake transform of property 1 on a 24-byte challenge.
  static void transformChallenge(uint8_t* challenge);

  // --- Clock ---------------------------------------------------------------

  void setClock(std::shared_ptr<SyncedClock> clock) { m_clock = std::move(clock); }
  const std::shared_ptr<SyncedClock>& clock() const { return m_clock; }

 protected:
  // Reads the instrument's channel groups into the info vectors.
  void refreshChannelInfo();
  // Points the host-side lists at the interface's own groups (resampling)
  // or at the instrument's (direct), sizes converted blocks, applies masks.
  void setupGroupRouting();
  // Whether the calling thread is inside a process call (of any interface
  // of this module).
  static bool onAudioThread() noexcept { return inAudioContext(); }

 private:
  struct MaskArray {
    std::unique_ptr<std::atomic<uint32_t>[]> bits;
    size_t size = 0;
    void resize(size_t n);
    uint32_t get(size_t i) const;
  };

  void createGroups(ChannelGroupList& list, bool input);
  void readGroupInfo(std::vector<ChannelInfo>& info, bool input);
  void applyMasks(ChannelGroupList& list, const MaskArray& own, const MaskArray& host);
  bool setChannelConnected(MaskArray& masks, std::atomic<int32_t>& counter, int32_t group, int32_t channel,
                           bool connected);
  // Chooses the internal rate for the host rate (false: none usable).
  bool computeRates();
  // computeRates, then converters and group routing; false when no rate is
  // usable or memory ran out.
  bool applyRates();
  bool resampleBlock(int32_t frames);
  // After the output converter: the instrument's output ceiling held on the
  // host's main output pair.
  void holdOutputCeiling() noexcept;
  void clipHostOutputs() noexcept;
  void recycleBlockEvents() noexcept;
  void queueEdit(int32_t index, float value, int32_t subKind, int32_t mode);
  uint32_t convertedCapacity() const;

  uint32_t m_outputs;
  uint32_t m_inputs;
  std::atomic<uint32_t> m_eventNeeds{7};
  std::atomic<int32_t> m_midiSourceId{-1};
  std::atomic<bool> m_offline{false};
  HostEventQueue m_events;
  HostEventQueue m_notifications;
  std::atomic<bool> m_clipOutputs{false};
  uint32_t m_internalRate = 44100;
  uint32_t m_hostRate = 44100;
  SampleRateConverter m_inputConverter;
  SampleRateConverter m_outputConverter;
  // The limiter after the output converter (audio thread; set up with the
  // converters).
  VL::DSP::OraLimiterKernel m_ceilingLimiter;
  VL::DSP::OraLimiterCoefficients m_ceilingCoefficients;
  VL::DSP::ParameterRamp<4> m_ceilingRamp;
  uint32_t m_convertedInputs = 0;
  uint32_t m_convertedOutputs = 0;
  int32_t m_internalFrames = 0;
  std::shared_ptr<SyncedClock> m_clock;
  std::vector<ChannelInfo> m_inputChannelInfo;
  std::vector<ChannelInfo> m_outputChannelInfo;
  std::recursive_mutex m_mutex;
  std::atomic<bool> m_ready{false};
  std::atomic<int32_t> m_suspendCount{0};
  std::unique_ptr<IInstrument> m_instrument;
  std::atomic<bool> m_initialised{false};
  bool m_explicitRatio = false;
  uint32_t m_ratioNum = 1;
  uint32_t m_ratioDen = 1;
  bool m_resampling = false;
  uint32_t m_usedNum = 1;
  uint32_t m_usedDen = 1;
  std::atomic<float> m_cpuLoad{0.0f};
  std::atomic<float> m_cpuLoadInstant{0.0f};
  double m_cpuLoadFactor = 0.0;
  ChannelGroupList m_ownInputs;
  ChannelGroupList m_ownOutputs;
  ChannelGroupList* m_hostInputs = nullptr;
  ChannelGroupList* m_hostOutputs = nullptr;
  ChannelGroupList* m_instrumentInputs = nullptr;
  ChannelGroupList* m_instrumentOutputs = nullptr;
  MaskArray m_hostInputMask;
  MaskArray m_hostOutputMask;
  MaskArray m_inputMask;
  MaskArray m_outputMask;
  std::atomic<int32_t> m_inputMaskChanged{0};
  std::atomic<int32_t> m_outputMaskChanged{0};
  bool m_scaleEventPositions = false;
  double m_eventPositionScale = 1.0;
  uint32_t m_maxBlockSize = 0;
  // Channel pointers of the host's arrays, group by group (only pointers
  // are copied, never samples).
  std::vector<float*> m_hostInputPointers;
  std::vector<float*> m_hostOutputPointers;
  int32_t m_blockInternalFrames = 0;
  const HostEventNode* m_cursor = nullptr;
  std::atomic<bool> m_queueEdits{false};
  // Set by the one thread that consumes the notification list (a flag
  // rather than a mutex: a drain from inside the callback must fail, not
  // lock a mutex its thread already holds).
  std::atomic<bool> m_draining{false};
  std::atomic<uint64_t> m_refusedBlocks{0};
  std::atomic<uint64_t> m_processFaults{0};
  std::mutex m_listenerMutex;
  NotificationListener m_listener;
};

}  // namespace VL::AB
