#include "host/shell/standalone/audio_settings_qml.h"

#include <mutex>

#include <QtQml>

#include "host/shell/standalone/audio_routing_controller.h"
#include "host/shell/standalone/audio_settings_controller.h"
#include "host/shell/standalone/midi_device_controller.h"

namespace VL::AB {

void registerAudioSettingsQmlTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* uri = "AudioSettings";
    qmlRegisterUncreatableType<QAudioSettingsController>(uri, 0, 1, "AudioSettingsController",
                                                         QStringLiteral("cannot be created from QML"));
    qmlRegisterUncreatableType<QAudioDriverModel>(uri, 0, 1, "AudioDriverModel",
                                                  QStringLiteral("cannot be created from QML"));
    qmlRegisterUncreatableType<QAudioDeviceModel>(uri, 0, 1, "AudioDeviceModel", QStringLiteral("cannot be created"));
    qmlRegisterUncreatableType<QAudioRoutingModel>(uri, 0, 1, "AudioRoutingModel",
                                                   QStringLiteral("cannot be created from QML"));
    qmlRegisterUncreatableType<QAudioRoutingController>(uri, 0, 1, "AudioRoutingController",
                                                        QStringLiteral("cannot be created"));
    qmlRegisterUncreatableType<QMIDIDeviceModel>(uri, 0, 1, "MIDIDeviceModel",
                                                 QStringLiteral("cannot be created from QML"));
    qmlRegisterUncreatableType<QMIDIDeviceController>(uri, 0, 1, "MIDIDeviceController",
                                                      QStringLiteral("cannot be created from QML"));
  });
}

}  // namespace VL::AB
