#pragma once

// The ALSA driver of the standalone application, for machines without a
// JACK server: one device per PCM card, shown by the card's name and opened
// as "plughw:CARD=<id>" (the card's identifier, so a card that comes back
// after it was unplugged is the same device whatever number it gets), then
// ALSA's "null" device, shown as "null" (it takes and gives silence: for
// headless servers and tests; the program uses it when it is named or
// stored, never by its own choice), and the MIDI ports of the ALSA
// sequencer. A card's device stays listed after the card went, not present
// until it is back.
//
// A device streams 32-bit float frames, interleaved, through the card's
// plug layer (which converts to the card's own format); the rate is one the
// card runs at natively (the plug layer's resampling is switched off, so an
// unsupported rate is refused), and the latency setting is the period size
// in frames. Its channels are every channel the card has: the card's own
// limits ("hw:CARD=<id>") are read before the device opens (the plug layer
// answers any count, and the card refuses a second open while the device
// has it). Capture is optional: a card without it streams its outputs
// alone, and a capture side that cannot follow the playback side's format
// or period is left out with a line in the log.
//
// Threads: while it runs, the device has a real-time thread of its own
// (SCHED_FIFO when the system allows it, a normal thread otherwise) that
// reads a period, runs the buffer switch (DriverCallbacks) and writes the
// period. It never allocates, locks or logs: the buffers are made when the
// device opens. An overrun or underrun is counted as an xrun and the
// stream recovers; a card that goes away (unplugged) ends the thread and
// the device records itself lost, which the host picks up on the
// user-interface thread.
//
// The sequencer's MIDI ports: the readable ports of the other sequencer
// clients. Switching one on subscribes our input port "MIDI In" to it; a
// reader thread (not real-time) hands the channel messages arriving at our
// port to the host's MIDI queue: those of the ports switched on and those
// of any port subscribed to ours from outside (aconnect and the like, the
// sequencer's usual way of connecting).

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/shell/standalone/audio_device.h"
#include "host/shell/standalone/driver_callbacks.h"
#include "host/shell/standalone/midi_port.h"

typedef struct _snd_pcm snd_pcm_t;
typedef struct _snd_seq snd_seq_t;

namespace VL::ORA::STANDALONE {

class AlsaAudioDriver;

// A PCM the driver offers as a device.
struct AlsaPcm {
  // What the settings show.
  std::string name;
  // The PCM the device streams through ("plughw:CARD=PCH").
  std::string pcm;
  // The PCM whose channel limits are the device's ("hw:CARD=PCH"); empty:
  // the streaming PCM's own.
  std::string hardware;
  // Plays to nowhere (see AudioDevice::isSilent).
  bool silent = false;
};

class AlsaAudioDevice : public VL::AB::AudioDevice {
 public:
  static constexpr uint32_t kDefaultRate = 48000;
  // Rates taken at all (software PCMs accept any).
  static constexpr uint32_t kMinRate = 8000;
  static constexpr uint32_t kMaxRate = 768000;
  static constexpr int32_t kDefaultPeriod = 256;
  static constexpr int32_t kMinPeriod = 16;
  static constexpr int32_t kMaxPeriod = 8192;
  // Channels per direction at most; a PCM that answers more takes any count
  // (a software PCM) and streams two.
  static constexpr uint32_t kMaxChannels = 256;
  // The rates offered when the card takes them.
  static const uint32_t kCandidateRates[8];

  AlsaAudioDevice(AlsaAudioDriver* driver, AlsaPcm pcm);
  ~AlsaAudioDevice() override;

  void name(std::string& out) const override { out = pcm_.name; }
  bool open() override;
  void close() override;
  void start() override;
  void stop() override;
  bool isOpen() const override { return playback_ != nullptr; }
  bool isRunning() const override { return callbacks_.running(); }
  bool outputChannelCount(int32_t& count) override;
  bool inputChannelCount(int32_t& count) override;
  bool setOutputChannelActive(uint32_t channel, bool active) override;
  bool setInputChannelActive(uint32_t channel, bool active) override;
  bool outputChannelName(uint32_t channel, std::string& out) override;
  bool inputChannelName(uint32_t channel, std::string& out) override;
  bool supportedSampleRates(std::vector<uint32_t>& out) override;
  bool sampleRate(int32_t& rate) override;
  bool setSampleRate(uint32_t rate) override;
  bool latency(int32_t& value) override;
  bool setLatency(int32_t& value) override;
  int32_t maxBlockFrames() const override;
  bool isSilent() const override { return pcm_.silent; }
  bool isPresent() const override { return present_.load(std::memory_order_acquire); }
  // What the driver's last look at the cards found.
  void setPresent(bool present) { present_.store(present, std::memory_order_release); }

  const std::string& pcmName() const { return pcm_.pcm; }
  VL::AB::DriverCallbacks& callbacks() { return callbacks_; }

 private:
  // Opens and configures both directions at rate_ and period_; false (and
  // nothing open) when the playback side does not.
  bool configure();
  void closeStreams();
  void run() noexcept;
  // Handles a negative result of a read or write: true when the stream
  // recovered (an xrun), false when the device is gone.
  bool recover(snd_pcm_t* pcm, long result) noexcept;

  AlsaPcm pcm_;
  std::atomic<bool> present_{true};
  snd_pcm_t* playback_ = nullptr;
  snd_pcm_t* capture_ = nullptr;
  uint32_t inputs_ = 0;
  uint32_t outputs_ = 0;
  uint32_t rate_ = kDefaultRate;
  int32_t period_ = kDefaultPeriod;
  // Interleaved transfer buffers and the planar channels of the buffer
  // switch.
  std::vector<float> captureFrames_;
  std::vector<float> playbackFrames_;
  std::vector<float> inputPlanes_;
  std::vector<float> outputPlanes_;
  std::vector<const float*> inputPointers_;
  std::vector<float*> outputPointers_;
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  VL::AB::DriverCallbacks callbacks_{*this};
};

// A readable port of another ALSA sequencer client.
class AlsaMidiPort : public VL::AB::MidiPort {
 public:
  AlsaMidiPort(AlsaAudioDriver* driver, int client, int port, std::string name)
      : driver_(driver), client_(client), port_(port), name_(std::move(name)) {}

  bool open() override;
  void close() override;
  bool start() override;
  void stop() override;
  bool isOpen() const override { return open_.load(); }
  bool isRunning() const override { return running_.load(); }
  std::string name() const override { return name_; }
  // Stable across runs (the sequencer numbers clients as they come): the
  // client's and the port's names.
  std::string id() const override { return "alsa:" + name_; }
  int32_t direction() const override { return 0; }

  int client() const { return client_; }
  int port() const { return port_; }
  // The sequencer's numbers of the port now (user-interface thread); a
  // port that runs is subscribed again at them.
  void setAddress(int client, int port);

 private:
  AlsaAudioDriver* driver_;
  int client_;
  int port_;
  std::string name_;
  std::atomic<bool> open_{false};
  std::atomic<bool> running_{false};
};

class AlsaAudioDriver : public VL::AB::AudioDriver {
 public:
  // sequencerName: the sequencer client's name. extraPcms: PCMs listed
  // after the cards and "null" (tests).
  explicit AlsaAudioDriver(std::string sequencerName, std::vector<AlsaPcm> extraPcms = {});
  ~AlsaAudioDriver() override;

  void name(std::string& out) const override { out = "ALSA"; }
  std::vector<VL::AB::AudioDevice*> devices() override;
  // Lists the cards (and "null", and the extra PCMs) not known yet, marks
  // each device present or not, and lists the sequencer's ports.
  bool enumerate() override;
  // Looks at the cards only (their control devices; no PCM is opened).
  VL::AB::AudioDevice* lookFor(const std::string& name) override;
  void collectMidiPorts(std::vector<VL::AB::MidiPort*>& ports) override;

  // The queue the sequencer's messages go to (the host's).
  // Waits for a message being handed over, so the old sink is free after.
  void setMidiSink(VL::AB::MidiInputQueue* sink) override;
  // Subscribes to (or from) a sequencer port; false without a sequencer.
  bool subscribe(int client, int port, bool on);

 private:
  bool enumerateCards();
  bool openSequencer();
  void readSequencer() noexcept;

  std::string sequencerName_;
  std::vector<AlsaPcm> extraPcms_;
  // Whether the ALSA configuration defines a "null" PCM that opens (asked
  // once).
  int nullUsable_ = -1;
  std::vector<std::unique_ptr<AlsaAudioDevice>> devices_;
  // Guards midiPorts_.
  mutable std::mutex portsMutex_;
  std::vector<std::unique_ptr<AlsaMidiPort>> midiPorts_;
  snd_seq_t* sequencer_ = nullptr;
  int inputPort_ = -1;
  bool sequencerTried_ = false;
  std::thread reader_;
  std::atomic<bool> stopReader_{false};
  std::mutex sinkMutex_;
  VL::AB::MidiInputQueue* sink_ = nullptr;
};

}  // namespace VL::ORA::STANDALONE
