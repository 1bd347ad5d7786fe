#include "ui/libs/utilities/utilities_qml.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares a global function.
static void registerUtilitiesBundle() { Q_INIT_RESOURCE(utilities_qml); }

namespace utilities {

int initUtilitiesQmlResources() {
  compiledQmlRegistry();
  registerUtilitiesBundle();
  return 1;
}

namespace {

[[maybe_unused]] const int kBundleAtLoad = initUtilitiesQmlResources();

}  // namespace

}  // namespace utilities
