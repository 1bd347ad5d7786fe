// Who deletes the panels and the objects QML receives, and when: a
// component destroyed on the user-interface thread deletes its panel before
// its audio half, each parameter object once, every change bit given back;
// a VE Dor removed from the rack whose undo entry the buffer's worker drops
// and that another thread then destroys leaves its panel detached (no
// engine access) to be deleted on the user-interface thread; QML's garbage
// collector never deletes a parameter object or a meter; a popup menu shown
// twice leaves one, none once its panel goes. Run also under the address
// and thread sanitizers (AMPORA_SANITIZE).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/qt_test_main.h"
#include "tests/ui/objects/panel_fixture.h"
#include "ui/objects/panel/float_parameter_ui.h"
#include "ui/objects/panel/meter_component_ui.h"
#include "ui/panels/ac30_qui.h"
#include "ui/panels/panel_maker.h"

namespace {

using ampora_test::PanelTest;
using vl::ampora::qt::AC30QUI;
using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QFloatParameterUI;
using VL::ORA::COMP::AC30;

const char* const kVeDorIds[] = {"Pwr",   "Vol", "Br", "Tb", "Bs",  "Tc",  "TSp", "TDt",
                                 "CASSt", "Hz",  "Vr", "Sg", "Rsp", "Bia", "A5M"};

uint32_t observerBitsOf(VL::ORA::COMP::Component& component) {
  uint32_t bits = 0;
  for (const char* id : kVeDorIds) bits |= component.audio()->findParameter(id)->observerBits();
  return bits;
}

// Counts the destruction of a panel and of each of its parameter objects,
// with the thread each went on.
struct Deaths {
  explicit Deaths(QComponentUI& panel) {
    watch(&panel, "panel");
    for (const auto& object : panel.parameterObjects())
      watch(dynamic_cast<QObject*>(object.get()), object->parameter().id());
  }
  void watch(QObject* object, const std::string& name) {
    counts[name] = 0;
    QObject::connect(object, &QObject::destroyed, [this, name] {
      ++counts[name];
      threads[name] = QThread::currentThread();
    });
  }
  std::map<std::string, int> counts;
  std::map<std::string, QThread*> threads;
};

// Reads every property of the object as QML would.
void readEveryProperty(QObject& object) {
  const QMetaObject* meta = object.metaObject();
  for (int i = 0; i < meta->propertyCount(); ++i) (void)meta->property(i).read(&object);
}

class OwnershipTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    vl::ampora::qt::installComponentPanelMaker();
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PanelTest::TearDown();
  }
};

TEST_F(OwnershipTest, AComponentDeletesItsPanelBeforeItsAudioHalfAndEachObjectOnce) {
  AC30* amp = addVeDor();
  auto* panel = dynamic_cast<AC30QUI*>(amp->panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(observerBitsOf(*amp), 0u);
  Deaths deaths(*panel);
  // When the panel's QObject part goes, the parameter objects are gone,
  // their bits are free, and the audio half is still there.
  bool audioThere = false;
  uint32_t bitsLeft = ~0u;
  QObject::connect(panel, &QObject::destroyed, [&] {
    audioThere = amp->audio() != nullptr;
    bitsLeft = observerBitsOf(*amp);
    for (const char* id : kVeDorIds) EXPECT_EQ(deaths.counts[id], 1) << id;
  });

  rack().removeComponent(amp, true);
  undo().clear();
  rack().compile();
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  EXPECT_TRUE(audioThere) << "the panel goes before the audio half";
  EXPECT_EQ(bitsLeft, 0u);
  for (const auto& [name, count] : deaths.counts) {
    EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(deaths.threads[name], QThread::currentThread()) << name;
  }
}

TEST_F(OwnershipTest, AVeDorDroppedOnTheWorkerAndDestroyedElsewhereLeavesItsPanelToThisThread) {
  AC30* amp = addVeDor();
  auto* panel = dynamic_cast<AC30QUI*>(amp->panel());
  ASSERT_NE(panel, nullptr);
  panel->updateFromEngine();
  auto* volume = panel->parameters().value("Vol").value<QFloatParameterUI*>();
  ASSERT_NE(volume, nullptr);
  volume->setValue(0.4f);
  QPointer<QObject> alive(panel);
  Deaths deaths(*panel);

  // The removal, then a newer step; the limit of one step makes the
  // buffer's worker drop the removal, which queues the VE Dor for deletion.
  undo().clear();
  rack().removeComponent(amp, true);
  addStepProbe();
  ASSERT_EQ(undo().undoCount(), 2u);
  undo().setCountLimit(1);
  ASSERT_TRUE(undo().flushWorker());
  ASSERT_TRUE(undo().flushWorker());
  ASSERT_EQ(components().deletionQueueSize(), 1u) << "the worker dropped the removal";

  // Another thread destroys it (as a rebuild on a host thread does).
  std::thread([this] { components().drainDeletionQueue(); }).join();
  ASSERT_FALSE(alive.isNull()) << "the panel is not deleted off its thread";
  for (const auto& [name, count] : deaths.counts) EXPECT_EQ(count, 0) << name;
  EXPECT_EQ(panel->component(), nullptr);
  for (const auto& object : panel->parameterObjects()) {
    EXPECT_FALSE(object->attached());
    EXPECT_EQ(object->changeBit(), 0u);
  }

  // No engine access any more, whatever QML and the poll do meanwhile.
  panel->updateFromEngine();
  readEveryProperty(*panel);
  for (const auto& object : panel->parameterObjects()) readEveryProperty(*dynamic_cast<QObject*>(object.get()));
  volume->setTouched(true);
  volume->setValue(0.9f);
  volume->setNormalizedValue(0.1f);
  volume->setTouched(false);
  EXPECT_FLOAT_EQ(volume->value(), 0.4f) << "the value shown last stays";
  EXPECT_EQ(volume->valueString(), QString());
  EXPECT_EQ(panel->getParentQComponentUI(), nullptr);
  panel->setViewMode(int(QComponentUI::ViewMode::Big));
  panel->loadComponentPreset("Any", "User");
  EXPECT_EQ(panel->saveComponentPresetAs("Any", "User"), QComponentUI::SaveComponentPresetError::UnknownError);

  // This thread's event loop deletes it, once, with every object.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  for (const auto& [name, count] : deaths.counts) {
    EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(deaths.threads[name], QThread::currentThread()) << name;
  }
}

constexpr const char* kHoldingDocument = R"(
import QtQml 2.15
QtObject {
    property var held: []
    function grab() {
        var all = []
        for (var id in panel.parameters)
            all.push(panel.parameters[id])
        all.push(meters.leftLevelMeter, meters.rightLevelMeter)
        held = all
        return all.length
    }
    function drop() { held = [] }
}
)";

TEST_F(OwnershipTest, QmlGarbageCollectionDeletesNoParameterObjectOrMeter) {
  AC30* amp = addVeDor();
  auto* panel = dynamic_cast<AC30QUI*>(amp->panel());
  ASSERT_NE(panel, nullptr);
  vl::ampora::qt::QStereoMeterComponentUI meters(amp);
  std::vector<QPointer<QObject>> handed;
  for (const auto& object : panel->parameterObjects()) handed.emplace_back(dynamic_cast<QObject*>(object.get()));
  handed.emplace_back(meters.leftLevelMeter());
  handed.emplace_back(meters.rightLevelMeter());

  {
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("panel", panel);
    engine.rootContext()->setContextProperty("meters", &meters);
    QQmlComponent component(&engine);
    component.setData(kHoldingDocument, QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QVariant count;
    QMetaObject::invokeMethod(root.get(), "grab", Q_RETURN_ARG(QVariant, count));
    EXPECT_EQ(count.toInt(), 17);
    QMetaObject::invokeMethod(root.get(), "drop");
    for (int pass = 0; pass < 3; ++pass) {
      engine.collectGarbage();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const QPointer<QObject>& object : handed) {
      ASSERT_FALSE(object.isNull());
      EXPECT_EQ(QQmlEngine::objectOwnership(object.data()), QQmlEngine::CppOwnership)
          << object->metaObject()->className();
    }
  }
  for (const QPointer<QObject>& object : handed) EXPECT_FALSE(object.isNull()) << "nor when the engine goes";
}

TEST_F(OwnershipTest, APopupShownTwiceLeavesOneAndNoneAfterItsPanel) {
  AC30* amp = addVeDor();
  std::vector<QPointer<QObject>> popups;
  {
    QComponentUI panel(amp);
    panel.presetMenu().setPopupFactory(
        [&](vl::ampora::qt::QComponentPresetMenu&, QObject*, const std::vector<vl::ampora::qt::PresetMenuItem>&) {
          auto popup = std::make_unique<QObject>();
          popups.emplace_back(popup.get());
          return popup;
        });
    QObject window;
    panel.showMenu(&window);
    panel.showMenu(&window);
    ASSERT_EQ(popups.size(), 2u);
    // The popup shown before goes once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popups[0].isNull());
    EXPECT_FALSE(popups[1].isNull());
  }
  EXPECT_TRUE(popups[1].isNull()) << "the panel takes its popup along";

  // A panel that never showed its menu has none to delete.
  QComponentUI quiet(amp);
  EXPECT_EQ(quiet.presetMenu().popup(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
