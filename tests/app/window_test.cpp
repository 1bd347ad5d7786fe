// Window objects, their Qt implementation and the Qt Quick window delegate,
// on Qt's offscreen platform.

#include "app/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <qpa/qwindowsysteminterface.h>

#include "app/application.h"
#include "app/monitor_list.h"
#include "app/quick_window_delegate.h"
#include "null_application.h"
#include "support/qt_test_main.h"

using namespace VL::UIA;

namespace {

struct Recorded {
  int id = 0;
  MouseButtonEventData mouse;
  WheelEventData wheel;
  KeyEventData key;
  std::string text;
  int32_t state = -1;
};

// A window that records its events and answers them as told.
class RecordingWindow : public Window {
 public:
  bool handleEvent(int id, void* data, int) override {
    Recorded r;
    r.id = id;
    if (id == kEventMouseButton) r.mouse = *static_cast<MouseButtonEventData*>(data);
    if (id == kEventWheel) r.wheel = *static_cast<WheelEventData*>(data);
    if (id == kEventKeyDown || id == kEventKeyUp || id == kEventModifierKey) r.key = *static_cast<KeyEventData*>(data);
    if (id == kEventText) r.text = static_cast<TextEventData*>(data)->text;
    if (id == kEventWindowState) r.state = static_cast<WindowStateEventData*>(data)->state;
    if (id == kEventWindowClose && refuseClose) static_cast<CloseRequestEventData*>(data)->allow = false;
    if (id == kEventWindowPreferredSize && preferred.width > 0) {
      auto* size = static_cast<PreferredSizeEventData*>(data);
      size->width = preferred.width;
      size->height = preferred.height;
      events.push_back(r);
      return true;
    }
    if (id == kEventWindowPaint) painted = static_cast<DeviceContext*>(data) != nullptr;
    events.push_back(r);
    return handled.count(id) > 0;
  }

  std::vector<int> ids() const {
    std::vector<int> out;
    for (const Recorded& r : events) out.push_back(r.id);
    return out;
  }
  std::vector<Recorded> only(int id) const {
    std::vector<Recorded> out;
    for (const Recorded& r : events)
      if (r.id == id) out.push_back(r);
    return out;
  }

  std::vector<Recorded> events;
  std::set<int> handled;
  bool refuseClose = false;
  bool painted = false;
  WindowSize preferred;
};

WindowCreationParams sizedParams(int width, int height, int32_t style = 0) {
  WindowCreationParams p;
  p.given = kGivenSize;
  p.style = style;
  p.rect = PixelRect(0, 0, width, height);
  return p;
}

QT::QQuickWindowDelegate* delegateOf(WindowBase& window) {
  auto* impl = dynamic_cast<QT::WindowImpl*>(window.impl());
  return impl ? impl->delegate() : nullptr;
}

void processEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Captures Qt warnings for one scope.
class WarningCapture {
 public:
  WarningCapture() { previous_ = qInstallMessageHandler(&WarningCapture::handler); }
  ~WarningCapture() { qInstallMessageHandler(previous_); }
  static std::vector<std::string>& messages() {
    static std::vector<std::string> m;
    return m;
  }

 private:
  static void handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) messages().push_back(text.toStdString());
  }
  QtMessageHandler previous_;
};

TEST(WindowFlags, ByKindAndStyle) {
  const Qt::WindowFlags base = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                               Qt::WindowMinimizeButtonHint;
  EXPECT_EQ(QT::windowFlagsFor(kWindowEditor, 0), base);
  EXPECT_EQ(QT::windowFlagsFor(kWindowEditor, kStyleResizable),
            base | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint);
  EXPECT_EQ(QT::windowFlagsFor(kWindowTool, 0), Qt::Tool | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                                                    Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                                                    Qt::WindowMinimizeButtonHint);
  // No title: neither title nor close button nor minimize button.
  EXPECT_EQ(QT::windowFlagsFor(kWindowEditor, kStyleNoTitle), Qt::Window | Qt::CustomizeWindowHint);
  // Kind 3 never gets a minimize button or a system menu.
  EXPECT_EQ(QT::windowFlagsFor(kWindowNoMinimize, kStyleResizable),
            Qt::Window | Qt::CustomizeWindowHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                Qt::WindowTitleHint);
  EXPECT_TRUE(QT::windowFlagsFor(kWindowEditor, kStyleFrameless) & Qt::FramelessWindowHint);
  EXPECT_FALSE(QT::windowFlagsFor(kWindowEditor, kStyleFrameless | kStyleFrame) & Qt::FramelessWindowHint);
  EXPECT_TRUE(QT::windowFlagsFor(kWindowEditor, kStyleTopMost) & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(QT::windowFlagsFor(kWindowEditor, kStyleNoClose) & Qt::WindowCloseButtonHint);
}

TEST(QuickWindowDelegate, CreationFromParams) {
  RecordingWindow window;
  WindowCreationParams p = sizedParams(320, 200);
  p.given |= kGivenTitle | kGivenColour;
  p.title = "T\xc3\xa4st";
  p.colour = 0x123456;
  ASSERT_TRUE(createQtWindow(window, p, kWindowEditor));
  QT::QQuickWindowDelegate* d = delegateOf(window);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->size(), QSize(320, 200));
  EXPECT_EQ(d->title(), QString::fromUtf8("T\xc3\xa4st"));
  EXPECT_EQ(d->contentItemDelegate()->fillColor(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(d->contentItemDelegate()->size(), QSizeF(320, 200));
  EXPECT_EQ(d->requestedFormat().swapInterval(), 0);
  // Not resizable: minimum and maximum size are fixed to the size.
  EXPECT_EQ(d->minimumSize(), QSize(320, 200));
  EXPECT_EQ(d->maximumSize(), QSize(320, 200));
  EXPECT_NE(window.impl()->nativeHandle(), 0u);

  // A child names its parent's window.
  RecordingWindow child;
  WindowCreationParams cp = sizedParams(10, 10);
  cp.given |= kGivenParent;
  cp.parent = &window;
  ASSERT_TRUE(createQtWindow(child, cp, kWindowEditor));
  EXPECT_EQ(delegateOf(child)->parent(), d);
}

TEST(QuickWindowDelegate, ResizeFixesSizeOfFixedWindowAndReportsState) {
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(100, 100), kWindowEditor));
  QT::QQuickWindowDelegate* d = delegateOf(window);
  window.events.clear();
  d->resizeWindow(QSize(300, 150));
  EXPECT_EQ(d->minimumSize(), QSize(300, 150));
  EXPECT_EQ(d->maximumSize(), QSize(300, 150));
  EXPECT_EQ(d->size(), QSize(300, 150));
  ASSERT_EQ(window.only(kEventWindowState).size(), 1u);
  EXPECT_EQ(window.only(kEventWindowState)[0].state, 0);

  RecordingWindow resizable;
  ASSERT_TRUE(createQtWindow(resizable, sizedParams(100, 100, kStyleResizable), kWindowEditor));
  delegateOf(resizable)->resizeWindow(QSize(300, 150));
  EXPECT_NE(delegateOf(resizable)->maximumSize(), QSize(300, 150));
}

TEST(QuickWindowDelegate, DoubleClickReportsPressReleaseDoubleClickRelease) {
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(200, 200), kWindowEditor));
  QT::QQuickWindowDelegate* d = delegateOf(window);
  d->show();
  processEvents();
  window.events.clear();

  using Sync = QWindowSystemInterface::SynchronousDelivery;
  const QPointF at(10.5, 20.4);
  ulong t = 100000;
  QWindowSystemInterface::handleMouseEvent<Sync>(d, t, at, at, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Sync>(d, t + 10, at, at, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
  QWindowSystemInterface::handleMouseEvent<Sync>(d, t + 20, at, at, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Sync>(d, t + 30, at, at, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
  const std::vector<Recorded> buttons = window.only(kEventMouseButton);
  ASSERT_EQ(buttons.size(), 4u);
  const int actions[] = {1, 2, 3, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(buttons[static_cast<std::size_t>(i)].mouse.action, actions[i]) << i;
    EXPECT_EQ(buttons[static_cast<std::size_t>(i)].mouse.button, 1);
    EXPECT_EQ(buttons[static_cast<std::size_t>(i)].mouse.x, 11);  // halves go up
    EXPECT_EQ(buttons[static_cast<std::size_t>(i)].mouse.y, 20);
  }
  d->hide();
}

TEST(QuickWindowDelegate, WheelDeltas) {
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(200, 200), kWindowEditor));
  QT::QQuickWindowDelegate* d = delegateOf(window);

  QWheelEvent pixels(QPointF(5, 5), QPointF(5, 5), QPoint(0, 3), QPoint(0, 0), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(d, &pixels);
  std::vector<Recorded> wheels = window.only(kEventWheel);
  ASSERT_EQ(wheels.size(), 1u);
  EXPECT_EQ(wheels[0].wheel.delta, 15);
  EXPECT_EQ(wheels[0].wheel.axis, 1);

  window.events.clear();
  QWheelEvent angles(QPointF(5, 5), QPointF(5, 5), QPoint(0, 0), QPoint(120, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(d, &angles);
  wheels = window.only(kEventWheel);
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(wheels[0].wheel.delta, 120);
  EXPECT_EQ(wheels[0].wheel.axis, 0);
  EXPECT_EQ(wheels[1].wheel.delta, -120);
  EXPECT_EQ(wheels[1].wheel.axis, 1);
}

TEST(QuickWindowDelegate, Keys) {
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(200, 200), kWindowEditor));
  QT::QQuickWindowDelegate* d = delegateOf(window);

  QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(d, &shift);
  EXPECT_EQ(window.ids(), std::vector<int>{kEventModifierKey});

  window.events.clear();
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0x61, 0, QStringLiteral("a"));
  QCoreApplication::sendEvent(d, &a);
  EXPECT_EQ(window.ids(), (std::vector<int>{kEventKeyDown, kEventText}));
  EXPECT_EQ(window.events[0].key.keyCode, 65);
  EXPECT_EQ(window.events[0].key.scanCode, 38);
  EXPECT_TRUE(window.events[0].key.firstPress);
  EXPECT_EQ(window.events[1].text, "a");

  window.events.clear();
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(d, &ret);
  EXPECT_EQ(window.ids(), std::vector<int>{kEventKeyDown});

  // A handled key down ends there: no text event.
  window.events.clear();
  window.handled.insert(kEventKeyDown);
  QCoreApplication::sendEvent(d, &a);
  EXPECT_EQ(window.ids(), std::vector<int>{kEventKeyDown});

  window.events.clear();
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(d, &release);
  EXPECT_EQ(window.ids(), std::vector<int>{kEventKeyUp});
}

TEST(QuickWindowDelegate, MinimizeAndRestoreReportState) {
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(200, 200, kStyleResizable), kWindowEditor));
  QT::QQuickWindowDelegate* d = delegateOf(window);
  d->show();
  processEvents();
  window.events.clear();
  d->showMinimized();
  processEvents();
  d->showNormal();
  processEvents();
  std::vector<int32_t> states;
  for (const Recorded& r : window.only(kEventWindowState)) states.push_back(r.state);
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states.front(), 2);
  EXPECT_EQ(states.back(), 0);
  d->hide();
}

TEST(QuickWindowDelegate, CloseRequests) {
  // Kind 1 does not turn a close into event 1000012.
  RecordingWindow editor;
  ASSERT_TRUE(createQtWindow(editor, sizedParams(50, 50), kWindowEditor));
  QCloseEvent closeEditor;
  QCoreApplication::sendEvent(delegateOf(editor), &closeEditor);
  EXPECT_TRUE(editor.only(kEventWindowClose).empty());

  // A top-level window that refuses stays.
  RecordingWindow refusing;
  refusing.refuseClose = true;
  ASSERT_TRUE(createQtWindow(refusing, sizedParams(50, 50), kWindowTopLevel));
  QCloseEvent refused;
  QCoreApplication::sendEvent(delegateOf(refusing), &refused);
  EXPECT_EQ(refusing.only(kEventWindowClose).size(), 1u);
  EXPECT_FALSE(refused.isAccepted());
  ASSERT_NE(refusing.impl(), nullptr);
  EXPECT_TRUE(refusing.impl()->isAlive());

  // One that allows it loses its window and its implementation.
  const int windowsBefore = QGuiApplication::allWindows().size();
  RecordingWindow allowing;
  ASSERT_TRUE(createQtWindow(allowing, sizedParams(50, 50), kWindowTopLevel));
  QCloseEvent allowed;
  QCoreApplication::sendEvent(delegateOf(allowing), &allowed);
  EXPECT_TRUE(allowed.isAccepted());
  EXPECT_EQ(allowing.impl(), nullptr);
  EXPECT_EQ(allowing.only(kEventWindowDestroyed).size(), 1u);
  processEvents();
  EXPECT_EQ(QGuiApplication::allWindows().size(), windowsBefore);
}

TEST(WindowImpl, DeferredClientSizeAndWarning) {
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(100, 100, kStyleResizable), kWindowEditor));
  WarningCapture capture;
  WarningCapture::messages().clear();
  window.impl()->setWindowSize(WindowSize{250, 120}, false);
  EXPECT_EQ(WarningCapture::messages(), std::vector<std::string>{"setSize without clientArea not implemented"});
  EXPECT_EQ(window.impl()->windowSize(true), (WindowSize{100, 100}));
  processEvents();
  EXPECT_EQ(window.impl()->windowSize(true), (WindowSize{250, 120}));
}

TEST(WindowImpl, PreferredSizeQueries) {
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(100, 100, kStyleResizable), kWindowEditor));
  DETAIL::WindowImpl* impl = window.impl();
  // Unanswered: at the preferred size.
  EXPECT_TRUE(impl->isAtPreferredSize());
  window.preferred = WindowSize{120, 80};
  EXPECT_FALSE(impl->isAtPreferredSize());
  EXPECT_TRUE(impl->restorePreferredSize());
  processEvents();
  EXPECT_TRUE(impl->isAtPreferredSize());

  // Maximised: false without asking the owner.
  delegateOf(window)->showMaximized();
  window.events.clear();
  EXPECT_FALSE(impl->isAtPreferredSize());
  EXPECT_FALSE(impl->restorePreferredSize());
  EXPECT_TRUE(window.only(kEventWindowPreferredSize).empty());
  delegateOf(window)->hide();
}

TEST(WindowImpl, Placement) {
  refreshMonitorListFrom({MonitorInfo{PixelRect(0, 0, 1920, 1080), PixelRect(0, 0, 1920, 1040)}});
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(100, 100, kStyleResizable), kWindowEditor));
  DETAIL::WindowImpl* impl = window.impl();
  QT::QQuickWindowDelegate* d = delegateOf(window);

  // Hidden and minimised: state 0.
  d->setWindowStates(Qt::WindowMinimized);
  WindowPlacement placement;
  placement.state = kPlacementNormal;
  impl->windowPlacement(placement);
  EXPECT_EQ(placement.state, kPlacementHidden);
  d->setWindowStates(Qt::WindowNoState);

  WindowPlacement set;
  set.state = kPlacementNormal;
  set.left = 30;
  set.top = 40;
  set.width = 300;
  set.height = 200;
  impl->setWindowPlacement(set);
  processEvents();
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->size(), QSize(300, 200));
  EXPECT_EQ(d->position(), QPoint(30, 40));

  // Left -10000 keeps the position; a size beyond the monitors is not
  // applied; state 0 hides.
  set.left = -10000;
  set.width = 5000;
  set.state = kPlacementHidden;
  impl->setWindowPlacement(set);
  processEvents();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->position(), QPoint(30, 40));
  EXPECT_EQ(d->size(), QSize(300, 200));
  discardMonitorList();
}

TEST(WindowImpl, PaintGoesThroughTheRepaintRectangle) {
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(64, 32), kWindowEditor));
  QT::QUIAPaintableItem* item = delegateOf(window)->contentItemDelegate();
  EXPECT_FALSE(item->renderContent());  // nothing to repaint
  EXPECT_TRUE(window.only(kEventWindowPaint).empty());

  window.impl()->invalidateRect(PixelRect(2, 3, 10, 12));
  EXPECT_EQ(item->repaintRect(), QRect(QPoint(0, 0), QPoint(63, 31)));
  EXPECT_TRUE(item->renderContent());
  EXPECT_EQ(window.only(kEventWindowPaint).size(), 1u);
  EXPECT_TRUE(window.painted);
  EXPECT_EQ(item->repaintRect(), QRect());
}

// The depth of the application's override-cursor stack and the shape on
// top; empties the stack.
std::pair<int, Qt::CursorShape> popOverrideCursors() {
  int depth = 0;
  Qt::CursorShape top = Qt::ArrowCursor;
  while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
    if (depth == 0) top = cursor->shape();
    ++depth;
    QGuiApplication::restoreOverrideCursor();
  }
  return {depth, top};
}

// The shape of the override cursor on top; -1 when there is none.
int topCursorShape() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor ? static_cast<int>(cursor->shape()) : -1;
}

TEST(WindowImpl, AWindowGivesBackOnlyTheCursorItSet) {
  const QCursor cross(Qt::CrossCursor), hand(Qt::PointingHandCursor);
  // The host's own override cursor is under ours and stays.
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  RecordingWindow a, b, quiet;
  for (RecordingWindow* w : {&a, &b, &quiet}) ASSERT_TRUE(createQtWindow(*w, sizedParams(40, 40), kWindowEditor));

  a.setCursor(&cross);
  b.setCursor(&hand);
  EXPECT_EQ(topCursorShape(), Qt::PointingHandCursor);
  quiet.restoreCursor();  // set nothing, gives back nothing
  EXPECT_EQ(topCursorShape(), Qt::PointingHandCursor);
  b.restoreCursor();  // a's cursor is shown again
  EXPECT_EQ(topCursorShape(), Qt::CrossCursor);
  b.restoreCursor();
  EXPECT_EQ(topCursorShape(), Qt::CrossCursor);
  a.restoreCursor();
  EXPECT_EQ(popOverrideCursors(), std::make_pair(1, Qt::WaitCursor));

  // Closing or deleting a window gives its cursor back.
  b.setCursor(&hand);
  b.impl()->destroyWindow();
  EXPECT_EQ(popOverrideCursors().first, 0);
  a.setCursor(&cross);
  delete dynamic_cast<QT::WindowImpl*>(a.impl())->delegate();  // the Qt window goes first
  EXPECT_EQ(popOverrideCursors().first, 0);
  {
    RecordingWindow gone;
    ASSERT_TRUE(createQtWindow(gone, sizedParams(40, 40), kWindowEditor));
    gone.setCursor(&cross);
  }
  EXPECT_EQ(popOverrideCursors().first, 0);
  processEvents();
}

TEST(WindowImpl, OwnerAndWindowLifetimes) {
  const int before = QGuiApplication::allWindows().size();
  {
    // Deleting the owner takes its window with it.
    RecordingWindow window;
    ASSERT_TRUE(createQtWindow(window, sizedParams(50, 50), kWindowEditor));
    EXPECT_EQ(QGuiApplication::allWindows().size(), before + 1);
  }
  processEvents();
  EXPECT_EQ(QGuiApplication::allWindows().size(), before);

  // destroyWindow: event 1000001, then the implementation is gone; an
  // owner handed to its window goes with it.
  auto* owned = new RecordingWindow;
  owned->deleteWithWindow = true;
  ASSERT_TRUE(createQtWindow(*owned, sizedParams(50, 50), kWindowEditor));
  const uint64_t id = owned->windowId();
  EXPECT_EQ(WindowBase::fromWindowId(id), owned);
  owned->impl()->destroyWindow();
  EXPECT_EQ(WindowBase::fromWindowId(id), nullptr);
  processEvents();
  EXPECT_EQ(QGuiApplication::allWindows().size(), before);

  // Operations on a window that is gone are harmless.
  RecordingWindow window;
  ASSERT_TRUE(createQtWindow(window, sizedParams(50, 50), kWindowEditor));
  QT::WindowImpl* impl = dynamic_cast<QT::WindowImpl*>(window.impl());
  delete impl->delegate();
  ASSERT_EQ(window.impl(), impl);
  EXPECT_FALSE(impl->isAlive());
  EXPECT_EQ(impl->windowSize(true), (WindowSize{0, 0}));
  EXPECT_EQ(impl->nativeHandle(), 0u);
  EXPECT_FALSE(impl->killFocus());
  impl->setWindowSize(WindowSize{10, 10}, true);
  impl->invalidateAll();
  impl->setShown(true);
  EXPECT_EQ(window.only(kEventWindowDestroyed).size(), 1u);
}

// An application object of another kind than the UI application.
using OtherApplication = ampora_test::NullApplication;

TEST(DisplayStatistics, ByApplicationKind) {
  EXPECT_TRUE(displayStatistics(nullptr).isEmpty());

  OtherApplication other;
  const QVariantMap headless = displayStatistics(&other);
  EXPECT_EQ(headless.keys(), QStringList{QStringLiteral("PlugIn Type")});

  Application app;
  refreshMonitorListFrom({MonitorInfo{PixelRect(0, 0, 1920, 1080), PixelRect(0, 0, 1920, 1040)},
                          MonitorInfo{PixelRect(-1280, 0, 0, 1024), PixelRect(-1280, 0, 0, 1024)}});
  const QVariantMap full = displayStatistics(&app);
  EXPECT_EQ(full.keys(), (QStringList{QStringLiteral("PlugIn Type"), QStringLiteral("Screen count"),
                                      QStringLiteral("Screen resolutions (x, y)")}));
  EXPECT_EQ(full.value(QStringLiteral("Screen count")).toInt(), 2);
  const QVariantList resolutions = full.value(QStringLiteral("Screen resolutions (x, y)")).toList();
  ASSERT_EQ(resolutions.size(), 2);
  // In the list's order (sorted by left edge): the left monitor first.
  EXPECT_EQ(resolutions[0].toList(), (QVariantList{1280, 1024}));
  EXPECT_EQ(resolutions[1].toList(), (QVariantList{1920, 1080}));
  discardMonitorList();
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
