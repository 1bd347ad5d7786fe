#pragma once

// The JACK driver of the standalone application, its primary driver.
//
// One device per JACK server: the server named by JACK_DEFAULT_SERVER,
// else "default", and every server the program is asked for by name (the
// command line's "--device", the stored device); a server is never started
// by us. A server's device is listed once the program has asked for it,
// whether or not the server runs; it is present while the server answered
// the last look (a short-lived client that never starts a server) and opens
// only then. The device is a JACK client of that server. Its channels are
// the client's audio ports "in_1", "in_2", ... and "out_1", "out_2", ...:
// one per physical capture and playback port of the server, and at least as
// many as the rack has channels (4 in: the main pair and the side-chain; 2
// out), so another client can feed every input the rack has. Switching a
// channel on connects its port to the physical port of the same number when
// there is one; the names the settings page shows are the physical ports'
// (our own port's name for a channel without one). The sample rate and
// buffer size are the server's: another rate is refused, and the latency
// setting reads back the server's buffer size.
//
// Threads: the process callback is the buffer switch (DriverCallbacks) on
// the server's real-time thread: it reads the ports' buffers and the
// client's MIDI input, runs the host's processing and never allocates,
// locks or logs. The xrun, buffer-size, sample-rate and shutdown callbacks
// come on JACK's notification thread (the shutdown callback possibly from a
// signal-like context); they only record events on the device, which the
// host picks up on the user-interface thread. A server that shuts down
// stops the device: it no longer runs, and the host lets go of it.
//
// MIDI: the device's client has one MIDI input port, "midi_in"; the MIDI
// sources of each server looked at (other clients' MIDI outputs, physical
// ones among them) are MIDI ports of the settings page, and switching one on
// connects it to "midi_in" while its server's device runs. Whatever another
// client connects to "midi_in" itself is taken as well.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/shell/app/product_identity.h"
#include "host/shell/standalone/audio_device.h"
#include "host/shell/standalone/driver_callbacks.h"
#include "host/shell/standalone/midi_port.h"

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace VL::ORA::STANDALONE {

class JackAudioDriver;

class JackAudioDevice : public VL::AB::AudioDevice {
 public:
  // The largest buffer JACK runs with; the host is prepared for it, so a
  // larger server buffer size never silences the device.
  static constexpr int32_t kMaxBufferFrames = 8192;
  // MIDI messages one buffer takes from "midi_in".
  static constexpr int32_t kMaxMidiPerBuffer = 1024;

  // inputs, outputs: the ports registered at least, whatever physical
  // ports the server has.
  JackAudioDevice(JackAudioDriver* driver, std::string serverName, std::string clientName,
                  int32_t inputs = VL::ORA::APP::kInputCount, int32_t outputs = VL::ORA::APP::kOutputCount);
  ~JackAudioDevice() override;

  void name(std::string& out) const override { out = serverName_; }
  bool open() override;
  void close() override;
  void start() override;
  void stop() override;
  bool isOpen() const override { return client_.load(std::memory_order_acquire) != nullptr; }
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
  bool isPresent() const override { return present_.load(std::memory_order_acquire) || isOpen(); }
  // What the driver's last look at the server found.
  void setPresent(bool present) { present_.store(present, std::memory_order_release); }

  // The client's name as the server knows it ("" when not open).
  std::string clientName() const;
  const std::string& serverName() const { return serverName_; }
  VL::AB::DriverCallbacks& callbacks() { return callbacks_; }

  // Connects (or disconnects) a MIDI source of the server to "midi_in";
  // false when the device does not run or the server refuses.
  bool connectMidiSource(const std::string& source, bool connect);

 protected:
  // One buffer (the server's real-time thread).
  virtual int processCycle(uint32_t frames) noexcept;

 private:
  friend class JackAudioDriver;

  static int processEntry(uint32_t frames, void* self);
  static int bufferSizeEntry(uint32_t frames, void* self);
  static int sampleRateEntry(uint32_t rate, void* self);
  static int xrunEntry(void* self);
  static void shutdownEntry(int code, const char* reason, void* self);

  void connectChannel(bool input, uint32_t channel, bool connect);
  void releaseClient();

  JackAudioDriver* jackDriver_;
  std::string serverName_;
  std::string requestedClientName_;
  int32_t minInputs_;
  int32_t minOutputs_;
  std::atomic<bool> present_{false};
  std::atomic<jack_client_t*> client_{nullptr};
  // Set once the server went away: the client must not be used any more
  // but to close it.
  std::atomic<bool> lost_{false};
  std::vector<jack_port_t*> inputPorts_;
  std::vector<jack_port_t*> outputPorts_;
  jack_port_t* midiPort_ = nullptr;
  std::vector<std::string> physicalInputs_;   // system capture ports
  std::vector<std::string> physicalOutputs_;  // system playback ports
  std::vector<bool> inputActive_;
  std::vector<bool> outputActive_;
  std::atomic<uint32_t> rate_{0};
  std::atomic<uint32_t> bufferFrames_{0};
  // The real-time thread's arrays.
  std::vector<const float*> inputBuffers_;
  std::vector<float*> outputBuffers_;
  std::unique_ptr<VL::AB::HostMidiMessage[]> midi_;
  VL::AB::DriverCallbacks callbacks_{*this};
};

// A MIDI source of a JACK server.
class JackMidiPort : public VL::AB::MidiPort {
 public:
  // name: what the settings show (the source's port name, with the server's
  // name when it is not the default server).
  JackMidiPort(JackAudioDriver* driver, std::string server, std::string source, std::string name)
      : driver_(driver), server_(std::move(server)), source_(std::move(source)), name_(std::move(name)) {}

  bool open() override;
  void close() override;
  bool start() override;
  void stop() override;
  bool isOpen() const override { return open_.load(); }
  bool isRunning() const override { return running_.load(); }
  std::string name() const override { return name_; }
  // Stable across runs: the server's and the source port's names.
  std::string id() const override { return "jack:" + server_ + ":" + source_; }
  int32_t direction() const override { return 0; }

  const std::string& server() const { return server_; }
  const std::string& source() const { return source_; }

 private:
  JackAudioDriver* driver_;
  std::string server_;
  std::string source_;
  std::string name_;
  std::atomic<bool> open_{false};
  std::atomic<bool> running_{false};
};

class JackAudioDriver : public VL::AB::AudioDriver {
 public:
  // serverName empty: JACK_DEFAULT_SERVER, else "default". inputs, outputs:
  // the ports each device registers at least.
  explicit JackAudioDriver(std::string clientName, std::string serverName = std::string(),
                           int32_t inputs = VL::ORA::APP::kInputCount, int32_t outputs = VL::ORA::APP::kOutputCount);
  ~JackAudioDriver() override;

  void name(std::string& out) const override { out = "JACK"; }
  // Every server's device, in the order the servers were asked for.
  std::vector<VL::AB::AudioDevice*> devices() override;
  // Looks at the default server: its device is listed (the first time the
  // list changes), present when the server answers, and its MIDI sources
  // are listed.
  bool enumerate() override;
  // Looks at the server of this name ("": the default server) the same way
  // and returns its device when the server answers.
  VL::AB::AudioDevice* lookFor(const std::string& name) override;
  void collectMidiPorts(std::vector<VL::AB::MidiPort*>& ports) override;

  // The default server's name and device (null before the first look).
  const std::string& serverName() const { return serverName_; }
  JackAudioDevice* device() const { return deviceFor(serverName_); }
  JackAudioDevice* deviceFor(const std::string& server) const;
  // The MIDI ports of a server that run, to connect when its device starts.
  std::vector<JackMidiPort*> runningMidiPorts(const std::string& server) const;

 private:
  // The device of a server, made the first time it is asked for; `made`
  // says whether it was.
  JackAudioDevice& deviceOf(const std::string& server, bool& made);
  // A short-lived client on the server (never starting one): records
  // whether it answers, and lists its MIDI sources. True when it answers.
  bool probe(const std::string& server);
  void addMidiSources(const std::string& server, jack_client_t* client);

  std::string clientName_;
  std::string serverName_;
  int32_t inputs_;
  int32_t outputs_;
  std::vector<std::unique_ptr<JackAudioDevice>> devices_;
  std::vector<std::unique_ptr<JackMidiPort>> midiPorts_;
};

}  // namespace VL::ORA::STANDALONE
