// Panels made through their components, on an instrument that read the M1
// rack: the VE Dor's AC30QUI with its bindings, name and document, kept
// once made; the tuner without a panel class asked again each time; a
// maker that throws; the meta-object answers; the panel live against host
// automation and the rack's undo; and bad input: unknown types, a class
// that is not its type id's, no audio half, a panel asked for while its
// component goes.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/qt_test_main.h"
#include "rack/component/component_audio_base.h"
#include "tests/ui/panels/m1_rack_fixture.h"
#include "ui/objects/panel/float_parameter_ui.h"
#include "ui/panels/ac30_qui.h"
#include "ui/panels/generated_component_qui.h"
#include "ui/panels/split_component_ui.h"

namespace {

using ampora_test::M1RackTest;
using vl::ampora::qt::AC30QUI;
using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QFloatParameterUI;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentPanel;

// The split panel of a test: a panel class of the split base.
class TestSplitQUI : public vl::ampora::qt::QSplitComponentUI {
  Q_OBJECT

 public:
  explicit TestSplitQUI(Component* component) : QSplitComponentUI(component) {}
  QString name() const override { return QStringLiteral("TestSplit"); }
};

std::atomic<int> g_asked{0};

std::unique_ptr<ComponentPanel> countingMaker(Component& component) {
  ++g_asked;
  return vl::ampora::qt::makeComponentPanel(component);
}

// Makes the whole panel, then fails (as a late allocation would).
std::unique_ptr<ComponentPanel> failingMaker(Component& component) {
  ++g_asked;
  std::unique_ptr<QComponentUI> made = vl::ampora::qt::makeComponentPanel(component);
  throw std::runtime_error("out of memory");
}

std::vector<std::string> ownedIds(const QComponentUI& panel) {
  std::vector<std::string> ids;
  for (const auto& object : panel.parameterObjects()) ids.push_back(object->parameter().id());
  return ids;
}

uint32_t observerBitsOf(Component& component) {
  uint32_t bits = 0;
  for (const char* id :
       {"Pwr", "Vol", "Br", "Tb", "Bs", "Tc", "TSp", "TDt", "CASSt", "Hz", "Vr", "Sg", "Rsp", "Bia", "A5M"})
    bits |= component.audio()->findParameter(id)->observerBits();
  return bits;
}

TEST_F(M1RackTest, TheVeDorMakesItsAC30PanelOnceAndTheCabinetNoneYet) {
  g_asked = 0;
  VL::ORA::COMP::setPanelMaker(&countingMaker);
  ComponentPanel* first = amp->panel();
  auto* panel = dynamic_cast<AC30QUI*>(first);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(amp->panel(), first);
  EXPECT_EQ(amp->panel(), first) << "the same object every time";
  EXPECT_EQ(g_asked.load(), 1) << "made once";

  EXPECT_EQ(ownedIds(*panel), (std::vector<std::string>{"Pwr", "Vol", "Br", "Tb", "Bs", "Tc", "TSp", "TDt", "CASSt",
                                                        "Hz", "Vr", "Sg", "Rsp", "Bia", "A5M"}));
  EXPECT_EQ(panel->parameters().size(), 15);
  EXPECT_EQ(panel->parameters().keys().first(), "A5M") << "the map lists its keys in order";
  EXPECT_NE(panel->parameters().value("Vol").value<QFloatParameterUI*>(), nullptr);
  EXPECT_EQ(panel->name(), "AC30");
  EXPECT_EQ(panel->property("name").toString(), "AC30");
  EXPECT_EQ(panel->qmlPath(), "qrc:///Ampora/rack/components/AC30.qml");
  EXPECT_FALSE(panel->isSplitComponent());
  EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();

  // The tuner has no designed panel: it gets the generated one, named
  // after its class and drawn by the template, made once.
  VL::ORA::COMP::Component* tuner = rack().fixedComponent(VL::ORA::DB::Rack::kTuner);
  ASSERT_NE(tuner, nullptr);
  auto* generated = dynamic_cast<vl::ampora::qt::QGeneratedComponentUI*>(tuner->panel());
  ASSERT_NE(generated, nullptr);
  EXPECT_EQ(tuner->panel(), generated);
  EXPECT_TRUE(tuner->hasPanel());
  EXPECT_EQ(generated->qmlPath(), "qrc:///Ampora/rack/components/GeneratedComponentTemplate.qml");
  EXPECT_FALSE(generated->name().isEmpty());
  // Every parameter but "Pwr" bound, in the audio half's order, with its kind.
  QStringList expected;
  for (const auto& parameter : tuner->audio()->parameters())
    if (parameter->id() != "Pwr") expected << QString::fromStdString(parameter->id());
  EXPECT_EQ(generated->parameterIds(), expected);
  EXPECT_EQ(generated->parameterKinds().size(), expected.size());
  for (const QString& id : expected) EXPECT_TRUE(generated->parameters().contains(id)) << id.toStdString();
}

TEST_F(M1RackTest, AMakerThatThrowsLeavesNoPanelAndTheNextRequestTriesAgain) {
  VL::ORA::COMP::setPanelMaker(&failingMaker);
  EXPECT_THROW(amp->panel(), std::runtime_error);
  EXPECT_FALSE(amp->hasPanel());
  EXPECT_EQ(observerBitsOf(*amp), 0u) << "the part-built panel gave its bits back";
  EXPECT_THROW(amp->panel(), std::runtime_error);

  vl::ampora::qt::installComponentPanelMaker();
  auto* panel = dynamic_cast<AC30QUI*>(amp->panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->parameterObjects().size(), 15u);
  EXPECT_NE(observerBitsOf(*amp), 0u);
}

TEST_F(M1RackTest, MetaCastAnswersByClassName) {
  auto* ac30 = dynamic_cast<AC30QUI*>(amp->panel());
  ASSERT_NE(ac30, nullptr);
  TestSplitQUI split(amp);
  QComponentUI base(amp);
  const struct {
    QObject* object;
    const char* name;
    bool itself;
  } cases[] = {
      {ac30, "vl::ampora::qt::QComponentUI", true},
      {ac30, "vl::ampora::qt::AC30QUI", true},
      {ac30, "vl::ampora::qt::QSplitComponentUI", false},
      {ac30, "QObject", true},
      {ac30, "AC30QUI", false},
      {ac30, nullptr, false},
      {&split, "vl::ampora::qt::QSplitComponentUI", true},
      {&split, "vl::ampora::qt::QComponentUI", true},
      {&split, "vl::ampora::qt::AC30QUI", false},
      {&split, nullptr, false},
      {&base, "vl::ampora::qt::QComponentUI", true},
      {&base, "vl::ampora::qt::QSplitComponentUI", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.object->metaObject()->className()) + " as " + (c.name ? c.name : "null"));
    void* cast = c.object->qt_metacast(c.name);
    if (c.itself)
      EXPECT_NE(cast, nullptr);
    else
      EXPECT_EQ(cast, nullptr);
  }
  EXPECT_EQ(ac30->qt_metacast("vl::ampora::qt::QComponentUI"), static_cast<void*>(static_cast<QComponentUI*>(ac30)));
  EXPECT_STREQ(ac30->metaObject()->className(), "vl::ampora::qt::AC30QUI");
  EXPECT_EQ(ac30->metaObject()->superClass(), &QComponentUI::staticMetaObject);
  EXPECT_EQ(ac30->metaObject()->methodCount(), QComponentUI::staticMetaObject.methodCount()) << "no members of its own";
  EXPECT_EQ(ac30->metaObject()->propertyCount(), QComponentUI::staticMetaObject.propertyCount());
  EXPECT_TRUE(split.isSplitComponent());
  EXPECT_TRUE(split.property("isSplitComponent").toBool());
  EXPECT_EQ(base.name(), "Overload this function");
  EXPECT_EQ(base.qmlPath(), "qrc:///Ampora/rack/components/Overload this function.qml");
}

// Host automation on the audio thread reaches the panel at its next poll;
// a panel edit is one step of the rack's undo.
TEST_F(M1RackTest, TheVeDorPanelFollowsHostAutomationAndItsEditsUndo) {
  auto* panel = dynamic_cast<AC30QUI*>(amp->panel());
  ASSERT_NE(panel, nullptr);
  auto* volume = panel->parameters().value("Vol").value<QFloatParameterUI*>();
  ASSERT_NE(volume, nullptr);
  ampora_test::HostBuffers b(4, 2, 64);
  run(b);
  panel->updateFromEngine();
  const int32_t number = amp->audio()->findParameter("Vol")->automationIndex();
  ASSERT_GE(number, 0);
  ASSERT_NE(volume->value(), 0.7f);

  QSignalSpy changed(volume, &QFloatParameterUI::onValueChanged);
  std::thread hostThread([&] { instrument->setParameter(number, 0.7f); });
  hostThread.join();
  std::thread audioThread([&] { run(b); });
  audioThread.join();
  EXPECT_EQ(changed.count(), 0) << "nothing before the poll";
  panel->updateFromEngine();
  EXPECT_FLOAT_EQ(volume->value(), 0.7f);
  EXPECT_FLOAT_EQ(panel->parameters().value("Vol").value<QFloatParameterUI*>()->value(), 0.7f);
  EXPECT_EQ(changed.count(), 1);
  panel->updateFromEngine();
  EXPECT_EQ(changed.count(), 1);

  undo().clear();
  volume->setValue(0.25f);
  EXPECT_FLOAT_EQ(amp->audio()->findParameter("Vol")->asFloat(), 0.25f);
  ASSERT_EQ(undo().undoCount(), 1u);
  EXPECT_EQ(undo().undoName(), "Modify N Volume");
  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(amp->audio()->findParameter("Vol")->asFloat(), 0.7f);
  panel->updateFromEngine();
  EXPECT_FLOAT_EQ(volume->value(), 0.7f);
}

// A component of the VE Dor's type id that is another class, and a type no
// panel exists for.
class Impostor : public Component {
 public:
  explicit Impostor(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }

 private:
  uint32_t type_;
};

// Records what its component answers for its panel while it goes.
class WatchingPanel : public ComponentPanel {
 public:
  explicit WatchingPanel(Component& component, ComponentPanel** seen) : component_(component), seen_(seen) {}
  bool componentDestroyed() override {
    *seen_ = component_.panel();
    return false;
  }

 private:
  Component& component_;
  ComponentPanel** seen_;
};

class WatchedComponent : public Component {
 public:
  explicit WatchedComponent(ComponentPanel** seen) : seen_(seen) {}
  uint32_t typeId() const override { return 909999; }
  std::unique_ptr<ComponentPanel> createPanel() override { return std::make_unique<WatchingPanel>(*this, seen_); }

 private:
  ComponentPanel** seen_;
};

TEST_F(M1RackTest, BadInputGivesNoPanelOrAnEmptyOneAndNeverCrashes) {
  Impostor unknown(123456789u);
  EXPECT_EQ(unknown.panel(), nullptr);
  EXPECT_EQ(vl::ampora::qt::panelFactory(123456789u), nullptr);
  EXPECT_NE(vl::ampora::qt::panelFactory(VL::ORA::COMP::AC30::kTypeId), nullptr);

  Impostor pretender(VL::ORA::COMP::AC30::kTypeId);
  EXPECT_EQ(pretender.panel(), nullptr);
  ASSERT_EQ(log.size(), 1);
  EXPECT_EQ(log[0], "no panel: component type 38000 is not a vl::ampora::qt::AC30QUI");

  // A VE Dor without an audio half: a panel with nothing bound, each
  // binding logged.
  log.clear();
  VL::ORA::COMP::AC30 bare;
  auto* panel = dynamic_cast<AC30QUI*>(bare.panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->parameterObjects().empty());
  EXPECT_TRUE(panel->parameters().isEmpty());
  EXPECT_EQ(log.size(), 14) << log.join('\n').toStdString();
  EXPECT_TRUE(log.contains("AC30: no parameter Vol"));
  panel->updateFromEngine();

  // Asked for while its component goes: null.
  ComponentPanel* seen = reinterpret_cast<ComponentPanel*>(1);
  {
    WatchedComponent watched(&seen);
    ASSERT_NE(watched.panel(), nullptr);
  }
  EXPECT_EQ(seen, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}

#include "panel_construction_test.moc"
