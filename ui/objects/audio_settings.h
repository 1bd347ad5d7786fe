#pragma once

// The bridge between the QML preferences and the standalone application's
// audio and MIDI settings (context property "qAudioSettings").
//
// In the standalone application it is given the audio host (the
// application's audio settings); unless the command line holds
// "--disable-audio-engine" (in any case) it creates the audio settings,
// MIDI device and audio routing controllers and publishes them as the
// context properties "audioSettingsController", "midiDeviceController" and
// "audioRoutingController", and stores the settings after every accepted
// change. In the plug-in it has no settings and the three properties are
// null.
//
// It also gives the editor's audio status line: nothing in the plug-in,
// and in the standalone application which device plays, or clearly that
// there is none.
//
// User-interface thread only.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

namespace VL::AB {
class QAudioRoutingController;
class QAudioSettingsController;
class QMIDIDeviceController;
class StandaloneAudioHost;
}  // namespace VL::AB

namespace vl::ampora::qt {

class QAudioSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool hasControlPanel READ hasControlPanel NOTIFY hasControlPanelChanged)
  Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)

 public:
  static constexpr const char* kDisableSwitch = "--disable-audio-engine";

  // settings: the standalone application's audio host, null in the plug-in.
  QAudioSettings(VL::AB::StandaloneAudioHost* settings, QObject* parent);
  // The MIDI device controller, the routing controller and the settings
  // controller go first, then the rest.
  ~QAudioSettings() override;

  // Creates the controllers when there is a host, the application is the
  // standalone one and the arguments lack the disable switch (replacing
  // earlier ones), and puts the three context properties into `properties`
  // (null for those not made).
  void setupQmlContext(bool standalone, QMap<QString, QObject*>& properties, const QStringList& arguments);

  bool hasControlPanel() const;
  // "" in the plug-in; otherwise "No audio device ..." (with the device
  // the host waits for), "Audio engine disabled" or "<driver> <device>:
  // <status>".
  QString statusText() const;

  VL::AB::StandaloneAudioHost* settings() const { return settings_; }
  VL::AB::QAudioSettingsController* audioSettingsController() const { return audioSettingsController_; }
  VL::AB::QAudioRoutingController* audioRoutingController() const { return audioRoutingController_; }
  VL::AB::QMIDIDeviceController* midiDeviceController() const { return midiDeviceController_; }

  Q_INVOKABLE void storeAudioSettings();
  Q_INVOKABLE void toggleMIDIDevice(QString id, bool on);
  Q_INVOKABLE void openControlPanel();

 signals:
  void hasControlPanelChanged();
  void statusTextChanged();

 private:
  void deleteControllers();

  VL::AB::StandaloneAudioHost* settings_;
  bool standalone_ = false;
  bool disabled_ = false;
  VL::AB::QAudioSettingsController* audioSettingsController_ = nullptr;
  VL::AB::QAudioRoutingController* audioRoutingController_ = nullptr;
  VL::AB::QMIDIDeviceController* midiDeviceController_ = nullptr;
};

}  // namespace vl::ampora::qt
