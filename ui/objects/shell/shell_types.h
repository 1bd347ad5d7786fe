#pragma once

// The application shell's types made known to Qt's meta-type system and to
// the QML module "com.velorine.ampora.Types" 1.0:
//
// - meta-types under the names the declarations use, each a second name of
//   the fully qualified type: "QVisibleOverlay::ApplicationOverlay",
//   "QVisibleOverlay::DialogOverlay", "QVisibleOverlay::StatusOverlay",
//   "QContextHelp::Component", "QMessageBoxButton",
//   "qt::QMessageBoxViewModel*", "qt::QAppInfoViewModel*",
//   "qt::QDimensionsViewModel*";
// - uncreatable QML types, which documents use for their enumerations and
//   property declarations but never create: QVisibleOverlay ("Provides the
//   VisibleOverlay enum"), QContextHelp ("Provides QContextHelp::Component
//   enum"), MessageBoxViewModel ("Provides DialogViewModel QML Type") and
//   QTitleBar ("Provides the QTitleBar::InputChannels enum").
//
// Registers once per process; later calls (every editor the host opens)
// change nothing. The QML type ids are recorded in
// vl::quick::QmlRegistrations, which takes them back when the module's code
// goes. The user-interface layer's registration calls it.
// Threads: the user-interface thread, before a QML engine loads documents.

namespace vl::ampora::qt {

void registerShellQmlTypes();

}  // namespace vl::ampora::qt
