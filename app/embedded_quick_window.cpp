#include "app/embedded_quick_window.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

namespace vl::qt {

// ---------------------------------------------------------------------------
// X11

namespace x11 {

namespace {

xcb_connection_t* connection() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (!native) return nullptr;
  return static_cast<xcb_connection_t*>(native->nativeResourceForIntegration(QByteArrayLiteral("connection")));
}

struct TreeInfo {
  xcb_window_t root = 0;
  xcb_window_t parent = 0;
};

bool queryTree(xcb_connection_t* c, xcb_window_t window, TreeInfo& info) {
  xcb_generic_error_t* error = nullptr;
  xcb_query_tree_reply_t* reply = xcb_query_tree_reply(c, xcb_query_tree(c, window), &error);
  std::free(error);
  if (!reply) return false;
  info.root = reply->root;
  info.parent = reply->parent;
  std::free(reply);
  return true;
}

}  // namespace

bool available() { return connection() != nullptr; }

uintptr_t parentWindow(uintptr_t window) {
  xcb_connection_t* c = connection();
  if (!c || window == 0) return 0;
  TreeInfo info;
  if (!queryTree(c, static_cast<xcb_window_t>(window), info)) return 0;
  if (info.parent == info.root) return 0;
  return info.parent;
}

uintptr_t topLevelWindow(uintptr_t window) {
  xcb_connection_t* c = connection();
  if (!c || window == 0) return 0;
  xcb_generic_error_t* error = nullptr;
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof "WM_STATE" - 1, "WM_STATE"), &error);
  std::free(error);
  const xcb_atom_t wmState = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(atom);
  auto managed = [&](xcb_window_t w) {
    if (wmState == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmState, XCB_ATOM_ANY, 0, 0), nullptr);
    const bool has = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return has;
  };
  auto current = static_cast<xcb_window_t>(window);
  // Window trees are shallow; the bound only guards against a broken server.
  for (int depth = 0; depth < 64; ++depth) {
    if (managed(current)) return current;
    TreeInfo info;
    if (!queryTree(c, current, info)) return 0;
    if (info.parent == info.root || info.parent == XCB_WINDOW_NONE) return current;
    current = info.parent;
  }
  return 0;
}

bool sendKeyEvent(uintptr_t target, bool press, uint32_t keyCode, uint32_t state) {
  xcb_connection_t* c = connection();
  if (!c || target == 0 || keyCode < 8 || keyCode > 255) return false;
  TreeInfo info;
  if (!queryTree(c, static_cast<xcb_window_t>(target), info)) return false;
  xcb_key_press_event_t event;
  std::memset(&event, 0, sizeof event);
  event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
  event.detail = static_cast<xcb_keycode_t>(keyCode);
  event.time = XCB_CURRENT_TIME;
  event.root = info.root;
  event.event = static_cast<xcb_window_t>(target);
  event.child = XCB_NONE;
  event.state = static_cast<uint16_t>(state);
  event.same_screen = 1;
  xcb_send_event(c, 0, static_cast<xcb_window_t>(target), press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
  return true;
}

QSize windowSize(uintptr_t window) {
  xcb_connection_t* c = connection();
  if (!c || window == 0) return QSize();
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(window)), &error);
  std::free(error);
  if (!reply) return QSize();
  const QSize size(reply->width, reply->height);
  std::free(reply);
  return size;
}

bool resizeWindow(uintptr_t window, const QSize& size) {
  xcb_connection_t* c = connection();
  if (!c || window == 0 || size.width() <= 0 || size.height() <= 0) return false;
  const uint32_t values[] = {static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height())};
  xcb_configure_window(c, static_cast<xcb_window_t>(window), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(c);
  return true;
}

void sync() {
  xcb_connection_t* c = connection();
  if (!c) return;
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace x11

// ---------------------------------------------------------------------------
// QuickWindow

namespace {

// The window to give unwanted keys to: the X11 parent of an embedded
// window. A top-level window's X11 parent is the root or a window manager's
// frame, neither of which is a host.
uintptr_t keyTarget(const QWindow* window) {
  if (!window || !window->parent() || !window->handle()) return 0;
  return x11::parentWindow(static_cast<uintptr_t>(window->winId()));
}

}  // namespace

QuickWindow::QuickWindow(QWindow* parent) : QQuickWindow(parent) {}

void QuickWindow::keyPressEvent(QKeyEvent* event) {
  if (keyboardGrab_) {
    // Accepted only when an item takes it (without a focused item Qt
    // Quick would leave the event as it came).
    event->ignore();
    QQuickWindow::keyPressEvent(event);
    if (keyboardGrab_ && event->isAccepted()) return;
  }
  if (!forwardToParent_) return;
  if (x11::sendKeyEvent(keyTarget(this), true, event->nativeScanCode(), event->nativeModifiers()))
    forwardedKeys_.insert(event->nativeScanCode());
}

void QuickWindow::keyReleaseEvent(QKeyEvent* event) {
  if (keyboardGrab_) {
    event->ignore();
    QQuickWindow::keyReleaseEvent(event);
  }
  const bool pressForwarded = forwardedKeys_.erase(event->nativeScanCode()) > 0;
  if (!forwardToParent_) return;
  if (event->isAccepted() && !pressForwarded) return;
  x11::sendKeyEvent(keyTarget(this), false, event->nativeScanCode(), event->nativeModifiers());
}

// ---------------------------------------------------------------------------
// QrcUrlInterceptor

void QrcUrlInterceptor::addMapping(const QString& prefix, const QString& replacement) {
  mappings_.insert(prefix, replacement);
}

QUrl QrcUrlInterceptor::intercept(const QUrl& url, QQmlAbstractUrlInterceptor::DataType type) {
  if (type != QQmlAbstractUrlInterceptor::QmlFile && type != QQmlAbstractUrlInterceptor::UrlString) return url;
  // Fully decoded text of the whole URL.
  const QString text = QUrl::fromPercentEncoding(url.toString(QUrl::FullyEncoded).toUtf8());
  for (auto it = mappings_.cbegin(); it != mappings_.cend(); ++it) {
    if (!text.startsWith(it.key(), Qt::CaseSensitive)) continue;
    const QString result = it.value() + text.mid(it.key().size());
    if (result.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(result);
    return QUrl(result, QUrl::TolerantMode);
  }
  return url;
}

// ---------------------------------------------------------------------------
// Attaching

void ForeignWindowHolder::reset() {
  for (const QMetaObject::Connection& c : fitConnections) QObject::disconnect(c);
  fitConnections.clear();
  QPointer<QWindow> held = window;
  window.clear();
  delete held.data();
}

void attachToNativeParent(ForeignWindowHolder& holder, uintptr_t nativeParent, QWindow* window) {
  attachToNativeParentAndFit(holder, nativeParent, window, false);
}

void attachToNativeParentAndFit(ForeignWindowHolder& holder, uintptr_t nativeParent, QWindow* window, bool fit) {
  if (!window) return;
  QWindow* foreign = QWindow::fromWinId(static_cast<WId>(nativeParent));
  // A window held before goes; the window being attached must not go with
  // it, as Qt deletes child windows with their parent.
  if (holder.window && window->parent() == holder.window) window->setParent(nullptr);
  holder.reset();
  holder.window = foreign;
  window->setParent(foreign);
  if (fit) {
    QPointer<QWindow> guarded(window);
    QPointer<QWindow> parent(foreign);
    // Only while the window is still this parent's child: attached
    // elsewhere (through another holder too), it never resizes this one.
    auto refit = [guarded, parent, nativeParent]() {
      if (guarded && parent && guarded->parent() == parent.data())
        fitNativeParentToWindow(guarded.data(), nativeParent);
    };
    holder.fitConnections.push_back(QObject::connect(window, &QWindow::widthChanged, window, refit));
    holder.fitConnections.push_back(QObject::connect(window, &QWindow::heightChanged, window, refit));
  }
  window->show();
  // The parent takes the window's present size at once, not only at the
  // next change.
  if (fit) fitNativeParentToWindow(window, nativeParent);
}

QSize wantedParentSize(const QWindow* window) {
  if (!window) return QSize();
  if (const auto* quick = qobject_cast<const QQuickWindow*>(window)) {
    const QQuickItem* content = quick->contentItem();
    const QList<QQuickItem*> children = content ? content->childItems() : QList<QQuickItem*>();
    if (!children.isEmpty() && children.front()) {
      const QQuickItem* first = children.front();
      return QSize(static_cast<int>(first->width() * first->scale()),
                   static_cast<int>(first->height() * first->scale()));
    }
  }
  return window->size();
}

void fitNativeParentToWindow(QWindow* window, uintptr_t nativeParent) {
  if (!window || !window->handle() || nativeParent == 0) return;
  const QSize current = x11::windowSize(nativeParent);
  if (current.isEmpty()) return;
  const QSize logical = wantedParentSize(window);
  const qreal ratio = window->devicePixelRatio();
  const QSize wanted(static_cast<int>(std::lround(logical.width() * ratio)),
                     static_cast<int>(std::lround(logical.height() * ratio)));
  if (wanted == current || wanted.width() <= 0 || wanted.height() <= 0) return;
  x11::resizeWindow(nativeParent, wanted);
}

ForeignWindowHolder* embedInNativeParent(QWindow* window, uintptr_t nativeParent, bool fit) {
  auto* holder = new ForeignWindowHolder;
  attachToNativeParentAndFit(*holder, nativeParent, window, fit);
  return holder;
}

void releaseEmbedding(ForeignWindowHolder* holder) {
  if (!holder) return;
  holder->reset();
  delete holder;
}

}  // namespace vl::qt
