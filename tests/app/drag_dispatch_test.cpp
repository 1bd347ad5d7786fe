// Drag dispatch over UI-layer windows and the windowing drag-and-drop
// delegate, on Qt's offscreen platform. Drags are Qt drag events sent to the
// windows' delegates, as the window system would deliver them.

#include "app/drag_dispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "app/quick_window_delegate.h"
#include "app/window.h"
#include "platform/platform_library.h"
#include "support/qt_test_main.h"

using namespace VL::UIA;

namespace {

struct Seen {
  int id;
  bool notified;  // notifyEvent (listener) rather than sendEvent
  int32_t action;
  PixelPoint position;
};

class RecordingTarget : public EventTarget {
 public:
  bool sendEvent(int id, void* data, int extra) override {
    record(id, data, false);
    return EventTarget::sendEvent(id, data, extra);
  }
  void notifyEvent(int id, void* data, int) override { record(id, data, true); }
  bool handleEvent(int, void*, int) override { return answer; }

  void record(int id, void* data, bool notified) {
    Seen s{id, notified, 0, {}};
    if (id == kEventDragOver || id == kEventDrop) s.action = static_cast<DragEventData*>(data)->action;
    if (id == kEventDragLeave) s.position = *static_cast<DragEndEventData*>(data);
    if (id == kEventDrop) dropPayload = dragDropDelegate().internalPayload(static_cast<DragEventData*>(data)->drag);
    seen.push_back(s);
  }
  int count(int id, bool notified) const {
    int n = 0;
    for (const Seen& s : seen)
      if (s.id == id && s.notified == notified) ++n;
    return n;
  }

  std::vector<Seen> seen;
  bool answer = true;
  std::shared_ptr<DragPayload> dropPayload;
};

// A window whose drag-over handler is given by the test.
class DragWindow : public Window {
 public:
  DragWindow() {
    WindowCreationParams p;
    p.given = kGivenSize;
    p.rect = PixelRect(0, 0, 200, 200);
    createQtWindow(*this, p, kWindowEditor);
  }
  bool handleEvent(int id, void* data, int) override {
    ids.push_back(id);
    if (id == kEventDragOver && onDragOver) return onDragOver(*static_cast<DragEventData*>(data));
    return false;
  }
  QWindow* qt() const { return dynamic_cast<QT::WindowImpl*>(impl())->delegate(); }
  // Every drag over the window names `target` with `action`.
  void nameDropTarget(EventTarget* target, int32_t action) {
    onDragOver = [target, action](DragEventData& d) {
      d.dropTarget = target;
      d.action = action;
      return true;
    };
  }

  std::function<bool(DragEventData&)> onDragOver;
  std::vector<int> ids;
};

class DragDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    installDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
    resetDragState();
    mime.setText(QStringLiteral("hello"));
  }
  void TearDown() override {
    resetDragState();
    releaseParkedDragPayload();
  }

  QDragMoveEvent move(const QMimeData* data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    return QDragMoveEvent(QPoint(10, 20), actions, data, Qt::LeftButton, Qt::NoModifier);
  }
  bool sendMove(DragWindow& w, const QMimeData* data, Qt::DropAction* dropAction = nullptr) {
    QDragMoveEvent e = move(data);
    QCoreApplication::sendEvent(w.qt(), &e);
    if (dropAction) *dropAction = e.dropAction();
    return e.isAccepted();
  }
  bool sendDrop(DragWindow& w, const QMimeData* data) {
    QDropEvent e(QPointF(30, 40), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.qt(), &e);
    return e.isAccepted();
  }

  QMimeData mime;
};

TEST_F(DragDispatch, ListenerAsDropTargetGetsOnlyTheEnd) {
  DragWindow window;
  RecordingTarget listener;
  window.onDragOver = [&](DragEventData& d) {
    d.listeners.push_back(&listener);
    d.action = kDropFirstListenerAsTarget;
    return true;
  };
  EXPECT_TRUE(sendMove(window, &mime));
  EXPECT_EQ(dragState().currentDropTarget, &listener);
  EXPECT_EQ(dragState().acceptedAction, 0);

  EXPECT_FALSE(sendDrop(window, &mime));
  EXPECT_EQ(listener.count(kEventDrop, false), 0);
  EXPECT_EQ(listener.count(kEventDrop, true), 0);
  EXPECT_EQ(listener.count(kEventDragLeave, false), 1);
  EXPECT_EQ(dragState().currentDropTarget, nullptr);
  EXPECT_TRUE(dragState().dragListeners.empty());
}

TEST_F(DragDispatch, NamedTargetReceivesTheDrop) {
  DragWindow window;
  RecordingTarget target;
  window.nameDropTarget(&target, kDropMove);
  Qt::DropAction action = Qt::IgnoreAction;
  EXPECT_TRUE(sendMove(window, &mime, &action));
  EXPECT_EQ(action, Qt::MoveAction);
  EXPECT_TRUE(sendMove(window, &mime, &action));
  EXPECT_EQ(action, Qt::MoveAction);
  // Naming the same target again ends nothing.
  EXPECT_EQ(target.count(kEventDragLeave, false), 0);

  EXPECT_TRUE(sendDrop(window, &mime));
  ASSERT_EQ(target.seen.size(), 2u);
  EXPECT_EQ(target.seen[0].id, kEventDrop);
  EXPECT_EQ(target.seen[0].action, kDropMove);
  EXPECT_EQ(target.seen[1].id, kEventDragLeave);
  EXPECT_EQ(target.seen[1].position.x, 30);
  EXPECT_EQ(target.seen[1].position.y, 40);
}

TEST_F(DragDispatch, LeavingANamedTargetEndsItOnce) {
  DragWindow window;
  RecordingTarget a;
  bool overA = true;
  window.onDragOver = [&](DragEventData& d) {
    if (overA) {
      d.dropTarget = &a;
      d.action = kDropCopy;
    }
    return true;
  };
  sendMove(window, &mime);
  overA = false;
  sendMove(window, &mime);
  sendMove(window, &mime);
  EXPECT_EQ(a.count(kEventDragLeave, false), 1);
  EXPECT_EQ(a.seen.back().position.x, 0);
  // No target: the drop is not delivered and goes on to Qt Quick.
  EXPECT_FALSE(sendDrop(window, &mime));
  EXPECT_EQ(a.count(kEventDrop, false), 0);
}

TEST_F(DragDispatch, ListenersAreNotifiedOncePerEvent) {
  DragWindow window;
  RecordingTarget listener;
  window.onDragOver = [&](DragEventData& d) {
    d.listeners.push_back(&listener);
    d.listeners.push_back(&listener);
    return true;
  };
  sendMove(window, &mime);
  EXPECT_EQ(dragState().dragListeners.size(), 1u);
  sendMove(window, &mime);  // the listener sees this move once
  EXPECT_EQ(listener.count(kEventDragOver, true), 1);

  QDragLeaveEvent leave;
  leave.setAccepted(false);
  QCoreApplication::sendEvent(window.qt(), &leave);
  EXPECT_EQ(listener.count(kEventDragLeave, true), 1);
  EXPECT_TRUE(dragState().dragListeners.empty());
}

TEST_F(DragDispatch, LeaveIsHandledByTheDropTarget) {
  DragWindow window;
  RecordingTarget target;
  window.nameDropTarget(&target, kDropCopy);
  sendMove(window, &mime);
  QDragLeaveEvent leave;
  EXPECT_TRUE(handleDragLeave(&leave));
  EXPECT_EQ(target.count(kEventDragLeave, false), 1);
  EXPECT_FALSE(handleDragLeave(&leave));
}

TEST_F(DragDispatch, InternalDragFromAnotherNativeWindowIsRefused) {
  DragWindow source;
  DragWindow other;
  bool saw = false;
  other.onDragOver = [&](DragEventData&) {
    saw = true;
    return true;
  };
  source.onDragOver = [&](DragEventData&) { return true; };
  ASSERT_NE(source.impl()->nativeHandle(), other.impl()->nativeHandle());

  auto payload = std::make_shared<DragPayload>(7);
  InternalClipBoardFormat format(payload, windowDragTag(source));
  std::unique_ptr<QMimeData> data(format.createMimeData());

  EXPECT_FALSE(sendMove(other, data.get()));
  EXPECT_FALSE(saw);
  // Over the window it started from it is dispatched.
  EXPECT_TRUE(sendMove(source, data.get()));

  // Bytes naming the other window with our token: the parked tag counts.
  InternalClipBoardFormat forged;
  forged.payloadToken = format.payloadToken;
  forged.tag = windowDragTag(other);
  std::unique_ptr<QMimeData> forgedData(forged.createMimeData());
  EXPECT_FALSE(sendMove(other, forgedData.get()));
  EXPECT_FALSE(saw);
}

TEST_F(DragDispatch, BytesFromOutsideNeverResolveToAnObject) {
  DragWindow window;
  RecordingTarget target;
  window.nameDropTarget(&target, kDropCopy);
  auto payload = std::make_shared<DragPayload>(7);
  InternalClipBoardFormat parked(payload, windowDragTag(window));

  // Another process's drag: an address-like token and our window's id.
  InternalClipBoardFormat outside;
  outside.payloadToken = static_cast<int64_t>(reinterpret_cast<intptr_t>(payload.get()));
  outside.tag = windowDragTag(window);
  std::unique_ptr<QMimeData> bytes(outside.createMimeData());
  DropData drop(bytes.get());
  const int32_t type = 7;
  EXPECT_EQ(dragDropDelegate().internalPayload(&drop), nullptr);
  EXPECT_EQ(dragDropDelegate().internalPayloadOfType(&drop, &type), nullptr);
  EXPECT_FALSE(dragDropDelegate().hasInternalPayloadOfType(&drop, &type));

  // It is an ordinary foreign drag: dispatched, dropped, yet no object.
  EXPECT_TRUE(sendMove(window, bytes.get()));
  EXPECT_TRUE(sendDrop(window, bytes.get()));
  EXPECT_EQ(target.count(kEventDrop, false), 1);
  EXPECT_EQ(target.dropPayload, nullptr);

  // Our own bytes resolve while the payload is parked, and only then.
  std::unique_ptr<QMimeData> own(parked.createMimeData());
  DropData ownDrop(own.get());
  EXPECT_EQ(dragDropDelegate().internalPayloadOfType(&ownDrop, &type), payload);
  const int32_t otherType = 8;
  EXPECT_EQ(dragDropDelegate().internalPayloadOfType(&ownDrop, &otherType), nullptr);
  releaseParkedDragPayload();
  EXPECT_EQ(dragDropDelegate().internalPayload(&ownDrop), nullptr);
}

TEST_F(DragDispatch, DelegateQueries) {
  QMimeData data;
  data.setText(QString::fromUtf8("gr\xc3\xbc\xc3\x9f"));
  data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.vaqr"))});
  DropData drop(&data);
  IDragDropDelegate& d = dragDropDelegate();
  EXPECT_TRUE(d.hasText(&drop));
  EXPECT_TRUE(d.hasUrls(&drop));
  EXPECT_TRUE(d.offersMimeType(&drop, QStringLiteral("text/plain")));
  EXPECT_FALSE(d.offersMimeType(&drop, QStringLiteral("TEXT/PLAIN")));
  ASSERT_TRUE(d.text(&drop).has_value());
  EXPECT_EQ(*d.text(&drop), "gr\xc3\xbc\xc3\x9f");
  ASSERT_TRUE(d.fileList(&drop).has_value());
  EXPECT_EQ(d.fileList(&drop)->size(), 1u);

  QMimeData empty;
  DropData none(&empty);
  EXPECT_FALSE(d.text(&none).has_value());
  EXPECT_FALSE(d.fileList(&none).has_value());
  EXPECT_EQ(d.internalPayload(&none), nullptr);
  EXPECT_FALSE(d.hasText(nullptr));
}

TEST(FormatNumbers, StableAndConsecutiveFromTheApplicationCode) {
  WindowingDragDropDelegate d;
  const int32_t first = d.formatNumber("application/x-first");
  EXPECT_EQ(static_cast<uint32_t>(first), VL::GP::applicationCode());
  EXPECT_EQ(d.formatNumber("application/x-first"), first);
  const int32_t second = d.formatNumber("application/x-second");
  const int32_t third = d.formatNumber("application/x-third");
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, first + 2);
  // The registry is process-wide.
  WindowingDragDropDelegate other;
  EXPECT_EQ(other.formatNumber("application/x-second"), second);
}

TEST(DragTargets, ADestroyedWindowLeavesTheDragState) {
  installDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
  resetDragState();
  QMimeData mime;
  mime.setText(QStringLiteral("x"));
  DragWindow window;
  auto listenerWindow = std::make_unique<DragWindow>();
  window.onDragOver = [&](DragEventData& d) {
    d.listeners.push_back(listenerWindow.get());
    d.dropTarget = listenerWindow.get();
    d.action = kDropCopy;
    return true;
  };
  QDragMoveEvent e(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.qt(), &e);
  EXPECT_EQ(dragState().currentDropTarget, listenerWindow.get());
  listenerWindow.reset();
  EXPECT_EQ(dragState().currentDropTarget, nullptr);
  EXPECT_TRUE(dragState().dragListeners.empty());
  window.onDragOver = nullptr;
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.qt(), &drop);  // nothing dangling is touched
  EXPECT_FALSE(drop.isAccepted());
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
