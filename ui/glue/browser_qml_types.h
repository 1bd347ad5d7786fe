#pragma once

// The browser view models' types in "com.velorine.ampora.Types" 1.0, for
// the browser's documents: the creatable `ItemModelInfo` (a model's row
// count as a property) and `BrowserStringValidator`, and the names by
// which the documents declare the view models they are given
// (`BrowserFilterStackViewModel`, `BrowserAccordionViewModel`,
// `BrowserTagCloudViewModel`, `BrowserUserSpacesViewModel`,
// `BrowserContextMenuViewModel`, `BrowserListModel`,
// `BrowserSelectionModel`, `BrowserStringEditModel`, `UserEditableString`,
// `UserEditableBool`), which QML never creates.
// Registers once per process; the ids are recorded in
// vl::quick::QmlRegistrations. Runs inside registerUiUncreatableTypes.
// Thread: the user-interface thread, before a QML engine loads documents.

namespace vl::ampora::qt {

void registerBrowserQmlTypes();

}  // namespace vl::ampora::qt
