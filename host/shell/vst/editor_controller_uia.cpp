#include "host/shell/vst/editor_controller_uia.h"

#include <QChar>
#include <QString>

#include "app/embedded_quick_window.h"
#include "app/input_codes.h"
#include "app/quick_window_delegate.h"

namespace VL::AB {

// ---------------------------------------------------------------------------
// EditorWindow

template <class W>
EditorWindow<W>::~EditorWindow() {
  stopRefreshTimer();
}

template <class W>
void EditorWindow<W>::show() {
  if (auto* impl = this->impl()) impl->setShown(true);
}

template <class W>
void EditorWindow<W>::present() {
  if (auto* impl = this->impl()) impl->invalidateAll();
}

template <class W>
void EditorWindow<W>::invalidateRect(const EditorRect& rect) {
  if (auto* impl = this->impl()) impl->invalidateRect(VL::UIA::PixelRect(rect.left, rect.top, rect.right, rect.bottom));
}

template <class W>
void EditorWindow<W>::invalidateRegion(const EditorRegion& region) {
  auto* impl = this->impl();
  if (impl == nullptr) return;
  std::vector<VL::UIA::PixelRect> rects;
  rects.reserve(region.rects.size());
  for (const EditorRect& r : region.rects) rects.emplace_back(r.left, r.top, r.right, r.bottom);
  impl->invalidateRegion(rects);
}

template <class W>
EditorSize EditorWindow<W>::clientSize() const {
  auto* impl = this->impl();
  if (impl == nullptr) return EditorSize{};
  const VL::UIA::WindowSize size = impl->windowSize(true);
  return EditorSize{size.width, size.height};
}

template <class W>
void EditorWindow<W>::setClientSize(int32_t width, int32_t height) {
  auto* impl = this->impl();
  if (impl == nullptr) return;
  if (clientSize() == EditorSize{width, height}) return;
  impl->setWindowSize(VL::UIA::WindowSize{width, height}, true);
}

template <class W>
void EditorWindow<W>::setKeyboardFocus(bool take) {
  auto* impl = this->impl();
  if (impl == nullptr) return;
  if (take)
    impl->setFocus();
  else
    impl->killFocus();
}

template <class W>
void EditorWindow<W>::stopRefreshTimer() {
  if (m_timer == nullptr) return;
  VL::UIA::EventTimerManager::removeTimer(this, m_timer);
  m_timer = nullptr;
}

template <class W>
bool EditorWindow<W>::handleEvent(int id, void* data, int extra) {
  auto* impl = this->impl();
  switch (id) {
    case VL::UIA::kEventWindowOpened: {
      W::handleEvent(id, data, extra);
      if (impl) impl->invalidateAll();
      if (isNative() && m_timer == nullptr) m_timer = VL::UIA::EventTimerManager::addTimer(this, kRefreshPeriodMs, 0);
      const float scale = impl ? static_cast<float>(impl->scaleFactor()) : 1.0f;
      EditorController::open(clientSize(), scale);
      return true;
    }
    case VL::UIA::kEventWindowDestroyed:
      EditorController::close();
      stopRefreshTimer();
      return W::handleEvent(id, data, extra);
    case VL::UIA::kEventTimer: {
      const auto* timerData = static_cast<const VL::UIA::TimerEventData*>(data);
      if (timerData != nullptr && m_timer != nullptr && timerData->timer == m_timer) {
        redrawRegion();
        return true;
      }
      return W::handleEvent(id, data, extra);
    }
    case VL::UIA::kEventWindowPaint:
      if (isNative() && m_picture && data != nullptr) {
        static_cast<VL::UIA::DeviceContext*>(data)->drawPicture(*m_picture);
        return true;
      }
      return W::handleEvent(id, data, extra);
    case VL::UIA::kEventWindowState:
      // The window was resized (or changed its state): the controller and
      // the editor take the new client size.
      windowResized(clientSize());
      if (impl) impl->invalidateAll();
      return true;
    case VL::UIA::kEventWindowPreferredSize: {
      if (data == nullptr || m_editor == nullptr) return false;
      auto* preferred = static_cast<VL::UIA::PreferredSizeEventData*>(data);
      const EditorSize size = m_editor->size();
      preferred->width = size.width;
      preferred->height = size.height;
      return true;
    }
    default:
      return W::handleEvent(id, data, extra);
  }
}

template class EditorWindow<VL::UIA::Window>;

}  // namespace VL::AB

namespace VL::VST2 {

uint32_t vstKeyToUiaKey(const VstKeyCode& key) {
  uint32_t code = 0;
  const int virt = key.virt;
  if (virt == 0) {
    code = key.character == 0 ? 0u : QChar::toUpper(static_cast<uint>(key.character));
  } else if (virt >= VKEY_NUMPAD0 && virt <= VKEY_NUMPAD9) {
    code = 0x800030u + uint32_t(virt - VKEY_NUMPAD0);
  } else if (virt >= VKEY_F1 && virt <= VKEY_F12) {
    code = 0x10001u + uint32_t(virt - VKEY_F1);
  } else {
    switch (virt) {
      case VKEY_BACK:
        code = VL::UIA::kKeyBackspace;
        break;
      case VKEY_TAB:
        code = VL::UIA::kKeyTab;
        break;
      case VKEY_RETURN:
      case VKEY_ENTER:
        code = VL::UIA::kKeyReturn;
        break;
      case VKEY_ESCAPE:
        code = VL::UIA::kKeyEscape;
        break;
      case VKEY_SPACE:
        code = 32;
        break;
      case VKEY_NEXT:
      case VKEY_PAGEDOWN:
        code = VL::UIA::kKeyPageDown;
        break;
      case VKEY_END:
        code = VL::UIA::kKeyEnd;
        break;
      case VKEY_HOME:
        code = VL::UIA::kKeyHome;
        break;
      case VKEY_LEFT:
        code = VL::UIA::kKeyLeft;
        break;
      case VKEY_UP:
        code = VL::UIA::kKeyUp;
        break;
      case VKEY_RIGHT:
        code = VL::UIA::kKeyRight;
        break;
      case VKEY_DOWN:
        code = VL::UIA::kKeyDown;
        break;
      case VKEY_PAGEUP:
        code = VL::UIA::kKeyPageUp;
        break;
      case VKEY_INSERT:
        code = VL::UIA::kKeyInsert;
        break;
      case VKEY_DELETE:
        code = VL::UIA::kKeyDelete;
        break;
      case VKEY_MULTIPLY:
        code = 0x80002Au;
        break;
      case VKEY_ADD:
        code = 0x80002Bu;
        break;
      case VKEY_SEPARATOR:
        code = 0x800005u;
        break;
      case VKEY_SUBTRACT:
        code = 0x80002Du;
        break;
      case VKEY_DECIMAL:
        code = 0x80002Cu;
        break;
      case VKEY_DIVIDE:
        code = 0x80002Fu;
        break;
      default:
        code = 0;
        break;
    }
  }
  if (code == 0) return 0;
  if (key.modifier & MODIFIER_SHIFT) code |= VL::UIA::kModifierShift;
  if (key.modifier & MODIFIER_ALTERNATE) code |= VL::UIA::kModifierAlt;
  if (key.modifier & MODIFIER_CONTROL) code |= VL::UIA::kModifierControl;
  return code;
}

// ---------------------------------------------------------------------------
// EditorControllerUIA::Window

EditorControllerUIA::Window::Window(EditorControllerUIA& owner, VL::AB::Editor* editor)
    : VL::AB::EditorWindow<VL::UIA::Window>(editor), m_owner(owner) {}

void EditorControllerUIA::Window::setClientSize(int32_t width, int32_t height) {
  auto* impl = this->impl();
  if (impl == nullptr) return;
  if (clientSize() == VL::AB::EditorSize{width, height}) return;
  if (!(m_owner.hostCanSizeWindow() && m_owner.askHostToSizeWindow(width, height)))
    resizeHostWindowChain(width, height, impl->nativeHandle());
  impl->setWindowSize(VL::UIA::WindowSize{width, height}, true);
}

// ---------------------------------------------------------------------------
// EditorControllerUIA

EditorControllerUIA::EditorControllerUIA(AudioEffect* effect, bool hostCanSizeWindow, VL::AB::Editor* editor)
    : AbstractEditorController(effect, hostCanSizeWindow, editor) {
  m_window = std::make_unique<Window>(*this, editor);
  if (editor != nullptr && editor->kind() == VL::AB::Editor::kDrawn)
    m_window->setPicture(std::make_unique<VL::UIA::Picture>());
}

EditorControllerUIA::~EditorControllerUIA() {
  close();
  // The window (the controller bound to the editor) goes before the editor.
  m_window.reset();
  m_editor.reset();
}

bool EditorControllerUIA::getRect(ERect** rect) {
  const VL::AB::EditorSize size = m_editor ? m_editor->size() : VL::AB::EditorSize{};
  return giveRect(rect, size.width, size.height);
}

bool EditorControllerUIA::open(void* window) {
  if (window == nullptr || !m_window) return false;
  // The host's window is an X11 window: embedding needs Qt on xcb.
  if (!vl::qt::x11::available()) return false;
  VL::UIA::attachToNativeWindow(m_attached, reinterpret_cast<uintptr_t>(window));
  systemWindow = window;

  const VL::AB::EditorSize size = m_editor ? m_editor->size() : VL::AB::EditorSize{};
  VL::UIA::WindowCreationParams params;
  params.given = VL::UIA::kGivenSize | VL::UIA::kGivenParent;
  params.rect = VL::UIA::PixelRect(0, 0, size.width, size.height);
  params.parent = &m_attached;
  if (!VL::UIA::createQtWindow(*m_window, params, VL::UIA::kWindowEditor)) return false;
  if (auto* impl = m_window->impl()) {
    impl->dispatchWindowEvent(VL::UIA::kEventWindowOpened, nullptr, false);
    impl->setShown(true);
  }
  return true;
}

void EditorControllerUIA::close() {
  if (m_window) {
    if (auto* impl = m_window->impl()) impl->destroyWindow();
  }
  VL::UIA::releaseWindowImpl(m_attached);
  systemWindow = nullptr;
}

bool EditorControllerUIA::onKeyDown(VstKeyCode& key) {
  if (!m_window) return false;
  const uint32_t code = vstKeyToUiaKey(key);
  if (code != 0) {
    VL::UIA::KeyEventData data;
    data.keyCode = static_cast<int32_t>(code);
    data.scanCode = 0;
    data.firstPress = true;
    if (m_window->sendEvent(VL::UIA::kEventKeyDown, &data, 0)) return true;
  }
  uint character = 0;
  switch (key.virt) {
    case 0:
      if (key.character == 0) return false;
      character = (key.modifier & MODIFIER_SHIFT) != 0 ? QChar::toUpper(static_cast<uint>(key.character))
                                                       : QChar::toLower(static_cast<uint>(key.character));
      break;
    case VKEY_RETURN:
      character = '\r';
      break;
    case VKEY_SPACE:
      character = ' ';
      break;
    default:
      return false;
  }
  VL::UIA::TextEventData text;
  text.text = QString::fromUcs4(&character, 1).toStdString();
  return m_window->sendEvent(VL::UIA::kEventText, &text, 0);
}

bool EditorControllerUIA::onKeyUp(VstKeyCode& key) {
  if (!m_window) return false;
  const uint32_t code = vstKeyToUiaKey(key);
  if (code == 0) return false;
  VL::UIA::KeyEventData data;
  data.keyCode = static_cast<int32_t>(code);
  data.scanCode = 0;
  return m_window->sendEvent(VL::UIA::kEventKeyUp, &data, 0);
}

}  // namespace VL::VST2
