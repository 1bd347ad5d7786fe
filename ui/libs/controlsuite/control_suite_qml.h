#pragma once

// The control library's QML files: the resource tree
// "/imports/com/velorine/VelorineControlSuite/" (its "qmldir" files and
// documents) and the registry of the documents' compiled units, generated
// by ui/libs/CMakeLists.txt. The registry is a separate instance of the
// application's mechanism (ui/qml/compiled_qml_registry.h) with its own
// unit-cache hook; it answers only the library's paths.

#include <QUrl>

#include "ui/qml/compiled_qml_registry.h"

namespace velorine_control_suite {

// The library's registry (built and hooked into the QML engine on first
// use; null after its destruction at process exit).
vl::ampora::qml::CompiledQmlRegistry* compiledQmlRegistry();
// The library's unit-cache hook.
const vl::ampora::qml::CachedQmlUnit* lookupCachedQmlUnit(const QUrl& url);

// First makes sure the registry exists, then registers the resource bundle.
// Returns 1; any number of calls leave one registry and one registration.
// A static initialiser runs it when the module loads.
int initVelorineControlSuiteQmlResources();

}  // namespace velorine_control_suite
