#include "ui/libs/controlsuite/text_area.h"

namespace velorine_control_suite {

TextArea::TextArea(QQuickItem* parent) : Control(parent) { setFlag(ItemIsFocusScope); }

}  // namespace velorine_control_suite
