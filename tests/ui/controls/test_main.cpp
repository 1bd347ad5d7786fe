// The control library's test programs: the library registered as at the
// product's start-up, then every test in a widget application (the value
// menus are widget menus) on the X server with the OpenGL scene graph when
// a display is set, offscreen otherwise.

#include <QApplication>

#include "controls_fixture.h"
#include "support/qt_test_main.h"

int main(int argc, char** argv) {
  controls_test::registerControlLibrary();
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                               ampora_test::QuickRendering::Default);
}
