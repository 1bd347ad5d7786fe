// The standalone application on a real JACK server (jackd with its dummy
// backend, under a name of the test's own): the JACK device's facts, its
// process callback without heap use over 10,000 cycles with the product's
// instrument and a populated rack, and the program itself in headless mode
// playing a tone exactly as the VST test host plays it through the same
// rack, and running on when the server goes away.

#include <gtest/gtest.h>

#include <jack/jack.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../shell/ampora_instrument_fixture.h"
#include "../shell/plugin_test_environment.h"
#include "child_process.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "host/standalone/jack_audio_driver.h"
#include "jack_server.h"
#include "platform/registry.h"
#include "support/alloc_counter.h"
#include "support/temp_folder.h"
#include "tools/vst-host/wav_file.h"

namespace {

using namespace VL::ORA::STANDALONE;
namespace fs = std::filesystem;

const std::string kProgram = std::string(AMPORA_BINARY_DIR) + "/standalone/ampora-standalone";
const std::string kModule = std::string(AMPORA_BINARY_DIR) + "/plugin/ampora.so";
const std::string kTestHost = std::string(AMPORA_BINARY_DIR) + "/tools/vst-host/vst-host";

std::string serverName(const char* what) { return std::string("ampora-test-") + what + "-" + std::to_string(getpid()); }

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
  EXPECT_TRUE(device.inputChannelCount(value));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(device.inputChannelName(1, name));
  EXPECT_EQ(name, "system:capture_2");
  EXPECT_TRUE(device.outputChannelName(0, name));
  EXPECT_EQ(name, "system:playback_1");
  device.close();
  EXPECT_FALSE(device.isOpen());

  // A server nobody runs is no device.
  JackAudioDriver none("Ampora none", serverName("absent"));
  EXPECT_FALSE(none.enumerate());
  EXPECT_TRUE(none.devices().empty());
}

// ---------------------------------------------------------------------------
// The program

// Plays a signal into the standalone program's inputs once armed, and
// records its outputs from the moment it is armed, with two clients of
// their own (so the server orders them source, program, sink in one cycle).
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
    jack_set_process_callback(source_, &ToneClients::play, this);
    jack_set_process_callback(sink_, &ToneClients::record, this);
    ok_ = jack_activate(source_) == 0 && jack_activate(sink_) == 0;
  }
  ~ToneClients() {
    for (jack_client_t* c : {source_, sink_})
      if (c != nullptr) jack_client_close(c);
  }
  bool ok() const { return ok_; }

  // Connects the tone to the program's inputs and its outputs to the sink.
  bool connect(const std::string& program) {
    bool ok = true;
    for (int c = 0; c < 2; ++c) {
      ok =
          ok && jack_connect(source_, jack_port_name(out_[c]), (program + ":in_" + std::to_string(c + 1)).c_str()) == 0;
      ok = ok && jack_connect(sink_, (program + ":out_" + std::to_string(c + 1)).c_str(), jack_port_name(in_[c])) == 0;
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

 private:
  static int play(jack_nframes_t frames, void* self) {
    auto* t = static_cast<ToneClients*>(self);
    for (int c = 0; c < 2; ++c) {
      auto* out = static_cast<float*>(jack_port_get_buffer(t->out_[c], frames));
      for (jack_nframes_t i = 0; i < frames; ++i) {
        const size_t k = t->played_ + i;
        out[i] = t->playing_.load() && k < t->tone_[c].size() ? t->tone_[c][k] : 0.0f;
      }
    }
    if (t->playing_.load()) t->played_ += frames;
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
  bool ok_ = false;
  std::atomic<bool> playing_{false};
  std::atomic<bool> recording_{false};
  size_t played_ = 0;
  std::atomic<size_t> recorded_{0};
};

bool portExists(const std::string& server, const std::string& port) {
  jack_status_t status;
  jack_client_t* c =
      jack_client_open("port probe", JackOptions(JackNoStartServer | JackServerName), &status, server.c_str());
  if (c == nullptr) return false;
  const bool found = jack_port_by_name(c, port.c_str()) != nullptr;
  jack_client_close(c);
  return found;
}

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

TEST(StandaloneProgram, PlaysThroughJackAsTheTestHostPlaysAndRunsOnWhenTheServerGoes) {
  ampora_test::TempFolder temp("standalone-jack");
  const fs::path root = temp.path();
  ampora_test::JackServer server(serverName("program"), 48000, 256);
  std::string error;
  ASSERT_TRUE(server.start((root / "jackd.log").string(), error)) << error;

  const std::map<std::string, std::string> environment = {{"JACK_DEFAULT_SERVER", server.name()},
                                                          {"HOME", (root / "home").string()},
                                                          {"XDG_CONFIG_HOME", (root / "config").string()},
                                                          {"XDG_CONFIG_DIRS", (root / "machine").string()},
                                                          {"XDG_DATA_HOME", (root / "data").string()},
                                                          {"XDG_RUNTIME_DIR", (root / "runtime").string()},
                                                          {"QT_QPA_PLATFORM", "offscreen"}};
  for (const char* sub : {"home", "config", "machine", "data", "runtime"}) fs::create_directories(root / sub);
  fs::permissions(root / "runtime", fs::perms::owner_all);

  ampora_test::ChildProcess program;
  ASSERT_TRUE(program.start({kProgram, "--headless", "--driver", "JACK", "--device", server.name()}, environment,
                            (root / "program.log").string()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!portExists(server.name(), "Ampora 6:out_2") && program.running() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(program.running()) << program.output();
  ASSERT_TRUE(portExists(server.name(), "Ampora 6:out_2")) << program.output();

  // Half a second of tone, recorded with a second of room for the delays.
  const size_t toneFrames = 24000;
  const std::vector<std::vector<float>> tone = makeTone(toneFrames);
  ToneClients clients(server.name(), tone, toneFrames + 48000);
  ASSERT_TRUE(clients.ok());
  ASSERT_TRUE(clients.connect("Ampora 6"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program's rack has faded in
  clients.freewheel(true);
  clients.arm();
  const auto recordEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!clients.finished() && std::chrono::steady_clock::now() < recordEnd)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  clients.freewheel(false);
  ASSERT_TRUE(clients.finished());

  // The same tone through the module in the VST test host, after a second
  // of silence (in whole 256-frame blocks, so the blocks line up).
  const size_t lead = 187 * 256;
  vsthost::WavAudio input;
  input.sampleRate = 48000;
  input.resize(2, lead + toneFrames + 48000);
  for (int c = 0; c < 2; ++c) std::copy(tone[c].begin(), tone[c].end(), input.channels[c].begin() + long(lead));
  ASSERT_TRUE(vsthost::writeWavFile((root / "in.wav").string(), input, error)) << error;
  ampora_test::ChildProcess testHost;
  ASSERT_TRUE(testHost.start({kTestHost, kModule, "--in", (root / "in.wav").string(), "--out",
                              (root / "out.wav").string(), "--block", "256", "--format", "float", "--quiet"},
                             environment, (root / "vst-host.log").string()));
  ASSERT_TRUE(testHost.wait(std::chrono::seconds(120)));
  ASSERT_EQ(testHost.exitCode(), 0) << testHost.output();
  vsthost::WavAudio reference;
  ASSERT_TRUE(vsthost::readWavFile((root / "out.wav").string(), reference, error)) << error;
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
  const auto lostEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (program.output().find("has stopped") == std::string::npos && std::chrono::steady_clock::now() < lostEnd)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(program.running()) << program.output();
  EXPECT_NE(program.output().find("has stopped"), std::string::npos) << program.output();
  program.signal(SIGTERM);
  ASSERT_TRUE(program.wait(std::chrono::seconds(30))) << program.output();
  EXPECT_EQ(program.exitCode(), 0) << program.output();
}

TEST(StandaloneProgram, WithoutAnAudioDeviceItSaysSoAndRuns) {
  ampora_test::TempFolder temp("standalone-none");
  const fs::path root = temp.path();
  for (const char* sub : {"home", "config", "machine", "data", "runtime"}) fs::create_directories(root / sub);
  fs::permissions(root / "runtime", fs::perms::owner_all);
  const std::map<std::string, std::string> environment = {{"JACK_DEFAULT_SERVER", serverName("nobody")},
                                                          {"HOME", (root / "home").string()},
                                                          {"XDG_CONFIG_HOME", (root / "config").string()},
                                                          {"XDG_CONFIG_DIRS", (root / "machine").string()},
                                                          {"XDG_DATA_HOME", (root / "data").string()},
                                                          {"XDG_RUNTIME_DIR", (root / "runtime").string()},
                                                          {"QT_QPA_PLATFORM", "offscreen"}};
  ampora_test::ChildProcess program;
  ASSERT_TRUE(
      program.start({kProgram, "--headless", "--driver", "JACK"}, environment, (root / "program.log").string()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (program.output().find("running without audio") == std::string::npos && program.running() &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(program.running()) << program.output();
  EXPECT_NE(program.output().find("running without audio"), std::string::npos) << program.output();
  program.signal(SIGTERM);
  ASSERT_TRUE(program.wait(std::chrono::seconds(30)));
  EXPECT_EQ(program.exitCode(), 0) << program.output();
}

}  // namespace
