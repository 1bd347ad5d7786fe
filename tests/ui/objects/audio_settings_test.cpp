// The audio settings bridge of the editor: which controllers it publishes
// in the plug-in and in the standalone application, the disable switch in
// any case, storing the settings on every accepted change, the audio
// status line, and the QML module of the settings types.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>
#include <vector>

#include "../../host/shell/fake_audio_device.h"
#include "../../host/shell/plugin_test_environment.h"
#include "host/shell/standalone/audio_settings_controller.h"
#include "host/shell/standalone/standalone_audio_host.h"
#include "platform/registry.h"
#include "support/qt_test_main.h"
#include "ui/objects/audio_settings.h"
#include "ui/objects/audio_settings_qml.h"

namespace {

using ampora_test::CopyingInstrument;
using ampora_test::FakeAudioDriver;
using ampora_test::FakeDeviceConfig;
using vl::ampora::qt::QAudioSettings;

class AudioSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VL::GP::registryInit("Ampora 6");
    auto driver = std::make_unique<FakeAudioDriver>(
        "Fake", std::vector<FakeDeviceConfig>{{"Interface", 2, 2, {44100, 48000}, 48000, 256, true},
                                              {"Other", 2, 2, {48000}, 48000, 256, true}});
    driver_ = driver.get();
    std::vector<std::unique_ptr<VL::AB::AudioDriver>> drivers;
    drivers.push_back(std::move(driver));
    host_ = std::make_unique<VL::AB::StandaloneAudioHost>(std::move(drivers), 4, 2);
    host_->setInstrument(new CopyingInstrument(host_.get()));
    ASSERT_TRUE(host_->initialise());
  }
  void TearDown() override {
    host_.reset();
    VL::GP::registryShutdown();
  }

  ampora_test::PluginTestEnvironment environment_;
  FakeAudioDriver* driver_ = nullptr;
  std::unique_ptr<VL::AB::StandaloneAudioHost> host_;
};

struct ContextCase {
  const char* name;
  bool withHost;
  bool standalone;
  QStringList arguments;
  bool controllers;
};

TEST_F(AudioSettingsTest, ControllersArePublishedOnlyInTheStandaloneApplicationWithAudio) {
  const ContextCase cases[] = {
      {"plug-in", false, false, {"host"}, false},
      {"plug-in with a host", true, false, {"host"}, false},
      {"standalone", true, true, {"ampora-standalone"}, true},
      {"switch", true, true, {"ampora-standalone", "--disable-audio-engine"}, false},
      {"switch in capitals", true, true, {"ampora-standalone", "--DISABLE-AUDIO-ENGINE"}, false},
  };
  for (const ContextCase& c : cases) {
    SCOPED_TRACE(c.name);
    QAudioSettings settings(c.withHost ? host_.get() : nullptr, nullptr);
    QMap<QString, QObject*> properties;
    settings.setupQmlContext(c.standalone, properties, c.arguments);
    ASSERT_EQ(properties.size(), 3);
    for (const char* key : {"audioSettingsController", "audioRoutingController", "midiDeviceController"}) {
      ASSERT_TRUE(properties.contains(key)) << key;
      EXPECT_EQ(properties.value(key) != nullptr, c.controllers) << key;
    }
    if (!c.standalone) {
      EXPECT_TRUE(settings.statusText().isEmpty());
    }
    if (c.standalone && !c.controllers) {
      EXPECT_EQ(settings.statusText(), "Audio engine disabled");
    }
    EXPECT_FALSE(settings.hasControlPanel());
  }
}

TEST_F(AudioSettingsTest, EveryAcceptedChangeIsStoredAndTheStatusSaysWhatPlays) {
  QAudioSettings settings(host_.get(), nullptr);
  QMap<QString, QObject*> properties;
  QSignalSpy status(&settings, &QAudioSettings::statusTextChanged);
  settings.setupQmlContext(true, properties, {"ampora-standalone"});
  auto* controller = settings.audioSettingsController();
  ASSERT_NE(controller, nullptr);
  // The controller's first refresh selected a device (before the bridge
  // listened: nothing stored yet).
  std::string stored;
  VL::GP::registryReadString(VL::AB::StandaloneAudioHost::kDeviceValueName, "", stored, VL::GP::RegistryView::User);
  EXPECT_EQ(stored, "");
  EXPECT_EQ(settings.statusText(), QString::fromStdString(host_->currentDeviceKey()) + ": Running");
  EXPECT_GE(status.count(), 1);

  const int other = 1 - controller->audioDeviceIndex();
  controller->onAudioDeviceSelected(other);
  // The user's choice is stored.
  VL::GP::registryReadString(VL::AB::StandaloneAudioHost::kDeviceValueName, "", stored, VL::GP::RegistryView::User);
  EXPECT_EQ(stored, host_->currentDeviceKey());
  EXPECT_EQ(controller->audioDeviceIndex(), other);

  // Without the device the line says so.
  host_->deviceHandle().device()->postEvents(VL::AB::kDeviceLost);
  host_->idle();
  EXPECT_TRUE(settings.statusText().startsWith("No audio device"));
}

// ---------------------------------------------------------------------------
// QML

TEST(AudioSettingsQml, TheSettingsTypesAreKnownToQmlButCannotBeCreated) {
  vl::ampora::qt::registerAudioSettingsQmlTypes();
  vl::ampora::qt::registerAudioSettingsQmlTypes();  // once is enough; twice changes nothing
  QQmlEngine engine;
  const std::pair<const char*, const char*> types[] = {{"AudioSettingsController", "cannot be created from QML"},
                                                       {"AudioDriverModel", "cannot be created from QML"},
                                                       {"AudioDeviceModel", "cannot be created"},
                                                       {"AudioRoutingModel", "cannot be created from QML"},
                                                       {"AudioRoutingController", "cannot be created"},
                                                       {"MIDIDeviceModel", "cannot be created from QML"},
                                                       {"MIDIDeviceController", "cannot be created from QML"}};
  for (const auto& [name, reason] : types) {
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQml 2.15\nimport AudioSettings 0.1\n") + name + " {}\n", QUrl());
    ASSERT_TRUE(component.isError()) << name;
    EXPECT_TRUE(component.errorString().contains(reason)) << component.errorString().toStdString();
  }
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
