#pragma once

// The panel bases of components that show meters:
//
// - QStereoMeterComponentUI: a left and a right level meter
//   (`leftLevelMeter`, `rightLevelMeter`), fed at every refresh tick with
//   the two raw levels its subclass reads from the component (`levels`);
//   both get 0 while the component's effect is inactive;
// - QMeterComponentUI: one display value (`meterValue`, gain reduction and
//   the like), computed by its subclass at every tick
//   (`computeMeterValue`); 1.0 while the component's effect is inactive,
//   published as it comes (no law applied).
//
// The effect is inactive when the panel has no component (any more), the
// component has no audio half or DSP object, or its DSP object (the live
// copy while processed) is neither fading nor active
// (VL::ORA::COMP::Component::isOff). The meters are members, destroyed
// with the panel (right before left).
// Threads: the user-interface thread.

#include <QObject>

#include <utility>

#include "ui/objects/panel/component_ui.h"
#include "ui/objects/panel/level_meter.h"

namespace vl::ampora::qt {

class QStereoMeterComponentUI : public QComponentUI {
  Q_OBJECT
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* leftLevelMeter READ leftLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* rightLevelMeter READ rightLevelMeter CONSTANT)

 public:
  explicit QStereoMeterComponentUI(VL::ORA::COMP::Component* component = nullptr, QObject* parent = nullptr)
      : QComponentUI(component, parent) {}

  QLevelMeter* leftLevelMeter() { return &leftLevelMeter_; }
  QLevelMeter* rightLevelMeter() { return &rightLevelMeter_; }

  // The left and the right level as the component's DSP holds them (the
  // meters apply the display law); asked only while the effect is active.
  // The base has none: (0, 0).
  virtual std::pair<float, float> levels() { return {0.0f, 0.0f}; }

 public slots:
  // The base poll, then one setLevel per meter.
  void updateFromEngine() override;

 private:
  QLevelMeter leftLevelMeter_;
  QLevelMeter rightLevelMeter_;
};

class QMeterComponentUI : public QComponentUI {
  Q_OBJECT
  Q_PROPERTY(float meterValue READ meterValue NOTIFY meterValueChanged)

 public:
  explicit QMeterComponentUI(VL::ORA::COMP::Component* component = nullptr, QObject* parent = nullptr)
      : QComponentUI(component, parent) {}

  float meterValue() const { return meterValue_; }

  // The display value while the effect is active; the base shows 1.0.
  virtual float computeMeterValue() { return 1.0f; }

 public slots:
  // The base poll, then the value: stored and announced when it is less or
  // greater than the one shown (a NaN on either side changes nothing).
  void updateFromEngine() override;

 signals:
  void meterValueChanged();

 private:
  float meterValue_ = 1.0f;
};

// Whether a meter panel's component has no running effect (see above).
bool isEffectInactive(const QComponentUI& panel);

}  // namespace vl::ampora::qt
