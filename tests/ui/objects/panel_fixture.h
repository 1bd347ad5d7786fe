#pragma once

// Component panels on a real rack document (see
// tests/rack/database/document_fixture.h: every folder in a temporary one,
// fixed components in place): VE Dors appended to the rack, and a "Step
// Probe" type of these tests with what the VE Dor lacks: int parameters, no
// on/off switch and a small view only.
//   "Gn"  float, default 0.5;
//   "Md"  int 0..4 (five steps), text "mode <n>";
//   "One" int with a single value (3);
//   "Sw"  bool.
// Log lines of Qt are collected in `log` while a test runs.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string>

#include "rack/component/component_audio.h"
#include "rack/component/parameter.h"
#include "rack/component/value_converter.h"
#include "rack/components/ve_dor.h"
#include "tests/rack/database/document_fixture.h"
#include "ui/objects/panel/component_ui.h"

namespace ampora_test {

constexpr uint32_t kStepType = 910000;

inline void modeText(float normalizedValue, std::string& out, VL::ORA::COMP::Component*) {
  out = "mode " + std::to_string(VL::ORA::COMP::roundToInt(normalizedValue * 4.0f));
}

class StepAudio : public VL::ORA::COMP::ComponentAudio<StepAudio, GainDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    VL::ORA::COMP::createFloatParameter(*this, &gain_, "Gain", "Gn", nullptr, true, false)->setDefaultValue(0.5f);
    mode_.lo = 0.0f;
    mode_.hi = 4.0f;
    auto* mode = VL::ORA::COMP::createIntParameter(*this, &mode_, "Mode", "Md", &modeText, true, false);
    mode->setStepCount(5);
    mode->setDefaultValue(int32_t(2));
    single_.lo = 3.0f;
    single_.hi = 3.0f;
    VL::ORA::COMP::createIntParameter(*this, &single_, "Single", "One", &modeText, true, false);
    VL::ORA::COMP::createBoolParameter(*this, nullptr, "Switch", "Sw", nullptr, true, false);
  }

 private:
  using IntAdaptor = VL::ORA::COMP::CachedValueAdaptor<int32_t, VL::ORA::COMP::LinearValueConverter<int32_t>>;
  VL::ORA::COMP::EffectValueChangeAdaptor<float, GainDsp, &GainDsp::setGain> gain_;
  IntAdaptor mode_;
  IntAdaptor single_;
};

class StepProbe : public VL::ORA::COMP::Component {
 public:
  uint32_t typeId() const override { return kStepType; }
  std::string typeName() const override { return "Step Probe"; }
  bool hasOnOffSwitch() const override { return false; }
  bool hasSmallView() const override { return true; }

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<StepAudio>();
  }
};

class PanelTest : public DocumentTest {
 protected:
  void SetUp() override {
    VL::ORA::DB::registerComponentType({kStepType, "Test", "Step Probe", [] { return std::make_unique<StepProbe>(); }});
    DocumentTest::SetUp();
    current = this;
    previousHandler = qInstallMessageHandler(&PanelTest::collect);
  }
  void TearDown() override {
    qInstallMessageHandler(previousHandler);
    current = nullptr;
    DocumentTest::TearDown();
    VL::ORA::DB::unregisterComponentType(kStepType);
  }

  VL::ORA::COMP::AC30* addVeDor() {
    auto* amp = static_cast<VL::ORA::COMP::AC30*>(components().createComponent(VL::ORA::COMP::AC30::kTypeId).release());
    rack().appendComponent(amp);
    return amp;
  }
  StepProbe* addStepProbe() {
    auto* probe = static_cast<StepProbe*>(components().createComponent(kStepType).release());
    rack().appendComponent(probe);
    return probe;
  }
  static VL::ORA::COMP::ParameterBase& parameter(VL::ORA::COMP::Component* component, const char* id) {
    return *component->audio()->findParameter(id);
  }
  template <class T>
  static T* object(vl::ampora::qt::QComponentUI& panel, const char* id) {
    return panel.parameters().value(QString::fromUtf8(id)).value<T*>();
  }
  bool stepBack() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undoStep();
  }

  QStringList log;

 private:
  static void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (current != nullptr) current->log << message;
  }
  static inline PanelTest* current = nullptr;
  QtMessageHandler previousHandler = nullptr;
};

}  // namespace ampora_test
