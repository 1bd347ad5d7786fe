#include "app/window.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QVariantList>
#include <QWindow>
#include <QtDebug>

#include "app/app_module.h"
#include "app/application.h"
#include "app/drag_dispatch.h"
#include "app/input_codes.h"
#include "app/monitor_list.h"
#include "app/quick_window_delegate.h"

namespace VL::UIA {

namespace {

// Live windows by id (user-interface thread only).
std::unordered_map<uint64_t, WindowBase*>& windowsById() {
  static std::unordered_map<uint64_t, WindowBase*> map;
  return map;
}

uint64_t g_nextWindowId = 1;

// Windows that set a cursor and have not restored it, in the order they set
// it; the last one's cursor is the one shown (UI thread only).
std::vector<std::pair<const QT::WindowImplBase*, const QCursor*>>& windowCursors() {
  static std::vector<std::pair<const QT::WindowImplBase*, const QCursor*>> list;
  return list;
}

void forgetWindowCursor(const QT::WindowImplBase* impl) {
  auto& list = windowCursors();
  list.erase(std::remove_if(list.begin(), list.end(), [impl](const auto& entry) { return entry.first == impl; }),
             list.end());
}

// Shows the cursor of the window that set one last, or gives the override
// back when no window has one.
void showLatestWindowCursor() {
  const auto& list = windowCursors();
  if (list.empty())
    VL::UIA::restoreOverrideCursor();
  else
    VL::UIA::setOverrideCursor(list.back().second);
}

// A placement's size is applied only when it is given and fits the monitors.
bool placementSizeFits(const WindowPlacement& placement) {
  const PixelRect& box = monitorList().boundingBox;
  return placement.width > 0 && placement.height > 0 && placement.width <= box.width() &&
         placement.height <= box.height();
}

}  // namespace

// ---------------------------------------------------------------------------
// DETAIL::WindowImpl defaults

namespace DETAIL {

WindowImpl::~WindowImpl() = default;

bool WindowImpl::createWindow(const WindowCreationParams&, int) { return false; }

bool WindowImpl::paintPictureDirect(const Picture&) { return false; }

void WindowImpl::showMaximized() {}
void WindowImpl::showMinimized() {}
void WindowImpl::showNormal() {}

bool WindowImpl::restorePreferredSize() {
  if (!isNormal()) return false;
  PreferredSizeEventData data;
  if (!dispatchWindowEvent(kEventWindowPreferredSize, &data, false)) return false;
  setWindowSize(WindowSize{data.width, data.height}, true);
  return true;
}

bool WindowImpl::isMaximized() const { return false; }

bool WindowImpl::isMinimized() const { return false; }

bool WindowImpl::isNormal() const { return !isMinimized() && !isMaximized(); }

bool WindowImpl::isAtPreferredSize() {
  if (!isNormal()) return false;
  PreferredSizeEventData data;
  if (!dispatchWindowEvent(kEventWindowPreferredSize, &data, false)) return true;
  return windowSize(true) == WindowSize{data.width, data.height};
}

void WindowImpl::invalidateRegion(const std::vector<PixelRect>& region) {
  for (const PixelRect& rect : region) invalidateRect(rect);
}

PixelPoint WindowImpl::windowPosition(bool client) const {
  const PixelRect r = windowRect(client);
  return PixelPoint{r.left, r.top};
}

void WindowImpl::setWindowPosition(const PixelPoint& point, bool client) {
  const PixelRect r = windowRect(client);
  setWindowRect(PixelRect(point.x, point.y, point.x + r.width(), point.y + r.height()), client);
}

WindowSize WindowImpl::windowSize(bool client) const {
  const PixelRect r = windowRect(client);
  return WindowSize{r.width(), r.height()};
}

void WindowImpl::setWindowSize(const WindowSize& size, bool client) {
  const PixelRect r = windowRect(client);
  setWindowRect(PixelRect(r.left, r.top, r.left + size.width, r.top + size.height), client);
}

}  // namespace DETAIL

// ---------------------------------------------------------------------------
// Owners

WindowBase::WindowBase() : windowId_(g_nextWindowId++) { windowsById()[windowId_] = this; }

WindowBase::~WindowBase() {
  windowsById().erase(windowId_);
  forgetDragTarget(this);
  DETAIL::WindowImpl* impl = impl_;
  impl_ = nullptr;
  delete impl;
}

WindowBase* WindowBase::fromWindowId(uint64_t id) {
  if (id == 0) return nullptr;
  const auto it = windowsById().find(id);
  return it == windowsById().end() ? nullptr : it->second;
}

void WindowBase::setCursor(const QCursor* cursor) {
  if (impl_) impl_->setOverrideCursor(cursor);
}

void WindowBase::restoreCursor() {
  if (impl_) impl_->restoreOverrideCursor();
}

bool WindowBase::handleEvent(int, void*, int) { return false; }

AttachedWindow::~AttachedWindow() { releaseWindowImpl(*this); }

bool createQtWindow(WindowBase& owner, const WindowCreationParams& params, int kind) {
  DETAIL::WindowImpl* previous = owner.impl();
  owner.setImpl(nullptr);
  delete previous;
  auto* impl = new QT::WindowImpl(&owner);
  owner.setImpl(impl);
  return impl->createWindow(params, kind);
}

QVariantMap displayStatistics(const IApplication* application) {
  QVariantMap map;
  if (!application) return map;
  map.insert(QStringLiteral("PlugIn Type"), QString::fromStdString(pluginFormatName(pluginFormat())));
  if (!dynamic_cast<const Application*>(application)) return map;
  const MonitorList& list = monitorList();
  map.insert(QStringLiteral("Screen count"), static_cast<int>(list.monitors.size()));
  QVariantList resolutions;
  for (const MonitorInfo& m : list.monitors)
    resolutions.append(QVariant(QVariantList{m.bounds.width(), m.bounds.height()}));
  map.insert(QStringLiteral("Screen resolutions (x, y)"), resolutions);
  return map;
}

// ---------------------------------------------------------------------------
// QT::WindowImplBase

namespace QT {

WindowImplBase::WindowImplBase(WindowBase* owner) : owner_(owner) {}

WindowImplBase::~WindowImplBase() {
  // A window that goes gives back the cursor it set.
  restoreOverrideCursor();
  window_.clear();
}

bool WindowImplBase::isVisible() const { return window_ && window_->isVisible(); }

void WindowImplBase::setTitle(const std::string& title) {
  if (window_) window_->setTitle(QString::fromStdString(title));
}

void WindowImplBase::setIcon(int resourceId) {
  if (!window_) return;
  const QIcon icon = loadResourceIcon(resourceId);
  if (!icon.isNull()) window_->setIcon(icon);
}

void WindowImplBase::setOverrideCursor(const QCursor* cursor) {
  if (!window_) return;
  if (!cursor) {
    restoreOverrideCursor();
    return;
  }
  forgetWindowCursor(this);
  windowCursors().emplace_back(this, cursor);
  cursor_ = cursor;
  VL::UIA::setOverrideCursor(cursor);
}

void WindowImplBase::restoreOverrideCursor() {
  // Only the cursor this window set is given back (also once its Qt window
  // is gone); another window's or the host's stays.
  if (!cursor_) return;
  cursor_ = nullptr;
  forgetWindowCursor(this);
  showLatestWindowCursor();
}

void WindowImplBase::setShown(bool shown) {
  if (!window_) return;
  if (shown)
    window_->show();
  else
    window_->hide();
}

void WindowImplBase::raiseWindow() {
  if (window_) window_->raise();
}

void WindowImplBase::showMaximized() {
  if (window_) window_->showMaximized();
}

void WindowImplBase::showMinimized() {
  if (window_) window_->showMinimized();
}

void WindowImplBase::showNormal() {
  if (window_) window_->showNormal();
}

bool WindowImplBase::isMaximized() const { return window_ && (window_->windowStates() & Qt::WindowMaximized); }

bool WindowImplBase::isMinimized() const { return window_ && (window_->windowStates() & Qt::WindowMinimized); }

void WindowImplBase::renderNow() {
  if (!window_) return;
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window_.data(), &request);
}

PixelRect WindowImplBase::windowRect(bool client) const {
  if (!window_) return PixelRect();
  const QPoint origin = window_->mapToGlobal(QPoint(0, 0));
  const QSize size = window_->size();
  PixelRect r(origin.x(), origin.y(), origin.x() + size.width(), origin.y() + size.height());
  if (!client) {
    const QMargins m = window_->frameMargins();
    r = PixelRect(r.left - m.left(), r.top - m.top(), r.right + m.right(), r.bottom + m.bottom());
  }
  return r;
}

void WindowImplBase::setWindowRect(const PixelRect& rect, bool client) {
  if (!window_) return;
  if (!client) qWarning("setRect without clientArea not implemented");
  window_->setGeometry(QRect(rect.left, rect.top, rect.width(), rect.height()));
}

PixelPoint WindowImplBase::windowPosition(bool client) const {
  if (!window_) return PixelPoint{};
  const QPoint p = client ? window_->geometry().topLeft() : window_->frameGeometry().topLeft();
  return PixelPoint{p.x(), p.y()};
}

void WindowImplBase::setWindowPosition(const PixelPoint& point, bool client) {
  if (!window_) return;
  if (client)
    window_->setPosition(point.x, point.y);
  else
    window_->setFramePosition(QPoint(point.x, point.y));
}

WindowSize WindowImplBase::windowSize(bool client) const {
  if (!window_) return WindowSize{};
  const QSize s = client ? window_->size() : window_->frameGeometry().size();
  return WindowSize{s.width(), s.height()};
}

void WindowImplBase::setWindowSize(const WindowSize& size, bool client) {
  if (!window_) return;
  if (!client) qWarning("setSize without clientArea not implemented");
  window_->resize(size.width, size.height);
}

double WindowImplBase::scaleFactor() const { return 1.0; }

void WindowImplBase::windowPlacement(WindowPlacement& placement) const {
  if (!window_) return;
  if (isMinimized()) placement.state = kPlacementMinimized;
  if (isMaximized()) placement.state = kPlacementMaximized;
  if (!window_->isVisible()) placement.state = kPlacementHidden;
  const QRect g = window_->geometry();
  placement.left = g.x();
  placement.top = g.y();
  placement.width = window_->size().width();
  placement.height = window_->size().height();
}

void WindowImplBase::setWindowPlacement(const WindowPlacement& placement) {
  if (!window_) return;
  if (placementSizeFits(placement)) window_->resize(placement.width, placement.height);
  if (placement.left > -10000 && placement.top > -10000) window_->setPosition(placement.left, placement.top);
  if (placement.state != kPlacementHidden)
    window_->show();
  else
    window_->hide();
  if (!window_) return;
  if (placement.state == kPlacementMaximized)
    window_->showMaximized();
  else if (placement.state == kPlacementMinimized)
    window_->showMinimized();
}

PixelRect WindowImplBase::rectToScreen(const PixelRect& rect) const {
  if (!window_) return rect;
  const QPoint origin = window_->mapToGlobal(QPoint(0, 0));
  return PixelRect(rect.left + origin.x(), rect.top + origin.y(), rect.right + origin.x(), rect.bottom + origin.y());
}

PixelPoint WindowImplBase::pointToScreen(const PixelPoint& point) const {
  if (!window_) return point;
  const QPoint origin = window_->mapToGlobal(QPoint(0, 0));
  return PixelPoint{point.x + origin.x(), point.y + origin.y()};
}

PixelPoint WindowImplBase::mapFromScreen(const PixelPoint& point) const {
  if (!window_) return point;
  const QPoint origin = window_->mapToGlobal(QPoint(0, 0));
  return PixelPoint{point.x - origin.x(), point.y - origin.y()};
}

void WindowImplBase::setFocus() {
  if (!window_) return;
  QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(window_.data(), &focus);
}

bool WindowImplBase::killFocus() {
  if (!window_) return false;
  QFocusEvent focus(QEvent::FocusOut, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(window_.data(), &focus);
  return true;
}

bool WindowImplBase::isAlive() const { return !window_.isNull(); }

bool WindowImplBase::dispatchWindowEvent(int id, void* data, bool mayBubble) {
  // A closed window gives back the cursor it set.
  if (id == kEventWindowDestroyed) restoreOverrideCursor();
  // Crashes inside handlers are caught by the process-wide crash report's
  // signal handlers; nothing is needed per call here.
  if (owner_ && owner_->sendEvent(id, data, 0)) return true;
  if (!mayBubble) return false;
  EventTarget* application = getApplicationEventTarget();
  return application && application->sendEvent(id, data, 0);
}

uintptr_t WindowImplBase::nativeHandle() const {
  // winId() would create a native window that does not exist yet.
  if (!window_ || !window_->handle()) return 0;
  return static_cast<uintptr_t>(window_->winId());
}

void WindowImplBase::windowGone() {
  WindowBase* owner = owner_;
  owner_ = nullptr;
  if (owner && owner->impl() == this) {
    owner->setImpl(nullptr);
    if (ownsOwner_) delete owner;
  }
  delete this;
}

void WindowImplBase::deleteQtWindow() {
  QPointer<QWindow> window = window_;
  window_.clear();
  delete window.data();
}

void WindowImplBase::destroyWindow() {
  deleteQtWindow();
  windowGone();
}

// ---------------------------------------------------------------------------
// QT::WindowImpl

WindowImpl::WindowImpl(WindowBase* owner) : WindowImplBase(owner) {}

WindowImpl::~WindowImpl() {
  // The delegate must not outlive the implementation it reports to.
  if (QQuickWindowDelegate* d = delegate()) {
    window_.clear();
    d->detachImpl();
    if (d->handlingEvent())
      d->deleteLater();
    else
      delete d;
  }
}

QQuickWindowDelegate* WindowImpl::delegate() const { return qobject_cast<QQuickWindowDelegate*>(window_.data()); }

bool WindowImpl::createWindow(const WindowCreationParams& params, int kind) {
  ownsOwner_ = owner_ && owner_->deleteWithWindow;
  auto* d = new QQuickWindowDelegate(this, params, kind);
  window_ = d;
  if (kind != kWindowDeferNative) d->create();
  return true;
}

void WindowImpl::destroyWindow() {
  QPointer<QQuickWindowDelegate> d = delegate();
  window_.clear();
  if (d) {
    if (d->handlingEvent()) {
      // Called from the delegate's own event handling (a close the
      // window allowed): it reports its end now and goes once the
      // handler has returned.
      d->hide();
      WindowImplBase* impl = d->impl();
      d->detachImpl();
      if (impl) impl->dispatchWindowEvent(kEventWindowDestroyed, nullptr, false);
      d->deleteLater();
    } else {
      delete d.data();
    }
  }
  windowGone();
}

void WindowImpl::invalidateAll() {
  if (QQuickWindowDelegate* d = delegate()) d->invalidateContent(QRect());
}

void WindowImpl::invalidateRect(const PixelRect& rect) {
  if (QQuickWindowDelegate* d = delegate())
    d->invalidateContent(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
}

void WindowImpl::setWindowSize(const WindowSize& size, bool client) {
  QQuickWindowDelegate* d = delegate();
  if (!d) {
    WindowImplBase::setWindowSize(size, client);
    return;
  }
  if (!client) qWarning("setSize without clientArea not implemented");
  // Resized in a later turn of the event processing.
  QMetaObject::invokeMethod(d, "resizeWindow", Qt::QueuedConnection, Q_ARG(QSize, QSize(size.width, size.height)));
}

void WindowImpl::setWindowPlacement(const WindowPlacement& placement) {
  QQuickWindowDelegate* d = delegate();
  if (!d) {
    WindowImplBase::setWindowPlacement(placement);
    return;
  }
  if (placementSizeFits(placement)) d->resizeWindow(QSize(placement.width, placement.height));
  WindowPlacement rest = placement;
  rest.width = 0;
  rest.height = 0;
  WindowImplBase::setWindowPlacement(rest);
}

// ---------------------------------------------------------------------------
// QT::AttachedWindowImpl

AttachedWindowImpl::AttachedWindowImpl(WindowBase* owner, uintptr_t nativeHandle) : WindowImpl(owner) {
  if (nativeHandle != 0 && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    window_ = QWindow::fromWinId(static_cast<WId>(nativeHandle));
}

AttachedWindowImpl::~AttachedWindowImpl() { deleteQtWindow(); }

void AttachedWindowImpl::destroyWindow() {
  // The host's window is not ours to destroy: only the foreign wrapper
  // goes (there is no delegate to take care of).
  WindowImplBase::destroyWindow();
}

}  // namespace QT

}  // namespace VL::UIA
