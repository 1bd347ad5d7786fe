#pragma once

// The bridge between the preferences overlay and the places the settings
// live (context property "qPreferences"):
//
// - the MIDI channel of the current sound (the rack document's sound; 16 is
//   every channel), re-read every fifth editor tick (syncMidiChannel) so it
//   follows presets;
// - the usage-statistics consent (the usage client's switch);
// - the folder of the user's own impulse responses ("UserContent", a native
//   path, chosen with a folder dialog);
// - the switches "ShowLegacyComponents", "WheelForControlsEnabled" and
//   "TouchscreenModeEnabled" of the settings store, and the components
//   database's "Tavex Components Default To Mono";
// - the sound-design switch that saves presets as factory presets;
// - the library commands: rescan, reset, import of the previous version's
//   library, export of the curated factory presets, and saving the rack
//   header as the default of new instances.
//
// Every setter changes and announces nothing when the value is the current
// one. Folder choices run through a chooser function (the product's runs
// the folder dialog of the application framework; tests replace it); a
// cancelled choice changes and emits nothing. A settings value that cannot
// be written is not announced as changed.
//
// `scanPresets` has the instrument's preset manager index the factory and
// user rack-preset folders and the component presets (on this thread, until
// the preset browser's controller runs it on its worker);
// `importLegacyPresets` finds no previous installation on this platform and
// says so (aq5InstallationNotFound); the save-as-factory switch is kept here.
//
// The touch flag: a process-wide flag that follows the stored touchscreen
// setting; set at construction and with every change of the setting.
//
// User-interface thread only.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace VL::ORA::DB {
class Database;
}

namespace vl::ampora::qt {

class QPreferences : public QObject {
  Q_OBJECT
  Q_PROPERTY(int midiChannel READ midiChannel WRITE setMidiChannel NOTIFY midiChannelChanged)
  Q_PROPERTY(bool mixPanelEnabled READ mixPanelEnabled WRITE setMixPanelEnabled NOTIFY mixPanelEnabledChanged)
  Q_PROPERTY(QString mirrovanUserIRPath READ mirrovanUserIRPath NOTIFY mirrovanUserIRPathChanged)
  Q_PROPERTY(bool showLegacyComponents READ showLegacyComponents NOTIFY showLegacyComponentsChanged)
  Q_PROPERTY(bool wheelForControlsEnabled READ wheelForControlsEnabled NOTIFY wheelForControlsEnabledChanged)
  Q_PROPERTY(bool touchscreenModeEnabled READ touchscreenModeEnabled NOTIFY touchscreenModeEnabledChanged)
  Q_PROPERTY(
      bool tavexComponentsDefaultToMono READ tavexComponentsDefaultToMono NOTIFY tavexComponentsDefaultToMonoChanged)
  Q_PROPERTY(
      bool shouldAutoSavePresetsAsFactory READ shouldAutoSavePresetsAsFactory NOTIFY autoSaveAsFactoryPresetChanged)
  Q_PROPERTY(bool touchscreenModeSwitchable READ touchscreenModeSwitchable CONSTANT)

 public:
  // Shows a folder dialog with the title, starting in the folder (UTF-8;
  // empty: anywhere); the chosen folder (UTF-8), nothing when cancelled.
  using FolderChooser = std::function<std::optional<std::string>(const std::string& title, const std::string& start)>;
  static constexpr const char* kExportDialogTitle = "Copy curated factory presets to this directory";
  static constexpr const char* kNoPreviousInstallation = "Could not find a valid Ampora 5 installation!";

  // `document`: the instrument's rack document (null: no sound, no
  // components database; their values stay at their defaults).
  explicit QPreferences(VL::ORA::DB::Database* document, QObject* parent = nullptr);
  ~QPreferences() override;

  // The product's chooser: the application framework's folder dialog.
  static FolderChooser dialogFolderChooser();
  void setFolderChooser(FolderChooser chooser) { chooseFolder_ = std::move(chooser); }

  // The process-wide touch flag.
  static bool touchFlag();
  // Sets the touch flag from the stored touchscreen setting.
  static void applyTouchscreenSetting();

  int midiChannel() const { return midiChannel_; }
  bool mixPanelEnabled() const;
  QString mirrovanUserIRPath() const;
  bool showLegacyComponents() const;
  bool wheelForControlsEnabled() const;
  bool touchscreenModeEnabled() const;
  bool tavexComponentsDefaultToMono() const;
  bool shouldAutoSavePresetsAsFactory() const { return autoSaveAsFactory_; }
  bool touchscreenModeSwitchable() const { return true; }

  // Every fifth editor tick: a channel the sound changed (a preset load) is
  // taken and announced.
  void syncMidiChannel();

  Q_INVOKABLE void saveRackHeaderAsPluginDefault();
  Q_INVOKABLE void scanPresets();
  Q_INVOKABLE void selectMirrovanUserIRPath();
  // 0..15 a channel, 16 every channel; other values are refused.
  Q_INVOKABLE void setMidiChannel(int channel);
  Q_INVOKABLE void resetLibrary();
  Q_INVOKABLE void importLegacyPresets();
  Q_INVOKABLE void setAutoSaveAsFactoryPresetsEnabled(bool enabled);
  Q_INVOKABLE void exportCuratedFactoryPresets();

 public slots:
  void setMixPanelEnabled(bool enabled);
  void setShowLegacyComponents(bool show);
  void setWheelForControlsEnabled(bool enabled);
  void setTouchscreenModeEnabled(bool enabled);
  void setTavexComponentsDefaultToMono(bool mono);

 signals:
  void midiChannelChanged();
  void mixPanelEnabledChanged();
  void showLegacyComponentsChanged();
  void wheelForControlsEnabledChanged();
  void touchscreenModeEnabledChanged();
  void tavexComponentsDefaultToMonoChanged();
  void mirrovanUserIRPathChanged();
  void aq5InstallationNotFound(QString message);
  void resetLibraryTriggered();
  void exportCuratedFactoryPresetsTriggered(std::string folder);
  void autoSaveAsFactoryPresetChanged();

 private:
  int soundMidiChannel() const;

  VL::ORA::DB::Database* document_;
  FolderChooser chooseFolder_;
  int midiChannel_ = 16;
  bool autoSaveAsFactory_ = false;
};

}  // namespace vl::ampora::qt
