#include "ui/glue/ui_types.h"

#include <QAbstractItemModel>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>

#include <mutex>

#include "ui/glue/browser_qml_types.h"
#include "ui/libs/qml_registrations.h"
#include "ui/libs/quick/abstract_plotter.h"
#include "ui/browser/component_preset_load_data.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/objects/panel/container_component_ui.h"
#include "ui/objects/panel/level_meter.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/objects/rack/indexed_component_uis.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/rack/rack_model.h"
#include "ui/panels/matched_cabinet_qui.h"
#include "ui/objects/shell/shell_types.h"

namespace vl::ampora::qt {

namespace {

std::once_flag g_metaTypesOnce;
std::once_flag g_qmlTypesOnce;
std::once_flag g_uncreatableTypesOnce;
int g_lastQmlTypeId = -1;

int recorded(int id) {
  vl::quick::QmlRegistrations::instance().addType(id);
  return id;
}

}  // namespace

void registerUiMetaTypes() {
  std::call_once(g_metaTypesOnce, [] {
    qRegisterMetaType<QComponentUI*>("QComponentUI*");
    qRegisterMetaType<QComponentUI*>("qt::QComponentUI*");
    qRegisterMetaType<QComponentUI::ViewMode>("QComponentUI::ViewMode");
    qRegisterMetaType<QComponentPresetLoadData>("QComponentPresetLoadData");
    qRegisterMetaType<QLevelMeter*>("QLevelMeter*");
    qRegisterMetaType<QLevelIndicators*>("QLevelIndicators*");
    // The rack objects' signal and slot types.
    qRegisterMetaType<IndexedQComponentUIs>("IndexedQComponentUIs");
    qRegisterMetaType<IndexedQComponentUIs>("vl::ampora::qt::IndexedQComponentUIs");
    qRegisterMetaType<QRackHeader::FixComponentsVisibility>("FixComponentsVisibility");
    qRegisterMetaType<QRackHeader::FixComponentsVisibility>("QRackHeader::FixComponentsVisibility");
    qRegisterMetaType<QRackHeader::FixComponentsActive>("FixComponentsActive");
    qRegisterMetaType<QRackHeader::FixComponentsActive>("QRackHeader::FixComponentsActive");
    qRegisterMetaType<PresetInfo>("PresetInfo");
    qRegisterMetaType<QRack::InsertDirection>("QRack::InsertDirection");
    qRegisterMetaType<QRackHeader::FixComponent>("QRackHeader::FixComponent");
    qRegisterMetaType<QRackHeader::SavePresetError>("QRackHeader::SavePresetError");
    qRegisterMetaType<QContainer*>("QContainer*");
  });
}

int registerUiQmlTypes() {
  std::call_once(g_qmlTypesOnce, [] {
    recorded(qmlRegisterInterface<QAbstractItemModel>("QAbstractItemModel", 1));
    g_lastQmlTypeId =
        recorded(qmlRegisterType<vl::quick::QAbstractPlotter>("VLQuick.QAbstractPlotter", 0, 1, "QAbstractPlotter"));
    // The panels' drawing items: the horizontal meter, the line items and
    // the item slot, with the vector meta-types their properties take.
    registerDrawingQmlTypes();
  });
  return g_lastQmlTypeId;
}

void registerUiUncreatableTypes() {
  std::call_once(g_uncreatableTypesOnce, [] {
    recorded(qmlRegisterUncreatableType<QComponentUI>(
        kUiTypesModule, kUiTypesMajor, kUiTypesMinor, "QComponentUI",
        QStringLiteral("Provides the AcceptsInsertedComponents and ViewMode enums")));
    recorded(qmlRegisterUncreatableType<QRack>(kUiTypesModule, kUiTypesMajor, kUiTypesMinor, "QRack",
                                               QStringLiteral("Provides the InsertDirection enum")));
    recorded(qmlRegisterUncreatableType<QRackHeader>(kUiTypesModule, kUiTypesMajor, kUiTypesMinor, "QRackHeader",
                                                     QStringLiteral("Provides the FixComponent enum")));
    // The application shell's view models: their enumerations and the
    // message box's type, with the meta-type names their declarations use.
    registerShellQmlTypes();
    // The browser view models' names, and the browser's two creatable
    // helpers.
    registerBrowserQmlTypes();
  });
}

}  // namespace vl::ampora::qt
