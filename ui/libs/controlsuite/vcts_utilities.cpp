#include "ui/libs/controlsuite/vcts_utilities.h"

namespace velorine_control_suite {

Utilities::Utilities(QObject* parent) : QObject(parent) {}

QString Utilities::toNativeKeySequenceText(const QKeySequence& sequence) const {
  return sequence.toString(QKeySequence::NativeText);
}

}  // namespace velorine_control_suite
