// The ALSA device on ALSA's "null" PCM (every machine has it; it takes and
// gives silence at any rate), which the driver lists as the device "null":
// configuration, rates and period, and its own thread running the host's
// processing until it is stopped; and a card-like PCM of six channels
// behind the plug layer, as a card is behind "plughw"; and, where the
// machine has an ALSA sequencer, MIDI from a port subscribed from outside.

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "../shell/fake_audio_device.h"
#include "../shell/plugin_test_environment.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "host/standalone/alsa_audio_driver.h"
#include "platform/registry.h"
#include "support/scoped_environment.h"

namespace {

using namespace VL::ORA::STANDALONE;

class AlsaDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { VL::GP::registryInit("Ampora 6"); }
  void TearDown() override { VL::GP::registryShutdown(); }
  ampora_test::PluginTestEnvironment environment_;
};

AlsaAudioDevice* nullDevice(AlsaAudioDriver& driver) {
  for (VL::AB::AudioDevice* d : driver.devices()) {
    auto* alsa = static_cast<AlsaAudioDevice*>(d);
    if (alsa->pcmName() == "null") return alsa;
  }
  return nullptr;
}

TEST_F(AlsaDeviceTest, ThePeriodIsTheLatencyAndUnsupportedRatesAreRefused) {
  AlsaAudioDriver driver("Ampora test");
  driver.enumerate();
  AlsaAudioDevice* device = nullDevice(driver);
  ASSERT_NE(device, nullptr);
  std::string driverName;
  driver.name(driverName);
  EXPECT_EQ(driverName, "ALSA");
  int32_t value = 0;
  EXPECT_FALSE(device->sampleRate(value));  // not open
  ASSERT_TRUE(device->open());
  EXPECT_TRUE(device->inputChannelCount(value));
  EXPECT_EQ(value, 2);
  EXPECT_TRUE(device->latency(value));
  EXPECT_EQ(value, AlsaAudioDevice::kDefaultPeriod);
  value = 128;
  EXPECT_TRUE(device->setLatency(value));
  EXPECT_EQ(value, 128);
  EXPECT_EQ(device->maxBlockFrames(), 128);
  std::vector<uint32_t> rates;
  EXPECT_TRUE(device->supportedSampleRates(rates));
  EXPECT_NE(std::find(rates.begin(), rates.end(), 48000u), rates.end());
  EXPECT_TRUE(device->setSampleRate(44100));
  EXPECT_TRUE(device->sampleRate(value));
  EXPECT_EQ(value, 44100);
  // The null PCM takes any rate; one far outside audio rates is refused all
  // the same, and the old one stays.
  EXPECT_FALSE(device->setSampleRate(7));
  EXPECT_TRUE(device->sampleRate(value));
  EXPECT_EQ(value, 44100);
  device->close();
  EXPECT_FALSE(device->isOpen());
}

// The plug layer answers any channel count; the card's own limits are what
// the device offers, every channel of them, to the routing.
TEST_F(AlsaDeviceTest, EveryChannelOfTheCardIsOffered) {
  const auto configuration = environment_.root() / "six.conf";
  std::ofstream(configuration) << "</usr/share/alsa/alsa.conf>\n"
                                  "pcm.ampora_six {\n"
                                  "  type multi\n"
                                  "  slaves.a { pcm \"null\" channels 6 }\n"
                                  "  bindings.0 { slave a channel 0 }\n"
                                  "  bindings.1 { slave a channel 1 }\n"
                                  "  bindings.2 { slave a channel 2 }\n"
                                  "  bindings.3 { slave a channel 3 }\n"
                                  "  bindings.4 { slave a channel 4 }\n"
                                  "  bindings.5 { slave a channel 5 }\n"
                                  "}\n"
                                  // Streamed through the plug layer as a
                                  // card is; ALSA's plug layer crashes when
                                  // linked straight over "multi", so a route
                                  // lies between them.
                                  "pcm.ampora_six_any {\n"
                                  "  type route\n"
                                  "  slave { pcm \"ampora_six\" channels 6 }\n"
                                  "  ttable.0.0 1\n"
                                  "  ttable.1.1 1\n"
                                  "  ttable.2.2 1\n"
                                  "  ttable.3.3 1\n"
                                  "  ttable.4.4 1\n"
                                  "  ttable.5.5 1\n"
                                  "}\n";
  ampora_test::ScopedEnvironment alsa("ALSA_CONFIG_PATH", configuration.string());
  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  drivers.push_back(std::make_unique<AlsaAudioDriver>(
      "Ampora test", std::vector<AlsaPcm>{{"Six", "plug:ampora_six_any", "ampora_six", false}}));
  VL::AB::StandaloneAudioHost host(std::move(drivers), 4, 2);
  host.setInstrument(new ampora_test::CopyingInstrument(&host));
  ASSERT_TRUE(host.initialise());
  VL::AB::AudioDevice* device = host.findDevice("ALSA", "Six");
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(host.selectDevice(device, true));
  int32_t count = 0;
  EXPECT_TRUE(device->inputChannelCount(count));
  EXPECT_EQ(count, 6);
  EXPECT_TRUE(device->outputChannelCount(count));
  EXPECT_EQ(count, 6);
  std::string name;
  EXPECT_TRUE(device->inputChannelName(5, name));
  EXPECT_EQ(name, "Input 6");
  // The side-chain on inputs 5 and 6, the output on outputs 3 and 4.
  EXPECT_TRUE(host.setChannelRoute(2, 4, false));
  EXPECT_TRUE(host.setChannelRoute(3, 5, false));
  EXPECT_TRUE(host.setChannelRoute(0, 2, true));
  EXPECT_TRUE(host.setChannelRoute(1, 3, true));
  EXPECT_EQ(host.inputRouting(), (std::vector<int32_t>{0, 1, 4, 5}));
  EXPECT_EQ(host.outputRouting(), (std::vector<int32_t>{2, 3}));
  const uint64_t processed = host.processedBlocks();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host.processedBlocks() < processed + 10 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(host.processedBlocks(), processed + 10);
}

TEST_F(AlsaDeviceTest, ItsThreadRunsTheHostsProcessingUntilStopped) {
  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  drivers.push_back(std::make_unique<AlsaAudioDriver>("Ampora test"));
  VL::AB::StandaloneAudioHost host(std::move(drivers), 4, 2);
  host.setInstrument(new ampora_test::CopyingInstrument(&host));
  ASSERT_TRUE(host.initialise());
  VL::AB::AudioDevice* device = host.findDevice("ALSA", "null");
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(host.selectDevice(device, true));
  EXPECT_EQ(host.inputRouting(), (std::vector<int32_t>{0, 1, -1, -1}));
  EXPECT_TRUE(device->isRunning());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host.processedBlocks() < 50 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(host.processedBlocks(), 50u);
  host.deviceHandle().stop();
  EXPECT_FALSE(device->isRunning());
  const uint64_t processed = host.processedBlocks();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(host.processedBlocks(), processed);
  // Started again, it runs again.
  EXPECT_TRUE(host.deviceHandle().start());
  const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host.processedBlocks() < processed + 10 && std::chrono::steady_clock::now() < again)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(host.processedBlocks(), processed + 10);
}

// A controller's port subscribed to ours from outside (as aconnect does)
// reaches the host, though it was never switched on in the settings; and
// the sequencer's ports are known by their names.
TEST_F(AlsaDeviceTest, MidiFromAPortSubscribedFromOutsideReachesTheHost) {
  snd_seq_t* keys = nullptr;
  if (snd_seq_open(&keys, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) GTEST_SKIP() << "no ALSA sequencer here";
  snd_seq_set_client_name(keys, "Ampora test keys");
  const int out = snd_seq_create_simple_port(keys, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                             SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  ASSERT_GE(out, 0);
  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  drivers.push_back(std::make_unique<AlsaAudioDriver>("Ampora test seq"));
  VL::AB::StandaloneAudioHost host(std::move(drivers), 4, 2);
  std::vector<VL::AB::MidiPortHandle*> ports;
  host.midiPorts(ports);
  bool listed = false;
  for (VL::AB::MidiPortHandle* p : ports) {
    std::string id;
    p->id(id);
    listed = listed || id == "alsa:Ampora test keys: out";
    EXPECT_FALSE(p->isRunning());
  }
  EXPECT_TRUE(listed);

  // Subscribed from outside: our client by its name, its only port.
  snd_seq_addr_t ours{};
  ASSERT_GE(snd_seq_parse_address(keys, &ours, "Ampora test seq:0"), 0);
  ASSERT_GE(snd_seq_connect_to(keys, out, ours.client, ours.port), 0);
  snd_seq_event_t event;
  snd_seq_ev_clear(&event);
  snd_seq_ev_set_source(&event, out);
  snd_seq_ev_set_subs(&event);
  snd_seq_ev_set_direct(&event);
  snd_seq_ev_set_noteon(&event, 0, 60, 100);
  ASSERT_GE(snd_seq_event_output_direct(keys, &event), 0);
  VL::AB::HostMidiMessage received[8];
  int32_t count = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (count == 0 && std::chrono::steady_clock::now() < end) {
    count = host.midiInput().drain(received, 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(count, 1);
  EXPECT_EQ(received[0].status, 0x90);
  EXPECT_EQ(received[0].data1, 60);
  EXPECT_EQ(received[0].data2, 100);
  snd_seq_close(keys);
}

}  // namespace
