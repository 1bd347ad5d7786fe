#include "ui/libs/controlsuite/control_suite_plugin.h"

#include <QByteArray>
#include <QMetaType>
#include <QtQml>

#include "ui/libs/controlsuite/control.h"
#include "ui/libs/controlsuite/control_suite_qml.h"
#include "ui/libs/controlsuite/item_slot.h"
#include "ui/libs/controlsuite/scroll_area.h"
#include "ui/libs/controlsuite/scroll_view.h"
#include "ui/libs/controlsuite/selection_behaviour.h"
#include "ui/libs/controlsuite/slider.h"
#include "ui/libs/controlsuite/text_area.h"
#include "ui/libs/controlsuite/value_holders.h"
#include "ui/libs/controlsuite/vcts_utilities.h"
#include "ui/libs/qml_registrations.h"

namespace velorine_control_suite {

namespace {

// One new singleton per engine; the engine owns it.
QObject* createUtilities(QQmlEngine*, QJSEngine*) { return new Utilities(); }

}  // namespace

VelorineControlSuitePlugin::VelorineControlSuitePlugin(QObject* parent) : QQmlExtensionPlugin(parent) {
  initVelorineControlSuiteQmlResources();
}

void VelorineControlSuitePlugin::registerTypes(const char* uri) {
  // The selection behaviours declare their count with this name; the alias
  // must exist before the first one is used from QML.
  qRegisterMetaType<int>("qsizetype_compat");

  // Each registration is taken back when the library's code goes.
  vl::quick::QmlRegistrations& registrations = vl::quick::QmlRegistrations::instance();
  registrations.addType(qmlRegisterType<Bool>(uri, 1, 0, "VCTSBool"));
  registrations.addType(qmlRegisterType<Control>(uri, 1, 0, "VCTSControl"));
  registrations.addType(qmlRegisterType<ItemSlot>(uri, 1, 0, "VCTSItemSlot"));
  registrations.addType(qmlRegisterType<Real>(uri, 1, 0, "VCTSReal"));
  registrations.addType(qmlRegisterType<ScrollArea>(uri, 1, 0, "VCTSScrollArea"));
  registrations.addSingleton(qmlRegisterSingletonType<Utilities>(uri, 1, 0, "VCTSUtil", createUtilities));
  // Named in QML (handler arguments, property types, enumerations) but
  // never made there.
  registrations.addType(
      qmlRegisterUncreatableType<WheelEvent>(uri, 1, 0, "VCTSWheelEvent", QStringLiteral("Generated C++ Type")));
  registrations.addType(qmlRegisterUncreatableType<SelectionBehaviour>(uri, 1, 0, "VCTSSelectionBehaviour",
                                                                       QStringLiteral("Interface Type")));

  const QByteArray privateUri = QByteArray(uri) + ".private";
  registrations.addType(
      qmlRegisterType<GridSelectionBehaviour>(privateUri.constData(), 1, 0, "VCTSGridSelectionBehaviour"));
  registrations.addType(
      qmlRegisterType<ListSelectionBehaviour>(privateUri.constData(), 1, 0, "VCTSListSelectionBehaviour"));
  registrations.addType(qmlRegisterType<ScrollView>(privateUri.constData(), 1, 0, "VCTSScrollView"));
  registrations.addType(qmlRegisterType<Slider>(privateUri.constData(), 1, 0, "VCTSSlider"));
  registrations.addType(qmlRegisterType<TextArea>(privateUri.constData(), 1, 0, "VCTSTextArea"));
}

}  // namespace velorine_control_suite
