#include "ui/editor/editor_factory.h"

namespace vl::ampora::gui {

VL::AB::Editor* createAmporaEditor(VL::AB::IInstrument* instrument)
{
    // The QML editor is not written yet: no editor can be made.
    (void)instrument;
    return nullptr;
}

}  // namespace vl::ampora::gui
