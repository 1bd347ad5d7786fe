#pragma once

// The audio devices of the standalone application and the handle through
// which the standalone host and the settings pages reach the current one.
//
// An AudioDevice is one device of one AudioDriver (here a JACK server or an
// ALSA card). It goes closed, then open, then running (streaming). While it
// runs it calls its client (the standalone host) once per device buffer on
// its own real-time thread: AudioDeviceClient::processDeviceBlock, which
// must not allocate, lock or log. What the driver reports from its other
// threads (buffer-size and latency changes, reset requests, sample-rate
// changes, xruns, the device going away) is only recorded here, in atomics;
// the host picks it up on the user-interface thread (takeEvents), so no
// driver thread ever waits for the user interface or allocates.
//
// AudioDeviceHandle guards the current device with a reader-writer mutex of
// writer preference: queries only try to enter it and answer fixed defaults
// when there is no device or a device change is under way; start and stop
// wait for a change to finish; setDevice enters it exclusively. Devices are
// owned by their drivers, which keep them for as long as they live.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "host/shell/interface_base.h"
#include "host/shell/standalone/reader_writer_mutex.h"

namespace VL::AB {

class AudioDevice;
class AudioDriver;
class MidiInputQueue;
class MidiPort;

// One buffer of a device as its client processes it. The channel arrays
// hold the device's channels in its own numbering; a null pointer is a
// channel the device does not stream. The time window is the span, in
// microseconds of the monotonic clock, around the moment of the buffer
// switch that the buffer stands for.
struct DeviceBlock {
  const float* const* inputs = nullptr;
  int32_t inputCount = 0;
  float* const* outputs = nullptr;
  int32_t outputCount = 0;
  int32_t frames = 0;
  int64_t windowStartUs = 0;
  int64_t windowEndUs = 0;
  // MIDI of the device's own ports, at frames of this buffer.
  const HostMidiMessage* midi = nullptr;
  int32_t midiCount = 0;
};

// What a device calls while it streams.
class AudioDeviceClient {
 public:
  virtual ~AudioDeviceClient() = default;
  // The device's real-time thread, once per buffer: fills the outputs.
  // Must not allocate, block, log or throw.
  virtual void processDeviceBlock(const DeviceBlock& block) noexcept = 0;
};

// The events a device records for the user-interface thread, as bits of
// one mask.
enum DeviceEvent : uint32_t {
  // The driver changed the buffer size (posted as 10997).
  kDeviceBufferSizeChanged = 1u << 0,
  // The driver reports changed latencies (10998).
  kDeviceLatenciesChanged = 1u << 1,
  // The driver asks for a reset: stop, close and open again (10999).
  kDeviceResetRequest = 1u << 2,
  // The driver changed the sample rate (sampleRateChangedTo() holds it).
  kDeviceSampleRateChanged = 1u << 3,
  // The device stopped by itself and cannot stream any more (the JACK
  // server shut down, the card was unplugged).
  kDeviceLost = 1u << 4,
  // A buffer was lost (an xrun); xrunCount() has the total.
  kDeviceXrun = 1u << 5,
};

class AudioDriver {
 public:
  virtual ~AudioDriver() = default;
  // The driver's name ("JACK", "ALSA"); two devices of one driver report
  // the same name.
  virtual void name(std::string& out) const = 0;
  // The driver's devices in enumeration order. The driver owns them and
  // keeps every device it ever listed until it is destroyed, so a pointer
  // handed out stays valid; enumerate() may add devices found since.
  virtual std::vector<AudioDevice*> devices() = 0;
  // Looks for devices again; true when the list changed. The default finds
  // nothing new.
  virtual bool enumerate() { return false; }
  // Looks, now and as lightly as the driver can, whether the device of this
  // name is there to be opened ("": the driver's first such device that is
  // not silent), and returns it, else null. It may add devices to the list
  // (a device asked for by name may be listed while it is not there, so the
  // settings show what the program waits for). The default enumerates and
  // takes the device of that name.
  virtual AudioDevice* lookFor(const std::string& name);
  // MIDI ports the driver offers (owned by the driver, kept as long as it
  // lives), appended to `ports`. The default offers none.
  virtual void collectMidiPorts(std::vector<MidiPort*>& ports) { (void)ports; }
  // Where the driver's MIDI ports that do not run on the audio thread put
  // what they receive (the host's queue; null: nowhere). The default has no
  // such ports.
  virtual void setMidiSink(MidiInputQueue* sink) { (void)sink; }
};

class AudioDevice {
 public:
  explicit AudioDevice(AudioDriver* driver) : driver_(driver) {}
  virtual ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  virtual void name(std::string& out) const = 0;
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual bool isOpen() const = 0;
  virtual bool isRunning() const = 0;
  virtual bool outputChannelCount(int32_t& count) = 0;
  virtual bool inputChannelCount(int32_t& count) = 0;
  virtual bool setOutputChannelActive(uint32_t channel, bool active) = 0;
  virtual bool setInputChannelActive(uint32_t channel, bool active) = 0;
  virtual bool outputChannelName(uint32_t channel, std::string& out) = 0;
  virtual bool inputChannelName(uint32_t channel, std::string& out) = 0;
  virtual bool supportedSampleRates(std::vector<uint32_t>& out) = 0;
  virtual bool sampleRate(int32_t& rate) = 0;
  virtual bool setSampleRate(uint32_t rate) = 0;
  // The latency setting: frames per buffer (the JACK buffer size, the ALSA
  // period size).
  virtual bool latency(int32_t& value) = 0;
  // Asks for a latency setting; the device may adjust the value.
  virtual bool setLatency(int32_t& value) = 0;
  virtual bool hasControlPanel() { return false; }
  virtual bool openControlPanel() { return false; }
  // Most frames one buffer can have while the device is open as it is (0
  // when not open); the host sizes its blocks for it.
  virtual int32_t maxBlockFrames() const { return 0; }
  // A device that plays to nowhere (ALSA's "null"): used when it is named or
  // stored, never picked by the program itself.
  virtual bool isSilent() const { return false; }
  // Whether the device was there when its driver last looked (a device may
  // stay listed after it went: a JACK server that shut down, a card that was
  // unplugged).
  virtual bool isPresent() const { return true; }

  AudioDriver* driver() const { return driver_; }
  // The driver's name ("" without a driver).
  std::string driverName() const;

  // The client the device calls while it streams (the host sets it before
  // opening the device); null: the device streams silence.
  void setClient(AudioDeviceClient* client) { client_.store(client, std::memory_order_release); }
  AudioDeviceClient* client() const { return client_.load(std::memory_order_acquire); }

  // --- Events for the user-interface thread -----------------------------------

  // Any thread, also real-time and signal-like driver callbacks: records
  // events (never allocates or waits). Sample-rate changes and reset
  // requests are not recorded while notifications are suppressed.
  void postEvents(uint32_t events) noexcept;
  void postSampleRateChange(int32_t rate) noexcept;
  // User-interface thread: the events recorded since the last call.
  uint32_t takeEvents() noexcept { return events_.exchange(0, std::memory_order_acq_rel); }
  int32_t sampleRateChangedTo() const noexcept { return changedRate_.load(std::memory_order_acquire); }
  void setNotificationsSuppressed(bool on) noexcept { suppressed_.store(on, std::memory_order_release); }
  bool notificationsSuppressed() const noexcept { return suppressed_.load(std::memory_order_acquire); }
  // Buffers lost since the device was made.
  uint64_t xrunCount() const noexcept { return xruns_.load(std::memory_order_relaxed); }
  void countXrun() noexcept;

 private:
  AudioDriver* driver_;
  std::atomic<AudioDeviceClient*> client_{nullptr};
  std::atomic<uint32_t> events_{0};
  std::atomic<int32_t> changedRate_{0};
  std::atomic<bool> suppressed_{false};
  std::atomic<uint64_t> xruns_{0};
};

// The one place through which the settings and the host reach the current
// device. Every query enters the mutex only by trying (busy or no device:
// the default, without calling the device); start and stop wait.
class AudioDeviceHandle {
 public:
  explicit AudioDeviceHandle(ReaderWriterMutex& mutex) : mutex_(mutex) {}
  AudioDeviceHandle(const AudioDeviceHandle&) = delete;
  AudioDeviceHandle& operator=(const AudioDeviceHandle&) = delete;

  // The current device (a plain read of the pointer).
  AudioDevice* device() const { return device_.load(std::memory_order_acquire); }

  bool latency(int32_t& value);
  bool setLatency(int32_t& value);
  bool inputChannelCount(int32_t& count);
  bool outputChannelCount(int32_t& count);
  bool inputChannelName(uint32_t channel, std::string& out);
  bool outputChannelName(uint32_t channel, std::string& out);
  bool sampleRate(int32_t& rate);
  bool setSampleRate(uint32_t rate);
  bool supportedSampleRates(std::vector<uint32_t>& out);
  bool setInputChannelActive(uint32_t channel, bool active);
  bool setOutputChannelActive(uint32_t channel, bool active);
  bool isOpen();
  bool isRunning();
  bool isOpenAndStopped();
  bool hasControlPanel();
  // Leaves the shared entry before the driver's dialog is shown, so that a
  // long-lived dialog never blocks a device change.
  bool openControlPanel();
  // Wait for a device change to finish.
  bool start();
  void stop();

  // Exclusive: stores the pointer.
  void setDevice(AudioDevice* device);
  // Caches the names of a device that is not null, then setDevice; a null
  // device clears only the pointer (the names stay).
  void assignDevice(AudioDevice* device);

  // The names cached by the last assignDevice with a device (UI thread).
  const std::string& deviceName() const { return deviceName_; }
  const std::string& driverName() const { return driverName_; }

  ReaderWriterMutex& mutex() { return mutex_; }

 private:
  // Runs `call` on the device under a tried shared entry; false (and the
  // caller's defaults) when the entry fails or there is no device.
  template <class Call>
  bool tryDevice(Call call);

  ReaderWriterMutex& mutex_;
  std::atomic<AudioDevice*> device_{nullptr};
  std::string deviceName_;
  std::string driverName_;
};

}  // namespace VL::AB
