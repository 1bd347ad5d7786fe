// The component panel base on a real rack document: its factories and the
// poll, view mode, selection and transitions, component presets (load,
// save as, suggested names, no document at all), the insertion question of
// fixed components and the parent panel.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/qt_test_main.h"
#include "tests/ui/objects/panel_fixture.h"

namespace {

using ampora_test::PanelTest;
using vl::ampora::qt::QBoolParameterUI;
using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QFloatParameterUI;
using VL::ORA::COMP::AC30;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ParameterBase;

const char* const kVeDorIds[] = {"CASSt", "Vol", "Br", "Tb", "Bs", "Tc", "TSp", "TDt", "Hz", "Vr", "Sg", "Rsp", "Bia"};

QString identifierOf(const vl::ampora::qt::ParameterBridgeQt& object) {
  return QString::fromStdString(object.parameter().id());
}

TEST_F(PanelTest, FactoriesOwnEveryObjectAndPublishTheNewestPerId) {
  AC30* amp = addVeDor();
  QComponentUI panel(amp);
  ASSERT_EQ(panel.parameterObjects().size(), 1u);
  EXPECT_EQ(identifierOf(*panel.parameterObjects()[0]), "Pwr") << "the switch is the first object";
  EXPECT_NE(object<QBoolParameterUI>(panel, "Pwr"), nullptr);

  QSignalSpy published(&panel, &QComponentUI::parametersChanged);
  panel.addFloatParameter("Vol");
  panel.addFloatParameter("Vol");
  ASSERT_EQ(panel.parameterObjects().size(), 3u) << "both objects stay owned";
  EXPECT_EQ(published.count(), 2);
  auto* second = dynamic_cast<QFloatParameterUI*>(panel.parameterObjects()[2].get());
  EXPECT_EQ(object<QFloatParameterUI>(panel, "Vol"), second) << "the map holds the newer one";
  EXPECT_EQ(panel.parameters().size(), 2);

  // Ids the component lacks, and a float parameter offered to the int
  // factories, bind nothing and say so.
  panel.addFloatParameter("Nope");
  panel.addIntParameter("Tb");
  panel.addIntLatchParameter("Zz");
  EXPECT_EQ(panel.parameterObjects().size(), 3u);
  EXPECT_EQ(panel.parameters().size(), 2);
  EXPECT_EQ(published.count(), 2);
  EXPECT_EQ(log,
            (QStringList{"Overload this function: no parameter Nope", "Overload this function: no int parameter Tb",
                         "Overload this function: no parameter Zz"}));

  // A component without an on/off switch has no "Pwr".
  QComponentUI probePanel(addStepProbe());
  EXPECT_TRUE(probePanel.parameterObjects().empty());
  EXPECT_FALSE(probePanel.parameters().contains("Pwr"));
}

TEST_F(PanelTest, TheFirstPollReportsOnlyWhatTheEngineMoved) {
  AC30* amp = addVeDor();
  QComponentUI panel(amp);
  for (const char* id : kVeDorIds) panel.addFloatParameter(id);
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (const auto& object : panel.parameterObjects())
    spies.push_back(std::make_unique<QSignalSpy>(dynamic_cast<QObject*>(object.get()), SIGNAL(onValueChanged())));

  // Host automation moves the treble between construction and the poll.
  parameter(amp, "Tb").setValue(0.8f, true);
  panel.updateFromEngine();
  for (size_t i = 0; i < spies.size(); ++i) {
    const QString id = identifierOf(*panel.parameterObjects()[i]);
    EXPECT_EQ(spies[i]->count(), id == "Tb" ? 1 : 0) << id.toStdString();
  }
  EXPECT_FLOAT_EQ(object<QFloatParameterUI>(panel, "Tb")->value(), 0.8f);

  // Nothing moved since: the next poll is silent.
  panel.updateFromEngine();
  for (const auto& spy : spies) EXPECT_LE(spy->count(), 1);
}

TEST_F(PanelTest, ThirtyOneObservePerParameterAndTheirBitsGoBackWithThePanel) {
  AC30* amp = addVeDor();
  ParameterBase& treble = parameter(amp, "Tb");
  {
    QComponentUI panel(amp);
    for (int i = 0; i < 32; ++i) panel.addFloatParameter("Tb");
    const auto& objects = panel.parameterObjects();
    ASSERT_EQ(objects.size(), 33u);
    EXPECT_EQ(treble.observerBits(), 0x7FFFFFFFu);
    EXPECT_EQ(objects.back()->changeBit(), 0u) << "the 32nd object gets no bit";

    panel.updateFromEngine();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (size_t i = 1; i < objects.size(); ++i)
      spies.push_back(std::make_unique<QSignalSpy>(dynamic_cast<QObject*>(objects[i].get()), SIGNAL(onValueChanged())));
    treble.setValue(0.9f, true);
    panel.updateFromEngine();
    for (size_t i = 0; i + 1 < spies.size(); ++i) EXPECT_EQ(spies[i]->count(), 1) << i;
    EXPECT_EQ(spies.back()->count(), 0) << "without a bit the object never hears of a change";
  }
  EXPECT_EQ(treble.observerBits(), 0u) << "destroying the panel frees all 31 bits";
}

TEST_F(PanelTest, ViewModeSelectionAndTransitions) {
  QComponentUI panel(addStepProbe());
  EXPECT_EQ(panel.viewMode(), int(QComponentUI::ViewMode::Small));
  QSignalSpy view(&panel, qOverload<>(&QComponentUI::viewModeChanged));

  panel.setViewMode(int(QComponentUI::ViewMode::Big));
  EXPECT_EQ(panel.viewMode(), int(QComponentUI::ViewMode::Small)) << "a view the component lacks becomes small";
  EXPECT_EQ(panel.component()->viewMode(), int(QComponentUI::ViewMode::Small));
  panel.setViewMode(int(QComponentUI::ViewMode::Mid));
  panel.setViewMode(int(QComponentUI::ViewMode::Small));
  for (int bad : {7, -1, 4}) panel.setViewMode(bad);
  EXPECT_EQ(panel.viewMode(), int(QComponentUI::ViewMode::Small));
  EXPECT_EQ(view.count(), 0) << "the mode it already has emits nothing";

  AC30* amp = addVeDor();
  QComponentUI ampPanel(amp);
  EXPECT_EQ(ampPanel.viewMode(), int(QComponentUI::ViewMode::Mid));
  QSignalSpy ampView(&ampPanel, qOverload<>(&QComponentUI::viewModeChanged));
  ampPanel.setViewMode(int(QComponentUI::ViewMode::Big));
  ampPanel.setViewMode(int(QComponentUI::ViewMode::Big));
  EXPECT_EQ(ampView.count(), 1);
  EXPECT_EQ(amp->viewMode(), int(QComponentUI::ViewMode::Big));
  ampPanel.setViewMode(int(QComponentUI::ViewMode::Small));
  ampPanel.restoreMidBigViewMode();
  EXPECT_EQ(ampPanel.viewMode(), int(QComponentUI::ViewMode::Big)) << "the view before small comes back";

  QSignalSpy selected(&panel, &QComponentUI::selectedChanged);
  QSignalSpy transitions(&panel, &QComponentUI::transitionsEnabledChanged);
  panel.setSelected(true);
  panel.setSelected(true);
  panel.enableTransitions();
  panel.enableTransitions();
  EXPECT_EQ(selected.count(), 2);
  EXPECT_EQ(transitions.count(), 2);
  EXPECT_TRUE(panel.transitionsEnabled());

  QSignalSpy visible(&panel, &QComponentUI::visibleChanged);
  panel.setVisible(true);
  panel.setVisible(false);
  EXPECT_EQ(visible.count(), 1);
  EXPECT_FALSE(panel.component()->isVisible());
}

TEST_F(PanelTest, SaveAsChecksTheBankItSavesInto) {
  QComponentUI panel(addVeDor());
  QSignalSpy overlay(&panel, &QComponentUI::showComponentPresetSaveAsOverlay);
  EXPECT_EQ(panel.saveComponentPresetAs(""), QComponentUI::SaveComponentPresetError::NoError);
  ASSERT_EQ(overlay.count(), 1);
  EXPECT_EQ(overlay.at(0).at(0).value<QComponentUI*>(), &panel);
  EXPECT_FALSE(std::filesystem::exists(world.userPresets())) << "an empty name touches no preset";
  EXPECT_EQ(panel.numberOfPresets(), 0);

  EXPECT_EQ(panel.saveComponentPresetAs("Clean"), QComponentUI::SaveComponentPresetError::NoError);
  EXPECT_EQ(panel.presetName(), "Clean");
  EXPECT_FALSE(panel.isFactoryPreset());
  EXPECT_EQ(panel.presetBankName(), "User");
  EXPECT_EQ(panel.numberOfPresets(), 1);
  EXPECT_EQ(panel.saveComponentPresetAs("Clean"), QComponentUI::SaveComponentPresetError::PresetExists);

  // A name taken in another user bank: that bank is where the save goes.
  EXPECT_EQ(panel.saveComponentPresetAs("Lead", "Live"), QComponentUI::SaveComponentPresetError::NoError);
  EXPECT_EQ(panel.saveComponentPresetAs("Lead", "Live"), QComponentUI::SaveComponentPresetError::PresetExists);
  EXPECT_EQ(panel.saveComponentPresetAs("Lead", "User"), QComponentUI::SaveComponentPresetError::NoError);
  EXPECT_EQ(panel.numberOfPresets(), 3);

  // Separators stand for '_', and are stored so; odd text saves too.
  EXPECT_EQ(panel.saveComponentPresetAs("A/B"), QComponentUI::SaveComponentPresetError::NoError);
  EXPECT_EQ(panel.presetName(), "A_B");
  EXPECT_EQ(panel.saveComponentPresetAs("A\\B"), QComponentUI::SaveComponentPresetError::PresetExists);
  EXPECT_EQ(panel.saveComponentPresetAs(QString::fromUtf8("\xff\xfe..")),
            QComponentUI::SaveComponentPresetError::NoError);
  EXPECT_EQ(panel.saveComponentPresetAs("X", ""), QComponentUI::SaveComponentPresetError::UnknownError);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(world.root))
    EXPECT_EQ(entry.path().string().find(".."), std::string::npos) << entry.path();
}

TEST_F(PanelTest, LoadingAPresetIsOneStepAndNamesThePanel) {
  AC30* amp = addVeDor();
  QComponentUI panel(amp);
  parameter(amp, "Tb").setValue(0.25f);
  ASSERT_EQ(panel.saveComponentPresetAs("Warm"), QComponentUI::SaveComponentPresetError::NoError);
  parameter(amp, "Tb").setValue(0.75f);
  panel.setPresetName("Other");
  undo().clear();

  QSignalSpy factory(&panel, &QComponentUI::isFactoryPresetChanged);
  panel.loadComponentPreset("Missing", "User");
  EXPECT_EQ(undo().undoCount(), 0u) << "a preset that is not there loads nothing";
  panel.loadComponentPreset("Warm", "");
  EXPECT_FLOAT_EQ(parameter(amp, "Tb").asFloat(), 0.25f) << "an empty bank is the first bank";
  EXPECT_EQ(panel.presetName(), "Warm");
  EXPECT_EQ(factory.count(), 1);
  EXPECT_EQ(undo().undoName(), "Load Component Preset");
  ASSERT_TRUE(stepBack());
  EXPECT_FLOAT_EQ(parameter(amp, "Tb").asFloat(), 0.75f);
}

struct NameCase {
  std::vector<const char*> taken;
  const char* name;
  const char* suggested;
};

TEST_F(PanelTest, SuggestedNamesCountUpTheTrailingNumberAsText) {
  const NameCase cases[] = {
      {{}, "Clean 9", "Clean 9"},
      {{"Clean 9"}, "Clean 9", "Clean 10"},
      {{"Clean 9", "Clean 10"}, "Clean 9", "Clean 11"},
      {{"Lead2"}, "Lead2", "Lead 3"},
      {{"Lead"}, "Lead", "Lead 1"},
      {{"Lead", "Lead 1"}, "Lead", "Lead 2"},
      {{"Take 009"}, "Take 009", "Take 10"},
      {{"Lead 99999999999999999999"}, "Lead 99999999999999999999", "Lead 100000000000000000000"},
      {{"New Preset"}, "", "New Preset 1"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(world.userPresets());
    AC30* amp = addVeDor();
    components().localPresets().closeRepositories();
    QComponentUI panel(amp);
    for (const char* name : c.taken)
      ASSERT_EQ(panel.saveComponentPresetAs(name), QComponentUI::SaveComponentPresetError::NoError);
    panel.setPresetName(c.name);
    EXPECT_EQ(panel.suggestedPresetName().toStdString(), c.suggested);
  }
}

TEST_F(PanelTest, WithoutARackDocumentPresetsFailCleanly) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  AC30 amp;
  amp.configure();
  QComponentUI panel(&amp);
  EXPECT_EQ(panel.numberOfPresets(), 0);
  EXPECT_EQ(panel.suggestedPresetName(), "New Preset");
  EXPECT_EQ(panel.saveComponentPresetAs("Clean"), QComponentUI::SaveComponentPresetError::UnknownError);
  panel.loadComponentPreset("Clean", "User");
  panel.selectNextPreset();
  panel.selectPreviousPreset();
  EXPECT_EQ(panel.presetName(), "");
  EXPECT_EQ(panel.acceptsInsertedComponents(),
            QComponentUI::AcceptsInsertedComponents::AcceptsInsertedComponentsBeforeAndAfter);
  EXPECT_EQ(panel.getParentQComponentUI(), nullptr);
  EXPECT_EQ(panel.displayName(), "VE Dor");
  EXPECT_EQ(panel.qmlPath(), "qrc:///Ampora/rack/components/Overload this function.qml");

  // A panel QML makes itself has no component at all.
  QComponentUI bare;
  EXPECT_TRUE(bare.parameters().isEmpty());
  EXPECT_EQ(bare.numberOfPresets(), 0);
  EXPECT_TRUE(bare.isFactoryPreset());
  EXPECT_EQ(bare.saveComponentPresetAs("X"), QComponentUI::SaveComponentPresetError::UnknownError);
  bare.updateFromEngine();
  bare.updateContainerNesting();
}

// Which fixed panel takes new components next to it, over racks with and
// without user components and with hidden fixed components.
TEST_F(PanelTest, FixedComponentsAcceptInsertionsAtTheEdgesOfAnEmptyRack) {
  using VL::ORA::DB::Rack;
  Component* metronome = rack().fixedComponent(Rack::kMetronome);
  Component* presetVolume = rack().fixedComponent(Rack::kPresetVolume);
  ASSERT_NE(metronome, nullptr);
  ASSERT_NE(presetVolume, nullptr);
  for (Component* c : rack().components()) c->switchAudioOn();
  Component* afterVolume = presetVolume->next;
  Component* beforeMetronome = rack().precedingComponent(metronome, true);
  ASSERT_NE(afterVolume, nullptr);
  ASSERT_NE(beforeMetronome, nullptr);

  struct Case {
    const char* name;
    bool withUserComponent;
    std::vector<Component*> hidden;
    Component* asked;
    QComponentUI::AcceptsInsertedComponents expected;
  };
  const std::vector<Case> cases = {
      {"volume, empty rack",
       false,
       {},
       presetVolume,
       QComponentUI::AcceptsInsertedComponents::AcceptsInsertedComponentsBefore},
      {"metronome, empty rack",
       false,
       {},
       metronome,
       QComponentUI::AcceptsInsertedComponents::AcceptsInsertedComponentsAfter},
      {"after the volume, volume shown", false, {}, afterVolume, QComponentUI::AcceptsInsertedComponents::AcceptsNone},
      {"after the hidden volume",
       false,
       {presetVolume},
       afterVolume,
       QComponentUI::AcceptsInsertedComponents::AcceptsInsertedComponentsBefore},
      {"before the metronome, metronome shown",
       false,
       {},
       beforeMetronome,
       QComponentUI::AcceptsInsertedComponents::AcceptsNone},
      {"before the hidden metronome",
       false,
       {metronome},
       beforeMetronome,
       QComponentUI::AcceptsInsertedComponents::AcceptsInsertedComponentsAfter},
      {"volume, user component", true, {}, presetVolume, QComponentUI::AcceptsInsertedComponents::AcceptsNone},
      {"metronome, user component", true, {}, metronome, QComponentUI::AcceptsInsertedComponents::AcceptsNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withUserComponent && rack().userComponentCount() == 0) addVeDor();
    // Fixed components of a new rack start hidden: each case shows both and
    // hides only its own.
    presetVolume->setVisible(true);
    metronome->setVisible(true);
    for (Component* h : c.hidden) h->setVisible(false);
    QComponentUI panel(c.asked);
    EXPECT_EQ(panel.acceptsInsertedComponents(), c.expected);
    for (Component* h : c.hidden) h->setVisible(true);
  }
  QComponentUI amp(addVeDor());
  EXPECT_EQ(amp.acceptsInsertedComponents(),
            QComponentUI::AcceptsInsertedComponents::AcceptsInsertedComponentsBeforeAndAfter);
  EXPECT_EQ(amp.getParentQComponentUI(), nullptr) << "the rack's own list has no parent panel";
  EXPECT_FALSE(amp.isInsideContainerComponent());
  EXPECT_FALSE(amp.isInsideGlobalFx());
}

}  // namespace

int main(int argc, char** argv) {
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
