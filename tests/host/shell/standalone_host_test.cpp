// The standalone audio host on fake devices: the device handle's defaults
// and its writer preference, device selection, the routing tables and their
// invariant, sample rates, the stored routing in all its forms (and bad
// stored routing), the driver callbacks' answers and time windows, device
// buffers through the routing, a device that goes away and the wait for a
// device that is not there, and the MIDI ports chosen across starts.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <xmmintrin.h>

#include "fake_audio_device.h"
#include "host/shell/standalone/driver_callbacks.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "platform/debug_log.h"
#include "platform/registry.h"
#include "platform/registry_key.h"
#include "platform/stream.h"
#include "plugin_test_environment.h"
#include "support/alloc_counter.h"

namespace {

using namespace VL::AB;
using ampora_test::CopyingInstrument;
using ampora_test::FakeAudioDevice;
using ampora_test::FakeAudioDriver;
using ampora_test::FakeDeviceConfig;

using Routes = std::vector<int32_t>;

// Whether an internal input channel is marked disconnected in the
// interface's channel groups (group 0 the main pair, 1 the side-chain).
bool disconnected(StandaloneAudioHost& host, uint32_t group, uint32_t channel) {
  const AudioBlock& block = host.ownInputs()[group];
  return block.allSilent || block.isChannelSilent(channel);
}

// Records the event ids the host relays.
class Listener : public VL::UIA::EventTarget {
 public:
  bool handleEvent(int id, void*, int) override {
    ids.push_back(id);
    return true;
  }
  int count(int id) const { return int(std::count(ids.begin(), ids.end(), id)); }
  std::vector<int> ids;
};

// The lines the host writes to the log while it lives.
class LogLines {
 public:
  LogLines() {
    VL::GP::setDebugOutputFunction([this](const std::string& line) { text += line; });
  }
  ~LogLines() { VL::GP::setDebugOutputFunction(nullptr); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  std::string text;
};

// A host with one fake driver "Fake" and its devices "Two" (2 in, 2 out),
// "One" (1 in, 2 out), "Four" (4 in, 4 out, 44.1 and 48 kHz), "Broken"
// (does not open), "Later" (listed, not there until the test says); the
// copying instrument, initialised; the settings store in a private folder.
class StandaloneHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VL::GP::registryInit("Ampora 6");
    setStandaloneRegistrySubKey("Ampora 6\\Standalone");
    std::vector<FakeDeviceConfig> configs = {{"Two", 2, 2, {44100, 48000, 500}, 48000, 256, true},
                                             {"One", 1, 2, {48000}, 48000, 128, true},
                                             {"Four", 4, 4, {44100, 48000}, 48000, 256, true},
                                             {"Broken", 2, 2, {48000}, 48000, 256, false},
                                             {"Later", 2, 2, {44100, 48000}, 48000, 256, true, false}};
    auto driver = std::make_unique<FakeAudioDriver>("Fake", configs);
    driver_ = driver.get();
    std::vector<std::unique_ptr<AudioDriver>> drivers;
    drivers.push_back(std::move(driver));
    host_ = std::make_unique<StandaloneAudioHost>(std::move(drivers), 4, 2);
    host_->setInstrument(new CopyingInstrument(host_.get()));
    ASSERT_TRUE(host_->initialise());
    host_->addListener(&listener_);
  }
  void TearDown() override {
    host_->removeListener(&listener_);
    host_.reset();
    setStandaloneRegistrySubKey("");
    VL::GP::registryShutdown();
  }

  FakeAudioDevice& device(const std::string& name) {
    for (size_t i = 0; i < 5; ++i)
      if (driver_->device(i).c.name == name) return driver_->device(i);
    throw std::runtime_error("no such device");
  }
  void storeRoutingText(const std::string& deviceName, const std::string& text) {
    VL::GP::RegistryKey key;
    ASSERT_TRUE(key.open("Software\\Velorine\\Ampora 6\\Standalone",
                         VL::GP::RegistryKey::Write | VL::GP::RegistryKey::Create | VL::GP::RegistryKey::User));
    ASSERT_TRUE(key.writeString("AB2 AudioIO [Fake " + deviceName + "]", text));
  }
  std::string storedRoutingText(const std::string& deviceName) {
    VL::GP::RegistryKey key;
    if (!key.open("Software\\Velorine\\Ampora 6\\Standalone", VL::GP::RegistryKey::Read | VL::GP::RegistryKey::User))
      return "<no key>";
    std::string text;
    return key.readString("AB2 AudioIO [Fake " + deviceName + "]", text) ? text : "<absent>";
  }

  ampora_test::PluginTestEnvironment environment_;
  FakeAudioDriver* driver_ = nullptr;
  std::unique_ptr<StandaloneAudioHost> host_;
  Listener listener_;
};

// ---------------------------------------------------------------------------
// The device handle

TEST(AudioDeviceHandle, WithoutADeviceEveryQueryAnswersItsDefault) {
  ReaderWriterMutex mutex;
  AudioDeviceHandle handle(mutex);
  int32_t value = 7;
  std::string text = "x";
  std::vector<uint32_t> rates = {1, 2};
  EXPECT_FALSE(handle.sampleRate(value));
  EXPECT_EQ(value, 48000);
  EXPECT_FALSE(handle.inputChannelCount(value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(handle.outputChannelCount(value));
  EXPECT_EQ(value, 0);
  value = 9;
  EXPECT_FALSE(handle.latency(value));
  EXPECT_EQ(value, 0);
  value = 512;
  EXPECT_FALSE(handle.setLatency(value));
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(handle.inputChannelName(0, text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(handle.supportedSampleRates(rates));
  EXPECT_TRUE(rates.empty());
  EXPECT_FALSE(handle.isOpen());
  EXPECT_FALSE(handle.isRunning());
  EXPECT_FALSE(handle.isOpenAndStopped());
  EXPECT_FALSE(handle.hasControlPanel());
  EXPECT_FALSE(handle.openControlPanel());
  EXPECT_FALSE(handle.start());
  handle.stop();  // does nothing
}

TEST(AudioDeviceHandle, QueriesAnswerTheirDefaultsAtOnceWhileADeviceChangeWaits) {
  FakeAudioDriver driver("Fake", {{"A", 2, 2, {48000}, 44100, 256, true}, {"B", 2, 2, {48000}, 44100, 256, true}});
  ReaderWriterMutex mutex;
  AudioDeviceHandle handle(mutex);
  FakeAudioDevice& a = driver.device(0);
  a.open();
  handle.assignDevice(&a);
  // start() holds a shared entry for the whole device call.
  a.hold();
  auto starting = std::async(std::launch::async, [&] { return handle.start(); });
  a.waitInStart();
  auto changing = std::async(std::launch::async, [&] { handle.assignDevice(&driver.device(1)); });
  while (!mutex.writerPresent()) std::this_thread::yield();

  const auto before = std::chrono::steady_clock::now();
  int32_t rate = 0;
  EXPECT_FALSE(handle.sampleRate(rate));
  EXPECT_EQ(rate, 48000);  // the device itself runs at 44,100
  EXPECT_FALSE(handle.isOpen());
  EXPECT_FALSE(handle.isRunning());
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
  EXPECT_EQ(handle.device(), &a);  // the old pointer is still in place

  a.release();
  EXPECT_TRUE(starting.get());
  changing.get();
  EXPECT_EQ(handle.device(), &driver.device(1));
}

TEST(AudioDeviceHandle, AssigningNoDeviceKeepsTheNamesOfThePreviousOne) {
  FakeAudioDriver driver("Fake", {{"Interface", 2, 2, {48000}, 48000, 256, true}});
  ReaderWriterMutex mutex;
  AudioDeviceHandle handle(mutex);
  handle.assignDevice(&driver.device(0));
  handle.assignDevice(nullptr);
  EXPECT_EQ(handle.device(), nullptr);
  EXPECT_EQ(handle.deviceName(), "Interface");
  EXPECT_EQ(handle.driverName(), "Fake");
}

// ---------------------------------------------------------------------------
// Selection and routing

TEST_F(StandaloneHostTest, ADeviceInputTakenByAnotherInternalInputIsTakenFromIt) {
  FakeAudioDevice& four = device("Four");
  ASSERT_TRUE(host_->selectDevice(&four, true));
  EXPECT_EQ(host_->inputRouting(), (Routes{0, 1, 2, 3}));
  ASSERT_TRUE(host_->setChannelRoute(3, 1, false));
  EXPECT_EQ(host_->inputRouting(), (Routes{0, -1, 2, 1}));
  ASSERT_TRUE(host_->setChannelRoute(0, 1, false));
  EXPECT_EQ(host_->inputRouting(), (Routes{1, -1, 2, -1}));
  // Internal input 3 is the side-chain's right channel: marked disconnected.
  EXPECT_TRUE(disconnected(*host_, 1, 1));
  EXPECT_FALSE(disconnected(*host_, 1, 0));
  EXPECT_EQ(four.activeInputs, (std::set<uint32_t>{1, 2}));

  // Routing to nothing switches the old device channel off and marks the
  // internal channel disconnected.
  ASSERT_TRUE(host_->setChannelRoute(2, -1, false));
  EXPECT_EQ(host_->inputRouting(), (Routes{1, -1, -1, -1}));
  EXPECT_EQ(four.activeInputs, (std::set<uint32_t>{1}));
  EXPECT_TRUE(disconnected(*host_, 1, 0));
}

TEST_F(StandaloneHostTest, RouteRequestsOutsideTheTablesAreRefusedOrDisconnected) {
  ASSERT_TRUE(host_->selectDevice(&device("Two"), false));
  EXPECT_FALSE(host_->setChannelRoute(4, 0, false));  // no internal input 4
  EXPECT_FALSE(host_->setChannelRoute(2, 0, true));   // no internal output 2
  EXPECT_EQ(host_->inputRouting(), (Routes{0, 1, -1, -1}));
  EXPECT_TRUE(host_->setChannelRoute(0, 7, false));  // no device input 7
  EXPECT_TRUE(host_->setChannelRoute(1, -5, false));
  EXPECT_EQ(host_->inputRouting(), (Routes{-1, -1, -1, -1}));
}

TEST_F(StandaloneHostTest, AOneInputDeviceGetsTheDefaultRouting) {
  ASSERT_TRUE(host_->selectDevice(&device("One"), true));
  EXPECT_EQ(host_->inputRouting(), (Routes{0, -1, -1, -1}));
  EXPECT_EQ(host_->outputRouting(), (Routes{0, 1}));
}

TEST_F(StandaloneHostTest, ReselectingTheCurrentDeviceStoresAndReloadsItsRouting) {
  FakeAudioDevice& four = device("Four");
  ASSERT_TRUE(host_->selectDevice(&four, true));
  host_->setChannelRoute(0, 2, false);
  host_->setChannelRoute(1, 3, false);
  host_->setChannelRoute(1, 0, true);
  const int opens = four.opens;
  ASSERT_TRUE(host_->selectDevice(&four, true));
  EXPECT_EQ(four.opens, opens + 1);  // closed and opened again
  EXPECT_TRUE(four.isRunning());
  EXPECT_EQ(host_->inputRouting(), (Routes{2, 3, -1, -1}));
  EXPECT_EQ(host_->outputRouting(), (Routes{-1, 0}));
  EXPECT_EQ(storedRoutingText("Four"), "I0 2,I1 3,O1 0,");
}

TEST_F(StandaloneHostTest, ARefusedSampleRateRestoresTheOldRateAndRestartsTheDevice) {
  FakeAudioDevice& two = device("Two");
  ASSERT_TRUE(host_->selectDevice(&two, true));
  EXPECT_EQ(host_->hostRate(), 48000u);
  const int starts = two.starts;
  EXPECT_FALSE(host_->setSampleRate(96000));
  EXPECT_EQ(host_->hostRate(), 48000u);
  EXPECT_EQ(two.rate, 48000u);
  EXPECT_TRUE(two.isRunning());
  EXPECT_EQ(two.starts, starts + 1);
  EXPECT_TRUE(host_->isProcessingEnabled());

  // The device would take 500 Hz; the interface cannot run at it, so it is
  // neither offered nor applied.
  std::vector<uint32_t> usable;
  host_->supportedSampleRates(usable);
  EXPECT_EQ(usable, (std::vector<uint32_t>{44100, 48000}));
  EXPECT_FALSE(host_->setSampleRate(500));
  EXPECT_EQ(two.rate, 48000u);
  EXPECT_EQ(host_->hostRate(), 48000u);
  EXPECT_TRUE(host_->isProcessingEnabled());
  EXPECT_TRUE(two.isRunning());

  EXPECT_TRUE(host_->setSampleRate(44100));
  EXPECT_EQ(host_->hostRate(), 44100u);
  EXPECT_EQ(two.rate, 44100u);
}

TEST_F(StandaloneHostTest, AnUnknownDeviceChangesNothingAndOneThatDoesNotOpenLeavesNone) {
  ASSERT_TRUE(host_->selectDevice(&device("Two"), true));
  FakeDeviceConfig stray;
  FakeAudioDriver other("Other", {stray});
  EXPECT_FALSE(host_->selectDevice(&other.device(0), true));
  EXPECT_FALSE(host_->selectDevice(nullptr, true));
  EXPECT_EQ(host_->deviceHandle().device(), &device("Two"));

  listener_.ids.clear();
  EXPECT_FALSE(host_->selectDevice(&device("Broken"), true));
  EXPECT_EQ(host_->deviceHandle().device(), nullptr);
  EXPECT_FALSE(device("Two").isOpen());
  EXPECT_EQ(host_->inputRouting(), (Routes{-1, -1, -1, -1}));
  EXPECT_EQ(host_->outputRouting(), (Routes{-1, -1}));
  EXPECT_EQ(listener_.count(StandaloneAudioHost::kEventDeviceChanged), 0);
  // The host goes on without a device.
  EXPECT_FALSE(host_->isProcessing());
  EXPECT_EQ(host_->deviceHandle().deviceName(), "Broken");
}

TEST_F(StandaloneHostTest, StartUpPicksTheStoredDeviceWithItsRateElseTheFirstThatOpens) {
  // Nothing stored: the first device of the list.
  ASSERT_TRUE(host_->selectInitialDevice(true));
  EXPECT_EQ(host_->currentDeviceKey(), "Fake Two");
  EXPECT_TRUE(device("Two").isRunning());

  ASSERT_TRUE(host_->selectDevice(&device("Four"), true));
  ASSERT_TRUE(host_->setSampleRate(44100));
  host_->storeSettings();
  ASSERT_TRUE(host_->selectDevice(&device("Two"), false));
  EXPECT_TRUE(host_->selectInitialDevice(true));
  EXPECT_EQ(host_->currentDeviceKey(), "Fake Four");
  EXPECT_EQ(device("Four").rate, 44100u);
  EXPECT_EQ(host_->hostRate(), 44100u);
}

// The device stored (or named, or lost) is the one the host waits for: it
// takes no other in its place, looks once a second, and plays on it with
// its stored configuration when it comes.
TEST_F(StandaloneHostTest, WithoutItsDeviceTheHostLooksForItOnceASecondAndPlaysWhenItComes) {
  FakeAudioDevice& later = device("Later");
  VL::GP::registryWriteString(StandaloneAudioHost::kDeviceValueName, "Fake Later", VL::GP::RegistryView::User);
  VL::GP::registryWriteInt(StandaloneAudioHost::kSampleRateValueName, 44100, VL::GP::RegistryView::User);
  EXPECT_FALSE(host_->selectInitialDevice(true));
  EXPECT_EQ(host_->deviceHandle().device(), nullptr);
  EXPECT_EQ(host_->wantedDeviceKey(), "Fake Later");
  EXPECT_FALSE(device("Two").isOpen());

  const int looks = driver_->looks;
  for (int i = 0; i < 5; ++i) host_->idle();  // 40 ms ticks: one look a second
  EXPECT_EQ(driver_->looks, looks + 1);
  EXPECT_EQ(later.opens, 0);  // not there: not even tried

  later.c.present = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host_->deviceHandle().device() == nullptr && std::chrono::steady_clock::now() < end) {
    host_->idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  EXPECT_EQ(host_->currentDeviceKey(), "Fake Later");
  EXPECT_TRUE(later.isRunning());
  EXPECT_EQ(later.rate, 44100u);
  EXPECT_EQ(host_->inputRouting(), (Routes{0, 1, -1, -1}));

  // It goes away: let go, and back as soon as it is there again.
  later.postEvents(kDeviceLost);
  later.c.present = false;
  host_->idle();
  EXPECT_EQ(host_->deviceHandle().device(), nullptr);
  EXPECT_EQ(host_->wantedDeviceKey(), "Fake Later");
  later.c.present = true;
  host_->idle();
  EXPECT_EQ(host_->currentDeviceKey(), "Fake Later");
  EXPECT_TRUE(later.isRunning());

  // Remembered with no device too: a device waited for stays the stored one.
  host_->selectDevice(&device("Broken"), true);
  EXPECT_EQ(host_->deviceHandle().device(), nullptr);
  host_->setWantedDevice("Fake", "Gone");
  host_->storeSettings();
  std::string stored;
  VL::GP::registryReadString(StandaloneAudioHost::kDeviceValueName, "", stored, VL::GP::RegistryView::User);
  EXPECT_EQ(stored, "Fake Gone");
}

// With nothing stored and nothing there to open, any device that comes is
// taken; a silent one is never taken by the host's own choice.
TEST(StandaloneHostStart, WithNothingStoredTheFirstDeviceThatComesPlays) {
  ampora_test::PluginTestEnvironment environment;
  VL::GP::registryInit("Ampora 6");
  {
    auto driver = std::make_unique<FakeAudioDriver>(
        "Fake", std::vector<FakeDeviceConfig>{{"Card", 2, 2, {48000}, 48000, 256, true, false}});
    FakeAudioDriver& fake = *driver;
    std::vector<std::unique_ptr<AudioDriver>> drivers;
    drivers.push_back(std::move(driver));
    StandaloneAudioHost host(std::move(drivers), 4, 2);
    host.setInstrument(new CopyingInstrument(&host));
    ASSERT_TRUE(host.initialise());
    EXPECT_FALSE(host.selectInitialDevice(true));
    EXPECT_EQ(host.wantedDeviceKey(), "");
    fake.device(0).c.present = true;
    EXPECT_TRUE(host.lookForWantedDevice(true));
    EXPECT_EQ(host.currentDeviceKey(), "Fake Card");
  }
  VL::GP::registryShutdown();
}

// ---------------------------------------------------------------------------
// Stored routing

struct RoutingTextCase {
  const char* text;
  bool result;
  Routes inputs;
  Routes outputs;
};

TEST_F(StandaloneHostTest, RoutingTextsAreReadEntryByEntryAndMalformedOnesFail) {
  ASSERT_TRUE(host_->selectDevice(&device("Four"), false));
  const RoutingTextCase cases[] = {
      {"none", true, {-1, -1, -1, -1}, {-1, -1}},
      {"", false, {-1, -1, -1, -1}, {-1, -1}},
      {"I0 3,X9 9,,O1 0", true, {3, -1, -1, -1}, {-1, 0}},
      {"I0 0,I1 1,O0 0,O1 1,", true, {0, 1, -1, -1}, {0, 1}},
      // The entry without a blank ends the parse; what came before stays.
      {"I0 1,I2x 3,O0 1", false, {1, -1, -1, -1}, {-1, -1}},
      {"O0", false, {-1, -1, -1, -1}, {-1, -1}},
      // No digits: internal 0 or device channel 0.
      {"I 2,O1 ", true, {2, -1, -1, -1}, {-1, 0}},
      // A device channel the device lacks is refused and its internal
      // channel takes its default route; digits that run on for ever
      // neither overflow nor connect anything; internal channels that do
      // not exist are skipped.
      {"I0 99,I1 99999999999999999999,I99999999999 1,I7 1", true, {0, 1, -1, -1}, {-1, -1}},
      // The default route is taken only when no other entry has it.
      {"I1 0,I0 99,O1 7", true, {-1, 0, -1, -1}, {-1, 1}},
      {"I0 99,I0 2", true, {2, -1, -1, -1}, {-1, -1}},
      // A device channel is used once per direction: the later entry wins.
      {"O0 1,O1 1", true, {-1, -1, -1, -1}, {-1, 1}},
      {"I0 2junk", true, {2, -1, -1, -1}, {-1, -1}},
  };
  for (const RoutingTextCase& c : cases) {
    SCOPED_TRACE(c.text);
    host_->setDefaultRouting();
    EXPECT_EQ(host_->parseRoutingText(c.text), c.result);
    EXPECT_EQ(host_->inputRouting(), c.inputs);
    EXPECT_EQ(host_->outputRouting(), c.outputs);
    EXPECT_EQ(host_->keepsStoredRouting(), std::string(c.text).find("99") != std::string::npos ||
                                               std::string(c.text).find("O1 7") != std::string::npos);
  }
}

TEST_F(StandaloneHostTest, RoutingIsStoredInTheNewestFormAndReadFromEveryOlderOne) {
  FakeAudioDevice& four = device("Four");
  // A device never seen: channel i on device channel i.
  ASSERT_TRUE(host_->selectDevice(&four, false));
  EXPECT_EQ(host_->inputRouting(), (Routes{0, 1, 2, 3}));

  // Nothing connected is stored as "none" and read back as such.
  for (uint32_t i = 0; i < 4; ++i) host_->setChannelRoute(i, -1, false);
  for (uint32_t i = 0; i < 2; ++i) host_->setChannelRoute(i, -1, true);
  ASSERT_TRUE(host_->saveRoutingValue());
  EXPECT_EQ(storedRoutingText("Four"), "none");
  host_->setDefaultRouting();
  ASSERT_TRUE(host_->loadRouting());
  EXPECT_EQ(host_->inputRouting(), (Routes{-1, -1, -1, -1}));

  // Without the application's sub-key the middle form is used.
  setStandaloneRegistrySubKey("");
  host_->setDefaultRouting();
  host_->setChannelRoute(0, 3, false);
  EXPECT_FALSE(host_->saveRoutingValue());
  EXPECT_TRUE(host_->saveDeviceRouting());
  int32_t stored = -1;
  EXPECT_TRUE(VL::GP::registryReadInt("AB2 InputChannel Fake Four 0", -1, stored, VL::GP::RegistryView::User));
  EXPECT_EQ(stored, 3);
  EXPECT_FALSE(VL::GP::registryReadInt("AB2 InputChannel Fake Four 3", -1, stored, VL::GP::RegistryView::User));
  host_->setDefaultRouting();
  ASSERT_TRUE(host_->loadRouting());
  EXPECT_EQ(host_->inputRouting(), (Routes{3, 1, 2, -1}));

  // A legacy value (no device key) is read once, used and deleted.
  VL::GP::registryWriteInt("AB2 InputChannel 2", 0, VL::GP::RegistryView::User);
  host_->setDefaultRouting();
  ASSERT_TRUE(host_->loadRouting());
  EXPECT_EQ(host_->inputRouting()[2], 0);
  EXPECT_FALSE(VL::GP::registryReadInt("AB2 InputChannel 2", -1, stored, VL::GP::RegistryView::User));
}

TEST_F(StandaloneHostTest, StoredChannelsAreRangeCheckedAndBadTextFallsBackToTheNextSource) {
  FakeAudioDevice& two = device("Two");
  ASSERT_TRUE(host_->selectDevice(&two, false));
  // The newest form is malformed; the middle form names channels the
  // device does not have.
  VL::GP::RegistryKey key;
  ASSERT_TRUE(key.open("Software\\Velorine\\Ampora 6\\Standalone",
                       VL::GP::RegistryKey::Write | VL::GP::RegistryKey::Create | VL::GP::RegistryKey::User));
  ASSERT_TRUE(key.writeString("AB2 AudioIO [Fake Two]", "I0 1,I1-0"));
  key.close();
  VL::GP::registryWriteInt("AB2 InputChannel Fake Two 0", 1, VL::GP::RegistryView::User);
  VL::GP::registryWriteInt("AB2 InputChannel Fake Two 1", 40000, VL::GP::RegistryView::User);
  VL::GP::registryWriteInt("AB2 OutputChannel Fake Two 0", -7, VL::GP::RegistryView::User);
  VL::GP::registryWriteString("AB2 OutputChannel Fake Two 1", "1", VL::GP::RegistryView::User);
  host_->setDefaultRouting();
  EXPECT_TRUE(host_->loadRouting());
  // Input 1's default device input is input 0's; output 0 takes its own.
  EXPECT_EQ(host_->inputRouting(), (Routes{1, -1, -1, -1}));
  EXPECT_EQ(host_->outputRouting(), (Routes{0, -1}));
  EXPECT_TRUE(host_->keepsStoredRouting());
}

// A stored routing that names a channel the device lacks (it may have it
// another time: another mode of the card, more ports) plays the channel on
// its default route, says so, and stays stored as it was until the routing
// is changed.
TEST_F(StandaloneHostTest, AStoredChannelTheDeviceLacksIsRefusedAndTheStoredRoutingIsKept) {
  LogLines log;
  storeRoutingText("Two", "I0 99,I1 1,O0 0,O1 1,");
  FakeAudioDevice& two = device("Two");
  ASSERT_TRUE(host_->selectDevice(&two, true));
  EXPECT_EQ(host_->inputRouting(), (Routes{0, 1, -1, -1}));
  EXPECT_EQ(host_->outputRouting(), (Routes{0, 1}));
  EXPECT_NE(log.text.find("\"I0 99\" names a device input that \"Fake Two\" does not have"), std::string::npos)
      << log.text;
  // Stored, selected away, lost: the stored text stays.
  host_->storeSettings();
  EXPECT_EQ(storedRoutingText("Two"), "I0 99,I1 1,O0 0,O1 1,");
  ASSERT_TRUE(host_->selectDevice(&device("Four"), true));
  EXPECT_EQ(storedRoutingText("Two"), "I0 99,I1 1,O0 0,O1 1,");
  ASSERT_TRUE(host_->selectDevice(&two, true));
  two.postEvents(kDeviceLost);
  host_->idle();
  EXPECT_EQ(storedRoutingText("Two"), "I0 99,I1 1,O0 0,O1 1,");

  // A change of the routing is the device's routing from then on.
  ASSERT_TRUE(host_->selectDevice(&two, true));
  ASSERT_TRUE(host_->setChannelRoute(1, -1, false));
  host_->storeSettings();
  EXPECT_EQ(storedRoutingText("Two"), "I0 0,O0 0,O1 1,");
}

// Writes a user configuration file: the three texts as UTF-16 strings.
void writeConfigFile(const std::filesystem::path& path, const std::vector<std::string>& texts, size_t cutBytes = 0) {
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 256);
  for (const std::string& t : texts) stream.writeWideString(t);
  std::vector<uint8_t> bytes = stream.writtenBytes();
  bytes.resize(bytes.size() - std::min(cutBytes, bytes.size()));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(StandaloneHostTest, AUserConfigurationFileAppliesOnlyToItsDeviceAndABadOneLeavesTheDefaults) {
  FakeAudioDevice& four = device("Four");
  ASSERT_TRUE(host_->selectDevice(&four, false));
  setStandaloneRegistrySubKey("");  // no newest form to fall back on
  const std::filesystem::path folder = environment_.root() / "files";
  std::filesystem::create_directories(folder);
  struct FileCase {
    const char* name;
    std::vector<std::string> texts;
    size_t cut;
    bool loads;
    Routes inputs;
  };
  const FileCase cases[] = {
      {"ours", {"Fake", "Four", "I0 3,I1 2,O0 1,O1 0"}, 0, true, {3, 2, -1, -1}},
      {"other device", {"Fake", "Two", "I0 1"}, 0, false, {0, 1, 2, 3}},
      {"no driver", {"", "Four", "I0 1"}, 0, false, {0, 1, 2, 3}},
      {"cut short", {"Fake", "Four", "I0 3,I1 2"}, 5, false, {0, 1, 2, 3}},
      {"malformed", {"Fake", "Four", "I0x 3"}, 0, false, {0, 1, 2, 3}},
      {"missing", {}, 0, false, {0, 1, 2, 3}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = folder / c.name;
    if (!c.texts.empty()) writeConfigFile(file, c.texts, c.cut);
    host_->setDefaultRouting();
    EXPECT_EQ(host_->loadRoutingFile(file.string()), c.loads);
    std::string stored;
    VL::GP::registryReadString(StandaloneAudioHost::kUserConfigFileValueName, "", stored, VL::GP::RegistryView::User);
    EXPECT_EQ(stored, c.loads ? file.string() : std::string());
    // Loading as the host does: a file that fails leaves the stored forms
    // (here none: channel i on device channel i).
    VL::GP::registryWriteString(StandaloneAudioHost::kUserConfigFileValueName, file.string(),
                                VL::GP::RegistryView::User);
    host_->setChannelRoute(0, -1, false);
    EXPECT_TRUE(host_->loadRouting());
    EXPECT_EQ(host_->inputRouting(), c.inputs);
  }
}

// ---------------------------------------------------------------------------
// Driver callbacks

TEST(DriverCallbacks, DriverMessagesAreAnsweredAndRecorded) {
  FakeAudioDriver driver("Fake", {FakeDeviceConfig{}});
  FakeAudioDevice& device = driver.device(0);
  DriverCallbacks callbacks(device);
  struct Case {
    int32_t selector;
    int32_t value;
    int32_t answer;
    uint32_t events;
  };
  const Case cases[] = {
      {kDriverSelectorSupported, kDriverSupportsTimeCode, 1, 0},
      {kDriverSelectorSupported, kDriverOverload, 1, 0},
      {kDriverSelectorSupported, kDriverMmcCommand, 0, 0},
      {kDriverSelectorSupported, kDriverSupportsInputGain, 0, 0},
      {kDriverSupportsTimeCode, 0, 0, 0},
      {kDriverEngineVersion, 0, 2, 0},
      {kDriverResetRequest, 0, 1, kDeviceResetRequest},
      {kDriverBufferSizeChange, 0, 1, kDeviceBufferSizeChanged},
      {kDriverResyncRequest, 0, 1, 0},
      {kDriverLatenciesChanged, 0, 1, kDeviceLatenciesChanged},
      {kDriverSupportsTimeInfo, 0, 1, 0},
      {kDriverSupportsInputMonitor, 0, 1, 0},
      {kDriverSupportsOutputMeter, 0, 0, 0},
      {kDriverOverload, 0, 1, kDeviceXrun},
      {99, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    EXPECT_EQ(callbacks.message(c.selector, c.value), c.answer);
    EXPECT_EQ(device.takeEvents(), c.events);
  }
  EXPECT_EQ(device.xrunCount(), 1u);

  // While notifications are suppressed a reset request is answered but not
  // passed on, and neither is a sample-rate change.
  device.setNotificationsSuppressed(true);
  EXPECT_EQ(callbacks.message(kDriverResetRequest, 0), 1);
  callbacks.sampleRateDidChange(96000.0);
  EXPECT_EQ(device.takeEvents(), 0u);
  device.setNotificationsSuppressed(false);
  callbacks.sampleRateDidChange(96000.7);
  EXPECT_EQ(device.takeEvents(), uint32_t(kDeviceSampleRateChanged));
  EXPECT_EQ(device.sampleRateChangedTo(), 96000);
}

TEST(DriverCallbacks, ABufferSwitchProcessesOnceWithATimeWindowAroundNow) {
  EXPECT_EQ(DriverCallbacks::bufferMicroseconds(256, 48000.0), 5333);
  // A driver that reports no rate: 44,100 Hz.
  EXPECT_EQ(DriverCallbacks::bufferMicroseconds(256, 0.0), 5804);
  EXPECT_EQ(DriverCallbacks::bufferMicroseconds(256, 48000.9), 5333);

  FakeAudioDriver driver("Fake", {FakeDeviceConfig{}});
  DriverCallbacks callbacks(driver.device(0));
  int calls = 0;
  int64_t start = 0, end = 0;
  bool audioThread = false;
  auto process = [&](int64_t s, int64_t e) {
    ++calls;
    start = s;
    end = e;
    audioThread = inAudioContext();
  };
  // Stopped: only acknowledged.
  EXPECT_FALSE(callbacks.bufferSwitch(256, 48000.0, process));
  callbacks.setRunning(true);
  {
    // A configuration step holds the callback mutex: skipped, not waited.
    std::lock_guard<std::mutex> held(callbacks.callbackMutex());
    auto other = std::async(std::launch::async, [&] { return callbacks.bufferSwitch(256, 48000.0, process); });
    EXPECT_FALSE(other.get());
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(callbacks.skippedBuffers(), 2u);
  EXPECT_TRUE(callbacks.bufferSwitch(256, 48000.0, process));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(end - start, 2 * 5333);
  EXPECT_TRUE(audioThread);
  EXPECT_FALSE(inAudioContext());
}

// The drivers' buffer switch is an audio entry: the device's processing
// runs with denormals flushed, and the driver's thread gets its own mode
// back.
TEST(DriverCallbacks, ABufferSwitchProcessesWithDenormalsFlushed) {
  constexpr uint32_t kFlushBits = 0x8040u;
  FakeAudioDriver driver("Fake", {FakeDeviceConfig{}});
  DriverCallbacks callbacks(driver.device(0));
  callbacks.setRunning(true);
  uint32_t inside = 0;
  const uint32_t original = _mm_getcsr();
  _mm_setcsr(original & ~kFlushBits);
  const uint32_t callers = _mm_getcsr();
  const bool processed = callbacks.bufferSwitch(256, 48000.0, [&inside](int64_t, int64_t) { inside = _mm_getcsr(); });
  const uint32_t after = _mm_getcsr();
  _mm_setcsr(original);
  EXPECT_TRUE(processed);
  EXPECT_EQ(inside & kFlushBits, kFlushBits);
  EXPECT_EQ(after, callers);
}

// ---------------------------------------------------------------------------
// Processing and lost devices

TEST_F(StandaloneHostTest, DeviceBuffersRunThroughTheRoutingWithoutTouchingTheHeap) {
  FakeAudioDevice& four = device("Four");
  ASSERT_TRUE(host_->selectDevice(&four, true));
  host_->setChannelRoute(0, 2, false);
  host_->setChannelRoute(1, 3, false);
  host_->setChannelRoute(0, 3, true);
  host_->setChannelRoute(1, -1, true);
  constexpr size_t kFrames = 64;
  std::vector<std::vector<float>> in(4, std::vector<float>(kFrames));
  for (size_t c = 0; c < 4; ++c)
    for (size_t i = 0; i < kFrames; ++i) in[c][i] = float(c + 1) * 0.1f + float(i) * 1e-3f;
  std::vector<std::vector<float>> out(4, std::vector<float>(kFrames, 9.0f));
  std::vector<VL::AB::HostMidiMessage> midi(2);
  midi[0].status = 0x90, midi[0].data1 = 60, midi[0].data2 = 100;
  midi[1].status = 0x80, midi[1].frame = 10, midi[1].data1 = 60;
  host_->midiInput().push(0xB0, 7, 100);
  auto* instrument = static_cast<CopyingInstrument*>(host_->instrument());

  std::vector<const float*> inPointers;
  for (const auto& ch : in) inPointers.push_back(ch.data());
  std::vector<float*> outPointers;
  for (auto& ch : out) outPointers.push_back(ch.data());
  DeviceBlock block;
  block.inputs = inPointers.data();
  block.inputCount = 4;
  block.outputs = outPointers.data();
  block.outputCount = 4;
  block.frames = int32_t(kFrames);
  block.midi = midi.data();
  block.midiCount = 2;
  ampora::test::AllocationCounter::arm();
  host_->processDeviceBlock(block);
  ampora::test::AllocationCounter::disarm();
  EXPECT_EQ(ampora::test::AllocationCounter::allocations(), 0u);

  // Internal output 0 (the copy of internal input 0, device input 2) goes
  // to device output 3; the others are silent.
  EXPECT_EQ(out[3], in[2]);
  for (size_t c : {0u, 1u, 2u}) EXPECT_EQ(out[c], std::vector<float>(kFrames, 0.0f)) << c;
  // The device's own MIDI at its frames, the queued messages at frame 0.
  EXPECT_EQ(instrument->midi, (std::vector<uint8_t>{0x90, 0xB0, 0x80}));
  EXPECT_EQ(host_->processedBlocks(), 1u);

  // While the routing changes the host is suspended: silence, no processing.
  host_->suspendProcessing(true);
  four.runBuffer(in, out);
  host_->suspendProcessing(false);
  EXPECT_EQ(out[3], std::vector<float>(kFrames, 0.0f));
  EXPECT_EQ(host_->silentBlocks(), 1u);
}

TEST_F(StandaloneHostTest, ADeviceThatGoesAwayIsLetGoAndTheHostRunsOnWithout) {
  FakeAudioDevice& two = device("Two");
  ASSERT_TRUE(host_->selectDevice(&two, true));
  host_->setChannelRoute(0, 1, false);
  listener_.ids.clear();
  EXPECT_TRUE(host_->isProcessing());

  two.postEvents(kDeviceLost);  // as the driver's thread does
  host_->idle();                // the next tick on the user-interface thread
  EXPECT_EQ(host_->deviceHandle().device(), nullptr);
  EXPECT_FALSE(two.isOpen());
  EXPECT_FALSE(host_->isProcessing());
  EXPECT_EQ(host_->inputRouting(), (Routes{-1, -1, -1, -1}));
  EXPECT_EQ(listener_.count(StandaloneAudioHost::kEventDeviceLost), 1);
  EXPECT_EQ(listener_.count(StandaloneAudioHost::kEventDeviceChanged), 1);
  // Its routing is kept for the next time it is there.
  EXPECT_EQ(storedRoutingText("Two"), "I0 1,O0 0,O1 1,");
  ASSERT_TRUE(host_->selectDevice(&two, true));
  EXPECT_EQ(host_->inputRouting(), (Routes{1, -1, -1, -1}));
}

// The MIDI ports switched on are stored and switched on again at the next
// start, or when they appear; those switched off are not.
TEST(StandaloneHostMidi, ChosenPortsAreSwitchedOnAgainAtTheNextStartAndWhenTheyAppear) {
  ampora_test::PluginTestEnvironment environment;
  VL::GP::registryInit("Ampora 6");
  struct Run {
    std::unique_ptr<StandaloneAudioHost> host;
    FakeAudioDriver* driver = nullptr;
  };
  auto start = [](const std::vector<std::string>& ports) {
    Run run;
    auto driver = std::make_unique<FakeAudioDriver>("Fake", std::vector<FakeDeviceConfig>{FakeDeviceConfig{}});
    for (const std::string& p : ports) driver->midiPorts.push_back(std::make_unique<ampora_test::FakeMidiPort>(p, 0));
    run.driver = driver.get();
    std::vector<std::unique_ptr<AudioDriver>> drivers;
    drivers.push_back(std::move(driver));
    run.host = std::make_unique<StandaloneAudioHost>(std::move(drivers), 4, 2);
    return run;
  };
  auto handle = [](StandaloneAudioHost& host, const std::string& id) -> MidiPortHandle* {
    std::vector<MidiPortHandle*> ports;
    host.midiPorts(ports);
    for (MidiPortHandle* h : ports) {
      std::string text;
      h->id(text);
      if (text == id) return h;
    }
    return nullptr;
  };
  {
    Run run = start({"Keys", "Pads", "Pedals"});
    for (const char* id : {"fake:Keys", "fake:Pedals"}) {
      ASSERT_NE(handle(*run.host, id), nullptr);
      ASSERT_TRUE(handle(*run.host, id)->open());
      ASSERT_TRUE(handle(*run.host, id)->start());
    }
    run.host->storeSettings();
  }
  {
    // Pedals is not there this time.
    Run run = start({"Keys", "Pads"});
    EXPECT_TRUE(handle(*run.host, "fake:Keys")->isRunning());
    EXPECT_FALSE(handle(*run.host, "fake:Pads")->isRunning());
    // Switched off and stored: not chosen any more. Pedals, away, stays
    // chosen and is switched on when it appears.
    handle(*run.host, "fake:Keys")->stop();
    handle(*run.host, "fake:Keys")->close();
    run.host->storeSettings();
    run.driver->midiPorts.push_back(std::make_unique<ampora_test::FakeMidiPort>("Pedals", 0));
    run.host->rescanDevices();
    EXPECT_TRUE(handle(*run.host, "fake:Pedals")->isRunning());
  }
  {
    Run run = start({"Keys", "Pads", "Pedals"});
    EXPECT_FALSE(handle(*run.host, "fake:Keys")->isRunning());
    EXPECT_TRUE(handle(*run.host, "fake:Pedals")->isRunning());
  }
  VL::GP::registryShutdown();
}

TEST_F(StandaloneHostTest, DriverEventsReachTheListenersOnTheUserInterfaceThread) {
  FakeAudioDevice& two = device("Two");
  ASSERT_TRUE(host_->selectDevice(&two, true));
  listener_.ids.clear();
  two.postEvents(kDeviceBufferSizeChanged | kDeviceLatenciesChanged);
  two.countXrun();
  EXPECT_TRUE(listener_.ids.empty());  // nothing on the driver's thread
  host_->idle();
  EXPECT_EQ(listener_.count(StandaloneAudioHost::kEventDeviceChanged), 2);
  EXPECT_EQ(listener_.count(StandaloneAudioHost::kEventDeviceXrun), 1);

  // A reset request opens the device again, running as it was.
  const int opens = two.opens;
  two.postEvents(kDeviceResetRequest);
  host_->idle();
  EXPECT_EQ(two.opens, opens + 1);
  EXPECT_TRUE(two.isRunning());

  // The driver's rate becomes the interface's.
  two.rate = 44100;
  two.postSampleRateChange(44100);
  host_->idle();
  EXPECT_EQ(host_->hostRate(), 44100u);
}

}  // namespace
