#include "ui/editor/editor_factory.h"

#include "ui/editor/ampora_editor.h"

namespace vl::ampora::gui {

VL::AB::Editor* createAmporaEditor(VL::AB::IInstrument* instrument) { return new AmporaEditor(instrument); }

}  // namespace vl::ampora::gui
