#pragma once

// The browser's request functions bound to the instrument's browser
// controller: the rack, component and metadata backends the browser model
// is built with, the drag data of a component preset, and the connection
// of the browser's edit signals to the library.
// Threads: the user-interface thread; every request answers before its
// call returns.

#include <QObject>
#include <QVariant>

#include <functional>

#include "host/shell/browser/browser_controller.h"
#include "rack/database/components_database.h"
#include "ui/browser/browser_model.h"
#include "ui/browser/browser_types.h"

namespace vl::ampora::qt {

struct BrowserLibraryOptions {
  // Sound design mode: the curated user space is offered and edited, and
  // the info panel shows the packs.
  std::function<bool()> soundDesignMode;
  // The setting "ShowLegacyComponents".
  std::function<bool()> showLegacyComponents;
};

// The controller (and the components database, when given) outlive the
// returned functions.
BrowserBackends makeBrowserBackends(VL::ORA::GUI::AQ4BrowserController& controller,
                                    VL::ORA::DB::ComponentsDatabase* components, BrowserLibraryOptions options = {});

// The name, bank and component type id of a component preset; empty texts
// and 0 for an identifier the library does not know.
QComponentPresetLoadData componentPresetLoadData(const VL::ORA::GUI::AQ4BrowserController& controller,
                                                 const QVariant& identifier);

// Carries the browser's edits out on the library: tag toggles and texts of
// the info panel, user spaces and custom orders of the rack results, pinned
// tiles (the components database's favourites, written to their file). The
// library's change notification refreshes the browser and a written preset
// file refreshes the info panel's date and size, both on the model's thread
// at its next turn; the subscriptions end with the model.
void connectBrowserEdits(QBrowserModel& model, VL::ORA::GUI::AQ4BrowserController& controller,
                         VL::ORA::DB::ComponentsDatabase* components, BrowserLibraryOptions options = {});

}  // namespace vl::ampora::qt
