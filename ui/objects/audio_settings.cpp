#include "ui/objects/audio_settings.h"

#include "host/shell/standalone/audio_routing_controller.h"
#include "host/shell/standalone/audio_settings_controller.h"
#include "host/shell/standalone/midi_device_controller.h"
#include "host/shell/standalone/standalone_audio_host.h"

namespace vl::ampora::qt {

QAudioSettings::QAudioSettings(VL::AB::StandaloneAudioHost* settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

QAudioSettings::~QAudioSettings() { deleteControllers(); }

void QAudioSettings::deleteControllers() {
  delete midiDeviceController_;
  midiDeviceController_ = nullptr;
  delete audioRoutingController_;
  audioRoutingController_ = nullptr;
  delete audioSettingsController_;
  audioSettingsController_ = nullptr;
}

void QAudioSettings::setupQmlContext(bool standalone, QMap<QString, QObject*>& properties,
                                     const QStringList& arguments) {
  standalone_ = standalone;
  disabled_ = arguments.contains(QLatin1String(kDisableSwitch), Qt::CaseInsensitive);
  if (settings_ != nullptr && standalone && !disabled_) {
    deleteControllers();
    audioSettingsController_ = new VL::AB::QAudioSettingsController(this, settings_);
    midiDeviceController_ = new VL::AB::QMIDIDeviceController(this, settings_);
    audioRoutingController_ = new VL::AB::QAudioRoutingController(this, settings_);
    using Controller = VL::AB::QAudioSettingsController;
    connect(audioSettingsController_, &Controller::audioDeviceIndexChanged, this, &QAudioSettings::storeAudioSettings);
    connect(audioSettingsController_, &Controller::audioDriverIndexChanged, this, &QAudioSettings::storeAudioSettings);
    connect(audioSettingsController_, &Controller::latencyChanged, this, &QAudioSettings::storeAudioSettings);
    connect(audioSettingsController_, &Controller::sampleRateIndexChanged, this, &QAudioSettings::storeAudioSettings);
    connect(audioSettingsController_, &Controller::statusChanged, this, &QAudioSettings::statusTextChanged);
    connect(audioSettingsController_, &Controller::audioDeviceIndexChanged, this, &QAudioSettings::statusTextChanged);
  }
  properties.insert(QStringLiteral("audioSettingsController"), audioSettingsController_);
  properties.insert(QStringLiteral("audioRoutingController"), audioRoutingController_);
  properties.insert(QStringLiteral("midiDeviceController"), midiDeviceController_);
  emit statusTextChanged();
}

bool QAudioSettings::hasControlPanel() const { return settings_ != nullptr && settings_->hasControlPanel(); }

QString QAudioSettings::statusText() const {
  if (!standalone_) return QString();
  if (settings_ == nullptr || disabled_) return tr("Audio engine disabled");
  VL::AB::AudioDeviceHandle& handle = settings_->deviceHandle();
  if (handle.device() == nullptr) {
    // The host looks for the device by itself; the command line chooses
    // another.
    const std::string wanted = settings_->wantedDeviceKey();
    if (!wanted.empty())
      return tr("No audio device: waiting for %1 (start with --driver and --device to choose another)")
          .arg(QString::fromStdString(wanted));
    return tr(
        "No audio device: start a JACK server or connect an audio interface and it plays (or start with "
        "--driver and --device)");
  }
  const QString state = audioSettingsController_ != nullptr ? audioSettingsController_->statusText()
                                                            : (handle.isRunning() ? tr("Running") : tr("Stopped"));
  return QString::fromStdString(settings_->currentDeviceKey()) + QStringLiteral(": ") + state;
}

void QAudioSettings::storeAudioSettings() {
  if (settings_ == nullptr) return;
  settings_->storeSettings();
  emit hasControlPanelChanged();
}

void QAudioSettings::toggleMIDIDevice(QString id, bool on) {
  if (midiDeviceController_ != nullptr) {
    if (on)
      midiDeviceController_->turnMidiDeviceOn(id);
    else
      midiDeviceController_->turnMidiDeviceOff(id);
  }
  if (settings_ != nullptr) {
    settings_->storeSettings();
    emit hasControlPanelChanged();
  }
}

void QAudioSettings::openControlPanel() {
  if (settings_ != nullptr && settings_->hasControlPanel()) settings_->openControlPanel();
}

}  // namespace vl::ampora::qt
