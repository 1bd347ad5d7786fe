#include "ui/libs/designsystem/glimmar_qml.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares a global function.
static void registerGlimmarBundle() { Q_INIT_RESOURCE(glimmar_qml); }

namespace glimmar {

int initGlimmarQmlResources() {
  compiledQmlRegistry();
  registerGlimmarBundle();
  return 1;
}

namespace {

[[maybe_unused]] const int kBundleAtLoad = initGlimmarQmlResources();

}  // namespace

}  // namespace glimmar
