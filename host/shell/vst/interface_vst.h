#pragma once

// The editor side of the VST 2.4 bridge.
//
// InterfaceVST sits on the bridge (InterfaceVSTHeadless) through the
// controller-integration layer and answers the editor opcodes: when the host
// first needs an editor (effEditGetRect or effEditOpen) it asks the
// application for one (event 101001 with the instrument), wraps it into an
// editor controller (EditorControllerQt for Qt-window editors,
// EditorControllerUIA for native ones) and lets the editor opcodes reach the
// controller; effEditClose closes and deletes the controller, so the next
// open asks the application for a fresh editor. It also answers the VST 3
// class-identifier query and the editor's view value of the preset-metadata
// properties, and refuses "openCloseAnyThread": the editor is opened and
// closed on the host's user-interface thread only.
//
// The Qt pump is not driven here: the module's dispatcher hook pumps Qt on
// the host's idle and editor-idle calls before they reach the plug-in.

#include <cstdint>

#include "host/shell/vst/interface_vst_headless.h"

namespace VL::AB {
class Editor;
}

namespace VL::VST2 {
class AbstractEditorController;
}

namespace VL::AB {

// The controller-integration layer: lets the system talk to hosts that
// support the maker's vendor-specific hardware-controller callbacks.
class InterfaceVSTControllerIntegration : public InterfaceVSTHeadless {
 public:
  // The can-do text by which a host says it takes the callbacks, and the
  // two-character tag in the high 16 bits of the callbacks' index.
  static constexpr const char* kControllerCallbacksCanDo = "velorineControllerCallbacks";
  static constexpr char kControllerTag[2] = {'V', 'c'};

  explicit InterfaceVSTControllerIntegration(const PlugInRecord& record) : InterfaceVSTHeadless(record) {}

  // Whether the host takes the controller callbacks; asked once, on the
  // first call.
  bool hostHasControllerCallbacks();
  // audioMasterVendorSpecific with the tag and the code as index, the value
  // and the pointer; false without the host's support (the host is not
  // called) or when the host does not answer exactly 1.
  bool sendControllerCallback(uint16_t code, void* ptr, intptr_t value);

 private:
  enum class Support { kUnknown, kSupported, kUnsupported };
  Support m_controllerCallbacks = Support::kUnknown;
};

class InterfaceVST : public InterfaceVSTControllerIntegration {
 public:
  explicit InterfaceVST(const PlugInRecord& record);
  // Deletes the editor controller (and with it the editor) while the
  // bridge is whole.
  ~InterfaceVST() override;

  // The editor opcodes (13, 14, 15, 19), effCanDo "openCloseAnyThread" and
  // the VST 3 class identifier; everything else goes to the bridge.
  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

  // The editor's view value (preset-metadata property 13): false without a
  // controller or an editor.
  bool editorViewValue(int32_t& value) override;
  bool setEditorViewValue(int32_t value) override;

  // The current controller; null while none exists.
  VL::VST2::AbstractEditorController* editorController() const;

 protected:
  // Asks the application for an editor for this plug-in's instrument (event
  // 101001); null when there is no application, the event is not handled or
  // it yields no editor. The caller owns the editor.
  virtual Editor* requestEditor();

 private:
  // Makes the controller when none exists and the application gives an
  // editor.
  void ensureEditorController();
  void deleteEditorController();
};

// The controller for an editor (owned by the controller from here on): a
// Qt controller for kind 1, whose create-view operation then runs; a UI-layer
// controller for kind 0. Null for any other kind (the editor is deleted) or
// a null editor. `hostCanSizeWindow` is the host's answer to "sizeWindow"
// being above 0.
VL::VST2::AbstractEditorController* makeEditorController(VL::VST2::AudioEffect* effect, bool hostCanSizeWindow,
                                                         Editor* editor);

// The 16-byte VST 3 class identifier a VST 3 host derives for a VST 2
// plug-in: the 32 hexadecimal digits "565354" ("VST"), the unique id as
// "%08x" and the first nine characters of the effect name, each lower-cased
// as "%02X" (00 past the end of the name), read in order two digits to a
// byte. False for a null output.
bool vst3ClassIdentifier(int32_t uniqueId, const char* effectName, uint8_t identifier[16]);

}  // namespace VL::AB
