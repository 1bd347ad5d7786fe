// The preferences over a real rack document, with the settings store in a
// temporary folder: folder choices through a replaced chooser, the library
// reset, the switches of the settings store, the MIDI channel of the sound,
// the usage-statistics consent, and a settings store that cannot be
// written.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/shell/app/usage_tracking.h"
#include "platform/registry.h"
#include "rack/database/database.h"
#include "support/qt_test_main.h"
#include "tests/rack/database/document_fixture.h"
#include "tracking/vadi.h"
#include "ui/objects/shell/preferences.h"
#include "ui/objects/shell/shell_settings.h"

namespace {

using vl::ampora::qt::QPreferences;

class PreferencesTest : public ampora_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    preferences = std::make_unique<QPreferences>(db.get());
    preferences->setFolderChooser([this](const std::string& title, const std::string& start) {
      dialogs.push_back(title + " | " + start);
      return answer;
    });
  }
  void TearDown() override {
    preferences.reset();
    DocumentTest::TearDown();
  }
  static bool storedBool(const char* name) {
    bool value = false;
    VL::GP::registryReadBool(name, false, value);
    return value;
  }
  static std::string storedString(const char* name) {
    std::string value;
    VL::GP::registryReadString(name, "", value);
    return value;
  }
  // Makes every later write of the settings store fail: the folder of the
  // user's settings file becomes a plain file.
  static void breakSettingsStore() {
    const std::filesystem::path folder = VL::GP::registryUserHiveFile().parent_path();
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
  }

  std::unique_ptr<QPreferences> preferences;
  std::optional<std::string> answer;
  std::vector<std::string> dialogs;
};

TEST_F(PreferencesTest, FolderChoicesStoreAndAnnounceOnlyWhatWasChosen) {
  QSignalSpy irPath(preferences.get(), &QPreferences::mirrovanUserIRPathChanged);
  std::vector<std::string> exported;
  QObject::connect(preferences.get(), &QPreferences::exportCuratedFactoryPresetsTriggered,
                   [&exported](const std::string& folder) { exported.push_back(folder); });

  // Cancelled: nothing changes, nothing is announced.
  preferences->selectMirrovanUserIRPath();
  preferences->exportCuratedFactoryPresets();
  EXPECT_EQ(irPath.count(), 0);
  EXPECT_TRUE(exported.empty());
  EXPECT_EQ(storedString("UserContent"), "");

  // Chosen: the folder is kept as the native path it is.
  answer = "/home/me/My IRs/Ünïcode";
  preferences->selectMirrovanUserIRPath();
  EXPECT_EQ(irPath.count(), 1);
  EXPECT_EQ(storedString("UserContent"), "/home/me/My IRs/Ünïcode");
  EXPECT_EQ(preferences->mirrovanUserIRPath(), QString::fromUtf8("/home/me/My IRs/Ünïcode"));
  answer = "/tmp/curated";
  preferences->exportCuratedFactoryPresets();
  EXPECT_EQ(exported, std::vector<std::string>{"/tmp/curated"});
  // The IR dialog starts in the current folder, the export dialog anywhere.
  preferences->selectMirrovanUserIRPath();
  EXPECT_EQ(dialogs, (std::vector<std::string>{
                         "Set Mirrovan user IR library path | ", "Copy curated factory presets to this directory | ",
                         "Set Mirrovan user IR library path | ", "Copy curated factory presets to this directory | ",
                         "Set Mirrovan user IR library path | /home/me/My IRs/Ünïcode"}));
}

TEST_F(PreferencesTest, EveryLibraryResetWritesTheRequestAndTheNextStartClearsIt) {
  QSignalSpy reset(preferences.get(), &QPreferences::resetLibraryTriggered);
  preferences->resetLibrary();
  EXPECT_TRUE(storedBool("ResetDatabase"));
  // The next start takes the request.
  VL::ORA::DB::setUpPresetManagerFolders({});
  EXPECT_FALSE(storedBool("ResetDatabase"));
  preferences->resetLibrary();
  EXPECT_TRUE(storedBool("ResetDatabase"));
  EXPECT_EQ(reset.count(), 2);

  // There is no previous installation to import on this platform; without
  // an instrument behind the rack document there is nothing to rescan.
  QSignalSpy notFound(preferences.get(), &QPreferences::aq5InstallationNotFound);
  preferences->importLegacyPresets();
  preferences->scanPresets();
  ASSERT_EQ(notFound.count(), 1);
  EXPECT_EQ(notFound[0][0].toString(), "Could not find a valid Ampora 5 installation!");
}

TEST_F(PreferencesTest, SwitchesChangeAndAnnounceOnlyOnADifferentValue) {
  struct Switch {
    const char* setting;
    void (QPreferences::*set)(bool);
    bool (QPreferences::*get)() const;
    void (QPreferences::*changed)();
  };
  const Switch switches[] = {
      {"ShowLegacyComponents", &QPreferences::setShowLegacyComponents, &QPreferences::showLegacyComponents,
       &QPreferences::showLegacyComponentsChanged},
      {"WheelForControlsEnabled", &QPreferences::setWheelForControlsEnabled, &QPreferences::wheelForControlsEnabled,
       &QPreferences::wheelForControlsEnabledChanged},
      {"TouchscreenModeEnabled", &QPreferences::setTouchscreenModeEnabled, &QPreferences::touchscreenModeEnabled,
       &QPreferences::touchscreenModeEnabledChanged},
      {"Tavex Components Default To Mono", &QPreferences::setTavexComponentsDefaultToMono,
       &QPreferences::tavexComponentsDefaultToMono, &QPreferences::tavexComponentsDefaultToMonoChanged},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.setting);
    QSignalSpy changed(preferences.get(), s.changed);
    const bool start = (preferences.get()->*s.get)();
    (preferences.get()->*s.set)(start);
    EXPECT_EQ(changed.count(), 0);
    (preferences.get()->*s.set)(!start);
    (preferences.get()->*s.set)(!start);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ((preferences.get()->*s.get)(), !start);
    EXPECT_EQ(storedBool(s.setting), !start);
  }
  EXPECT_TRUE(QPreferences::touchFlag()) << "the touch flag follows the touchscreen setting";
  EXPECT_FALSE(components().tavexDefaultMono());
  preferences->setTouchscreenModeEnabled(false);
  EXPECT_FALSE(QPreferences::touchFlag());

  QSignalSpy factory(preferences.get(), &QPreferences::autoSaveAsFactoryPresetChanged);
  preferences->setAutoSaveAsFactoryPresetsEnabled(false);
  preferences->setAutoSaveAsFactoryPresetsEnabled(true);
  preferences->setAutoSaveAsFactoryPresetsEnabled(true);
  EXPECT_TRUE(preferences->shouldAutoSavePresetsAsFactory());
  EXPECT_EQ(factory.count(), 1);
  EXPECT_TRUE(preferences->touchscreenModeSwitchable());
}

TEST_F(PreferencesTest, TheMidiChannelIsTheSoundsAndFollowsIt) {
  QSignalSpy channel(preferences.get(), &QPreferences::midiChannelChanged);
  EXPECT_EQ(preferences->midiChannel(), 16) << "every channel";
  preferences->setMidiChannel(3);
  preferences->setMidiChannel(3);
  EXPECT_EQ(db->soundDatabase()->midiChannel(), 3);
  EXPECT_EQ(channel.count(), 1);
  for (int bad : {-1, 17, 1000}) preferences->setMidiChannel(bad);
  EXPECT_EQ(db->soundDatabase()->midiChannel(), 3) << "no channel is refused";
  EXPECT_EQ(channel.count(), 1);

  // A preset load changes the sound's channel; the tick's sync takes it.
  db->soundDatabase()->setMidiChannel(5);
  preferences->syncMidiChannel();
  preferences->syncMidiChannel();
  EXPECT_EQ(preferences->midiChannel(), 5);
  EXPECT_EQ(channel.count(), 2);
}

TEST_F(PreferencesTest, TheUsageConsentIsStoredAndReachesTheClient) {
  QSignalSpy consent(preferences.get(), &QPreferences::mixPanelEnabledChanged);
  EXPECT_TRUE(preferences->mixPanelEnabled()) << "no stored choice: on";
  vl::vadi::setTransferAllowed(true);
  preferences->setMixPanelEnabled(false);
  preferences->setMixPanelEnabled(false);
  EXPECT_EQ(consent.count(), 1);
  EXPECT_FALSE(preferences->mixPanelEnabled());
  EXPECT_FALSE(vl::vadi::transferAllowed());
  int32_t stored = -1;
  EXPECT_TRUE(VL::GP::registryReadInt("vadi-allow-transfer", -1, stored));
  EXPECT_EQ(stored, 0);
  preferences->setMixPanelEnabled(true);
  EXPECT_TRUE(vl::vadi::transferAllowed());
  EXPECT_TRUE(preferences->mixPanelEnabled());
  EXPECT_EQ(consent.count(), 2);
  // Any stored value other than 1 is no.
  VL::GP::registryWriteInt("vadi-allow-transfer", 7);
  EXPECT_FALSE(VL::ORA::APP::usageStatisticsConsent());
  vl::vadi::setTransferAllowed(false);
}

TEST_F(PreferencesTest, ASettingsStoreThatCannotBeWrittenAnnouncesNoChange) {
  preferences->setMixPanelEnabled(true);
  breakSettingsStore();
  QSignalSpy reset(preferences.get(), &QPreferences::resetLibraryTriggered);
  QSignalSpy irPath(preferences.get(), &QPreferences::mirrovanUserIRPathChanged);
  QSignalSpy legacy(preferences.get(), &QPreferences::showLegacyComponentsChanged);
  QSignalSpy consent(preferences.get(), &QPreferences::mixPanelEnabledChanged);
  vl::vadi::setTransferAllowed(false);

  preferences->resetLibrary();
  answer = "/somewhere";
  preferences->selectMirrovanUserIRPath();
  preferences->setShowLegacyComponents(true);
  preferences->setMixPanelEnabled(false);
  preferences->setMixPanelEnabled(true);
  preferences->saveRackHeaderAsPluginDefault();
  EXPECT_EQ(reset.count() + irPath.count() + legacy.count(), 0);
  EXPECT_FALSE(vl::vadi::transferAllowed()) << "a consent that could not be stored does not reach the client";
  EXPECT_FALSE(vl::ampora::qt::saveDefaultViewSize(150));
}

TEST_F(PreferencesTest, TheRackHeaderBecomesTheDefaultOfNewInstances) {
  VL::ORA::COMP::ComponentAudioBase* header = rack().headerComponent()->audio();
  header->findParameter("RC")->setValue(true);
  header->findParameter("L")->setValue(false);
  preferences->saveRackHeaderAsPluginDefault();
  EXPECT_TRUE(storedBool("Default Right Channel"));
  bool limiter = true;
  EXPECT_TRUE(VL::GP::registryReadBool("Default Limiter", true, limiter));
  EXPECT_FALSE(limiter);
}

TEST(PreferencesWithoutDocument, KeepDefaultsAndRefuseNothingLoudly) {
  ampora_test::PrivateFolders world{"ampora-preferences"};
  QPreferences preferences(nullptr);
  QSignalSpy channel(&preferences, &QPreferences::midiChannelChanged);
  QSignalSpy legacy(&preferences, &QPreferences::showLegacyComponentsChanged);
  preferences.setMidiChannel(4);
  preferences.syncMidiChannel();
  EXPECT_EQ(preferences.midiChannel(), 16) << "the sync takes the missing sound's default again";
  EXPECT_EQ(channel.count(), 2);
  preferences.setShowLegacyComponents(true);
  preferences.setTavexComponentsDefaultToMono(false);
  preferences.saveRackHeaderAsPluginDefault();
  EXPECT_EQ(legacy.count(), 0);
  EXPECT_FALSE(preferences.tavexComponentsDefaultToMono());
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
