#pragma once

// The body of main() for test programs that need a Qt application object
// for their whole run:
//
//   int main(int argc, char** argv)
//   {
//       return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
//                                      ampora_test::QuickRendering::Software);
//   }
//
// Each program keeps a main of its own (it replaces gtest_main for that
// program only).

#include <gtest/gtest.h>

#include <cstdlib>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace ampora_test {

// Which platform plug-in Qt uses.
enum class QtTestScreen {
  // Always Qt's offscreen platform.
  Offscreen,
  // The platform QT_QPA_PLATFORM names; offscreen when it names none.
  OffscreenUnlessSet,
  // The X server when DISPLAY names one (tests that embed into X11
  // windows), else offscreen.
  X11WhenAvailable,
};

// How Qt Quick scenes are drawn.
enum class QuickRendering {
  // Qt's default scene graph back-end.
  Default,
  // The software back-end: no OpenGL needed, the same pixels everywhere.
  Software,
};

// Chooses the platform, creates the application object (`Application`:
// QGuiApplication, or QApplication for widgets) and runs every test.
template <typename Application = QGuiApplication>
int runQtTests(int& argc, char** argv, QtTestScreen screen, QuickRendering rendering) {
  ::testing::InitGoogleTest(&argc, argv);
  switch (screen) {
    case QtTestScreen::Offscreen:
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      break;
    case QtTestScreen::OffscreenUnlessSet:
      if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      break;
    case QtTestScreen::X11WhenAvailable: {
      const char* display = std::getenv("DISPLAY");
      ::setenv("QT_QPA_PLATFORM", display && *display ? "xcb" : "offscreen", 1);
      break;
    }
  }
  if (rendering == QuickRendering::Software) QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
  Application app(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace ampora_test
