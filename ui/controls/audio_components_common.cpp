#include "ui/controls/audio_components_common.h"

#include <QQmlEngine>
#include <QtGlobal>

#include "ui/controls/control_menu.h"
#include "ui/libs/qml_registrations.h"

// Outside any namespace: Q_INIT_RESOURCE declares a global function.
// Registering a bundle that is already registered changes nothing.
static void registerAudioComponentsCommonBundle() { Q_INIT_RESOURCE(audio_components_common_qml); }
static void registerColorSchemesBundle() { Q_INIT_RESOURCE(color_schemes_qml); }

namespace vl::halvex::audiocomponentscommon {

int initAudioComponentsCommonResources() {
  compiledQmlRegistry();
  registerAudioComponentsCommonBundle();
  registerColorSchemesBundle();
  return 1;
}

int registerControlMenuQmlType() {
  static const int id = [] {
    const int typeId = qmlRegisterType<QControlMenu>("AudioComponentsCommon", 1, 0, "ControlMenu");
    vl::quick::QmlRegistrations::instance().addType(typeId);
    return typeId;
  }();
  return id;
}

namespace {

[[maybe_unused]] const int kBundlesAtLoad = initAudioComponentsCommonResources();

}  // namespace

}  // namespace vl::halvex::audiocomponentscommon
