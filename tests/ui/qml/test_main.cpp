// Entry of the QML application tests: a Qt GUI application for the whole
// run (offscreen unless QT_QPA_PLATFORM names a platform), software scene
// graph.

#include "support/qt_test_main.h"

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::OffscreenUnlessSet,
                                 ampora_test::QuickRendering::Software);
}
