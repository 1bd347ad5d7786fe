#include "ui/objects/audio_settings_qml.h"

#include <mutex>

#include <QtQml>

#include "host/shell/standalone/audio_routing_controller.h"
#include "host/shell/standalone/audio_settings_controller.h"
#include "host/shell/standalone/midi_device_controller.h"
#include "ui/libs/qml_registrations.h"

namespace vl::ampora::qt {

void registerAudioSettingsQmlTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* uri = "AudioSettings";
    const QString fromQml = QStringLiteral("cannot be created from QML");
    const QString plain = QStringLiteral("cannot be created");
    // Qt's type table outlives a plug-in module that is unloaded: the
    // record takes the types back before the module's code goes.
    vl::quick::QmlRegistrations& record = vl::quick::QmlRegistrations::instance();
    record.addType(
        qmlRegisterUncreatableType<VL::AB::QAudioSettingsController>(uri, 0, 1, "AudioSettingsController", fromQml));
    record.addType(qmlRegisterUncreatableType<VL::AB::QAudioDriverModel>(uri, 0, 1, "AudioDriverModel", fromQml));
    record.addType(qmlRegisterUncreatableType<VL::AB::QAudioDeviceModel>(uri, 0, 1, "AudioDeviceModel", plain));
    record.addType(qmlRegisterUncreatableType<VL::AB::QAudioRoutingModel>(uri, 0, 1, "AudioRoutingModel", fromQml));
    record.addType(
        qmlRegisterUncreatableType<VL::AB::QAudioRoutingController>(uri, 0, 1, "AudioRoutingController", plain));
    record.addType(qmlRegisterUncreatableType<VL::AB::QMIDIDeviceModel>(uri, 0, 1, "MIDIDeviceModel", fromQml));
    record.addType(
        qmlRegisterUncreatableType<VL::AB::QMIDIDeviceController>(uri, 0, 1, "MIDIDeviceController", fromQml));
  });
}

}  // namespace vl::ampora::qt
