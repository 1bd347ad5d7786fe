#pragma once

// The view model of the editor's title bar (context property "qTitleBar"):
// a panel over the rack's input/output component with its controls (input
// gain "A", gate threshold "T", master volume "MV", gate "G", limiter "L",
// the input channels "LC" and "RC", gate learn "Lrn"; the component has no
// on/off switch), the four level meters, the CPU load and the power button
// that switches the audio engine.
//
// The editor drives it from its 33 ms tick: the panel polls its parameters
// (updateFromEngine), then updateCpuUsage with the instrument's CPU load,
// updatePowerButtonState with whether the engine runs, and setMeterLevels
// with the input and output levels (zeros while the engine is off).
//
// CPU load: ten samples make one average, so `cpuUsage` (the average) and
// `cpuUsageMeter` (the tenth sample divided by 5, 0..20 for 0..100 %) change
// at most every tenth tick. Samples that are not numbers count as 0, and
// samples are limited to 0..1000 %. The power button reads "HighCPULoad"
// while the average shown is 95 % or more and the engine runs, "On" while it
// runs otherwise and "Off" while it does not.
//
// Input channels: `inputChannels` is Left when "LC" is on plus Right when
// "RC" is on, as the parameter objects show them. toggleInputChannel hands
// the choice to the component's audio half (one undo step "Modify Input
// Channels": the active choice again switches the input off), lets "LC" and
// "RC" show the result at once, and then announces the toggle; without an
// audio half it only announces.
//
// User-interface thread only.

#include <QObject>
#include <QString>

#include <cstdint>

#include "ui/objects/panel/component_ui.h"
#include "ui/objects/panel/level_meter.h"

namespace vl::ampora::qt {

class QTitleBar : public QComponentUI {
  Q_OBJECT
  Q_PROPERTY(uint cpuUsage READ cpuUsage NOTIFY cpuUsageChanged)
  Q_PROPERTY(uint cpuUsageMeter READ cpuUsageMeter NOTIFY cpuUsageMeterChanged)
  Q_PROPERTY(QString powerButtonState READ powerButtonState NOTIFY powerButtonStateChanged)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* leftInputLevelMeter READ leftInputLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* rightInputLevelMeter READ rightInputLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* leftOutputLevelMeter READ leftOutputLevelMeter CONSTANT)
  Q_PROPERTY(vl::ampora::qt::QLevelMeter* rightOutputLevelMeter READ rightOutputLevelMeter CONSTANT)
  Q_PROPERTY(InputChannels inputChannels READ inputChannels NOTIFY inputChannelsChanged)

 public:
  enum class InputChannels { None = 0, Left = 1, Right = 2, Stereo = 3 };
  Q_ENUM(InputChannels)
  enum PowerState : int32_t { kPowerOff = 0, kPowerOn = 1, kPowerOnHighLoad = 2 };
  // Samples per average.
  static constexpr int32_t kSamplesPerUpdate = 10;
  // An average of this many percent or more is a high load.
  static constexpr uint32_t kHighLoadPercent = 95;

  // `component`: the rack's input/output component (may be null).
  explicit QTitleBar(VL::ORA::COMP::Component* component, QObject* parent = nullptr);
  ~QTitleBar() override;

  QString name() const override { return QStringLiteral("TitleBar"); }

  uint cpuUsage() const { return cpuUsage_; }
  uint cpuUsageMeter() const { return cpuUsageMeter_; }
  int32_t powerState() const { return powerState_; }
  bool highLoad() const { return highLoad_; }
  // "Off", "On" or "HighCPULoad".
  QString powerButtonState() const;
  QLevelMeter* leftInputLevelMeter() { return &leftInputLevelMeter_; }
  QLevelMeter* rightInputLevelMeter() { return &rightInputLevelMeter_; }
  QLevelMeter* leftOutputLevelMeter() { return &leftOutputLevelMeter_; }
  QLevelMeter* rightOutputLevelMeter() { return &rightOutputLevelMeter_; }
  InputChannels inputChannels() const;

  // --- The editor's tick ------------------------------------------------------

  // One CPU load sample in percent.
  void updateCpuUsage(float load);
  void updatePowerButtonState(bool running);
  // Left and right input, left and right output, as the engine meters them.
  void setMeterLevels(float leftInput, float rightInput, float leftOutput, float rightOutput);
  // The engine is off: the four meters show nothing at once.
  void clearMeters();

 public slots:
  void toggleInputChannel(vl::ampora::qt::QTitleBar::InputChannels channel);
  void clickPowerButton() { emit powerButtonClicked(); }

 signals:
  void cpuUsageChanged();
  void cpuUsageMeterChanged();
  void powerButtonStateChanged();
  // Declared for the documents; the master volume's own object ("MV")
  // announces its changes.
  void outputVolumeParamChanged();
  void powerButtonClicked();
  void inputChannelsChanged();
  void inputChannelsToggled();

 private:
  bool switchOn(const char* id) const;

  QLevelMeter leftInputLevelMeter_;
  QLevelMeter rightInputLevelMeter_;
  QLevelMeter leftOutputLevelMeter_;
  QLevelMeter rightOutputLevelMeter_;
  int32_t powerState_ = kPowerOff;
  uint32_t cpuUsage_ = 0;
  uint32_t cpuUsageMeter_ = 0;
  int32_t samplesLeft_ = kSamplesPerUpdate;
  float sampleSum_ = 0.0f;
  bool highLoad_ = false;
};

}  // namespace vl::ampora::qt
