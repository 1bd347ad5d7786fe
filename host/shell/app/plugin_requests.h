#pragma once

// The data of the two application events through which the plug-in shell
// asks the application for objects: 110001 creates a plug-in object with its
// instrument, 101001 creates an editor.

#include <cstdint>

#include "host/shell/vst/vst2_abi.h"

class AmporaPlugIn;

namespace VL::AB {
class Editor;
class IInstrument;
}  // namespace VL::AB

namespace VL::VST2 {

// Event 110001. The entry point fills the first four fields; the
// application fills the plug-in and its descriptor when it made one.
struct CreatePlugInRequest {
  HostCallback hostCallback = nullptr;
  int32_t uniqueId = 0;
  int32_t inputCount = 0;
  int32_t outputCount = 0;
  // The created plug-in object, null when nothing was created.
  AmporaPlugIn* plugIn = nullptr;
  // The created plug-in's descriptor, the one handed to the host.
  AEffect* effect = nullptr;
};

// Event 101001: the instrument whose editor is wanted, and the editor made
// for it (null when none can be made).
struct CreateEditorRequest {
  VL::AB::IInstrument* instrument = nullptr;
  VL::AB::Editor* editor = nullptr;
};

}  // namespace VL::VST2
