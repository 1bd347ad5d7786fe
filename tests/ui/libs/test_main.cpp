// Entry of the QML library tests. The libraries' modules are made
// importable the way the product's start-up does it: their bundles and
// registries first, then their static plug-ins, before any engine exists.
// Then a Qt GUI application for the whole run (offscreen unless
// QT_QPA_PLATFORM names a platform) with the software scene graph.

#include <QtPlugin>

#include "support/qt_test_main.h"
#include "ui/libs/controlsuite/control_suite_qml.h"
#include "ui/libs/utilities/utilities_qml.h"

Q_IMPORT_PLUGIN(UtilitiesPlugin)
Q_IMPORT_PLUGIN(VelorineControlSuitePlugin)

int main(int argc, char** argv) {
  utilities::initUtilitiesQmlResources();
  velorine_control_suite::initVelorineControlSuiteQmlResources();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::OffscreenUnlessSet,
                                 ampora_test::QuickRendering::Software);
}
