#include "ui/objects/shell/title_bar.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

#include "rack/component/in_out_processor.h"

namespace vl::ampora::qt {

namespace {

// The largest CPU load sample taken as it is.
constexpr float kMaxLoadPercent = 1000.0f;

// Nearest integer, halves away from zero, of a value in 0..1000.
uint32_t roundPercent(float x) { return uint32_t(std::lround(x)); }

}  // namespace

QTitleBar::QTitleBar(VL::ORA::COMP::Component* component, QObject* parent) : QComponentUI(component, parent) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  addFloatParameter("A");
  addFloatParameter("T");
  addFloatParameter("MV");
  addBoolParameter("G");
  addBoolParameter("L");
  addBoolParameter("LC");
  addBoolParameter("RC");
  addBoolParameter("Lrn");
  for (const char* id : {"LC", "RC"})
    if (auto* channel = parameters().value(QLatin1String(id)).value<QBoolParameterUI*>())
      connect(channel, &QBoolParameterUI::onValueChanged, this, &QTitleBar::inputChannelsChanged);
}

QTitleBar::~QTitleBar() = default;

QString QTitleBar::powerButtonState() const {
  switch (powerState_) {
    case kPowerOff:
      return QStringLiteral("Off");
    case kPowerOn:
      return QStringLiteral("On");
    case kPowerOnHighLoad:
      return QStringLiteral("HighCPULoad");
    default:
      return QString();
  }
}

bool QTitleBar::switchOn(const char* id) const {
  const auto* object = parameters().value(QLatin1String(id)).value<QBoolParameterUI*>();
  return object != nullptr && object->value();
}

QTitleBar::InputChannels QTitleBar::inputChannels() const {
  return InputChannels((switchOn("LC") ? 1 : 0) + (switchOn("RC") ? 2 : 0));
}

void QTitleBar::updateCpuUsage(float load) {
  // A sample that is no number counts as nothing; an absurd one is cut.
  const float sample = std::isnan(load) ? 0.0f : std::clamp(load, 0.0f, kMaxLoadPercent);
  --samplesLeft_;
  sampleSum_ += sample;
  if (samplesLeft_ > 0) return;
  samplesLeft_ = kSamplesPerUpdate;
  const uint32_t average = roundPercent(sampleSum_ * 0.1f);
  const uint32_t meter = roundPercent(sample * 0.2f);
  sampleSum_ = 0.0f;
  if (average != cpuUsage_) {
    // The flag follows the average now shown.
    highLoad_ = average >= kHighLoadPercent;
    cpuUsage_ = average;
    emit cpuUsageChanged();
  }
  if (meter != cpuUsageMeter_) {
    cpuUsageMeter_ = meter;
    emit cpuUsageMeterChanged();
  }
}

void QTitleBar::updatePowerButtonState(bool running) {
  const int32_t state = !running ? kPowerOff : (highLoad_ ? kPowerOnHighLoad : kPowerOn);
  if (state == powerState_) return;
  powerState_ = state;
  emit powerButtonStateChanged();
}

void QTitleBar::setMeterLevels(float leftInput, float rightInput, float leftOutput, float rightOutput) {
  leftInputLevelMeter_.setLevel(leftInput);
  rightInputLevelMeter_.setLevel(rightInput);
  leftOutputLevelMeter_.setLevel(leftOutput);
  rightOutputLevelMeter_.setLevel(rightOutput);
}

void QTitleBar::clearMeters() {
  leftInputLevelMeter_.clear();
  rightInputLevelMeter_.clear();
  leftOutputLevelMeter_.clear();
  rightOutputLevelMeter_.clear();
}

void QTitleBar::toggleInputChannel(InputChannels channel) {
  auto* audio =
      component() != nullptr ? dynamic_cast<VL::ORA::COMP::InOutProcessorCompAU*>(component()->audio()) : nullptr;
  const int mode = int(channel);
  if (audio != nullptr && mode >= int(InputChannels::None) && mode <= int(InputChannels::Stereo)) {
    audio->setInputChannels(mode);
    // The switches show the new choice before the toggle is announced.
    for (const char* id : {"LC", "RC"})
      if (auto* object = parameters().value(QLatin1String(id)).value<QBoolParameterUI*>()) object->poll();
  }
  emit inputChannelsToggled();
}

}  // namespace vl::ampora::qt
