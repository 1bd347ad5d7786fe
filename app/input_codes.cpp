#include "app/input_codes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QImage>
#include <QPixmap>

#include "app/window.h"
#include "platform/resource_registry.h"

namespace VL::UIA {

// ---------------------------------------------------------------------------
// Keys, modifiers and buttons

uint32_t translateQtKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Backspace:
      return kKeyBackspace;
    case Qt::Key_Tab:
      return kKeyTab;
    case Qt::Key_CapsLock:
      return kKeyCapsLock;
    case Qt::Key_Return:
      return kKeyReturn;
    case Qt::Key_Shift:
      return kKeyShift;
    case Qt::Key_Control:
      return kKeyControl;
    case Qt::Key_Insert:
      return kKeyInsert;
    case Qt::Key_Delete:
      return kKeyDelete;
    case Qt::Key_Home:
      return kKeyHome;
    case Qt::Key_End:
      return kKeyEnd;
    case Qt::Key_PageUp:
      return kKeyPageUp;
    case Qt::Key_PageDown:
      return kKeyPageDown;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Down:
      return kKeyDown;
    case Qt::Key_Left:
      return kKeyLeft;
    case Qt::Key_Right:
      return kKeyRight;
    case Qt::Key_NumLock:
      return kKeyNumLock;
    default:
      break;
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return kKeyF1 + static_cast<uint32_t>(qtKey - Qt::Key_F1);
  // Printable keys that keep their number.
  if (qtKey == 32 || qtKey == 34 || (qtKey >= 42 && qtKey <= 57) || qtKey == 59 || qtKey == 61 ||
      (qtKey >= 65 && qtKey <= 93) || qtKey == 126)
    return static_cast<uint32_t>(qtKey);
  return kKeyNone;
}

uint32_t translateModifiers(Qt::KeyboardModifiers modifiers) {
  uint32_t bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= kModifierShift;
  if (modifiers & Qt::ControlModifier) bits |= kModifierControl;
  if (modifiers & Qt::AltModifier) bits |= kModifierAlt;
  if (modifiers & Qt::MetaModifier) bits |= kModifierMeta;
  if (modifiers & Qt::KeypadModifier) bits |= kModifierKeypad;
  return bits;
}

uint32_t translateKey(const QKeyEvent& event) {
  return translateQtKey(event.key()) | translateModifiers(event.modifiers());
}

int32_t translateButtons(Qt::MouseButtons buttons) { return static_cast<int32_t>(buttons & 7); }

int32_t primaryButton(Qt::MouseButtons buttons) {
  if (buttons & Qt::LeftButton) return kButtonLeft;
  if (buttons & Qt::RightButton) return kButtonRight;
  if (buttons & Qt::MiddleButton) return kButtonMiddle;
  return kButtonNone;
}

// ---------------------------------------------------------------------------
// Cursors

namespace {

constexpr std::array<Qt::CursorShape, kStockCursorCount> kStockShapes = {
    Qt::ArrowCursor,    Qt::CrossCursor,     Qt::OpenHandCursor, Qt::IBeamCursor,        Qt::ForbiddenCursor,
    Qt::SizeAllCursor,  Qt::SizeBDiagCursor, Qt::SizeVerCursor,  Qt::SizeFDiagCursor,    Qt::SizeHorCursor,
    Qt::UpArrowCursor,  Qt::WaitCursor,      Qt::BlankCursor,    Qt::PointingHandCursor, Qt::ClosedHandCursor,
    Qt::DragCopyCursor, Qt::DragLinkCursor,
};

std::unique_ptr<std::array<QCursor, kStockCursorCount>>& stockTable() {
  static std::unique_ptr<std::array<QCursor, kStockCursorCount>> table;
  return table;
}

bool haveGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

Qt::CursorShape stockCursorShape(int id) {
  if (id < 0 || id >= kStockCursorCount) return Qt::ArrowCursor;
  return kStockShapes[static_cast<std::size_t>(id)];
}

void createStockCursors() {
  auto& table = stockTable();
  if (table) return;
  table = std::make_unique<std::array<QCursor, kStockCursorCount>>();
  for (int i = 0; i < kStockCursorCount; ++i)
    (*table)[static_cast<std::size_t>(i)] = QCursor(kStockShapes[static_cast<std::size_t>(i)]);
}

void destroyStockCursors() { stockTable().reset(); }

const QCursor* stockCursor(int id) {
  const auto& table = stockTable();
  if (!table || id < 0 || id >= kStockCursorCount) return nullptr;
  return &(*table)[static_cast<std::size_t>(id)];
}

namespace {

// The application whose override-cursor stack holds the one entry of ours
// (null when we hold none). Inside a host the stack may also hold the host's
// own entries: we change or pop only ours. UI thread only.
QCoreApplication* g_overrideOwner = nullptr;

bool ownOverrideActive() {
  return g_overrideOwner && g_overrideOwner == QCoreApplication::instance() && QGuiApplication::overrideCursor();
}

}  // namespace

void setOverrideCursor(const QCursor* cursor) {
  if (!haveGuiApplication()) return;
  if (!cursor) {
    restoreOverrideCursor();
    return;
  }
  if (ownOverrideActive()) {
    QGuiApplication::changeOverrideCursor(*cursor);
  } else {
    QGuiApplication::setOverrideCursor(*cursor);
    g_overrideOwner = QCoreApplication::instance();
  }
}

void restoreOverrideCursor() {
  if (!haveGuiApplication()) return;
  if (ownOverrideActive()) QGuiApplication::restoreOverrideCursor();
  g_overrideOwner = nullptr;
}

// ---------------------------------------------------------------------------
// Icons

QIcon loadResourceIcon(int resourceId) {
  VL::GP::EmbeddedFile file;
  if (!VL::GP::findEmbeddedFile("ICON/" + std::to_string(resourceId), file) || !file.data || file.size == 0 ||
      file.size > static_cast<uint64_t>(INT32_MAX))
    return QIcon();
  // Pixmaps need the GUI application.
  if (!haveGuiApplication()) return QIcon();
  QImage image;
  if (!image.loadFromData(file.data, static_cast<int>(file.size)) || image.isNull()) return QIcon();
  return QIcon(QPixmap::fromImage(image));
}

// ---------------------------------------------------------------------------
// Window glue

void attachToNativeWindow(AttachedWindow& window, uintptr_t nativeHandle) {
  releaseWindowImpl(window);
  auto* impl = new QT::AttachedWindowImpl(&window, nativeHandle);
  window.setImpl(impl);
}

void releaseWindowImpl(AttachedWindow& window) {
  DETAIL::WindowImpl* impl = window.impl();
  window.setImpl(nullptr);
  delete impl;
}

}  // namespace VL::UIA
