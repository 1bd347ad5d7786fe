// The standalone application on real JACK servers (jackd with its dummy
// backend, under names of the test's own): the JACK device's facts, its
// process callback without heap use over 10,000 cycles with the product's
// instrument and a populated rack, another client feeding the side-chain and
// MIDI; and the program itself in headless mode: playing a tone exactly as
// the VST test host plays it through the same rack, running on when the
// server goes, finding its server when it starts late or restarts, a server
// named on the command line and remembered with its MIDI port, a stored
// channel the device lacks, and the device list.

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../shell/ampora_instrument_fixture.h"
#include "../shell/fake_audio_device.h"
#include "../shell/plugin_test_environment.h"
#include "child_process.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "host/standalone/jack_audio_driver.h"
#include "jack_server.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "support/alloc_counter.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"
#include "tools/vst-host/wav_file.h"

namespace {

using namespace VL::ORA::STANDALONE;
namespace fs = std::filesystem;

const std::string kProgram = std::string(AMPORA_BINARY_DIR) + "/standalone/ampora-standalone";
const std::string kModule = std::string(AMPORA_BINARY_DIR) + "/plugin/ampora.so";
const std::string kTestHost = std::string(AMPORA_BINARY_DIR) + "/tools/vst-host/vst-host";
const std::string kProgramKey = "Software\\Velorine\\Ampora 6\\Standalone";

std::string serverName(const char* what) { return std::string("ampora-test-") + what + "-" + std::to_string(getpid()); }

// Waits (polling) until `done` holds or the time is up; whether it holds.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A short-lived client on a server: runs `look` with it (false when the
// server does not answer).
bool withClient(const std::string& server, const std::function<bool(jack_client_t*)>& look) {
  jack_status_t status;
  jack_set_error_function(&ampora_test::quietJackErrors);
  jack_client_t* c =
      jack_client_open("port probe", JackOptions(JackNoStartServer | JackServerName), &status, server.c_str());
  if (c == nullptr) return false;
  const bool result = look(c);
  jack_client_close(c);
  return result;
}

bool portExists(const std::string& server, const std::string& port) {
  return withClient(server, [&](jack_client_t* c) { return jack_port_by_name(c, port.c_str()) != nullptr; });
}

// The names of a client's ports, sorted, one blank between them.
std::string portsOf(const std::string& server, const std::string& client) {
  std::string names;
  withClient(server, [&](jack_client_t* c) {
    const char** ports = jack_get_ports(c, (client + ":.*").c_str(), nullptr, 0);
    std::vector<std::string> list;
    for (size_t i = 0; ports != nullptr && ports[i] != nullptr; ++i) list.emplace_back(ports[i]);
    jack_free(ports);
    std::sort(list.begin(), list.end());
    for (const std::string& n : list) names += (names.empty() ? "" : " ") + n.substr(client.size() + 1);
    return true;
  });
  return names;
}

bool portsConnected(const std::string& server, const std::string& from, const std::string& to) {
  return withClient(server, [&](jack_client_t* c) {
    jack_port_t* port = jack_port_by_name(c, from.c_str());
    return port != nullptr && jack_port_connected_to(port, to.c_str()) != 0;
  });
}

// ---------------------------------------------------------------------------
// The device on a server, in this process

// A JACK device that counts heap use in its process callback from its
// warm-up cycle on, for `cycles` cycles.
class CountingJackDevice : public JackAudioDevice {
 public:
  CountingJackDevice(JackAudioDriver* driver, std::string server, int warmUp, int cycles)
      : JackAudioDevice(driver, std::move(server), "Ampora counted"), warmUp_(warmUp), last_(warmUp + cycles) {}

  int processCycle(uint32_t frames) noexcept override {
    const int cycle = cycle_.fetch_add(1);
    if (cycle == warmUp_) ampora::test::AllocationCounter::arm();
    const int result = JackAudioDevice::processCycle(frames);
    if (cycle == last_ - 1) {
      ampora::test::AllocationCounter::disarm();
      allocations_.store(ampora::test::AllocationCounter::allocations());
      done_.store(true);
    }
    return result;
  }

  bool done() const { return done_.load(); }
  uint64_t allocations() const { return allocations_.load(); }
  int cycles() const { return cycle_.load(); }

 private:
  const int warmUp_;
  const int last_;
  std::atomic<int> cycle_{0};
  std::atomic<bool> done_{false};
  std::atomic<uint64_t> allocations_{0};
};

// A driver "JACK" holding one counting device.
class CountingJackDriver : public VL::AB::AudioDriver {
 public:
  CountingJackDriver(const std::string& server, int warmUp, int cycles)
      : jack_("Ampora counted", server), device_(&jack_, server, warmUp, cycles) {}
  void name(std::string& out) const override { out = "JACK"; }
  std::vector<VL::AB::AudioDevice*> devices() override { return {&device_}; }
  CountingJackDevice& device() { return device_; }

 private:
  JackAudioDriver jack_;
  CountingJackDevice device_;
};

class JackDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { VL::GP::registryInit("Ampora 6"); }
  void TearDown() override { VL::GP::registryShutdown(); }

  ampora_test::PluginTestEnvironment environment_;
};

TEST_F(JackDeviceTest, TheProcessCallbackNeverTouchesTheHeapOverTenThousandCycles) {
  // Cycles back to back: 10,000 of 256 frames in a few seconds.
  ampora_test::JackServer server(serverName("alloc"), 48000, 256, 200);
  std::string error;
  ASSERT_TRUE(server.start((environment_.root() / "jackd.log").string(), error)) << error;

  constexpr int kWarmUp = 64;
  constexpr int kCycles = 10000;
  auto driver = std::make_unique<CountingJackDriver>(server.name(), kWarmUp, kCycles);
  CountingJackDevice& device = driver->device();
  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  drivers.push_back(std::move(driver));
  ampora_test::InstrumentRig rig;  // XML and the probe types for the rack
  VL::AB::StandaloneAudioHost host(std::move(drivers), 4, 2);
  auto* instrument = new VL::ORA::AUDIO::AmporaInstrument(&host);
  host.setInstrument(instrument);
  ASSERT_TRUE(host.initialise());
  instrument->applySampleRatePolicy();
  ampora_test::addFakeChain(*instrument);

  ASSERT_TRUE(host.selectDevice(&device, true));
  EXPECT_TRUE(host.isProcessing());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!device.done() && std::chrono::steady_clock::now() < end) {
    host.idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(device.done()) << "only " << device.cycles() << " cycles ran";
  EXPECT_EQ(device.allocations(), 0u);
  // The cycles were processed by the rack, not skipped.
  EXPECT_GE(host.processedBlocks(), uint64_t(kWarmUp + kCycles));
  EXPECT_EQ(host.silentBlocks(), 0u);
  host.selectDevice(nullptr, false);
  device.close();
}

TEST_F(JackDeviceTest, TheServersRateAndBufferSizeAreTheOnlyOnesAndItsPortsAreTheChannels) {
  ampora_test::JackServer server(serverName("facts"), 48000, 256);
  std::string error;
  ASSERT_TRUE(server.start((environment_.root() / "jackd.log").string(), error)) << error;
  JackAudioDriver driver("Ampora facts", server.name());
  ASSERT_TRUE(driver.enumerate());
  ASSERT_EQ(driver.devices().size(), 1u);
  JackAudioDevice& device = *driver.device();
  std::string name;
  device.name(name);
  EXPECT_EQ(name, server.name());
  ASSERT_TRUE(device.open());
  int32_t value = 0;
  EXPECT_TRUE(device.sampleRate(value));
  EXPECT_EQ(value, 48000);
  std::vector<uint32_t> rates;
  EXPECT_TRUE(device.supportedSampleRates(rates));
  EXPECT_EQ(rates, (std::vector<uint32_t>{48000}));
  EXPECT_FALSE(device.setSampleRate(44100));
  EXPECT_TRUE(device.setSampleRate(48000));
  value = 64;
  EXPECT_FALSE(device.setLatency(value));
  EXPECT_EQ(value, 256);
  // As many inputs and outputs as the rack has (4 and 2), however few
  // physical ports the server has (2 and 2).
  EXPECT_TRUE(device.inputChannelCount(value));
  EXPECT_EQ(value, 4);
  EXPECT_TRUE(device.outputChannelCount(value));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(device.inputChannelName(1, name));
  EXPECT_EQ(name, "system:capture_2");
  EXPECT_TRUE(device.inputChannelName(3, name));
  EXPECT_EQ(name, "Ampora facts:in_4");
  EXPECT_TRUE(device.outputChannelName(0, name));
  EXPECT_EQ(name, "system:playback_1");
  device.close();
  EXPECT_FALSE(device.isOpen());

  // A server nobody runs: its device is listed, not there, and does not
  // open; a server asked for by name is that server, whatever the default.
  JackAudioDriver other("Ampora other", serverName("absent"));
  EXPECT_TRUE(other.enumerate());
  ASSERT_EQ(other.devices().size(), 1u);
  EXPECT_FALSE(other.devices()[0]->isPresent());
  EXPECT_FALSE(other.devices()[0]->open());
  EXPECT_EQ(other.lookFor(""), nullptr);
  EXPECT_EQ(other.lookFor(serverName("absent too")), nullptr);
  VL::AB::AudioDevice* named = other.lookFor(server.name());
  ASSERT_NE(named, nullptr);
  named->name(name);
  EXPECT_EQ(name, server.name());
  EXPECT_TRUE(named->isPresent());
  ASSERT_TRUE(named->open());
  EXPECT_EQ(static_cast<JackAudioDevice*>(named)->serverName(), server.name());
  named->close();
}

// ---------------------------------------------------------------------------
// Other clients of the server, playing into the program (or a host in this
// process) and recording it

// Plays a signal into a client's inputs once armed (and a note-on at the
// first armed cycle), and records its outputs from the moment it is armed,
// with two clients of their own (so the server orders them source, the
// client, sink in one cycle).
class ToneClients {
 public:
  ToneClients(const std::string& server, std::vector<std::vector<float>> tone, size_t recordFrames)
      : tone_(std::move(tone)), record_(2, std::vector<float>(recordFrames, 0.0f)) {
    jack_status_t status;
    source_ = jack_client_open("tone source", JackOptions(JackNoStartServer | JackServerName), &status, server.c_str());
    sink_ = jack_client_open("tone sink", JackOptions(JackNoStartServer | JackServerName), &status, server.c_str());
    if (source_ == nullptr || sink_ == nullptr) return;
    for (int c = 0; c < 2; ++c) {
      out_[c] = jack_port_register(source_, ("out_" + std::to_string(c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                   JackPortIsOutput, 0);
      in_[c] = jack_port_register(sink_, ("in_" + std::to_string(c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                  JackPortIsInput, 0);
    }
    midi_ = jack_port_register(source_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(source_, &ToneClients::play, this);
    jack_set_process_callback(sink_, &ToneClients::record, this);
    ok_ = jack_activate(source_) == 0 && jack_activate(sink_) == 0;
  }
  ~ToneClients() {
    for (jack_client_t* c : {source_, sink_})
      if (c != nullptr) jack_client_close(c);
  }
  bool ok() const { return ok_; }

  // Connects the tone to the client's inputs firstInput and firstInput + 1
  // (from 1), with `midi` its MIDI to "midi_in", and the client's outputs to
  // the sink.
  bool connect(const std::string& client, int firstInput = 1, bool midi = false) {
    bool ok = !midi || jack_connect(source_, jack_port_name(midi_), (client + ":midi_in").c_str()) == 0;
    for (int c = 0; c < 2; ++c) {
      const std::string input = client + ":in_" + std::to_string(firstInput + c);
      ok = ok && jack_connect(source_, jack_port_name(out_[c]), input.c_str()) == 0;
      ok = ok && jack_connect(sink_, (client + ":out_" + std::to_string(c + 1)).c_str(), jack_port_name(in_[c])) == 0;
    }
    return ok;
  }
  void arm() {
    recording_.store(true);
    playing_.store(true);
  }
  // In freewheel mode the server runs its cycles one after the other as
  // fast as the clients go, never skipping one: a loaded test machine
  // cannot cause xruns that would tear the recording.
  void freewheel(bool on) { jack_set_freewheel(source_, on ? 1 : 0); }
  bool finished() const { return recorded_.load() >= record_[0].size(); }
  const std::vector<std::vector<float>>& recording() const { return record_; }
  // The largest magnitude recorded on a channel.
  float peak(int channel) const {
    float p = 0.0f;
    for (float v : record_[size_t(channel)]) p = std::max(p, std::abs(v));
    return p;
  }
  // Arms, records in freewheel mode, and says whether the recording ended.
  bool playAndRecord() {
    freewheel(true);
    arm();
    const bool done = waitUntil([this] { return finished(); }, std::chrono::seconds(30));
    freewheel(false);
    return done;
  }

 private:
  static int play(jack_nframes_t frames, void* self) {
    auto* t = static_cast<ToneClients*>(self);
    // Read once: arming between the note-on check and the count would start
    // the tone without its note-on (likely in freewheel mode, where cycles
    // run back to back).
    const bool playing = t->playing_.load();
    void* midi = jack_port_get_buffer(t->midi_, frames);
    jack_midi_clear_buffer(midi);
    if (playing && t->played_ == 0) {
      const jack_midi_data_t noteOn[3] = {0x90, 60, 100};
      jack_midi_event_write(midi, 0, noteOn, 3);
    }
    for (int c = 0; c < 2; ++c) {
      auto* out = static_cast<float*>(jack_port_get_buffer(t->out_[c], frames));
      for (jack_nframes_t i = 0; i < frames; ++i) {
        const size_t k = t->played_ + i;
        out[i] = playing && k < t->tone_[c].size() ? t->tone_[c][k] : 0.0f;
      }
    }
    if (playing) t->played_ += frames;
    return 0;
  }
  static int record(jack_nframes_t frames, void* self) {
    auto* t = static_cast<ToneClients*>(self);
    if (!t->recording_.load()) return 0;
    const size_t at = t->recorded_.load();
    for (int c = 0; c < 2; ++c) {
      const auto* in = static_cast<const float*>(jack_port_get_buffer(t->in_[c], frames));
      for (jack_nframes_t i = 0; i < frames && at + i < t->record_[c].size(); ++i) t->record_[c][at + i] = in[i];
    }
    t->recorded_.store(at + frames);
    return 0;
  }

  std::vector<std::vector<float>> tone_;
  std::vector<std::vector<float>> record_;
  jack_client_t* source_ = nullptr;
  jack_client_t* sink_ = nullptr;
  jack_port_t* out_[2] = {};
  jack_port_t* in_[2] = {};
  jack_port_t* midi_ = nullptr;
  bool ok_ = false;
  std::atomic<bool> playing_{false};
  std::atomic<bool> recording_{false};
  size_t played_ = 0;
  std::atomic<size_t> recorded_{0};
};

// A stereo tone: two partials left, one right, 0.5 s, with short fades.
std::vector<std::vector<float>> makeTone(size_t frames) {
  std::vector<std::vector<float>> s(2, std::vector<float>(frames));
  constexpr double kPi = 3.14159265358979323846;
  for (size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 48000.0;
    const double fade = std::min({1.0, double(i) / 480.0, double(frames - i) / 480.0});
    s[0][i] = float(fade * (0.4 * std::sin(2 * kPi * 440.0 * t) + 0.1 * std::sin(2 * kPi * 3100.0 * t)));
    s[1][i] = float(fade * 0.3 * std::sin(2 * kPi * 660.0 * t));
  }
  return s;
}

// Another client feeds the side-chain through the device's ports 3 and 4
// (the server has two physical inputs only), and MIDI through "midi_in"
// connected from outside; the host is an instrument that plays its
// side-chain input.
TEST_F(JackDeviceTest, AnotherClientFeedsTheSideChainThroughPortsThreeAndFourAndMidiIn) {
  ampora_test::JackServer server(serverName("side"), 48000, 256);
  std::string error;
  ASSERT_TRUE(server.start((environment_.root() / "jackd.log").string(), error)) << error;
  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  drivers.push_back(std::make_unique<JackAudioDriver>("Ampora side", server.name()));
  VL::AB::StandaloneAudioHost host(std::move(drivers), 4, 2);
  auto* instrument = new ampora_test::CopyingInstrument(&host, 1);
  host.setInstrument(instrument);
  ASSERT_TRUE(host.initialise());
  VL::AB::AudioDevice* device = host.findDevice("JACK", server.name());
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(host.selectDevice(device, true));
  EXPECT_EQ(host.inputRouting(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(portsOf(server.name(), "Ampora side"), "in_1 in_2 in_3 in_4 midi_in out_1 out_2");

  ToneClients clients(server.name(), makeTone(24000), 24000);
  ASSERT_TRUE(clients.ok());
  ASSERT_TRUE(clients.connect("Ampora side", 3, true));
  ASSERT_TRUE(clients.playAndRecord());
  host.deviceHandle().stop();
  EXPECT_GT(clients.peak(0), 0.2f) << "the side-chain's left channel reaches the output";
  EXPECT_GT(clients.peak(1), 0.2f) << "the side-chain's right channel reaches the output";
  EXPECT_NE(std::find(instrument->midi.begin(), instrument->midi.end(), 0x90), instrument->midi.end());
  host.selectDevice(nullptr, false);
}

// ---------------------------------------------------------------------------
// The program

// The program in a private world (settings, data and runtime folders), with
// the default JACK server one nobody runs unless a test says otherwise.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { jack_.set("JACK_DEFAULT_SERVER", serverName("nobody")); }

  const fs::path& root() const { return environment_.root(); }

  // Starts the program headless with these arguments; its output goes to a
  // log file of its own.
  void start(ampora_test::ChildProcess& program, std::vector<std::string> arguments = {},
             const std::map<std::string, std::string>& environment = {}) {
    arguments.insert(arguments.begin(), {kProgram, "--headless"});
    const std::string log = (root() / ("program-" + std::to_string(++runs_) + ".log")).string();
    ASSERT_TRUE(program.start(arguments, environment, log));
  }
  // Ends the program as a user does (SIGTERM) and expects a clean end.
  void end(ampora_test::ChildProcess& program) {
    program.signal(SIGTERM);
    ASSERT_TRUE(program.wait(std::chrono::seconds(30))) << program.output();
    EXPECT_EQ(program.exitCode(), 0) << program.output();
  }
  // Waits until the program's output holds the text `times` times.
  static bool says(ampora_test::ChildProcess& program, const std::string& text, std::chrono::milliseconds limit,
                   int times = 1) {
    auto count = [&] {
      const std::string output = program.output();
      int n = 0;
      for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
      return n;
    };
    return waitUntil([&] { return count() >= times || !program.running(); }, limit) && count() >= times;
  }

  // Settings as an earlier run left them: values of the product's key and
  // of the program's own key.
  void storeSettings(const std::map<std::string, std::string>& product,
                     const std::map<std::string, std::string>& program = {}) {
    VL::GP::registryInit("Ampora 6");
    for (const auto& [name, value] : product) VL::GP::registryWriteString(name, value, VL::GP::RegistryView::User);
    VL::GP::RegistryKey key;
    ASSERT_TRUE(
        key.open(kProgramKey, VL::GP::RegistryKey::Write | VL::GP::RegistryKey::Create | VL::GP::RegistryKey::User));
    for (const auto& [name, value] : program) ASSERT_TRUE(key.writeString(name, value));
    key.close();
    VL::GP::registryShutdown();
  }
  std::string storedSetting(const std::string& name, bool programKey = false) {
    VL::GP::registryInit("Ampora 6");
    std::string text = "<absent>";
    if (programKey) {
      VL::GP::RegistryKey key;
      if (key.open(kProgramKey, VL::GP::RegistryKey::Read | VL::GP::RegistryKey::User)) key.readString(name, text);
    } else {
      VL::GP::registryReadString(name, "<absent>", text, VL::GP::RegistryView::User);
    }
    VL::GP::registryShutdown();
    return text;
  }

  // Plays the tone into the program's first inputs (with `leftOnly`, into
  // the first alone, silence into the second) and says whether it comes
  // out of both outputs.
  static ::testing::AssertionResult playsThrough(const std::string& server, bool leftOnly = false) {
    std::vector<std::vector<float>> tone = makeTone(24000);
    if (leftOnly) std::fill(tone[1].begin(), tone[1].end(), 0.0f);
    ToneClients clients(server, tone, 24000 + 48000);
    if (!clients.ok()) return ::testing::AssertionFailure() << "no tone clients";
    if (!clients.connect("Ampora 6")) return ::testing::AssertionFailure() << "the program's ports do not connect";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program's rack has faded in
    if (!clients.playAndRecord()) return ::testing::AssertionFailure() << "the recording does not end";
    if (clients.peak(0) < 0.2f || clients.peak(1) < 0.1f)
      return ::testing::AssertionFailure() << "peaks " << clients.peak(0) << " and " << clients.peak(1);
    return ::testing::AssertionSuccess();
  }

  ampora_test::PluginTestEnvironment environment_;
  ampora_test::ScopedEnvironment jack_;
  int runs_ = 0;
};

TEST_F(ProgramTest, PlaysThroughJackAsTheTestHostPlaysAndRunsOnWhenTheServerGoes) {
  ampora_test::JackServer server(serverName("program"), 48000, 256);
  std::string error;
  ASSERT_TRUE(server.start((root() / "jackd.log").string(), error)) << error;

  ampora_test::ChildProcess program;
  start(program, {"--driver", "JACK", "--device", server.name()});
  ASSERT_TRUE(waitUntil([&] { return portExists(server.name(), "Ampora 6:out_2") || !program.running(); },
                        std::chrono::seconds(60)));
  ASSERT_TRUE(program.running()) << program.output();

  // Half a second of tone, recorded with a second of room for the delays.
  const size_t toneFrames = 24000;
  const std::vector<std::vector<float>> tone = makeTone(toneFrames);
  ToneClients clients(server.name(), tone, toneFrames + 48000);
  ASSERT_TRUE(clients.ok());
  ASSERT_TRUE(clients.connect("Ampora 6"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program's rack has faded in
  ASSERT_TRUE(clients.playAndRecord());

  // The same tone through the module in the VST test host, after a second
  // of silence (in whole 256-frame blocks, so the blocks line up).
  const size_t lead = 187 * 256;
  vsthost::WavAudio input;
  input.sampleRate = 48000;
  input.resize(2, lead + toneFrames + 48000);
  for (int c = 0; c < 2; ++c) std::copy(tone[c].begin(), tone[c].end(), input.channels[c].begin() + long(lead));
  ASSERT_TRUE(vsthost::writeWavFile((root() / "in.wav").string(), input, error)) << error;
  ampora_test::ChildProcess testHost;
  ASSERT_TRUE(testHost.start({kTestHost, kModule, "--in", (root() / "in.wav").string(), "--out",
                              (root() / "out.wav").string(), "--block", "256", "--format", "float", "--quiet"},
                             {}, (root() / "vst-host.log").string()));
  ASSERT_TRUE(testHost.wait(std::chrono::seconds(120)));
  ASSERT_EQ(testHost.exitCode(), 0) << testHost.output();
  vsthost::WavAudio reference;
  ASSERT_TRUE(vsthost::readWavFile((root() / "out.wav").string(), reference, error)) << error;
  ASSERT_EQ(reference.channelCount(), 2u);

  // Where the recording holds the reference's tone: the delay through the
  // server's graph is whole cycles.
  const auto& recorded = clients.recording();
  double bestError = 1e300;
  size_t bestLag = 0;
  for (size_t lag = 0; lag + toneFrames <= recorded[0].size(); lag += 256) {
    double e = 0.0;
    for (size_t i = 0; i < toneFrames; i += 7) {
      const double d = double(recorded[0][lag + i]) - reference.channels[0][lead + i];
      e += d * d;
    }
    if (e < bestError) {
      bestError = e;
      bestLag = lag;
    }
  }
  double maxDifference = 0.0, peak = 0.0;
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < toneFrames; ++i) {
      maxDifference =
          std::max(maxDifference, std::abs(double(recorded[c][bestLag + i]) - reference.channels[c][lead + i]));
      peak = std::max(peak, std::abs(double(reference.channels[c][lead + i])));
    }
  EXPECT_GT(peak, 0.2) << "the rack passes the tone through";
  EXPECT_LT(maxDifference, 1e-5) << "delay " << bestLag << " frames";

  // The server goes away: the program lets go of the device and runs on.
  server.stop();
  EXPECT_TRUE(says(program, "has stopped", std::chrono::seconds(10))) << program.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(program.running()) << program.output();
  end(program);
}

TEST_F(ProgramTest, WithoutAnAudioDeviceItSaysSoAndRuns) {
  ampora_test::ChildProcess program;
  start(program, {"--driver", "JACK"});
  EXPECT_TRUE(says(program, "running without audio", std::chrono::seconds(30))) << program.output();
  EXPECT_TRUE(program.running()) << program.output();
  end(program);
}

// The server used last is not running when the program starts; it comes 3 s
// later, and the program plays on it within 2 s. It restarts: the program
// plays on it again.
TEST_F(ProgramTest, FindsItsServerWhenItStartsLateAndAgainAfterItRestarts) {
  ampora_test::JackServer server(serverName("late"), 48000, 256);
  storeSettings({{"AB2 AudioDevice", "JACK " + server.name()}});
  ampora_test::ChildProcess program;
  start(program);
  ASSERT_TRUE(says(program, "is not there", std::chrono::seconds(30))) << program.output();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  ASSERT_TRUE(program.running()) << program.output();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "started late" : "restarted");
    std::string error;
    ASSERT_TRUE(server.start((root() / ("jackd-" + std::to_string(round) + ".log")).string(), error)) << error;
    const auto up = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return portExists(server.name(), "Ampora 6:out_2"); }, std::chrono::seconds(10)))
        << program.output();
    // Found at one of its once-a-second looks, not after the long wait that
    // follows a device that refused to open (the bound leaves room for a
    // loaded machine opening the client).
    EXPECT_LT(std::chrono::steady_clock::now() - up, std::chrono::seconds(5)) << "the program took its time";
    EXPECT_TRUE(playsThrough(server.name())) << program.output();
    server.stop();
    ASSERT_TRUE(says(program, "has stopped", std::chrono::seconds(10), round + 1)) << program.output();
  }
  EXPECT_TRUE(program.running()) << program.output();
  end(program);
  // What it waits for is still the device it remembers.
  EXPECT_EQ(storedSetting("AB2 AudioDevice"), "JACK " + server.name());
}

// "--driver JACK --device NAME" is server NAME, with no JACK_DEFAULT_SERVER;
// the program registers as many ports as the rack has channels; the MIDI
// port chosen last is connected again; and the next start, with nothing
// named, plays on NAME again.
TEST_F(ProgramTest, ANamedServerIsPlayedOnAndRememberedWithItsMidiPort) {
  jack_.unset("JACK_DEFAULT_SERVER");
  ampora_test::JackServer server(serverName("named"), 48000, 256);
  std::string error;
  ASSERT_TRUE(server.start((root() / "jackd.log").string(), error)) << error;
  // A MIDI controller's client, there before the program.
  jack_status_t status;
  jack_client_t* keys =
      jack_client_open("keys", JackOptions(JackNoStartServer | JackServerName), &status, server.name().c_str());
  ASSERT_NE(keys, nullptr);
  ASSERT_NE(jack_port_register(keys, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0), nullptr);
  ASSERT_EQ(jack_activate(keys), 0);
  storeSettings({{"AB2 MidiPorts", "jack:" + server.name() + ":keys:out\n"}});

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "named" : "remembered");
    ampora_test::ChildProcess program;
    if (run == 0)
      start(program, {"--driver", "JACK", "--device", server.name()});
    else
      start(program);
    ASSERT_TRUE(waitUntil([&] { return portExists(server.name(), "Ampora 6:out_2") || !program.running(); },
                          std::chrono::seconds(30)))
        << program.output();
    ASSERT_TRUE(program.running()) << program.output();
    EXPECT_EQ(portsOf(server.name(), "Ampora 6"), "in_1 in_2 in_3 in_4 midi_in out_1 out_2");
    EXPECT_TRUE(waitUntil([&] { return portsConnected(server.name(), "keys:out", "Ampora 6:midi_in"); },
                          std::chrono::seconds(5)))
        << program.output();
    end(program);
    EXPECT_EQ(storedSetting("AB2 AudioDevice"), "JACK " + server.name());
    EXPECT_EQ(storedSetting("AB2 MidiPorts"), "jack:" + server.name() + ":keys:out\n");
  }
  jack_client_close(keys);
}

// A stored routing naming device input 99 (the device has 4): the program
// says so, plays input 0 on its default, and leaves the stored routing as
// it was.
TEST_F(ProgramTest, AStoredChannelTheDeviceLacksPlaysOnItsDefaultAndStaysStored) {
  ampora_test::JackServer server(serverName("routing"), 48000, 256);
  std::string error;
  ASSERT_TRUE(server.start((root() / "jackd.log").string(), error)) << error;
  const std::string routingName = "AB2 AudioIO [JACK " + server.name() + "]";
  storeSettings({{"AB2 AudioDevice", "JACK " + server.name()}}, {{routingName, "I0 99,I1 1,O0 0,O1 1,"}});
  ampora_test::ChildProcess program;
  start(program);
  ASSERT_TRUE(waitUntil([&] { return portExists(server.name(), "Ampora 6:out_2") || !program.running(); },
                        std::chrono::seconds(30)))
      << program.output();
  EXPECT_NE(program.output().find("\"I0 99\" names a device input that \"JACK " + server.name() + "\" does not have"),
            std::string::npos)
      << program.output();
  EXPECT_TRUE(playsThrough(server.name(), true)) << program.output();
  end(program);
  EXPECT_EQ(storedSetting(routingName, true), "I0 99,I1 1,O0 0,O1 1,");
}

// "--list-devices" prints the devices there are, the JACK server named on
// the command line and ALSA's "null" among them, or says that there is
// none and fails.
TEST_F(ProgramTest, ListDevicesPrintsTheDevicesOrSaysThereIsNoneAndFails) {
  ampora_test::JackServer server(serverName("list"), 48000, 256);
  std::string error;
  ASSERT_TRUE(server.start((root() / "jackd.log").string(), error)) << error;
  const fs::path emptyAlsaConfiguration = root() / "empty-alsa.conf";
  std::ofstream(emptyAlsaConfiguration) << "\n";
  const bool soundCards = fs::exists("/dev/snd/controlC0");
  struct Case {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {{"--driver", "JACK"}, {}, 1, "no audio device found"},
      {{"--driver", "JACK", "--device", server.name()}, {}, 0, "JACK\t" + server.name() + "\n"},
      {{"--driver", "ALSA"}, {}, 0, "ALSA\tnull\n"},
      // Without a sound card, and with an ALSA configuration that has no
      // "null": nothing at all.
      {{},
       {{"ALSA_CONFIG_PATH", emptyAlsaConfiguration.string()}},
       soundCards ? 0 : 1,
       soundCards ? "ALSA\t" : "no audio device found"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& a : c.arguments) trace += a + " ";
    SCOPED_TRACE(trace);
    std::vector<std::string> arguments = {kProgram, "--list-devices"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ampora_test::ChildProcess program;
    ASSERT_TRUE(program.start(arguments, c.environment, (root() / "list.log").string()));
    ASSERT_TRUE(program.wait(std::chrono::seconds(30)));
    EXPECT_EQ(program.exitCode(), c.exitCode) << program.output();
    EXPECT_NE(program.output().find(c.output), std::string::npos) << program.output();
  }
}

}  // namespace
