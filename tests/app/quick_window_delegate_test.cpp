// The Qt Quick window delegate under the render loop a plug-in host really
// gets: the xcb platform with Qt's default (OpenGL) scene graph, which renders
// on a thread of its own (the threaded render loop; under Xvfb with Mesa's
// software OpenGL too). The other delegate tests run on the offscreen
// platform with the software scene graph, which renders on the UI thread and
// so cannot show on which thread a paint handler runs.

#include "app/quick_window_delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include "app/picture.h"
#include "app/window.h"
#include "support/qt_test_main.h"

using namespace VL::UIA;

namespace {

// A window whose paint handler notes its thread and paints its area red.
class PaintingWindow : public Window {
 public:
  bool handleEvent(int id, void* data, int) override {
    if (id != kEventWindowPaint) return false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      paintThreads.insert(std::this_thread::get_id());
    }
    ++paints;
    Picture red;
    red.resize(kWidth, kHeight, true);
    red.fillRect(0, 0, kWidth, kHeight, 0xFFFF0000u);
    static_cast<DeviceContext*>(data)->drawPicture(red);
    return true;
  }

  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;
  std::mutex mutex;
  std::set<std::thread::id> paintThreads;
  std::atomic<int> paints{0};
};

template <typename Done>
bool waitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(QuickWindowDelegateRendering, PaintHandlersRunOnTheUiThreadUnderTheThreadedRenderLoop) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server (DISPLAY)";
  PaintingWindow window;
  WindowCreationParams params;
  params.given = kGivenSize;
  params.rect = PixelRect(0, 0, PaintingWindow::kWidth, PaintingWindow::kHeight);
  ASSERT_TRUE(createQtWindow(window, params, kWindowEditor));
  auto* impl = dynamic_cast<QT::WindowImpl*>(window.impl());
  QT::QQuickWindowDelegate* delegate = impl->delegate();

  std::atomic<bool> rendered{false};
  std::thread::id renderThread;
  QObject::connect(
      delegate, &QQuickWindow::afterRendering, delegate,
      [&] {
        if (rendered.load()) return;
        renderThread = std::this_thread::get_id();
        rendered.store(true);
      },
      Qt::DirectConnection);

  impl->setShown(true);
  ASSERT_TRUE(waitFor([&] { return rendered.load(); })) << "the window was never rendered";
  ASSERT_NE(renderThread, std::this_thread::get_id())
      << "the scene graph renders on the UI thread here; the threaded render loop was expected";

  // Asked for a repaint, the window paints on the UI thread, however many
  // frames the render thread draws.
  for (int round = 0; round < 3; ++round) {
    const int before = window.paints.load();
    impl->invalidateAll();
    impl->invalidateRect(PixelRect(0, 0, PaintingWindow::kWidth, PaintingWindow::kHeight));
    ASSERT_TRUE(waitFor([&] { return window.paints.load() > before; }));
  }
  {
    std::lock_guard<std::mutex> lock(window.mutex);
    EXPECT_EQ(window.paintThreads, std::set<std::thread::id>{std::this_thread::get_id()});
  }

  // What the handler painted is what the window shows.
  const QImage shown = delegate->grabWindow();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.pixel(PaintingWindow::kWidth / 2, PaintingWindow::kHeight / 2), qRgb(255, 0, 0));
  impl->destroyWindow();
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
