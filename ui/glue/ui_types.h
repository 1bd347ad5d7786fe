#pragma once

// The user-interface layer's types made known to Qt's meta-type system and
// to QML, so that the editor's documents import "com.velorine.ampora.Types"
// 1.0, name the enumerations of the interface classes, declare properties
// of their types and receive their objects:
//
// - registerUiMetaTypes: the short names written in the signatures and
//   property declarations ("QComponentUI*", "qt::QComponentUI*",
//   "QComponentUI::ViewMode", "QComponentPresetLoadData", "QLevelMeter*",
//   "QLevelIndicators*", and the rack objects' "IndexedQComponentUIs",
//   "FixComponentsVisibility", "FixComponentsActive", "PresetInfo"), each a
//   second name of the fully qualified type's id;
// - registerUiQmlTypes: the creatable types and the interface type: the
//   item-model interface (`QAbstractItemModel`, URI "QAbstractItemModel" 1)
//   and the plotter base `QAbstractPlotter` ("VLQuick.QAbstractPlotter"
//   0.1), and the panels' drawing items (ui/objects/quick/drawing_qml.h);
//   answers the id of the plotter base's registration;
// - registerUiUncreatableTypes: the types QML uses for their enumerations
//   and properties but never creates: `QComponentUI` ("Provides the
//   AcceptsInsertedComponents and ViewMode enums"), `QRack` ("Provides the
//   InsertDirection enum"), `QRackHeader` ("Provides the FixComponent
//   enum"), the application shell's view models (ui/objects/shell/shell_types.h)
//   and the browser's types (browser_qml_types.h; the connectors and the
//   models the editor makes: ui/objects/browser/browser_connectors.h).
//
// `QComponentUI` is registered uncreatable only: made from a document it
// would have no component. Each operation registers once per process;
// later calls (every editor the host opens) change nothing. The QML type
// ids are recorded in vl::quick::QmlRegistrations, which takes them back
// when the module's code goes.
// Threads: the user-interface thread, before a QML engine loads documents.

namespace vl::ampora::qt {

void registerUiMetaTypes();
int registerUiQmlTypes();
void registerUiUncreatableTypes();

// The module and version of the interface types.
constexpr const char* kUiTypesModule = "com.velorine.ampora.Types";
constexpr int kUiTypesMajor = 1;
constexpr int kUiTypesMinor = 0;

}  // namespace vl::ampora::qt
