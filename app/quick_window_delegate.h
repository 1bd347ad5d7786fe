#pragma once

// The Qt Quick window that shows a UI-layer window.
//
// The delegate is created by the window implementation from a
// WindowCreationParams record. It carries one full-size painted item through
// which the UI-layer window draws itself, and turns the Qt events it receives
// into UI-layer events that it hands to the window implementation. Events the
// UI-layer window does not handle go on to Qt Quick, so QML content in the
// same window keeps working.
//
// User-interface thread only.

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSize>

#include "app/picture.h"
#include "app/window.h"

namespace VL::UIA::QT {

class WindowImplBase;

// The window flags for a window kind and style bits.
Qt::WindowFlags windowFlagsFor(int kind, int32_t style);

// Window coordinates as the UI layer gives them: the nearest integer, halves
// upward.
int32_t roundCoordinate(qreal value);

// The full-size item through which the UI-layer window paints.
//
// The UI-layer window draws on the UI thread only: its paint handler (event
// 1000002) draws into an image of the item's content, at the start of a
// frame (when the scene graph asks for the window's frame, or when the item
// is polished). The scene graph's own paint call, which runs on its render
// thread under the threaded render loop, only draws that image; it takes
// the image while the UI thread waits for the scene graph's synchronisation.
class QUIAPaintableItem : public QQuickPaintedItem {
  Q_OBJECT
 public:
  QUIAPaintableItem(WindowImplBase* impl, QQuickItem* parent);

  // UI thread. When the repaint rectangle is not empty: event 1000002 with a
  // drawing context over the content image and the repaint rectangle as its
  // area, then the rectangle is reset and the scene graph is asked to show
  // the new content. Answers whether the handler was called.
  bool renderContent();
  // The scene graph's paint (any thread): draws the content image it took at
  // its last synchronisation.
  void paint(QPainter* painter) override;

  // The rectangle to repaint, inclusive; the null rectangle (QRect(): left 0,
  // top 0, right -1, bottom -1) repaints nothing.
  const QRect& repaintRect() const { return repaintRect_; }
  void setRepaintRect(const QRect& rect) { repaintRect_ = rect; }
  void detachImpl() { impl_ = nullptr; }

 protected:
  void updatePolish() override;
  // Runs on the scene graph's thread while the UI thread waits: takes the
  // content image for the paint calls that follow.
  QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

 private:
  WindowImplBase* impl_;
  QRect repaintRect_;
  QImage content_;       // UI thread
  QImage sceneContent_;  // the scene graph's thread
};

class QQuickWindowDelegate : public QQuickWindow {
  Q_OBJECT
 public:
  QQuickWindowDelegate(WindowImplBase* impl, const WindowCreationParams& params, int kind,
                       QWindow* parentWindow = nullptr);
  // Reports event 1000001 to the implementation it still belongs to.
  ~QQuickWindowDelegate() override;

  // Asks for a repaint of part of the content (inclusive rectangle; a null
  // rectangle schedules nothing). In every case the whole item is then
  // marked for the next repaint.
  void invalidateContent(const QRect& rect);

  QUIAPaintableItem* contentItemDelegate() const { return content_; }
  bool resizable() const { return resizable_; }
  bool topLevel() const { return topLevel_; }
  bool constructed() const { return constructed_; }
  // True while the delegate handles an event (a window destroyed then is
  // deleted later).
  bool handlingEvent() const { return eventDepth_ > 0; }
  // From now on the delegate reports nothing (its implementation is going).
  void detachImpl();
  WindowImplBase* impl() const { return impl_; }

 signals:
  void sizeChangeRequested(const QSize& newSize);

 public slots:
  void resizeWindow(const QSize& newSize);

 protected:
  bool event(QEvent* event) override;
  void exposeEvent(QExposeEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;

 private:
  bool send(int id, void* data, bool mayBubble);
  bool sendMouseButton(QMouseEvent* event, int action);
  void onVisibilityChanged(QWindow::Visibility visibility);

  WindowImplBase* impl_;
  QUIAPaintableItem* content_ = nullptr;
  bool resizable_ = false;
  bool topLevel_ = false;
  bool constructed_ = false;
  int eventDepth_ = 0;
};

}  // namespace VL::UIA::QT
