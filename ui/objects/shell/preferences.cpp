#include "ui/objects/shell/preferences.h"

#include <QQmlEngine>
#include <QtDebug>

#include <atomic>
#include <filesystem>

#include "app/file_dialogs.h"
#include "host/shell/ampora_instrument.h"
#include "presets/manager/browser_manager.h"
#include "rack/component/content_locations.h"
#include "host/shell/app/usage_tracking.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/sound_database.h"
#include "rack/database/ui_database.h"
#include "ui/objects/shell/shell_settings.h"

namespace vl::ampora::qt {

namespace {

std::atomic<bool> g_touchFlag{false};

// Toggles a switch of the settings store to `wanted`; false when it already
// was so or the store could not be written.
bool toggleTo(bool wanted, bool (*read)(), bool (VL::ORA::DB::UIDatabase::*toggle)(), VL::ORA::DB::UIDatabase* ui) {
  if (read() == wanted || ui == nullptr) return false;
  if (!(ui->*toggle)()) {
    qWarning("QPreferences: the setting could not be stored");
    return false;
  }
  return true;
}

}  // namespace

QPreferences::QPreferences(VL::ORA::DB::Database* document, QObject* parent)
    : QObject(parent), document_(document), chooseFolder_(dialogFolderChooser()) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  midiChannel_ = soundMidiChannel();
  applyTouchscreenSetting();
}

QPreferences::~QPreferences() = default;

QPreferences::FolderChooser QPreferences::dialogFolderChooser() {
  return [](const std::string& title, const std::string& start) -> std::optional<std::string> {
    std::u16string chosen;
    const std::u16string from = QString::fromUtf8(start.c_str()).toStdU16String();
    if (!VL::UIA::FileDialogRequest::runFolderDialog(title, from, chosen)) return std::nullopt;
    return QString::fromStdU16String(chosen).toUtf8().toStdString();
  };
}

bool QPreferences::touchFlag() { return g_touchFlag.load(std::memory_order_relaxed); }

void QPreferences::applyTouchscreenSetting() {
  g_touchFlag.store(VL::ORA::DB::readTouchscreenModeSetting(), std::memory_order_relaxed);
}

int QPreferences::soundMidiChannel() const {
  VL::ORA::DB::SoundDatabase* sound = document_ != nullptr ? document_->soundDatabase() : nullptr;
  return sound != nullptr ? sound->midiChannel() : VL::ORA::DB::SoundDatabase::kAllChannels;
}

void QPreferences::setMidiChannel(int channel) {
  if (channel < 0 || channel > VL::ORA::DB::SoundDatabase::kAllChannels) {
    qWarning("QPreferences: %d is no MIDI channel", channel);
    return;
  }
  if (channel == midiChannel_) return;
  midiChannel_ = channel;
  if (document_ != nullptr && document_->soundDatabase() != nullptr)
    document_->soundDatabase()->setMidiChannel(uint32_t(channel));
  emit midiChannelChanged();
}

void QPreferences::syncMidiChannel() {
  const int channel = soundMidiChannel();
  if (channel == midiChannel_) return;
  midiChannel_ = channel;
  emit midiChannelChanged();
}

bool QPreferences::mixPanelEnabled() const { return VL::ORA::APP::usageStatisticsConsent(); }

void QPreferences::setMixPanelEnabled(bool enabled) {
  if (enabled == mixPanelEnabled()) return;
  if (!VL::ORA::APP::setUsageStatisticsConsent(enabled)) {
    qWarning("QPreferences: the usage-statistics choice could not be stored");
    return;
  }
  emit mixPanelEnabledChanged();
}

QString QPreferences::mirrovanUserIRPath() const { return userImpulseResponseFolder(); }

void QPreferences::selectMirrovanUserIRPath() {
  if (!chooseFolder_) return;
  const std::optional<std::string> folder =
      chooseFolder_(kUserImpulseResponseDialogTitle, mirrovanUserIRPath().toUtf8().toStdString());
  if (!folder) return;
  if (!setUserImpulseResponseFolder(QString::fromUtf8(folder->c_str()))) {
    qWarning("QPreferences: the impulse-response folder could not be stored");
    return;
  }
  emit mirrovanUserIRPathChanged();
}

bool QPreferences::showLegacyComponents() const { return VL::ORA::DB::readShowLegacyComponentsSetting(); }
bool QPreferences::wheelForControlsEnabled() const { return VL::ORA::DB::readWheelForControlsSetting(); }
bool QPreferences::touchscreenModeEnabled() const { return VL::ORA::DB::readTouchscreenModeSetting(); }

void QPreferences::setShowLegacyComponents(bool show) {
  VL::ORA::DB::UIDatabase* ui = document_ != nullptr ? document_->uiDatabase() : nullptr;
  if (toggleTo(show, &VL::ORA::DB::readShowLegacyComponentsSetting,
               &VL::ORA::DB::UIDatabase::toggleShowLegacyComponents, ui))
    emit showLegacyComponentsChanged();
}

void QPreferences::setWheelForControlsEnabled(bool enabled) {
  VL::ORA::DB::UIDatabase* ui = document_ != nullptr ? document_->uiDatabase() : nullptr;
  if (toggleTo(enabled, &VL::ORA::DB::readWheelForControlsSetting, &VL::ORA::DB::UIDatabase::toggleWheelForControls,
               ui))
    emit wheelForControlsEnabledChanged();
}

void QPreferences::setTouchscreenModeEnabled(bool enabled) {
  VL::ORA::DB::UIDatabase* ui = document_ != nullptr ? document_->uiDatabase() : nullptr;
  if (toggleTo(enabled, &VL::ORA::DB::readTouchscreenModeSetting, &VL::ORA::DB::UIDatabase::toggleTouchscreenMode,
               ui)) {
    applyTouchscreenSetting();
    emit touchscreenModeEnabledChanged();
  }
}

bool QPreferences::tavexComponentsDefaultToMono() const {
  VL::ORA::DB::ComponentsDatabase* components = document_ != nullptr ? document_->componentsDatabase() : nullptr;
  return components != nullptr && components->tavexDefaultMono();
}

void QPreferences::setTavexComponentsDefaultToMono(bool mono) {
  VL::ORA::DB::ComponentsDatabase* components = document_ != nullptr ? document_->componentsDatabase() : nullptr;
  if (components == nullptr || mono == components->tavexDefaultMono()) return;
  components->setTavexDefaultMono(mono);
  emit tavexComponentsDefaultToMonoChanged();
}

void QPreferences::setAutoSaveAsFactoryPresetsEnabled(bool enabled) {
  if (enabled == autoSaveAsFactory_) return;
  autoSaveAsFactory_ = enabled;
  emit autoSaveAsFactoryPresetChanged();
}

void QPreferences::saveRackHeaderAsPluginDefault() {
  if (document_ != nullptr && document_->soundDatabase() != nullptr)
    document_->soundDatabase()->storeDefaultInputSettings();
}

namespace {
// The factory content's pack id, 'fpk '.
constexpr uint32_t kFactoryContentPackId = 0x66706B20u;
}  // namespace

void QPreferences::scanPresets() {
  // The instrument's preset manager indexes the factory and user rack
  // preset folders and the component presets, then the browser hears of it.
  auto* instrument =
      document_ != nullptr ? dynamic_cast<VL::ORA::AUDIO::AmporaInstrument*>(document_->instrument()) : nullptr;
  if (instrument == nullptr) return;
  VL::PM::MGR::AQ4BrowserManager& manager = instrument->presetManager();
  manager.scanPresetFolder(VL::ORA::COMP::factoryRackPresetsFolderPath(), kFactoryContentPackId, nullptr);
  manager.scanPresetFolder(std::filesystem::u8path(manager.userRackPresetsFolder()), VL::PM::MGR::kUserPackId, nullptr);
  manager.scanComponentPresets(true, std::string(), nullptr);
  manager.notifyDatabaseListeners();
}

void QPreferences::importLegacyPresets() {
  // No previous installation exists on this platform: the import always
  // reports that it found none.
  emit aq5InstallationNotFound(tr(kNoPreviousInstallation));
}

void QPreferences::resetLibrary() {
  if (!requestLibraryReset()) {
    // Saying the library is reset at the next start would be untrue.
    qWarning("QPreferences: the library reset could not be requested");
    return;
  }
  emit resetLibraryTriggered();
}

void QPreferences::exportCuratedFactoryPresets() {
  if (!chooseFolder_) return;
  const std::optional<std::string> folder = chooseFolder_(kExportDialogTitle, std::string());
  if (folder) emit exportCuratedFactoryPresetsTriggered(*folder);
}

}  // namespace vl::ampora::qt
