#include "host/shell/vst/editor_controller_qt.h"

#include <cmath>

#include <QChar>
#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <QWindow>

#include "host/shell/editor.h"
#include "host/shell/editor_qml.h"

namespace VL::VST2 {

namespace {

struct VirtualKeyEntry {
  int virt;
  int qtKey;
  bool keypad;
};

// Virtual keys with a fixed Qt key. Space carries a text (below); numpad
// subtract deliberately has no keypad modifier.
constexpr VirtualKeyEntry kVirtualKeys[] = {
    {VKEY_BACK, Qt::Key_Backspace, false},    {VKEY_TAB, Qt::Key_Tab, false},
    {VKEY_CLEAR, Qt::Key_Clear, false},       {VKEY_RETURN, Qt::Key_Return, false},
    {VKEY_PAUSE, Qt::Key_Pause, false},       {VKEY_ESCAPE, Qt::Key_Escape, false},
    {VKEY_SPACE, Qt::Key_Space, false},       {VKEY_NEXT, Qt::Key_PageDown, false},
    {VKEY_END, Qt::Key_End, false},           {VKEY_HOME, Qt::Key_Home, false},
    {VKEY_LEFT, Qt::Key_Left, false},         {VKEY_UP, Qt::Key_Up, false},
    {VKEY_RIGHT, Qt::Key_Right, false},       {VKEY_DOWN, Qt::Key_Down, false},
    {VKEY_PAGEUP, Qt::Key_PageUp, false},     {VKEY_PAGEDOWN, Qt::Key_PageDown, false},
    {VKEY_SELECT, Qt::Key_Select, false},     {VKEY_PRINT, Qt::Key_Print, false},
    {VKEY_ENTER, Qt::Key_Enter, false},       {VKEY_SNAPSHOT, Qt::Key_Print, false},
    {VKEY_INSERT, Qt::Key_Insert, false},     {VKEY_DELETE, Qt::Key_Delete, false},
    {VKEY_HELP, Qt::Key_Help, false},         {VKEY_MULTIPLY, Qt::Key_Asterisk, true},
    {VKEY_ADD, Qt::Key_Plus, true},           {VKEY_SEPARATOR, Qt::Key_Enter, false},
    {VKEY_SUBTRACT, Qt::Key_Minus, false},    {VKEY_DECIMAL, Qt::Key_Period, true},
    {VKEY_DIVIDE, Qt::Key_Slash, true},       {VKEY_NUMLOCK, Qt::Key_NumLock, false},
    {VKEY_SCROLL, Qt::Key_ScrollLock, false}, {VKEY_EQUALS, Qt::Key_Equal, false},
};

Qt::KeyboardModifiers modifiersOf(unsigned char modifier) {
  switch (modifier) {
    case MODIFIER_SHIFT:
      return Qt::ShiftModifier;
    case MODIFIER_ALTERNATE:
      return Qt::AltModifier;
    case MODIFIER_COMMAND:
      return Qt::MetaModifier;
    case MODIFIER_CONTROL:
      return Qt::ControlModifier;
    default:
      // None, or a combination: no modifier.
      return Qt::NoModifier;
  }
}

}  // namespace

std::unique_ptr<QKeyEvent> vstKeyToQtKeyEvent(QEvent::Type type, const VstKeyCode& key) {
  Qt::KeyboardModifiers modifiers = modifiersOf(key.modifier);
  int qtKey = 0;
  QString text;
  bool mapped = false;
  const int virt = key.virt;

  if (virt >= VKEY_NUMPAD0 && virt <= VKEY_NUMPAD9) {
    qtKey = Qt::Key_0 + (virt - VKEY_NUMPAD0);
    modifiers |= Qt::KeypadModifier;
    mapped = true;
  } else if (virt >= VKEY_F1 && virt <= VKEY_F12) {
    qtKey = Qt::Key_F1 + (virt - VKEY_F1);
    mapped = true;
  } else {
    for (const VirtualKeyEntry& entry : kVirtualKeys) {
      if (entry.virt != virt) continue;
      qtKey = entry.qtKey;
      if (entry.keypad) modifiers |= Qt::KeypadModifier;
      if (virt == VKEY_SPACE) text = QStringLiteral(" ");
      mapped = true;
      break;
    }
  }

  if (!mapped) {
    // From the character's low byte (Latin-1).
    const ushort character = static_cast<ushort>(key.character & 0xFF);
    const QChar upper = QChar(character).toUpper();
    if (character == 13)
      qtKey = Qt::Key_Enter;
    else
      qtKey = upper.unicode() < 256 ? upper.unicode() : 0;
    if (character != 0) {
      const QChar shown = (key.modifier & MODIFIER_SHIFT) != 0 ? upper : QChar(character).toLower();
      text = QString(shown);
    }
  }

  auto event = std::make_unique<QKeyEvent>(type, qtKey, modifiers, text, false, 1);
  event->setAccepted(false);
  return event;
}

// ---------------------------------------------------------------------------
// EditorControllerQt

EditorControllerQt::EditorControllerQt(AudioEffect* effect, bool hostCanSizeWindow, VL::AB::Editor* editor,
                                       QWindow* foreignParent)
    : AbstractEditorController(effect, hostCanSizeWindow, editor) {
  m_editorQt = dynamic_cast<VL::AB::EditorQt*>(editor);
  m_foreignParent.window = foreignParent;
}

EditorControllerQt::~EditorControllerQt() {
  if (m_editor) close();
  m_foreignParent.reset();
}

QWindow* EditorControllerQt::editorWindow() const {
  if (!m_editor || m_editorQt == nullptr) return nullptr;
  return m_editorQt->window();
}

QSize EditorControllerQt::toHostPixels(const QSize& size) const {
  const QWindow* window = editorWindow();
  const qreal ratio = window ? window->devicePixelRatio() : 1.0;
  if (ratio == 1.0) return size;
  return QSize(static_cast<int>(std::lround(size.width() * ratio)),
               static_cast<int>(std::lround(size.height() * ratio)));
}

bool EditorControllerQt::getRect(ERect** rect) {
  const QWindow* window = editorWindow();
  if (window == nullptr) return false;
  const QSize size = toHostPixels(window->geometry().size());
  return giveRect(rect, size.width(), size.height());
}

bool EditorControllerQt::open(void* window) {
  QWindow* editorWin = editorWindow();
  if (window == nullptr || editorWin == nullptr) return false;
  // The host's window is an X11 window: embedding needs Qt on xcb. On any
  // other platform the editor would become a stray top-level window.
  if (!vl::qt::x11::available()) return false;

  // 1. Follow the editor's size from now on, starting with the present one.
  auto* qml = dynamic_cast<VL::AB::EditorQML*>(m_editor.get());
  if (qml != nullptr) {
    QObject::disconnect(m_sizeConnection);
    m_sizeConnection = QObject::connect(qml, &VL::AB::EditorQML::sizeChanged, qml,
                                        [this](const QSize& size) { applyEditorSize(size); });
    const QSize size = qml->currentSize();
    if (size.width() >= 0 && size.height() >= 0) applyEditorSize(size);
  }

  // 2. Embed the editor's window into the host's window and show it.
  vl::qt::attachToNativeParent(m_foreignParent, reinterpret_cast<uintptr_t>(window), editorWin);
  systemWindow = window;

  // A host that cannot size its window gets it resized now that the foreign
  // parent exists (before, there was nothing to resize), so the editor never
  // opens cut off in a window of the wrong size.
  if (!m_hostCanSizeWindow) {
    QSize size = editorWin->size();
    if (qml != nullptr && qml->currentSize().width() >= 0 && qml->currentSize().height() >= 0)
      size = qml->currentSize();
    applyEditorSize(size);
  }
  return true;
}

void EditorControllerQt::applyEditorSize(const QSize& size) {
  if (size.width() <= 0 || size.height() <= 0) return;
  const QSize pixels = toHostPixels(size);
  if (m_hostCanSizeWindow) {
    askHostToSizeWindow(pixels.width(), pixels.height());
    return;
  }
  if (QWindow* parent = foreignParent())
    resizeHostWindowChain(pixels.width(), pixels.height(), static_cast<uintptr_t>(parent->winId()));
}

void EditorControllerQt::close() {
  QObject::disconnect(m_sizeConnection);
  m_sizeConnection = QMetaObject::Connection();
  // Qt deletes child windows with their parent: the editor's window goes
  // with the foreign parent.
  m_foreignParent.reset();
  m_editorQt = nullptr;
  m_editor.reset();
  systemWindow = nullptr;
}

bool EditorControllerQt::sendKey(QEvent::Type type, const VstKeyCode& key) {
  QPointer<vl::qt::QuickWindow> window = qobject_cast<vl::qt::QuickWindow*>(editorWindow());
  if (window == nullptr) return false;
  std::unique_ptr<QKeyEvent> event = vstKeyToQtKeyEvent(type, key);
  const bool forward = window->forwardToParent();
  window->setForwardToParent(false);
  QCoreApplication::sendEvent(window.data(), event.get());
  // The user interface may have closed its window while it took the key.
  if (window == nullptr) return false;
  window->setForwardToParent(forward);
  return window->keyboardGrab();
}

bool EditorControllerQt::onKeyDown(VstKeyCode& key) { return sendKey(QEvent::KeyPress, key); }

bool EditorControllerQt::onKeyUp(VstKeyCode& key) { return sendKey(QEvent::KeyRelease, key); }

}  // namespace VL::VST2
