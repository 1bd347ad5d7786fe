#include "ui/libs/controlsuite/control_suite_qml.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares a global function.
static void registerVelorineControlSuiteBundle() { Q_INIT_RESOURCE(velorine_control_suite_qml); }

namespace velorine_control_suite {

int initVelorineControlSuiteQmlResources() {
  compiledQmlRegistry();
  registerVelorineControlSuiteBundle();
  return 1;
}

namespace {

[[maybe_unused]] const int kBundleAtLoad = initVelorineControlSuiteQmlResources();

}  // namespace

}  // namespace velorine_control_suite
