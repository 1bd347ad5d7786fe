#pragma once

// Window objects of the UI layer and their Qt implementation.
//
// The UI layer talks about windows through small owner objects (WindowBase,
// Window, AttachedWindow), which are event targets and never touch Qt. Each
// owner has one implementation (DETAIL::WindowImpl) that does every query and
// change of geometry, state, focus, title, icon, cursor and repaint, and
// passes every event from the Qt side back to its owner:
// - QT::WindowImpl: a window of its own, shown by a QQuickWindowDelegate;
// - QT::AttachedWindowImpl: a window that belongs to somebody else (the
//   host's X11 window), wrapped as a foreign QWindow.
//
// Every operation checks that the Qt window still exists: on a window that is
// gone, queries answer false, 0 or an empty value and changes do nothing.
//
// User-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>
#include <QVariantMap>
#include <QWindow>

#include "app/event_target.h"
#include "app/picture.h"

class QCursor;

namespace VL::UIA {

class IApplication;
class WindowBase;

namespace QT {
class QQuickWindowDelegate;
}

// ---------------------------------------------------------------------------
// Event data of the window layer (valid during the call)

// Event 1000: a mouse button changed.
struct MouseButtonEventData {
  int32_t x = 0;
  int32_t y = 0;
  int32_t modifiers = 0;
  int32_t button = 0;  // 1 left, 2 right, 4 middle
  int32_t action = 0;  // 1 press, 2 release, 3 double-click
};

// Events 1001 (move with a button held), 1002 (move), 1004 (enter),
// 1005 (leave).
struct PointerEventData {
  int32_t x = 0;
  int32_t y = 0;
  int32_t modifiers = 0;
};

// Event 1003: one axis of a wheel turn.
struct WheelEventData {
  int32_t x = 0;
  int32_t y = 0;
  int32_t modifiers = 0;
  int32_t delta = 0;
  int32_t axis = 0;  // 0 horizontal, 1 vertical
};

// Events 1100 (key down), 1101 (key up), 1103 (modifier or lock key).
struct KeyEventData {
  int32_t keyCode = 0;     // UI-layer key code with modifier bits
  int32_t scanCode = 0;    // native scan code (the X11 key code here)
  bool firstPress = true;  // event 1100: false on auto-repeat
};

// Event 1102: typed text.
struct TextEventData {
  std::string text;  // UTF-8, printable characters only
};

// Event 1000003.
struct WindowStateEventData {
  int32_t state = 0;  // 0 normal, 1 maximised, 2 minimised
};

// Event 1000011: the handler writes the preferred client size.
struct PreferredSizeEventData {
  int32_t width = 0;
  int32_t height = 0;
};

// Event 1000012: a close request; the handler clears `allow` to refuse it.
struct CloseRequestEventData {
  bool allow = true;
};

// ---------------------------------------------------------------------------
// Creation and placement records

struct WindowSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const WindowSize& a, const WindowSize& b) {
    return a.width == b.width && a.height == b.height;
  }
  friend bool operator!=(const WindowSize& a, const WindowSize& b) { return !(a == b); }
};

// Window kinds.
enum WindowKind : int {
  kWindowTopLevel = 0,  // handles close requests
  kWindowEditor = 1,    // the kind the native editor window uses
  kWindowTool = 2,
  kWindowNoMinimize = 3,   // no minimize button, no system menu
  kWindowDeferNative = 4,  // the native window is created later
};

// Bits of WindowCreationParams::given.
enum WindowGivenBits : int32_t {
  kGivenSize = 0x01,
  kGivenPosition = 0x02,
  kGivenTitle = 0x10,
  kGivenColour = 0x20,
  kGivenParent = 0x40,
};

// Bits of WindowCreationParams::style.
enum WindowStyleBits : int32_t {
  kStyleFixedFrame = 0x01,  // forces a fixed size
  kStyleResizable = 0x02,
  kStyleTitle = 0x04,  // forces the title
  kStyleNoTitle = 0x08,
  kStyleClose = 0x10,  // forces the close button
  kStyleNoClose = 0x20,
  kStyleFrame = 0x40,  // cancels kStyleFrameless
  kStyleFrameless = 0x80,
  kStyleTopMost = 0x100,
  kStyleNoActivate = 0x200,
  kStyleStaysOnTop = 0x800,
  kStyleAlpha = 0x1000,
  kStyleTopMostTool = 0x2000,
};

// What a window is created from.
struct WindowCreationParams {
  int32_t given = 0;
  int32_t style = 0;
  PixelRect rect;               // size (right - left, bottom - top), position (left, top)
  const char* title = nullptr;  // UTF-8
  void* reserved1 = nullptr;
  void* reserved2 = nullptr;
  uint32_t colour = 0;  // background, 0x00RRGGBB
  WindowBase* parent = nullptr;
};

// States of WindowPlacement.
enum PlacementState : int32_t {
  kPlacementHidden = 0,
  kPlacementNormal = 1,
  kPlacementMinimized = 2,
  kPlacementMaximized = 3,
};

struct WindowPlacement {
  int32_t state = kPlacementNormal;
  int32_t left = 0;  // client position
  int32_t top = 0;
  int32_t width = 0;  // client size
  int32_t height = 0;
};

// ---------------------------------------------------------------------------
// The implementation interface

namespace DETAIL {

class WindowImpl {
 public:
  virtual ~WindowImpl();

  // Creates the window (implementations with windows of their own).
  virtual bool createWindow(const WindowCreationParams& params, int kind);

  virtual bool paintPictureDirect(const Picture& picture);
  virtual bool isVisible() const = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setIcon(int resourceId) = 0;
  // Shows `cursor` as the application's override cursor for this window
  // (null restores). With several windows, the last one set is shown.
  virtual void setOverrideCursor(const QCursor* cursor) = 0;
  // Gives back the cursor this window set, showing the cursor another window
  // still has set, or none; nothing when this window set none. A window that
  // closes or is deleted gives its cursor back.
  virtual void restoreOverrideCursor() = 0;
  virtual void setShown(bool shown) = 0;
  virtual void raiseWindow() = 0;
  // Destroys the window; the implementation deletes itself afterwards
  // (see windowGone), so the caller must not use it any more.
  virtual void destroyWindow() = 0;
  virtual void showMaximized();
  virtual void showMinimized();
  virtual void showNormal();
  // Only in the normal state: asks the owner for its preferred size (event
  // 1000011) and, when answered, sets it as the client size. Answers
  // whether all this happened.
  virtual bool restorePreferredSize();
  virtual bool isMaximized() const;
  virtual bool isMinimized() const;
  virtual bool isNormal() const;
  // False when not normal; else true unless the owner answers event
  // 1000011 with a size that differs from the client size.
  virtual bool isAtPreferredSize();
  virtual void invalidateAll() = 0;
  // Right and bottom exclusive.
  virtual void invalidateRect(const PixelRect& rect) = 0;
  virtual void invalidateRegion(const std::vector<PixelRect>& region);
  virtual void renderNow() = 0;
  // Screen rectangle of the client area (client) or of the frame.
  virtual PixelRect windowRect(bool client) const = 0;
  virtual void setWindowRect(const PixelRect& rect, bool client) = 0;
  virtual PixelPoint windowPosition(bool client) const;
  virtual void setWindowPosition(const PixelPoint& point, bool client);
  virtual WindowSize windowSize(bool client) const;
  virtual void setWindowSize(const WindowSize& size, bool client);
  virtual double scaleFactor() const = 0;
  virtual void windowPlacement(WindowPlacement& placement) const = 0;
  virtual void setWindowPlacement(const WindowPlacement& placement) = 0;
  virtual PixelRect rectToScreen(const PixelRect& rect) const = 0;
  virtual PixelPoint pointToScreen(const PixelPoint& point) const = 0;
  virtual PixelPoint mapFromScreen(const PixelPoint& point) const = 0;
  virtual void setFocus() = 0;
  virtual bool killFocus() = 0;
  virtual bool isAlive() const = 0;
  // Gives the event to the owner; when unhandled and allowed to bubble, to
  // the application. Answers whether it was handled.
  virtual bool dispatchWindowEvent(int id, void* data, bool mayBubble) = 0;
  // The X11 window id of the Qt window; 0 when gone or not created yet.
  virtual uintptr_t nativeHandle() const = 0;
  // After the Qt window is gone: the owner forgets this implementation
  // (and is deleted when it was handed over), then this object deletes
  // itself.
  virtual void windowGone() = 0;
};

}  // namespace DETAIL

// ---------------------------------------------------------------------------
// Owner objects

class WindowBase : public EventTarget {
 public:
  WindowBase();
  // Deletes the implementation (and with it a window of its own).
  ~WindowBase() override;
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  // Forward to the implementation; nothing without one.
  virtual void setCursor(const QCursor* cursor);
  virtual void restoreCursor();

  bool handleEvent(int id, void* data, int extra) override;

  DETAIL::WindowImpl* impl() const { return impl_; }
  // Takes the implementation (ownership); does not delete a previous one.
  void setImpl(DETAIL::WindowImpl* impl) { impl_ = impl; }

  // This window's id in the process: never 0, never reused. Internal drags
  // name the window they start from by it.
  uint64_t windowId() const { return windowId_; }
  // The live window with that id, or null.
  static WindowBase* fromWindowId(uint64_t id);

  // When set, the owner is deleted together with its window.
  bool deleteWithWindow = false;
  // Asks the implementation to draw pictures straight into the window.
  bool paintPicturesDirect = false;
  // Passed to native editors when they paint.
  bool nativeEditorPaint = false;

 protected:
  DETAIL::WindowImpl* impl_ = nullptr;

 private:
  uint64_t windowId_ = 0;
};

class Window : public WindowBase {};

// A window that belongs to somebody else (the host's window).
class AttachedWindow : public WindowBase {
 public:
  // Releases the implementation before the base destructor runs.
  ~AttachedWindow() override;
};

// Creates a Qt window implementation for the owner, gives it to the owner
// (deleting a previous one) and creates the window. Answers whether the
// window exists. The caller sends the owner event 1000000 when it wants to.
bool createQtWindow(WindowBase& owner, const WindowCreationParams& params, int kind);

// The display summary of the usage statistics for an application: for the
// UI application "Screen count" (int), "Screen resolutions (x, y)" (a list of
// [width, height] lists, one per monitor of the monitor list, full bounds)
// and "PlugIn Type" (text); for any other application only "PlugIn Type";
// without an application an empty map.
QVariantMap displayStatistics(const IApplication* application);

// ---------------------------------------------------------------------------
// The Qt implementation

namespace QT {

class WindowImplBase : public DETAIL::WindowImpl {
 public:
  explicit WindowImplBase(WindowBase* owner);
  ~WindowImplBase() override;

  bool isVisible() const override;
  void setTitle(const std::string& title) override;
  void setIcon(int resourceId) override;
  void setOverrideCursor(const QCursor* cursor) override;
  void restoreOverrideCursor() override;
  void setShown(bool shown) override;
  void raiseWindow() override;
  void showMaximized() override;
  void showMinimized() override;
  void showNormal() override;
  bool isMaximized() const override;
  bool isMinimized() const override;
  void renderNow() override;
  PixelRect windowRect(bool client) const override;
  void setWindowRect(const PixelRect& rect, bool client) override;
  PixelPoint windowPosition(bool client) const override;
  void setWindowPosition(const PixelPoint& point, bool client) override;
  WindowSize windowSize(bool client) const override;
  void setWindowSize(const WindowSize& size, bool client) override;
  double scaleFactor() const override;
  void windowPlacement(WindowPlacement& placement) const override;
  void setWindowPlacement(const WindowPlacement& placement) override;
  PixelRect rectToScreen(const PixelRect& rect) const override;
  PixelPoint pointToScreen(const PixelPoint& point) const override;
  PixelPoint mapFromScreen(const PixelPoint& point) const override;
  void setFocus() override;
  bool killFocus() override;
  bool isAlive() const override;
  bool dispatchWindowEvent(int id, void* data, bool mayBubble) override;
  uintptr_t nativeHandle() const override;
  void windowGone() override;
  void destroyWindow() override;
  void invalidateAll() override {}
  void invalidateRect(const PixelRect&) override {}

  WindowBase* owner() const { return owner_; }
  QWindow* qtWindow() const { return window_.data(); }
  const QCursor* overrideCursor() const { return cursor_; }

 protected:
  // Deletes the Qt window when it still exists and forgets it.
  void deleteQtWindow();

  WindowBase* owner_;
  bool ownsOwner_ = false;
  const QCursor* cursor_ = nullptr;
  QPointer<QWindow> window_;
};

class WindowImpl : public WindowImplBase {
 public:
  explicit WindowImpl(WindowBase* owner);
  // Deletes a delegate that still exists; it no longer reports to this
  // implementation from then on.
  ~WindowImpl() override;

  // Creates the delegate, keeps a guarded pointer to it and, unless the
  // kind is 4, creates the native window at once.
  bool createWindow(const WindowCreationParams& params, int kind) override;
  // Drops the guarded pointer, deletes the delegate when it still exists
  // (later, when called from the delegate's own event handling), then
  // windowGone, which deletes this implementation.
  void destroyWindow() override;
  void invalidateAll() override;
  void invalidateRect(const PixelRect& rect) override;
  void setWindowSize(const WindowSize& size, bool client) override;
  void setWindowPlacement(const WindowPlacement& placement) override;

  QQuickWindowDelegate* delegate() const;
};

class AttachedWindowImpl : public WindowImpl {
 public:
  // Wraps the native window as a foreign QWindow, owned by this object.
  AttachedWindowImpl(WindowBase* owner, uintptr_t nativeHandle);
  // Deletes the foreign window when it still exists.
  ~AttachedWindowImpl() override;

  bool createWindow(const WindowCreationParams&, int) override { return false; }
  void destroyWindow() override;
};

}  // namespace QT

}  // namespace VL::UIA
