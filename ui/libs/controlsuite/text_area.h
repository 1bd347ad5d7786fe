#pragma once

// The base of the control library's text area document (private QML
// `VCTSTextArea`): a control that is a focus scope, with nothing else of its
// own.

#include "ui/libs/controlsuite/control.h"

namespace velorine_control_suite {

class TextArea : public Control {
  Q_OBJECT

 public:
  explicit TextArea(QQuickItem* parent = nullptr);
};

}  // namespace velorine_control_suite
