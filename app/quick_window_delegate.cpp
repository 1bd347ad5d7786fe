#include "app/quick_window_delegate.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include "app/application.h"
#include "app/drag_dispatch.h"
#include "app/input_codes.h"

namespace VL::UIA::QT {

namespace {

// Qt's modifier and lock keys: Shift, Control, Meta, Alt, CapsLock, NumLock.
constexpr int kFirstModifierKey = 0x01000020;
constexpr int kLastModifierKey = 0x01000025;

QColor colourFromRgb(uint32_t rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

// Counts the nesting of event handling, so that a window destroyed from
// inside its own handler is deleted only after the handler returned.
struct EventDepth {
  explicit EventDepth(int& depth) : depth_(depth) { ++depth_; }
  ~EventDepth() { --depth_; }
  int& depth_;
};

}  // namespace

int32_t roundCoordinate(qreal value) { return static_cast<int32_t>(std::floor(value + 0.5)); }

Qt::WindowFlags windowFlagsFor(int kind, int32_t style) {
  const bool closeAllowed = (style & kStyleClose) || !(style & kStyleNoClose);
  const bool titleShown = (style & kStyleTitle) || !(style & kStyleNoTitle);
  const bool fixedSize = !(style & kStyleResizable) || (style & kStyleFixedFrame);

  Qt::WindowFlags flags = Qt::CustomizeWindowHint | (kind == kWindowTool ? Qt::Tool : Qt::Window);
  if (kind == kWindowTool) {
    if (closeAllowed && fixedSize) flags |= Qt::MSWindowsFixedSizeDialogHint;
  } else if (!fixedSize) {
    flags |= Qt::WindowMaximizeButtonHint;
  }
  flags.setFlag(Qt::WindowCloseButtonHint, closeAllowed && titleShown);
  flags.setFlag(Qt::WindowTitleHint, titleShown);
  if (style & kStyleFrameless) {
    flags |= Qt::FramelessWindowHint;
    if (style & kStyleFrame) flags &= ~Qt::WindowFlags(Qt::FramelessWindowHint);
  }
  if (style & (kStyleTopMost | kStyleTopMostTool | kStyleStaysOnTop)) flags |= Qt::WindowStaysOnTopHint;
  if (titleShown && kind != kWindowNoMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (!fixedSize && kind != kWindowNoMinimize) flags |= Qt::WindowSystemMenuHint;
  return flags;
}

// ---------------------------------------------------------------------------
// QUIAPaintableItem

QUIAPaintableItem::QUIAPaintableItem(WindowImplBase* impl, QQuickItem* parent)
    : QQuickPaintedItem(parent), impl_(impl) {
  setRenderTarget(QQuickPaintedItem::FramebufferObject);
  setOpaquePainting(true);
  setAntialiasing(false);
}

bool QUIAPaintableItem::renderContent() {
  if (repaintRect_.right() < repaintRect_.left() || repaintRect_.bottom() < repaintRect_.top()) return false;
  // The image covers the item in device pixels; what was drawn before stays
  // where it was when the item changes size.
  const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const QSize pixels(std::max(1, static_cast<int>(std::ceil(width() * ratio))),
                     std::max(1, static_cast<int>(std::ceil(height() * ratio))));
  if (content_.size() != pixels || content_.devicePixelRatio() != ratio) {
    QImage resized(pixels, QImage::Format_ARGB32_Premultiplied);
    resized.setDevicePixelRatio(ratio);
    resized.fill(fillColor());
    if (!content_.isNull()) {
      QPainter copy(&resized);
      copy.setCompositionMode(QPainter::CompositionMode_Source);
      copy.drawImage(QPointF(0, 0), content_);
    }
    content_ = resized;
  }
  const QRect area = repaintRect_;
  repaintRect_ = QRect();
  QPointer<QUIAPaintableItem> self(this);
  {
    QPainter painter(&content_);
    DETAIL::DeviceContextQtQuick context(&painter);
    context.setClipRect(PixelRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1));
    if (impl_) impl_->dispatchWindowEvent(kEventWindowPaint, static_cast<DeviceContext*>(&context), false);
  }
  // The handler may have closed the window.
  if (self) update(area);
  return true;
}

void QUIAPaintableItem::updatePolish() { renderContent(); }

QSGNode* QUIAPaintableItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) {
  // The UI thread is blocked here, so reading its image is safe; the copy
  // shares the pixels until the UI thread paints again (it then detaches).
  sceneContent_ = content_;
  return QQuickPaintedItem::updatePaintNode(oldNode, data);
}

void QUIAPaintableItem::paint(QPainter* painter) {
  if (!sceneContent_.isNull()) painter->drawImage(QPointF(0, 0), sceneContent_);
}

// ---------------------------------------------------------------------------
// QQuickWindowDelegate

QQuickWindowDelegate::QQuickWindowDelegate(WindowImplBase* impl, const WindowCreationParams& params, int kind,
                                           QWindow* parentWindow)
    : QQuickWindow(), impl_(impl) {
  resizable_ = (params.style & kStyleResizable) != 0;
  topLevel_ = kind == kWindowTopLevel;

  content_ = new QUIAPaintableItem(impl, contentItem());

  QSize size(-1, -1);
  QPoint position(0, 0);
  if (params.given & kGivenSize) size = QSize(params.rect.width(), params.rect.height());
  if (params.given & kGivenPosition) position = QPoint(params.rect.left, params.rect.top);
  if (size.width() >= 0 && size.height() >= 0) resizeWindow(size);
  if (!position.isNull()) setPosition(position);
  content_->setSize(QSizeF(size));
  content_->setPosition(QPointF(0, 0));

  Qt::WindowFlags flags = this->flags() | windowFlagsFor(kind, params.style);
  // A window that must not take the focus (no X11 counterpart of the
  // no-activate style other than this flag).
  if (params.style & kStyleNoActivate) flags |= Qt::WindowDoesNotAcceptFocus;
  setFlags(flags);

  if ((params.given & kGivenParent) && kind != kWindowTool) {
    QWindow* parentQt = nullptr;
    if (params.parent && params.parent->impl()) {
      if (auto* parentImpl = dynamic_cast<WindowImplBase*>(params.parent->impl())) parentQt = parentImpl->qtWindow();
    }
    setParent(parentQt);
  } else if (parentWindow) {
    setParent(parentWindow);
  }

  if ((params.given & kGivenTitle) && params.title) setTitle(QString::fromUtf8(params.title));
  if (params.given & kGivenColour) content_->setFillColor(colourFromRgb(params.colour));

  QSurfaceFormat surface = format();
  if (params.style & kStyleAlpha) surface.setAlphaBufferSize(8);
  surface.setSwapInterval(0);
  setFormat(surface);

  connect(this, &QWindow::visibilityChanged, this, &QQuickWindowDelegate::onVisibilityChanged);
  // Emitted on the UI thread at the start of every frame, before the scene
  // graph synchronises: the UI-layer window paints what it has to now, so
  // the frame shows it.
  connect(
      this, &QQuickWindow::afterAnimating, this,
      [this] {
        if (content_) content_->renderContent();
      },
      Qt::DirectConnection);
  constructed_ = true;
}

QQuickWindowDelegate::~QQuickWindowDelegate() {
  if (content_) content_->detachImpl();
  if (WindowImplBase* impl = impl_) {
    impl_ = nullptr;
    impl->dispatchWindowEvent(kEventWindowDestroyed, nullptr, false);
  }
}

void QQuickWindowDelegate::detachImpl() {
  impl_ = nullptr;
  if (content_) content_->detachImpl();
}

bool QQuickWindowDelegate::send(int id, void* data, bool mayBubble) {
  return impl_ && impl_->dispatchWindowEvent(id, data, mayBubble);
}

void QQuickWindowDelegate::onVisibilityChanged(QWindow::Visibility visibility) {
  WindowStateEventData data;
  switch (visibility) {
    case QWindow::Windowed:
    case QWindow::FullScreen:
      data.state = 0;
      send(kEventWindowState, &data, true);
      break;
    case QWindow::Minimized:
      data.state = 2;
      send(kEventWindowState, &data, false);
      break;
    case QWindow::Maximized:
      data.state = 1;
      send(kEventWindowState, &data, false);
      break;
    default:
      break;
  }
}

void QQuickWindowDelegate::resizeWindow(const QSize& newSize) {
  if (!resizable_) {
    setMinimumSize(newSize);
    setMaximumSize(newSize);
  }
  resize(newSize);
  if (constructed_) {
    if (content_) content_->setSize(QSizeF(newSize));
    WindowStateEventData data;
    send(kEventWindowState, &data, false);
  }
  emit sizeChangeRequested(newSize);
}

void QQuickWindowDelegate::invalidateContent(const QRect& rect) {
  if (!content_) return;
  if (!rect.isNull()) {
    content_->update(rect);
    content_->polish();  // paints on the UI thread before the next frame
  }
  content_->setRepaintRect(
      QRect(QPoint(0, 0), QPoint(static_cast<int>(content_->width()) - 1, static_cast<int>(content_->height()) - 1)));
}

bool QQuickWindowDelegate::event(QEvent* e) {
  // A deferred deletion destroys this window inside the base handler, so
  // nothing of ours may run after it.
  if (e->type() == QEvent::DeferredDelete) return QQuickWindow::event(e);
  EventDepth depth(eventDepth_);
  switch (e->type()) {
    case QEvent::Enter: {
      auto* enter = static_cast<QEnterEvent*>(e);
      PointerEventData data{roundCoordinate(enter->localPos().x()), roundCoordinate(enter->localPos().y()),
                            static_cast<int32_t>(translateModifiers(QGuiApplication::keyboardModifiers()))};
      if (send(kEventMouseEnter, &data, false)) {
        e->accept();
        return true;
      }
      // Not handled: Qt Quick keeps its hover state right.
      return QQuickWindow::event(e);
    }
    case QEvent::Leave: {
      PixelPoint p{0, 0};
      if (impl_) p = impl_->mapFromScreen(PixelPoint{QCursor::pos().x(), QCursor::pos().y()});
      PointerEventData data{p.x, p.y, static_cast<int32_t>(translateModifiers(QGuiApplication::keyboardModifiers()))};
      if (send(kEventMouseLeave, &data, false)) {
        e->accept();
        return true;
      }
      return QQuickWindow::event(e);
    }
    case QEvent::Close: {
      if (!topLevel_) break;
      Application* app = runningApplication();
      if (app && app->quitRequested()) {
        e->accept();
        if (impl_) impl_->destroyWindow();
        return true;
      }
      CloseRequestEventData data;
      send(kEventWindowClose, &data, false);
      if (data.allow) {
        e->accept();
        if (impl_) impl_->destroyWindow();
        return true;
      }
      e->ignore();
      return true;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      send(e->type() == QEvent::WindowActivate ? kEventWindowActivated : kEventWindowDeactivated, nullptr, false);
      e->accept();
      return QQuickWindow::event(e);
    case QEvent::DragEnter:
    case QEvent::DragMove:
      if (impl_ && impl_->owner()) {
        handleDragOver(static_cast<QDragMoveEvent*>(e), *impl_->owner());
        if (e->isAccepted()) return true;
      }
      return QQuickWindow::event(e);
    case QEvent::DragLeave:
      if (handleDragLeave(static_cast<QDragLeaveEvent*>(e))) return true;
      return QQuickWindow::event(e);
    case QEvent::Drop:
      handleDrop(static_cast<QDropEvent*>(e));
      if (e->isAccepted()) return true;
      return QQuickWindow::event(e);
    case QEvent::UpdateRequest:
      // A window that is not shown renders nothing (a hidden editor costs
      // no rendering).
      if (!isVisible()) return true;
      break;
    default:
      break;
  }
  return QQuickWindow::event(e);
}

void QQuickWindowDelegate::exposeEvent(QExposeEvent* e) {
  e->accept();
  invalidateContent(QRect());
  QQuickWindow::exposeEvent(e);
}

void QQuickWindowDelegate::resizeEvent(QResizeEvent* e) {
  if (!resizable_) return;
  if (constructed_) {
    e->accept();
    WindowStateEventData data;
    send(kEventWindowState, &data, false);
    if (content_) content_->setSize(QSizeF(e->size()));
  }
  QQuickWindow::resizeEvent(e);
}

void QQuickWindowDelegate::moveEvent(QMoveEvent* e) {
  e->accept();
  send(kEventWindowMoved, nullptr, false);
  QQuickWindow::moveEvent(e);
}

void QQuickWindowDelegate::focusInEvent(QFocusEvent* e) {
  e->accept();
  send(kEventWindowFocusIn, nullptr, false);
  QQuickWindow::focusInEvent(e);
}

void QQuickWindowDelegate::focusOutEvent(QFocusEvent* e) {
  e->accept();
  send(kEventWindowFocusOut, nullptr, false);
  QQuickWindow::focusOutEvent(e);
}

void QQuickWindowDelegate::keyPressEvent(QKeyEvent* e) {
  const bool modifierKey = e->key() >= kFirstModifierKey && e->key() <= kLastModifierKey;
  KeyEventData data{static_cast<int32_t>(translateKey(*e)), static_cast<int32_t>(e->nativeScanCode()),
                    !e->isAutoRepeat()};
  if (send(modifierKey ? kEventModifierKey : kEventKeyDown, &data, true)) {
    e->accept();
    return;
  }
  if (!modifierKey) {
    QString printable;
    for (const QChar c : e->text())
      if (c.isPrint()) printable.append(c);
    if (!printable.isEmpty()) {
      TextEventData text{printable.toStdString()};
      if (send(kEventText, &text, true)) {
        e->accept();
        return;
      }
    }
  }
  QQuickWindow::keyPressEvent(e);
}

void QQuickWindowDelegate::keyReleaseEvent(QKeyEvent* e) {
  KeyEventData data{static_cast<int32_t>(translateKey(*e)), static_cast<int32_t>(e->nativeScanCode()), false};
  if (send(kEventKeyUp, &data, true)) {
    e->accept();
    return;
  }
  QQuickWindow::keyReleaseEvent(e);
}

bool QQuickWindowDelegate::sendMouseButton(QMouseEvent* e, int action) {
  MouseButtonEventData data;
  data.x = roundCoordinate(e->localPos().x());
  data.y = roundCoordinate(e->localPos().y());
  data.modifiers = static_cast<int32_t>(translateModifiers(e->modifiers()));
  data.button = translateButtons(e->button());
  data.action = action;
  return send(kEventMouseButton, &data, false);
}

void QQuickWindowDelegate::mousePressEvent(QMouseEvent* e) {
  // The press that produced a double-click is reported to the UI-layer
  // window as the double-click that follows it; Qt Quick still gets it.
  if (e->flags() & Qt::MouseEventCreatedDoubleClick) {
    QQuickWindow::mousePressEvent(e);
    return;
  }
  if (sendMouseButton(e, 1)) {
    e->accept();
    return;
  }
  QQuickWindow::mousePressEvent(e);
}

void QQuickWindowDelegate::mouseReleaseEvent(QMouseEvent* e) {
  if (sendMouseButton(e, 2)) {
    e->accept();
    return;
  }
  QQuickWindow::mouseReleaseEvent(e);
}

void QQuickWindowDelegate::mouseDoubleClickEvent(QMouseEvent* e) {
  if (sendMouseButton(e, 3)) {
    e->accept();
    return;
  }
  QQuickWindow::mouseDoubleClickEvent(e);
}

void QQuickWindowDelegate::mouseMoveEvent(QMouseEvent* e) {
  PointerEventData data{roundCoordinate(e->localPos().x()), roundCoordinate(e->localPos().y()),
                        static_cast<int32_t>(translateModifiers(e->modifiers()))};
  const int id =
      (e->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)) ? kEventMouseDrag : kEventMouseMove;
  if (send(id, &data, false)) {
    e->accept();
    return;
  }
  QQuickWindow::mouseMoveEvent(e);
}

void QQuickWindowDelegate::wheelEvent(QWheelEvent* e) {
  const QPoint delta = !e->pixelDelta().isNull() ? e->pixelDelta() * 5 : e->angleDelta();
  WheelEventData data;
  data.x = roundCoordinate(e->position().x());
  data.y = roundCoordinate(e->position().y());
  data.modifiers = static_cast<int32_t>(translateModifiers(e->modifiers()));
  bool handled = false;
  if (delta.x() != 0) {
    data.delta = delta.x();
    data.axis = 0;
    handled = send(kEventWheel, &data, false) || handled;
  }
  if (delta.y() != 0) {
    data.delta = delta.y();
    data.axis = 1;
    handled = send(kEventWheel, &data, false) || handled;
  }
  if (handled) {
    e->accept();
    return;
  }
  QQuickWindow::wheelEvent(e);
}

bool QQuickWindowDelegate::nativeEvent(const QByteArray&, void*, long*) { return false; }

}  // namespace VL::UIA::QT
