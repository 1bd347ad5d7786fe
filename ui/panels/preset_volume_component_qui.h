#pragma once

// The panel of the preset volume (VL::ORA::COMP::PresetVolumeComponent),
// drawn by the document "PresetVolumeComponent": it binds "PV", "WV", "DV",
// "MX" (float), "PX" and "LV" (bool); the component has no on/off switch.
// Its six meters (output, dry and wet, left and right) are fed at every
// poll from the audio half's meter peaks, which never wait on the audio
// thread: a tick whose edit access is busy leaves the meters as they were.
// Threads: the user-interface thread.

#include <QObject>
#include <QString>

#include "rack/components/preset_volume_component.h"
#include "ui/objects/panel/component_ui.h"
#include "ui/objects/panel/level_meter.h"

namespace vl::ampora::qt {

class PresetVolumeComponentQUI : public QComponentUI {
  Q_OBJECT
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* leftLevelMeter READ leftLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* rightLevelMeter READ rightLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* leftDryLevelMeter READ leftDryLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* rightDryLevelMeter READ rightDryLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* leftWetLevelMeter READ leftWetLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* rightWetLevelMeter READ rightWetLevelMeter CONSTANT)

 public:
  explicit PresetVolumeComponentQUI(VL::ORA::COMP::PresetVolumeComponent* component);

  QString name() const override { return QStringLiteral("PresetVolumeComponent"); }
  void updateFromEngine() override;

  QLevelMeter* leftLevelMeter() { return &leftLevelMeter_; }
  QLevelMeter* rightLevelMeter() { return &rightLevelMeter_; }
  QLevelMeter* leftDryLevelMeter() { return &leftDryLevelMeter_; }
  QLevelMeter* rightDryLevelMeter() { return &rightDryLevelMeter_; }
  QLevelMeter* leftWetLevelMeter() { return &leftWetLevelMeter_; }
  QLevelMeter* rightWetLevelMeter() { return &rightWetLevelMeter_; }

 private:
  QLevelMeter leftLevelMeter_;
  QLevelMeter rightLevelMeter_;
  QLevelMeter leftDryLevelMeter_;
  QLevelMeter rightDryLevelMeter_;
  QLevelMeter leftWetLevelMeter_;
  QLevelMeter rightWetLevelMeter_;
};

}  // namespace vl::ampora::qt
