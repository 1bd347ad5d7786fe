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

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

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

// Waits until the X server accepts a connection, for at most about five
// seconds, and holds that connection until it is destroyed. A virtual server
// serving a whole parallel test run can refuse a client for a moment, and
// Qt's X platform aborts the program on the first refusal. Holding the probe
// open until Qt has connected matters too: an X server started without
// -noreset regenerates when its last client leaves and refuses connections
// meanwhile. The client library is loaded at run time so that test programs
// need not link it; without it there is nothing to wait for.
class XServerProbe {
 public:
  XServerProbe() {
    xcb_ = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (xcb_ == nullptr) return;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    const auto connect = reinterpret_cast<Connect>(::dlsym(xcb_, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(::dlsym(xcb_, "xcb_connection_has_error"));
    disconnect_ = reinterpret_cast<Disconnect>(::dlsym(xcb_, "xcb_disconnect"));
    if (connect == nullptr || hasError == nullptr || disconnect_ == nullptr) return;
    for (int attempt = 0; attempt < 50; ++attempt) {
      void* connection = connect(nullptr, nullptr);
      if (hasError(connection) == 0) {
        connection_ = connection;
        return;
      }
      disconnect_(connection);
      ::usleep(100 * 1000);
    }
  }
  ~XServerProbe() {
    if (connection_ != nullptr) disconnect_(connection_);
    if (xcb_ != nullptr) ::dlclose(xcb_);
  }
  XServerProbe(const XServerProbe&) = delete;
  XServerProbe& operator=(const XServerProbe&) = delete;

 private:
  using Disconnect = void (*)(void*);
  void* xcb_ = nullptr;
  Disconnect disconnect_ = nullptr;
  void* connection_ = nullptr;
};

// Chooses the platform, creates the application object (`Application`:
// QGuiApplication, or QApplication for widgets) and runs every test.
template <typename Application = QGuiApplication>
int runQtTests(int& argc, char** argv, QtTestScreen screen, QuickRendering rendering) {
  ::testing::InitGoogleTest(&argc, argv);
  std::unique_ptr<XServerProbe> probe;
  switch (screen) {
    case QtTestScreen::Offscreen:
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      break;
    case QtTestScreen::OffscreenUnlessSet:
      if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      break;
    case QtTestScreen::X11WhenAvailable: {
      const char* display = std::getenv("DISPLAY");
      const bool x11 = display != nullptr && *display != '\0';
      ::setenv("QT_QPA_PLATFORM", x11 ? "xcb" : "offscreen", 1);
      if (x11) probe = std::make_unique<XServerProbe>();
      break;
    }
  }
  if (rendering == QuickRendering::Software) QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
  Application app(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace ampora_test
