#include "ui/objects/shell/context_help.h"

#include <QQmlEngine>

namespace vl::ampora::qt {

QContextHelp::QContextHelp(QObject* parent) : QObject(parent) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  for (int i = 0; i < NumberOfComponents; ++i) toolTip_.append(QString());
  toolTip_[RackHeaderPrevPreset] = tr("Previous Preset");
  toolTip_[RackHeaderNextPreset] = tr("Next Preset");
  toolTip_[RackHeaderRandomPreset] = tr("Random Preset");
  toolTip_[RackHeaderClearRack] = tr("Clear Rack");
}

QContextHelp::~QContextHelp() = default;

void QContextHelp::setHelpText(const ShortcutItem& item) {
  if (item.helpId < 0 || item.helpId >= toolTip_.size()) return;
  if (item.keySequence.isEmpty())
    toolTip_[item.helpId] = item.text;
  else
    toolTip_[item.helpId] =
        QStringLiteral("%1 [%2]").arg(item.text, item.keySequence.toString(QKeySequence::NativeText));
}

}  // namespace vl::ampora::qt
