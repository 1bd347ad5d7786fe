// The ALSA device on ALSA's "null" PCM (every machine has it; it takes and
// gives silence at any rate): configuration, rates and period, and its own
// thread running the host's processing until it is stopped.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "../shell/fake_audio_device.h"
#include "../shell/plugin_test_environment.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "host/standalone/alsa_audio_driver.h"
#include "platform/registry.h"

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
  AlsaAudioDriver driver("Ampora test", {{"Null", "null"}});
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

TEST_F(AlsaDeviceTest, ItsThreadRunsTheHostsProcessingUntilStopped) {
  auto driver = std::make_unique<AlsaAudioDriver>("Ampora test",
                                                  std::vector<std::pair<std::string, std::string>>{{"Null", "null"}});
  std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
  drivers.push_back(std::move(driver));
  VL::AB::StandaloneAudioHost host(std::move(drivers), 4, 2);
  host.setInstrument(new ampora_test::CopyingInstrument(&host));
  ASSERT_TRUE(host.initialise());
  VL::AB::AudioDevice* device = host.findDevice("ALSA", "Null");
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

}  // namespace
