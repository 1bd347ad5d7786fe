#pragma once

// QRackHeader: the state behind the bar above the rack, published to QML
// as "qRackHeader": which of the seven fixed components are shown and
// active (pushed by the rack connector at every editor tick), the current
// rack preset's name with its "modified" and "factory" state, and the
// header's preset requests (previous, next, random, save, save as, clear).
// It keeps state only. The modified flag is polled on a coarse 300 ms timer
// from two callbacks the editor sets; the save and name-suggestion
// callbacks come from the rack browser connector. Until a callback is set
// its fallback holds: not modified, UnknownError, the current name.
// Threads: the user-interface thread.

#include <QMetaType>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

namespace vl::ampora::qt {

// A rack preset's name and whether it is a factory preset.
struct PresetInfo {
  QString name;
  bool isFactory = false;
};

class QRackHeader : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool globalFxVisible READ globalFxVisible NOTIFY fixComponentsVisibilityChanged)
  Q_PROPERTY(bool tapeDeck1Visible READ tapeDeck1Visible NOTIFY fixComponentsVisibilityChanged)
  Q_PROPERTY(bool tapeDeck2Visible READ tapeDeck2Visible NOTIFY fixComponentsVisibilityChanged)
  Q_PROPERTY(bool tunerVisible READ tunerVisible NOTIFY fixComponentsVisibilityChanged)
  Q_PROPERTY(bool metronomeVisible READ metronomeVisible NOTIFY fixComponentsVisibilityChanged)
  Q_PROPERTY(bool presetVolumeVisible READ presetVolumeVisible NOTIFY fixComponentsVisibilityChanged)
  Q_PROPERTY(bool macrosVisible READ macrosVisible NOTIFY fixComponentsVisibilityChanged)
  Q_PROPERTY(bool globalFxActive READ globalFxActive NOTIFY fixComponentsActiveChanged)
  Q_PROPERTY(bool tapeDeck1Active READ tapeDeck1Active NOTIFY fixComponentsActiveChanged)
  Q_PROPERTY(bool tapeDeck2Active READ tapeDeck2Active NOTIFY fixComponentsActiveChanged)
  Q_PROPERTY(bool tunerActive READ tunerActive NOTIFY fixComponentsActiveChanged)
  Q_PROPERTY(bool metronomeActive READ metronomeActive NOTIFY fixComponentsActiveChanged)
  Q_PROPERTY(bool presetVolumeActive READ presetVolumeActive NOTIFY fixComponentsActiveChanged)
  Q_PROPERTY(bool macrosActive READ macrosActive NOTIFY fixComponentsActiveChanged)
  Q_PROPERTY(QString presetName READ presetName WRITE setPresetName NOTIFY presetNameChanged)
  Q_PROPERTY(bool currentPresetModified READ currentPresetModified NOTIFY currentPresetModifiedChanged)
  Q_PROPERTY(bool currentPresetIsFactory READ currentPresetIsFactory NOTIFY currentPresetIsFactoryChanged)

 public:
  enum FixComponent {
    Tuner = 0,
    Metronome = 1,
    TapeDeck1 = 2,
    TapeDeck2 = 3,
    PresetVolume = 4,
    MasterFX = 5,
    Macros = 6,
    NumberOfFixComponents = 7,
  };
  Q_ENUM(FixComponent)
  enum class SavePresetError { NoError = 0, PresetExists = 1, NameInvalid = 2, NameEmpty = 3, UnknownError = 4 };
  Q_ENUM(SavePresetError)
  // Resave: the current preset saved again under a name, its metadata
  // carried over; New: a new preset without metadata.
  enum PresetMetadataAction { New = 0, Resave = 1 };

  using FixComponentsVisibility = std::array<bool, NumberOfFixComponents>;
  using FixComponentsActive = std::array<bool, NumberOfFixComponents>;

  static constexpr int kPollMs = 300;

  explicit QRackHeader(QObject* parent = nullptr);

  bool globalFxVisible() const { return visible_[MasterFX]; }
  bool tapeDeck1Visible() const { return visible_[TapeDeck1]; }
  bool tapeDeck2Visible() const { return visible_[TapeDeck2]; }
  bool tunerVisible() const { return visible_[Tuner]; }
  bool metronomeVisible() const { return visible_[Metronome]; }
  bool presetVolumeVisible() const { return visible_[PresetVolume]; }
  bool macrosVisible() const { return visible_[Macros]; }
  bool globalFxActive() const { return active_[MasterFX]; }
  bool tapeDeck1Active() const { return active_[TapeDeck1]; }
  bool tapeDeck2Active() const { return active_[TapeDeck2]; }
  bool tunerActive() const { return active_[Tuner]; }
  bool metronomeActive() const { return active_[Metronome]; }
  bool presetVolumeActive() const { return active_[PresetVolume]; }
  bool macrosActive() const { return active_[Macros]; }
  QString presetName() const { return presetName_; }
  void setPresetName(const QString& name);
  bool currentPresetModified() const { return currentPresetModified_; }
  bool currentPresetIsFactory() const { return currentPresetIsFactory_; }

  void setDocumentModifiedCallback(std::function<bool()> callback) { documentModified_ = std::move(callback); }
  void setHasCurrentPresetCallback(std::function<bool()> callback) { hasCurrentPreset_ = std::move(callback); }
  void setSavePresetCallback(std::function<SavePresetError(QString, PresetMetadataAction)> callback) {
    savePreset_ = std::move(callback);
  }
  void setSuggestPresetNameCallback(std::function<QString(QString, PresetMetadataAction)> callback) {
    suggestName_ = std::move(callback);
  }
  // The modified flag's poll (what the timer runs).
  void pollModified();

  Q_INVOKABLE QString suggestedNewPresetName(const QString& name);
  Q_INVOKABLE QString suggestedResavedPresetName(const QString& name);

 public slots:
  void updateFixComponentVisibility(const vl::ampora::qt::QRackHeader::FixComponentsVisibility& visibility,
                                    const vl::ampora::qt::QRackHeader::FixComponentsActive& active);
  void clearRack() { emit clearRackRequested(); }
  void updatePresetInfo(const vl::ampora::qt::PresetInfo& info);
  vl::ampora::qt::QRackHeader::SavePresetError saveCurrentPresetAs(const QString& name);
  vl::ampora::qt::QRackHeader::SavePresetError saveNewPresetAs(const QString& name);
  void loadRandomPreset() { emit loadRandomPresetRequested(); }
  // Passed on unchanged; the connector refuses values outside 0..6.
  void showHideFixComponent(int fixComponent) {
    emit showHideFixComponentRequested(static_cast<FixComponent>(fixComponent));
  }

 signals:
  void clearRackRequested();
  void showHideFixComponentRequested(vl::ampora::qt::QRackHeader::FixComponent fixComponent);
  void fixComponentsVisibilityChanged();
  void fixComponentsActiveChanged();
  void presetNameChanged();
  void currentPresetModifiedChanged();
  void currentPresetIsFactoryChanged();
  void loadNextPreset();
  void loadPrevPreset();
  void loadRandomPresetRequested();
  void saveCurrentPreset();
  void showSaveAsDialog();

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  FixComponentsVisibility visible_{};
  FixComponentsActive active_{};
  QString presetName_;
  bool currentPresetModified_ = false;
  bool currentPresetIsFactory_ = false;
  int pollTimer_ = 0;
  std::function<bool()> documentModified_;
  std::function<bool()> hasCurrentPreset_;
  std::function<SavePresetError(QString, PresetMetadataAction)> savePreset_;
  std::function<QString(QString, PresetMetadataAction)> suggestName_;
};

}  // namespace vl::ampora::qt

Q_DECLARE_METATYPE(vl::ampora::qt::PresetInfo)
Q_DECLARE_METATYPE(vl::ampora::qt::QRackHeader::FixComponentsVisibility)
