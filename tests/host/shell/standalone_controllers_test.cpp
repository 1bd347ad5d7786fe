// The standalone application's settings controllers and models under Qt
// (off-screen) on fake devices: the audio settings controller's indexes,
// status texts and signals, the routing models' names and changes, and the
// MIDI device controller.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "app/event_target.h"
#include "fake_audio_device.h"
#include "host/shell/standalone/audio_routing_controller.h"
#include "host/shell/standalone/audio_settings_controller.h"
#include "host/shell/standalone/midi_device_controller.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "platform/registry.h"
#include "plugin_test_environment.h"
#include "support/qt_test_main.h"

namespace {

using namespace VL::AB;
using ampora_test::CopyingInstrument;
using ampora_test::FakeAudioDevice;
using ampora_test::FakeAudioDriver;
using ampora_test::FakeDeviceConfig;
using ampora_test::FakeMidiPort;

// A host with two fake drivers: "Alpha" with devices "A1" (2 in, 2 out,
// 44.1 and 48 kHz) and "A2" (4 in, 2 out), and "Beta" with "B1" (2 in, 4
// out, 48 kHz) and "B2". Its events are posted and reach the listeners when
// the test delivers them (deliver()), as the event loop delivers them in
// the program.
class ControllersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VL::GP::registryInit("Ampora 6");
    ASSERT_TRUE(VL::UIA::startAsyncEvents(false));
    auto alpha = std::make_unique<FakeAudioDriver>(
        "Alpha", std::vector<FakeDeviceConfig>{{"A1", 2, 2, {44100, 48000}, 48000, 256, true},
                                               {"A2", 4, 2, {48000, 96000}, 48000, 256, true}});
    auto beta = std::make_unique<FakeAudioDriver>(
        "Beta", std::vector<FakeDeviceConfig>{{"B1", 2, 4, {48000}, 48000, 128, true},
                                              {"B2", 2, 2, {48000}, 48000, 128, true}});
    alpha_ = alpha.get();
    beta_ = beta.get();
    alpha->midiPorts.push_back(std::make_unique<FakeMidiPort>("keys", 0));
    alpha->midiPorts.push_back(std::make_unique<FakeMidiPort>("pedal", 0));
    alpha->midiPorts.push_back(std::make_unique<FakeMidiPort>("synth", 1));
    std::vector<std::unique_ptr<AudioDriver>> drivers;
    drivers.push_back(std::move(alpha));
    drivers.push_back(std::move(beta));
    host_ = std::make_unique<StandaloneAudioHost>(std::move(drivers), 4, 2);
    host_->setInstrument(new CopyingInstrument(host_.get()));
    ASSERT_TRUE(host_->initialise());
  }
  void TearDown() override {
    parent_.reset();
    host_.reset();
    VL::UIA::stopAsyncEvents();
    VL::GP::registryShutdown();
  }

  // Delivers the posted events.
  static void deliver() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Selects a device of the current driver by its name, as the page does.
  static void selectByName(QAudioSettingsController& controller, const std::string& name) {
    const int row = controller.deviceModel()->rowOfName(name);
    ASSERT_GE(row, 0) << name;
    controller.onAudioDeviceSelected(row);
    deliver();
    ASSERT_EQ(controller.deviceName(), name);
  }
  FakeAudioDevice& byName(FakeAudioDriver& driver, const std::string& name) {
    for (size_t i = 0;; ++i)
      if (driver.device(i).c.name == name) return driver.device(i);
  }

  ampora_test::PluginTestEnvironment environment_;
  FakeAudioDriver* alpha_ = nullptr;
  FakeAudioDriver* beta_ = nullptr;
  std::unique_ptr<StandaloneAudioHost> host_;
  std::unique_ptr<QObject> parent_ = std::make_unique<QObject>();
};

QStringList names(const QAbstractItemModel& model, int role = kNameRole) {
  QStringList list;
  for (int r = 0; r < model.rowCount(); ++r) list << model.data(model.index(r, 0), role).toString();
  return list;
}

// ---------------------------------------------------------------------------
// Audio settings controller

TEST_F(ControllersTest, TheFirstRefreshSelectsTheCurrentDeviceAndTheIndexesFollowIt) {
  // No device yet: the first refresh selects row 0 of the first driver and
  // starts it.
  QAudioSettingsController controller(parent_.get(), host_.get());
  QSignalSpy device(&controller, &QAudioSettingsController::audioDeviceIndexChanged);
  EXPECT_EQ(names(*controller.driverModel()), (QStringList{"Alpha", "Beta"}));
  EXPECT_EQ(controller.deviceModel()->rowCount(), 2);
  AudioDevice* first = controller.deviceModel()->deviceAt(0);
  EXPECT_EQ(host_->deviceHandle().device(), first);
  EXPECT_TRUE(first->isRunning());
  EXPECT_EQ(controller.audioDriverIndex(), 0);
  EXPECT_EQ(controller.audioDeviceIndex(), 0);
  // The event that selection posted refreshes once more; the names are the
  // device's now, and it is selected again. Then the indexes are stable.
  deliver();
  EXPECT_EQ(device.count(), 1);
  controller.refresh();
  deliver();
  EXPECT_EQ(device.count(), 1);
  EXPECT_EQ(controller.statusText(), "Running");

  selectByName(controller, "A1");
  EXPECT_EQ(controller.sampleRatesModel()->stringList(), (QStringList{"44100", "48000"}));
  EXPECT_EQ(controller.sampleRateIndex(), 1);
  EXPECT_EQ(controller.latency(), 256u);

  // The device list's order is the order of the device objects.
  std::map<AudioDevice*, std::string> byObject;
  host_->collectDevices("Alpha", byObject);
  QStringList expected;
  for (const auto& entry : byObject) expected << QString::fromStdString(entry.second);
  EXPECT_EQ(names(*controller.deviceModel()), expected);

  host_->deviceHandle().stop();
  controller.refresh();
  EXPECT_EQ(controller.statusText(), "Stopped");
}

TEST_F(ControllersTest, WithoutADeviceTheStatusIsUnpluggedAndTheRateReadsAsTheDefault) {
  std::vector<std::unique_ptr<AudioDriver>> none;
  StandaloneAudioHost empty(std::move(none), 4, 2);
  QAudioSettingsController controller(parent_.get(), &empty);
  EXPECT_EQ(controller.driverModel()->rowCount(), 0);
  EXPECT_EQ(controller.deviceModel()->rowCount(), 0);  // built for "": every device, none here
  EXPECT_EQ(controller.statusText(), "Unplugged");
  EXPECT_TRUE(controller.sampleRatesModel()->stringList().isEmpty());
  EXPECT_EQ(controller.latency(), 0u);
  EXPECT_EQ(controller.audioDriverIndex(), 0);
  EXPECT_EQ(controller.audioDeviceIndex(), 0);
  // Picking a rate with no rates listed does nothing.
  controller.onSampleRateSelected(0);
}

TEST_F(ControllersTest, SelectionsThatChangeNothingEmitNothing) {
  QAudioSettingsController controller(parent_.get(), host_.get());
  selectByName(controller, "A1");
  FakeAudioDevice& a1 = byName(*alpha_, "A1");
  QSignalSpy driver(&controller, &QAudioSettingsController::audioDriverIndexChanged);
  QSignalSpy device(&controller, &QAudioSettingsController::audioDeviceIndexChanged);
  QSignalSpy rate(&controller, &QAudioSettingsController::sampleRateIndexChanged);
  QSignalSpy latency(&controller, &QAudioSettingsController::latencyChanged);
  const int opens = a1.opens;
  const size_t rateRequests = a1.rateRequests.size();
  controller.onAudioDriverSelected(0);
  controller.onAudioDriverSelected(-1);
  controller.onAudioDeviceSelected(controller.audioDeviceIndex());
  controller.onAudioDeviceSelected(-3);
  controller.onSampleRateSelected(1);  // 48000, the current rate
  controller.onLatencySelected(256);
  deliver();
  EXPECT_EQ(driver.count() + device.count() + rate.count() + latency.count(), 0);
  EXPECT_EQ(a1.opens, opens);
  EXPECT_EQ(a1.rateRequests.size(), rateRequests);
}

TEST_F(ControllersTest, ADriverSwitchKeepsTheDeviceRow) {
  QAudioSettingsController controller(parent_.get(), host_.get());
  deliver();
  for (int row : {1, 0}) {
    SCOPED_TRACE(row);
    controller.onAudioDriverSelected(0);
    deliver();
    controller.onAudioDeviceSelected(row);
    deliver();
    ASSERT_EQ(controller.audioDeviceIndex(), row);
    controller.onAudioDriverSelected(1);
    deliver();
    EXPECT_EQ(host_->deviceHandle().device(), controller.deviceModel()->deviceAt(row));
    EXPECT_EQ(host_->deviceHandle().driverName(), "Beta");
    EXPECT_EQ(controller.audioDriverIndex(), 1);
    EXPECT_EQ(controller.audioDeviceIndex(), row);
    EXPECT_EQ(controller.statusText(), "Running");
    EXPECT_EQ(controller.latency(), 128u);
  }
}

TEST_F(ControllersTest, RateAndLatencyRequestsShowWhatTheDeviceAccepted) {
  QAudioSettingsController controller(parent_.get(), host_.get());
  selectByName(controller, "A1");
  FakeAudioDevice& a1 = byName(*alpha_, "A1");
  QSignalSpy rate(&controller, &QAudioSettingsController::sampleRateIndexChanged);
  QSignalSpy latency(&controller, &QAudioSettingsController::latencyChanged);
  controller.onSampleRateSelected(0);  // 44100
  EXPECT_EQ(a1.rate, 44100u);
  EXPECT_EQ(host_->hostRate(), 44100u);
  EXPECT_EQ(controller.sampleRateIndex(), 0);
  EXPECT_EQ(rate.count(), 1);
  EXPECT_TRUE(a1.isRunning());

  // The device rounds 300 up to 320: the property shows 320. Asking for 290
  // gives 320 again: nothing changes, nothing is emitted.
  controller.onLatencySelected(300);
  EXPECT_EQ(controller.latency(), 320u);
  EXPECT_EQ(latency.count(), 1);
  controller.onLatencySelected(290);
  EXPECT_EQ(controller.latency(), 320u);
  EXPECT_EQ(latency.count(), 1);
  EXPECT_TRUE(a1.isRunning());
}

TEST_F(ControllersTest, HostEventsRebuildTheDeviceListAndRefreshTheStatus) {
  QAudioSettingsController controller(parent_.get(), host_.get());
  deliver();
  QSignalSpy reset(controller.deviceModel(), &QAbstractItemModel::modelReset);
  QSignalSpy status(&controller, &QAudioSettingsController::statusChanged);
  EXPECT_TRUE(controller.handleEvent(StandaloneAudioHost::kEventDeviceListChanged, nullptr, 0));
  EXPECT_TRUE(controller.handleEvent(StandaloneAudioHost::kEventDeviceListChangedToo, nullptr, 0));
  EXPECT_EQ(reset.count(), 2);
  EXPECT_FALSE(controller.handleEvent(4242, nullptr, 0));
  host_->deviceHandle().stop();
  EXPECT_TRUE(controller.handleEvent(StandaloneAudioHost::kEventDeviceChanged, nullptr, 0));
  ASSERT_EQ(status.count(), 1);
  EXPECT_EQ(status.at(0).at(0).toString(), "Stopped");
}

// ---------------------------------------------------------------------------
// Routing

TEST_F(ControllersTest, TheRoutingModelsNameEveryChannelAndFollowTheRoutes) {
  FakeAudioDevice& a1 = byName(*alpha_, "A1");
  ASSERT_TRUE(host_->selectDevice(&a1, true));  // 2 in, 2 out
  a1.unnamedChannel = 1;
  QAudioRoutingController controller(parent_.get(), host_.get());
  QAudioRoutingModel& inputs = *controller.inputModel();
  EXPECT_EQ(names(inputs, QAudioRoutingModel::kInternalPortNameRole),
            (QStringList{"In 1 L", "In 1 R", "In 2 L", "In 2 R"}));
  EXPECT_EQ(inputs.externalPortNames(), (QStringList{"- not connected -", "1: in 1", "2: - not connected -"}));
  EXPECT_EQ(names(inputs, QAudioRoutingModel::kExternalPortNameRole),
            (QStringList{"1: in 1", "2: - not connected -", "- not connected -", "- not connected -"}));
  EXPECT_EQ(names(*controller.portsInputModel()),
            (QStringList{"- not connected -", "1: in 1", "2: - not connected -"}));
  EXPECT_EQ(names(*controller.outputModel(), QAudioRoutingModel::kInternalPortNameRole),
            (QStringList{"Out 1 L", "Out 1 R"}));

  // Picking what is already routed does not stop the device.
  const int stops = a1.stops;
  inputs.onPortMappingChanged(0, 1);
  EXPECT_EQ(a1.stops, stops);
  // The device channel of internal input 1 taken by internal input 0:
  // internal input 1 shows the placeholder afterwards.
  QSignalSpy reset(&inputs, &QAbstractItemModel::modelReset);
  inputs.onPortMappingChanged(0, 2);
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(a1.stops, stops + 1);
  EXPECT_TRUE(a1.isRunning());
  EXPECT_EQ(inputs.data(inputs.index(0, 0), QAudioRoutingModel::kExternalPortIndexRole).toInt(), 2);
  EXPECT_EQ(inputs.data(inputs.index(1, 0), QAudioRoutingModel::kExternalPortNameRole).toString(), "- not connected -");
  // Index 0 disconnects.
  inputs.onPortMappingChanged(0, 0);
  EXPECT_EQ(host_->inputRouting()[0], -1);
  EXPECT_EQ(inputs.data(inputs.index(0, 0), QAudioRoutingModel::kExternalPortIndexRole).toInt(), 0);
}

TEST_F(ControllersTest, WithoutADeviceTheRoutingModelsHoldOnlyThePlaceholder) {
  QAudioRoutingController controller(parent_.get(), host_.get());
  EXPECT_EQ(controller.inputModel()->externalPortNames(), (QStringList{"- not connected -"}));
  EXPECT_EQ(controller.portsOutputModel()->rowCount(), 1);
  EXPECT_EQ(names(*controller.inputModel(), QAudioRoutingModel::kExternalPortNameRole),
            (QStringList{"- not connected -", "- not connected -", "- not connected -", "- not connected -"}));
  // A device arrives: the event refreshes all four models.
  ASSERT_TRUE(host_->selectDevice(&byName(*beta_, "B1"), true));
  deliver();
  EXPECT_EQ(controller.portsOutputModel()->rowCount(), 5);
  EXPECT_EQ(controller.outputModel()->externalPortNames().size(), 5);
}

// Groups with the arrangements 1 (mono) and 4 (three channels).
class ArrangedInstrument : public CopyingInstrument {
 public:
  using CopyingInstrument::CopyingInstrument;
  bool getInputProperties(int32_t group, ChannelInfo& info) override {
    if (group > 1) return false;
    info.name = group == 0 ? "Guitar" : "Room";
    info.arrangement = group == 0 ? 1 : 4;
    return true;
  }
};

TEST_F(ControllersTest, ArrangementsGiveTheChannelSuffixes) {
  std::vector<std::unique_ptr<AudioDriver>> none;
  StandaloneAudioHost host(std::move(none), 4, 2);
  host.setInstrument(new ArrangedInstrument(&host));
  QAudioRoutingModel model(&host, 0, parent_.get());
  EXPECT_EQ(names(model, QAudioRoutingModel::kInternalPortNameRole),
            (QStringList{"Guitar", "Room L", "Room R", "Room C"}));
}

// ---------------------------------------------------------------------------
// MIDI

TEST_F(ControllersTest, MidiPortsSwitchOnAndOffByTheirIds) {
  QMIDIDeviceController controller(parent_.get(), host_.get());
  QMIDIDeviceModel& inputs = *controller.inputModel();
  EXPECT_EQ(names(inputs, QMIDIDeviceModel::kNameRole), (QStringList{"keys", "pedal"}));
  EXPECT_EQ(names(*controller.outputModel(), QMIDIDeviceModel::kNameRole), (QStringList{"synth"}));
  EXPECT_EQ(names(inputs, QMIDIDeviceModel::kStatusRole), (QStringList{"off", "off"}));

  controller.turnMidiDeviceOn("fake:pedal");
  auto* pedal = static_cast<FakeMidiPort*>(inputs.ports()[1]->port());
  EXPECT_EQ(names(inputs, QMIDIDeviceModel::kStatusRole), (QStringList{"off", "on"}));
  EXPECT_TRUE(inputs.data(inputs.index(1, 0), QMIDIDeviceModel::kStatusBoolRole).toBool());
  EXPECT_EQ(inputs.data(inputs.index(1, 0), QMIDIDeviceModel::kIdRole).toString(), "fake:pedal");
  // Open but stopped: switching on only starts it.
  pedal->stop();
  controller.turnMidiDeviceOn("fake:pedal");
  EXPECT_EQ(pedal->opens, 1);
  EXPECT_EQ(pedal->starts, 2);
  // Off: stopped, then closed.
  controller.turnMidiDeviceOff("fake:pedal");
  EXPECT_FALSE(pedal->isOpen());
  EXPECT_EQ(names(inputs, QMIDIDeviceModel::kStatusRole), (QStringList{"off", "off"}));
  EXPECT_FALSE(inputs.data(inputs.index(1, 0), QMIDIDeviceModel::kStatusBoolRole).toBool());

  // An unknown id changes nothing and resets nothing.
  QSignalSpy reset(&inputs, &QAbstractItemModel::modelReset);
  controller.turnMidiDeviceOn("fake:nothing");
  controller.turnMidiDeviceOff("pedal");
  EXPECT_EQ(reset.count(), 0);
  EXPECT_TRUE(controller.handleEvent(StandaloneAudioHost::kEventMidiInputsChanged, nullptr, 0));
  EXPECT_EQ(reset.count(), 1);
}

TEST_F(ControllersTest, TheClockOffsetIsWholeUnitsTimesAThousand) {
  QMIDIDeviceController controller(parent_.get(), host_.get());
  const std::pair<float, int64_t> cases[] = {{2.9f, 2000}, {-2.9f, -2000}, {0.5f, 0}, {12.0f, 12000}};
  for (const auto& [value, offset] : cases) {
    controller.clockOffsetChanged(value);
    EXPECT_EQ(host_->midiClock().offset(), offset) << value;
  }
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
