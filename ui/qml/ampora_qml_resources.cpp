#include "ui/qml/ampora_qml_resources.h"

#include <QtGlobal>

#include "ui/qml/compiled_qml_registry.h"

// Q_INIT_RESOURCE must be used outside of any namespace (its declaration of
// the bundle's init function names a function of the global namespace).
// Registering a bundle that is already registered changes nothing.
static void registerAmporaBundle() { Q_INIT_RESOURCE(ampora_qml); }
static void registerAmporaColorSchemesBundle() { Q_INIT_RESOURCE(ampora_color_schemes_qml); }

namespace vl::ampora::qml {

int initAmporaQmlResources() {
  compiledQmlRegistry();
  registerAmporaBundle();
  return 1;
}

int initAmporaColorSchemesQmlResources() {
  compiledQmlRegistry();
  registerAmporaColorSchemesBundle();
  return 1;
}

namespace {

// Module load: both trees and the registry before any engine exists.
[[maybe_unused]] const int kAmporaTreesAtLoad = initAmporaQmlResources() + initAmporaColorSchemesQmlResources();

}  // namespace

}  // namespace vl::ampora::qml
