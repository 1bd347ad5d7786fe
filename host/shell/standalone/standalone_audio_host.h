#pragma once

// The standalone application's audio host: the system as its own host,
// driving an audio device instead of being driven by a VST host.
//
// It is a host interface (channel groups, sample-rate handling, suspension,
// the instrument) extended by what a host application needs: the devices of
// every driver, the handle of the current device, two routing tables that
// connect the interface's internal channels to device channels, the MIDI
// ports with the MIDI clock, and the listeners (the settings pages'
// controllers) that learn of configuration changes. The routing is
// remembered per device in the settings store.
//
// Internal channels are numbered flat across the interface's channel
// groups: with a stereo main input and a stereo side-chain, internal inputs
// 0 and 1 are the main pair and 2 and 3 the side-chain; internal outputs 0
// and 1 the output pair. Invariant of each routing table: no device channel
// is used twice; every entry is -1 or below the device's channel count of
// that direction when it was set.
//
// Threads:
// - Everything but processDeviceBlock runs on the user-interface thread.
//   The routing tables change only while processing is suspended (raised
//   under the processing mutex), and the audio thread reads them only while
//   it holds that mutex with processing enabled, so the two never meet.
// - processDeviceBlock runs on the current device's real-time thread: a
//   try-lock of the processing mutex (busy: silence), no allocation, no
//   logging. MIDI from ports that do not run there arrives through a
//   lock-free queue.
// - What a device reports from its driver's threads (buffer size, latency,
//   rate, reset, xruns, the device going away) is recorded on the device and
//   picked up here on the user-interface thread by idle(), which the host's
//   40 ms tick runs; it is then posted as events 10997 to 10999 to the
//   host's own event target and handled there, so listeners always hear of
//   it on the user-interface thread.
// - The device list is walked under deviceListMutex shared (waiting);
//   selectDevice holds that shared entry while the handle's exclusive entry
//   is taken, always in that order.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/event_target.h"
#include "host/shell/interface_base.h"
#include "host/shell/standalone/audio_device.h"
#include "host/shell/standalone/midi_port.h"

namespace VL::AB {

// The process-wide name of the standalone application's registry sub-key
// below "Software\Velorine\" (empty unless the standalone application sets
// it; while it is empty the newest routing form is neither read nor
// written).
void setStandaloneRegistrySubKey(const std::string& subKey);
std::string standaloneRegistrySubKey();

class StandaloneAudioHost : public InterfaceBase, public AudioDeviceClient {
 public:
  // Events the host posts to its own target and relays to its listeners.
  static constexpr int kEventDeviceListChanged = 15708;
  static constexpr int kEventDeviceListChangedToo = 15709;
  static constexpr int kEventDeviceChanged = 15710;
  static constexpr int kEventMidiPortsChanged = 15711;
  static constexpr int kEventMidiInputsChanged = 15712;
  static constexpr int kEventMidiOutputsChanged = 15713;
  // The device stopped by itself (relayed as well; the host has already let
  // go of it when the listeners hear of it).
  static constexpr int kEventDeviceLost = 10996;
  // The device lost buffers (xruns); relayed when the tick finds new ones.
  static constexpr int kEventDeviceXrun = 10994;
  // The most MIDI messages one device buffer takes; more are dropped.
  static constexpr int32_t kMaxMidiPerBlock = 1024;
  // The settings values of the current device and its configuration.
  static constexpr const char* kDeviceValueName = "AB2 AudioDevice";
  static constexpr const char* kSampleRateValueName = "AB2 SampleRate";
  static constexpr const char* kLatencyValueName = "AB2 Latency";
  static constexpr const char* kUserConfigFileValueName = "AB2 AudioIO UserConfigFile";
  // The ids of the MIDI ports switched on, one a line.
  static constexpr const char* kMidiPortsValueName = "AB2 MidiPorts";
  // While there is no device, how often the host looks for the one it
  // waits for, and how long it waits after that device was there but did
  // not open.
  static constexpr std::chrono::milliseconds kLookInterval{1000};
  static constexpr std::chrono::milliseconds kRetryAfterFailedOpen{10000};

  // The drivers in the order their devices are preferred (JACK first).
  StandaloneAudioHost(std::vector<std::unique_ptr<AudioDriver>> drivers, uint32_t inputs = 4, uint32_t outputs = 2);
  // Stops and closes the current device and the MIDI ports, then shuts the
  // interface down (the instrument is deleted) while the host is whole.
  ~StandaloneAudioHost() override;

  // --- Listeners and events -----------------------------------------------------

  // The key of the host's own event target in the asynchronous events (0
  // when they are not running).
  unsigned eventTargetId() const { return eventTargetId_; }
  void addListener(VL::UIA::EventTarget* listener);
  void removeListener(VL::UIA::EventTarget* listener);
  // Posts an event to the host's own target (delivered later on the UI
  // thread, then relayed to every listener); without the asynchronous
  // events the listeners get it at once.
  void postHostEvent(int id);
  // The UI thread's periodic work (the host's 40 ms tick runs it): the
  // instrument's idle work and what the current device recorded, or, while
  // there is no device, a look for the wanted one every kLookInterval.
  void idle();

  // --- Devices --------------------------------------------------------------------

  void collectDriverNames(std::vector<std::string>& names);
  void collectDevices(const std::string& driverName, std::map<AudioDevice*, std::string>& devices);
  // Every device in list order.
  std::vector<AudioDevice*> devices();
  // Looks for new devices and MIDI ports (drivers enumerate again); posts
  // 15708 and 15711 when something changed.
  void rescanDevices();
  // Makes the device current (see the description of the selection); false
  // for a device not in the list or one that does not open. A device that
  // opens becomes the wanted device.
  bool selectDevice(AudioDevice* device, bool start);
  // The device the host plays on, or waits for while it has none: a
  // driver's name ("" any driver) and a device's name ("" the driver's first
  // device that is there and not silent). The stored device at start-up,
  // the one named on the command line, the last one that opened.
  void setWantedDevice(const std::string& driverName, const std::string& deviceName);
  // "<driver> <device>" of the wanted device; "" when it is "any device".
  std::string wantedDeviceKey() const;
  // Asks the drivers (only the wanted one's, when it is named) whether the
  // wanted device is there, and selects it when it is, with its stored rate
  // and latency when it is the stored device; started when `start` is set.
  // True when it plays (or is ready to) now.
  bool lookForWantedDevice(bool start);
  // The device of this driver and name, or null.
  AudioDevice* findDevice(const std::string& driverName, const std::string& deviceName);
  // "<driver> <device>" of the current device ("" without one).
  std::string currentDeviceKey() const;
  AudioDeviceHandle& deviceHandle() { return handle_; }

  // Applies a sample rate to the interface and the device; a refused rate
  // restores the old one in both. (Hides the interface's own setSampleRate,
  // which this calls.)
  bool setSampleRate(uint32_t rate);
  void supportedSampleRates(std::vector<uint32_t>& rates);
  bool hasControlPanel();
  void openControlPanel();

  // --- Routing --------------------------------------------------------------------

  // internal: flat internal channel; external: device channel, -1 for none;
  // output: which direction. False (nothing changed) for an internal index
  // out of range; a device channel that does not exist becomes -1.
  bool setChannelRoute(uint32_t internal, int32_t external, bool output);
  const std::vector<int32_t>& inputRouting() const { return inputRouting_; }
  const std::vector<int32_t>& outputRouting() const { return outputRouting_; }
  // Internal channel i to device channel i where the device has it.
  void setDefaultRouting();

  // Routing persistence (all need a current device).
  bool loadRouting();
  bool saveRoutingValue();
  bool saveDeviceRouting();
  bool loadRoutingFile(const std::string& path);
  bool loadRoutingValue();
  bool applySavedRouting(const std::string& key);
  // Without a key: the middle or legacy routing only when "AB2 AudioDevice"
  // names the current device, else the default routing.
  bool applySavedRouting();
  // A device channel the device does not have is refused with a line in
  // the log, and its internal channel takes its default route (see
  // keepsStoredRouting).
  bool parseRoutingText(const std::string& text);
  void readLegacyRouting(std::vector<int32_t>& outputs, std::vector<int32_t>& inputs);
  // False (and channel i on device channel i) when nothing is stored.
  bool readDeviceRouting(const std::string& key, std::vector<int32_t>& outputs, std::vector<int32_t>& inputs);
  // The stored routing of the current device named channels the device does
  // not have (it may have them another time): storing leaves the stored
  // routing as it is until the routing is changed from outside the loading
  // or another device is selected.
  bool keepsStoredRouting() const { return keepStoredRouting_; }

  // --- MIDI -------------------------------------------------------------------------

  void midiPorts(std::vector<MidiPortHandle*>& ports);
  void setMidiClockOffset(int64_t offset);
  MidiClock& midiClock() { return *midiClock_; }
  MidiInputQueue& midiInput() { return midiInput_; }

  // --- Settings -----------------------------------------------------------------------

  // Stores the current device (its key), its sample rate and latency, and
  // its routing; without a device the wanted one, when it is named. And the
  // MIDI ports switched on or off since the last store. Called after every
  // accepted change of the settings page.
  virtual void storeSettings();
  // Start-up: the stored device (with its stored rate and latency) when it
  // is there; when it is not, none: the host waits for it. With nothing
  // stored, the first device of the list (the drivers' order: JACK, then
  // ALSA) that is there, is not silent and opens, else none (the host waits
  // for any). False when no device was selected.
  bool selectInitialDevice(bool start);

  // --- Processing -----------------------------------------------------------------------

  void processDeviceBlock(const DeviceBlock& block) noexcept override;
  // A device runs and processing is enabled.
  bool isProcessing() const override;
  // Sizes the host's blocks for the current device's largest buffer.
  void prepareBlockSize();

  // Device buffers the host refused (larger than it was prepared for) or
  // processed while disabled (silence).
  uint64_t silentBlocks() const { return silentBlocks_.load(std::memory_order_relaxed); }
  uint64_t processedBlocks() const { return processedBlocks_.load(std::memory_order_relaxed); }
  uint64_t droppedMidi() const { return droppedMidi_.load(std::memory_order_relaxed); }

 private:
  class HostTarget;
  class RoutingLoad;

  // The host's own event target: device events, then the relay.
  bool handleHostEvent(int id);
  void relay(int id);
  void handleDeviceEvents(AudioDevice& device, uint32_t events);
  void releaseLostDevice();
  void rebuildMidiPorts();
  // Switches on the chosen ports that do not run (at start-up and when
  // ports appear).
  void restoreMidiPorts();
  // Takes the ports switched on or off since the last call into the chosen
  // ones.
  void noteMidiChoices();
  // Adds the driver's devices the list lacks (deviceListMutex_ held
  // exclusively); true when it did.
  bool adoptDevices(AudioDriver& driver);
  // The stored rate and latency, when the current device is the stored one.
  void applyStoredConfiguration();
  // Routes each refused (internal, output) channel to its default device
  // channel when that is free.
  void routeToDefaults(const std::vector<std::pair<uint32_t, bool>>& refused);
  // Flat internal index -> (group, channel) of the interface.
  bool internalToGroup(uint32_t internal, bool output, int32_t& group, int32_t& channel) const;
  std::string deviceKey() const;

  std::vector<std::unique_ptr<AudioDriver>> drivers_;
  std::unique_ptr<HostTarget> target_;
  unsigned eventTargetId_ = 0;
  std::vector<VL::UIA::EventTarget*> listeners_;
  std::mutex listenerMutex_;
  std::vector<AudioDevice*> devices_;
  ReaderWriterMutex deviceListMutex_;
  ReaderWriterMutex handleMutex_;
  AudioDeviceHandle handle_{handleMutex_};
  ReaderWriterMutex midiMutex_;
  std::vector<std::unique_ptr<MidiPortHandle>> midiHandles_;
  std::vector<int32_t> inputRouting_;
  std::vector<int32_t> outputRouting_;
  // Routing loads under way (routes they set are not changes from outside).
  int routingLoads_ = 0;
  bool keepStoredRouting_ = false;
  bool hasWanted_ = false;
  std::string wantedDriver_;
  std::string wantedName_;
  std::chrono::steady_clock::time_point nextLook_{};
  // The ids of the MIDI ports chosen (switched on), and whether each port
  // ran at the last look.
  std::vector<std::string> chosenMidiPorts_;
  std::map<std::string, bool> midiRunning_;
  std::unique_ptr<MidiClock> midiClock_;
  MidiInputQueue midiInput_;

  // Audio thread's buffers: the internal channel pointers, silence for
  // unrouted inputs, scratch for unrouted outputs, the block's MIDI.
  std::vector<const float*> blockInputs_;
  std::vector<float*> blockOutputs_;
  std::vector<float> zeros_;
  std::vector<float> scratch_;
  int32_t preparedFrames_ = 0;
  std::unique_ptr<HostMidiMessage[]> blockMidi_;
  std::atomic<uint64_t> silentBlocks_{0};
  std::atomic<uint64_t> processedBlocks_{0};
  std::atomic<uint64_t> droppedMidi_{0};
};

}  // namespace VL::AB
