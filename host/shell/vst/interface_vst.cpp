#include "host/shell/vst/interface_vst.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include "app/application.h"
#include "app/event_target.h"
#include "host/shell/app/plugin_requests.h"
#include "host/shell/editor.h"
#include "host/shell/vst/editor_controller_qt.h"
#include "host/shell/vst/editor_controller_uia.h"

namespace VL::AB {

namespace {

constexpr int32_t kClassIdQueryUpper = VL::VST2::fourCharCode('s', 't', 'C', 'A');
constexpr int32_t kClassIdQueryLower = VL::VST2::fourCharCode('s', 't', 'C', 'a');
constexpr int32_t kClassIdSelector = VL::VST2::fourCharCode('F', 'U', 'I', 'D');
constexpr const char* kOpenCloseAnyThread = "openCloseAnyThread";

// Editors are Qt objects of the user-interface thread: they are made and
// used only where a Qt GUI application runs, on its thread. A host that
// calls the editor opcodes from another thread gets the answers of a
// plug-in without an editor instead of a crash.
bool onEditorThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return qobject_cast<const QGuiApplication*>(application) != nullptr &&
         QThread::currentThread() == application->thread();
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Controller-integration layer

bool InterfaceVSTControllerIntegration::hostHasControllerCallbacks() {
  if (m_controllerCallbacks == Support::kUnknown)
    m_controllerCallbacks = canHostDo(kControllerCallbacksCanDo) > 0 ? Support::kSupported : Support::kUnsupported;
  return m_controllerCallbacks == Support::kSupported;
}

bool InterfaceVSTControllerIntegration::sendControllerCallback(uint16_t code, void* ptr, intptr_t value) {
  if (!hostHasControllerCallbacks()) return false;
  const uint32_t tag = (uint32_t(uint8_t(kControllerTag[0])) << 8) | uint32_t(uint8_t(kControllerTag[1]));
  const int32_t index = static_cast<int32_t>((tag << 16) | code);
  return callHost(VL::VST2::audioMasterVendorSpecific, index, value, ptr, 0.0f) == 1;
}

// ---------------------------------------------------------------------------
// InterfaceVST

InterfaceVST::InterfaceVST(const PlugInRecord& record) : InterfaceVSTControllerIntegration(record) {}

InterfaceVST::~InterfaceVST() { deleteEditorController(); }

VL::VST2::AbstractEditorController* InterfaceVST::editorController() const {
  return dynamic_cast<VL::VST2::AbstractEditorController*>(editor);
}

Editor* InterfaceVST::requestEditor() {
  VL::UIA::EventTarget* application = VL::UIA::getApplicationEventTarget();
  if (application == nullptr) return nullptr;
  VL::VST2::CreateEditorRequest request;
  request.instrument = instrument();
  if (!application->sendEvent(VL::UIA::kEventOpenEditor, &request, 0)) {
    // Not handled: whatever was put there is not ours to keep.
    delete request.editor;
    return nullptr;
  }
  return request.editor;
}

void InterfaceVST::ensureEditorController() {
  if (editor != nullptr) return;
  Editor* made = requestEditor();
  if (made == nullptr) return;
  const bool hostCanSizeWindow = canHostDo("sizeWindow") > 0;
  // The editor field is set directly: the descriptor's has-editor flag stays
  // as the plug-in set it, with or without a controller.
  editor = makeEditorController(this, hostCanSizeWindow, made);
}

void InterfaceVST::deleteEditorController() {
  VL::VST2::AEffEditor* controller = editor;
  editor = nullptr;
  delete controller;
}

intptr_t InterfaceVST::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  switch (opcode) {
    case VL::VST2::effEditGetRect:
    case VL::VST2::effEditOpen:
    case VL::VST2::effEditClose:
    case VL::VST2::effEditIdle:
    case VL::VST2::effEditKeyDown:
    case VL::VST2::effEditKeyUp:
    case VL::VST2::effSetEditKnobMode:
      if (!onEditorThread()) {
        if (opcode == VL::VST2::effEditGetRect && ptr != nullptr) *static_cast<VL::VST2::ERect**>(ptr) = nullptr;
        return 0;
      }
      break;
    default:
      break;
  }

  switch (opcode) {
    case VL::VST2::effEditGetRect:
    case VL::VST2::effEditOpen:
      ensureEditorController();
      // Without an editor the host gets no rectangle rather than whatever
      // its pointer held.
      if (opcode == VL::VST2::effEditGetRect && editor == nullptr && ptr != nullptr)
        *static_cast<VL::VST2::ERect**>(ptr) = nullptr;
      return VL::VST2::AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    case VL::VST2::effEditClose: {
      const bool existed = editor != nullptr;
      const intptr_t result = VL::VST2::AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
      if (existed) deleteEditorController();
      return result;
    }
    case VL::VST2::effEditIdle:
      return VL::VST2::AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    case VL::VST2::effCanDo:
      // A bounded comparison: the host's text is read no further than the
      // length of the text it is compared with.
      if (ptr != nullptr &&
          std::strncmp(static_cast<const char*>(ptr), kOpenCloseAnyThread, sizeof "openCloseAnyThread") == 0)
        return -1;
      break;
    case VL::VST2::effVendorSpecific:
      if ((index == kClassIdQueryUpper || index == kClassIdQueryLower) && value == kClassIdSelector && ptr != nullptr) {
        char name[VL::VST2::kVstMaxEffectNameLen + 1] = {};
        getEffectName(name);
        name[VL::VST2::kVstMaxEffectNameLen] = 0;
        if (vst3ClassIdentifier(cEffect.uniqueID, name, static_cast<uint8_t*>(ptr))) return 1;
      }
      break;
    default:
      break;
  }
  return InterfaceVSTControllerIntegration::dispatcher(opcode, index, value, ptr, opt);
}

bool InterfaceVST::editorViewValue(int32_t& value) {
  VL::VST2::AbstractEditorController* controller = editorController();
  if (controller == nullptr || controller->editor() == nullptr) return false;
  value = controller->editor()->viewValue();
  return true;
}

bool InterfaceVST::setEditorViewValue(int32_t value) {
  VL::VST2::AbstractEditorController* controller = editorController();
  if (controller == nullptr || controller->editor() == nullptr) return false;
  controller->editor()->setViewValue(value);
  return controller->editor()->viewValue() == value;
}

// ---------------------------------------------------------------------------
// Free functions

VL::VST2::AbstractEditorController* makeEditorController(VL::VST2::AudioEffect* effect, bool hostCanSizeWindow,
                                                         Editor* editor) {
  if (editor == nullptr) return nullptr;
  // Owned from here on, also when something below throws.
  std::unique_ptr<Editor> owned(editor);
  switch (editor->kind()) {
    case Editor::kQtWindow: {
      // The allocation comes before the arguments: a failed one leaves the
      // editor with `owned`.
      std::unique_ptr<VL::VST2::EditorControllerQt> controller(
          new VL::VST2::EditorControllerQt(effect, hostCanSizeWindow, owned.release()));
      // The create-view operation: for the QML editor this builds the
      // engine's view and loads the user interface, so the size is known
      // before the host opens the editor.
      editor->open();
      return controller.release();
    }
    case Editor::kDrawn:
      return new VL::VST2::EditorControllerUIA(effect, hostCanSizeWindow, owned.release());
    default:
      // No controller can host it.
      return nullptr;
  }
}

bool vst3ClassIdentifier(int32_t uniqueId, const char* effectName, uint8_t identifier[16]) {
  if (identifier == nullptr) return false;
  char text[33] = {};
  int length = std::snprintf(text, sizeof text, "%06x%08x", 0x565354u, static_cast<uint32_t>(uniqueId));
  bool ended = effectName == nullptr;
  for (int i = 0; i < 9; ++i) {
    unsigned char c = 0;
    if (!ended) {
      c = static_cast<unsigned char>(effectName[i]);
      if (c == 0)
        ended = true;
      else
        c = static_cast<unsigned char>(std::tolower(c));
    }
    length += std::snprintf(text + length, sizeof text - size_t(length), "%02X", c);
  }
  if (length != 32) return false;
  for (int i = 0; i < 16; ++i) {
    const int high = hexValue(text[2 * i]);
    const int low = hexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    identifier[i] = static_cast<uint8_t>((high << 4) | low);
  }
  return true;
}

}  // namespace VL::AB
