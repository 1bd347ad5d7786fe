#pragma once

// The UI layer's own input codes, cursors and window glue.
//
// Windows, event targets and their handlers see keys, modifier keys and mouse
// buttons in the UI layer's numbering, never Qt's, so nothing above the window
// layer depends on Qt. This file holds the translation from Qt's codes, the
// application-wide override cursor, the table of stock cursors, window icons
// from the module's files, and the glue that puts a window implementation on a
// native window of somebody else (the host's window).
//
// Everything here runs on the user-interface thread.

#include <cstdint>

#include <QCursor>
#include <QIcon>
#include <Qt>

class QKeyEvent;

namespace VL::UIA {

class AttachedWindow;

// Modifier bits of UI-layer key codes and events.
enum ModifierBits : uint32_t {
  kModifierShift = 0x10000000u,
  kModifierControl = 0x20000000u,
  kModifierAlt = 0x40000000u,
  kModifierMeta = 0x01000000u,
  kModifierKeypad = 0x00800000u,
};

// UI-layer keys (the low bits of a key code). Printable keys keep their ASCII
// number: space, quotation mark, 42 to 57, semicolon, equals sign, 65 to 93
// and tilde.
enum KeyCodes : uint32_t {
  kKeyNone = 0,
  kKeyEscape = 1,
  kKeyBackspace = 2,
  kKeyTab = 3,
  kKeyCapsLock = 4,
  kKeyReturn = 5,
  kKeyShift = 6,
  kKeyControl = 7,
  kKeyInsert = 8,
  kKeyDelete = 9,
  kKeyHome = 10,
  kKeyEnd = 11,
  kKeyPageUp = 12,
  kKeyPageDown = 13,
  kKeyUp = 14,
  kKeyDown = 15,
  kKeyLeft = 16,
  kKeyRight = 17,
  kKeyNumLock = 18,
  kKeyF1 = 0x10001,  // F1 to F12: 0x10001 + n - 1
  kKeyF12 = 0x1000C,
};

// Mouse buttons (Qt's values): left 1, right 2, middle 4.
enum MouseButtonCodes : int32_t {
  kButtonNone = 0,
  kButtonLeft = 1,
  kButtonRight = 2,
  kButtonMiddle = 4,
};

// The UI-layer key of a Qt key (Qt::Key value), without modifiers; 0 for keys
// the UI layer has no number for (keypad Enter, Backtab, Alt, Meta, F13 and
// above, lower-case and accented characters, ...).
uint32_t translateQtKey(int qtKey);
// The or of the UI-layer bits of the set modifiers (group switch has none).
uint32_t translateModifiers(Qt::KeyboardModifiers modifiers);
// The event's key by translateQtKey, or-ed with its modifiers.
uint32_t translateKey(const QKeyEvent& event);
// The buttons reduced to left, right and middle.
int32_t translateButtons(Qt::MouseButtons buttons);
// 1 when left is set, else 2 for right, else 4 for middle, else 0.
int32_t primaryButton(Qt::MouseButtons buttons);

// ---------------------------------------------------------------------------
// Cursors

// Stock cursor ids (index into the stock cursor table).
enum StockCursorId : int {
  kCursorArrow = 0,
  kCursorCross = 1,
  kCursorOpenHand = 2,
  kCursorIBeam = 3,
  kCursorForbidden = 4,
  kCursorSizeAll = 5,
  kCursorSizeBDiag = 6,
  kCursorSizeVer = 7,
  kCursorSizeFDiag = 8,
  kCursorSizeHor = 9,
  kCursorUpArrow = 10,
  kCursorWait = 11,
  kCursorBlank = 12,
  kCursorPointingHand = 13,
  kCursorClosedHand = 14,
  kCursorDragCopy = 15,
  kCursorDragLink = 16,
};
constexpr int kStockCursorCount = 17;

// The Qt shape of a stock cursor id; Qt::ArrowCursor for ids outside 0-16.
Qt::CursorShape stockCursorShape(int id);
// Builds the process-wide table of 17 stock cursors (once; a second call
// while it exists does nothing). The UI layer's start-up calls it.
void createStockCursors();
// Frees the table; nothing when it does not exist.
void destroyStockCursors();
// The stock cursor of an id, or null when the table does not exist or the id
// is outside 0-16.
const QCursor* stockCursor(int id);

// The UI layer holds at most one entry on the application's override-cursor
// stack. Null restores (pops) that entry; otherwise our active entry is
// replaced, or, when we hold none, the cursor is pushed as ours. Entries that
// others pushed (a host's own Qt code) are never changed or popped. Does
// nothing without a QGuiApplication.
void setOverrideCursor(const QCursor* cursor);
// Pops our entry of the override-cursor stack; nothing when we hold none.
void restoreOverrideCursor();

// ---------------------------------------------------------------------------
// Icons

// The icon of a resource id among the module's embedded files (the file
// named "ICON/<id>", any image format Qt reads); an empty icon when there is
// no such file or it is no readable image.
QIcon loadResourceIcon(int resourceId);

// ---------------------------------------------------------------------------
// Window glue

// Gives the attached window an implementation over the native window (an X11
// window id): a new attached-window implementation whose Qt window is a
// foreign QWindow made from the handle. The implementation owns that foreign
// window and deletes it when it is released. A previous implementation of the
// attached window is released first.
void attachToNativeWindow(AttachedWindow& window, uintptr_t nativeHandle);
// Destroys the attached window's implementation, if any, and clears it.
void releaseWindowImpl(AttachedWindow& window);

}  // namespace VL::UIA
