#pragma once

// The product editor as the application asks for it when the host opens the
// plug-in's editor.

namespace VL::AB {
class Editor;
class IInstrument;
}  // namespace VL::AB

namespace vl::ampora::gui {

// A new product editor for the instrument, owned by the caller (the editor
// hosting), or null when none can be made: the plug-in then reports that it
// has no editor to show, and the host keeps running.
VL::AB::Editor* createAmporaEditor(VL::AB::IInstrument* instrument);

}  // namespace vl::ampora::gui
