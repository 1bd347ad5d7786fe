#pragma once

// The editor's Qt Quick window inside the host's window, and the QML URL
// interceptor.
//
// The editor's user interface is a Qt Quick window that lives inside a
// window of the host: the host hands over an X11 window id, which becomes a
// foreign QWindow and the parent of the editor's window (xcb platform).
// - vl::qt::QuickWindow decides whether a key belongs to the user interface
//   or to the host, and sends keys that the user interface does not take
//   back to the host's window as X11 key events, so that the host's own
//   shortcuts keep working while the editor has the focus.
// - attachToNativeParent puts a Qt window into a native parent window,
//   optionally making the parent follow the window's size.
// - vl::qt::QrcUrlInterceptor rewrites the beginnings of QML URLs by a table
//   of prefixes, so that documents can be loaded from elsewhere (files on
//   disk instead of the compiled-in resources) without changing them.
//
// Host user-interface thread only.

#include <cstdint>
#include <set>
#include <vector>

#include <QMap>
#include <QPointer>
#include <QQmlAbstractUrlInterceptor>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>

namespace vl::qt {

class QuickWindow : public QQuickWindow {
  Q_OBJECT
 public:
  // Keyboard grab off, forwarding to the parent on.
  explicit QuickWindow(QWindow* parent = nullptr);

  // When on, key events go to the Qt Quick scene first.
  bool keyboardGrab() const { return keyboardGrab_; }
  void setKeyboardGrab(bool grab) { keyboardGrab_ = grab; }
  // When on, keys the scene does not take are sent to the native parent.
  // The editor hosting switches it off while it delivers a key that the
  // host handed over, so that such a key never goes back to the host.
  bool forwardToParent() const { return forwardToParent_; }
  void setForwardToParent(bool forward) { forwardToParent_ = forward; }

 protected:
  // With the grab on, the scene gets the key first; a key an item accepts
  // (with the grab still on) ends there. Otherwise, with forwarding on, a
  // key press goes to the native parent.
  void keyPressEvent(QKeyEvent* event) override;
  // With the grab on, the scene gets the release first, and it stays
  // accepted only when an item takes it; with the grab off it stays as it
  // arrived. With forwarding on, a release that is not accepted goes to the
  // native parent, and so does the release of every key whose press went
  // there, so the host never sees a key go down without seeing it come up.
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  bool keyboardGrab_ = false;
  bool forwardToParent_ = true;
  std::set<quint32> forwardedKeys_;
};

class QrcUrlInterceptor : public QQmlAbstractUrlInterceptor {
 public:
  QrcUrlInterceptor() = default;

  // Sets the replacement of a prefix (a later call replaces it). The
  // replacement is a URL text ("file:///home/me/qml/") or a local folder
  // ("/home/me/qml/").
  void addMapping(const QString& prefix, const QString& replacement);
  const QMap<QString, QString>& mappings() const { return mappings_; }

  // QML files and URL strings only (JavaScript and qmldir files come back
  // unchanged): the URL as fully decoded text; the first prefix, in
  // ascending order, that begins the text (case-sensitive) is replaced.
  // A result that is an absolute local path becomes a local-file URL;
  // any other result is parsed back as a URL (tolerant mode). Without a
  // matching prefix the URL comes back unchanged.
  QUrl intercept(const QUrl& url, QQmlAbstractUrlInterceptor::DataType type) override;

 private:
  QMap<QString, QString> mappings_;
};

// The holder of a foreign parent window (owned; null when none). Deleting
// its window detaches the child; note that Qt deletes a window's child
// windows with it.
struct ForeignWindowHolder {
  ForeignWindowHolder() = default;
  ~ForeignWindowHolder() { reset(); }
  ForeignWindowHolder(const ForeignWindowHolder&) = delete;
  ForeignWindowHolder& operator=(const ForeignWindowHolder&) = delete;

  // Ends the size following, then deletes the held window.
  void reset();

  QPointer<QWindow> window;
  // The connections that make the held window follow its child's size.
  std::vector<QMetaObject::Connection> fitConnections;
};

// Wraps the native parent (an X11 window id) as a foreign window held by the
// holder (deleting the one it held before, and ending its size following),
// makes it the window's parent and shows the window.
void attachToNativeParent(ForeignWindowHolder& holder, uintptr_t nativeParent, QWindow* window);
// The same; with `fit`, the parent follows the window's size from then on
// (see fitNativeParentToWindow), before the window is shown. The following
// lasts only while the window is that parent's child: a parent the window
// has left is never resized again.
void attachToNativeParentAndFit(ForeignWindowHolder& holder, uintptr_t nativeParent, QWindow* window, bool fit);
// Resizes the native parent so that it is as large as the window's content:
// the first child item of a Qt Quick window's content item (its size times
// its scale, cut to integers), else the window's size. Nothing when the
// window has no platform window yet, when the parent already has that size,
// or off X11.
void fitNativeParentToWindow(QWindow* window, uintptr_t nativeParent);
// The size fitNativeParentToWindow gives the parent, in device-independent
// pixels.
QSize wantedParentSize(const QWindow* window);

// The editor's embedding operations: a new holder with the window attached
// to the native parent (fitted when asked), and the release of a holder
// (its foreign window first, then the holder).
ForeignWindowHolder* embedInNativeParent(QWindow* window, uintptr_t nativeParent, bool fit);
void releaseEmbedding(ForeignWindowHolder* holder);

// The X11 side (xcb, over Qt's own connection). Everything answers false or
// 0 when Qt does not run on the xcb platform.
namespace x11 {
// True when Qt runs on xcb and its connection is available.
bool available();
// The X11 parent of a window; 0 when the parent is the root window or
// unknown.
uintptr_t parentWindow(uintptr_t window);
// The top-level window a window lies in: the nearest ancestor (or the window
// itself) that a window manager manages (it carries WM_STATE), else the
// ancestor that is a child of the root window; 0 off X11 or when unknown.
uintptr_t topLevelWindow(uintptr_t window);
// Sends a synthetic key press or release to a window (key code = the X11
// key code, state = the X11 modifier state). False off X11 or for a key code
// outside 8 to 255.
bool sendKeyEvent(uintptr_t target, bool press, uint32_t keyCode, uint32_t state);
// The size of a window in pixels; empty when unknown.
QSize windowSize(uintptr_t window);
// Resizes a window (no move).
bool resizeWindow(uintptr_t window, const QSize& size);
// Flushes Qt's connection and waits until the server has handled it.
void sync();
}  // namespace x11

}  // namespace vl::qt
