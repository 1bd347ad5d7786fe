#include "qml_fixture.h"

#include <QtPlugin>

#include "support/qt_test_main.h"
#include "ui/libs/controlsuite/control_suite_qml.h"
#include "ui/libs/designsystem/glimmar_qml.h"
#include "ui/libs/trovabrowser/trova_browser_qml.h"
#include "ui/libs/utilities/utilities_qml.h"

extern const QStaticPlugin qt_static_plugin_UtilitiesPlugin();
extern const QStaticPlugin qt_static_plugin_VelorineControlSuitePlugin();
extern const QStaticPlugin qt_static_plugin_GlimmarPlugin();
extern const QStaticPlugin qt_static_plugin_TrovaBrowserPlugin();

namespace ampora_test {

void registerLibraryQmlModules() {
  // As the product's start-up: bundles and registries first, then the
  // static plug-ins, before any engine exists.
  utilities::initUtilitiesQmlResources();
  velorine_control_suite::initVelorineControlSuiteQmlResources();
  glimmar::initGlimmarQmlResources();
  trovabrowser::initTrovaBrowserQmlResources();
  qRegisterStaticPluginFunction(qt_static_plugin_UtilitiesPlugin());
  qRegisterStaticPluginFunction(qt_static_plugin_VelorineControlSuitePlugin());
  qRegisterStaticPluginFunction(qt_static_plugin_GlimmarPlugin());
  qRegisterStaticPluginFunction(qt_static_plugin_TrovaBrowserPlugin());
}

int runLibraryQmlTests(int argc, char** argv) {
  registerLibraryQmlModules();
  return runQtTests(argc, argv, QtTestScreen::OffscreenUnlessSet, QuickRendering::Software);
}

}  // namespace ampora_test
