#pragma once

// The panel of the "VE Dor" amplifier (VL::ORA::COMP::AC30), drawn by the
// document "AC30": after the base's "Pwr" it binds "Vol", "Br", "Tb", "Bs",
// "Tc", "TSp", "TDt" (float), the stereo switch ("CASSt"), "Hz" (bool),
// "Vr", "Sg", "Rsp", "Bia" (float) and "A5M" (bool).
// Threads: the user-interface thread.

#include <QObject>
#include <QString>

#include "rack/components/ve_dor.h"
#include "ui/objects/panel/component_ui.h"

namespace vl::ampora::qt {

class AC30QUI : public QComponentUI {
  Q_OBJECT

 public:
  explicit AC30QUI(VL::ORA::COMP::AC30* component);

  QString name() const override { return QStringLiteral("AC30"); }
};

}  // namespace vl::ampora::qt
