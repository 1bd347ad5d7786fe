// The rack connector on an instrument that read the M1 rack (a VE Dor with
// its cabinet): insertions with their companions as one undo step and one
// recompilation, containers, replacing, stereo input, moves onto fixed and
// selected references, the selection and its flags, the fixed components'
// header flags, the view sizes, dropped files and bad input. The rack model
// and the header are wired as the editor wires them, with Qt's model tester
// watching the model.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "rack/component/containers/component_container.h"
#include "rack/component/metronome.h"
#include "rack/components/rurudoz_azaruzu_rur.h"
#include "support/qt_test_main.h"
#include "tests/ui/panels/m1_rack_fixture.h"
#include "ui/objects/panel/container_component_ui.h"
#include "ui/objects/rack/rack_connector.h"

namespace {

using ampora_test::M1RackTest;
using vl::ampora::qt::IndexedQComponentUIs;
using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QContainer;
using vl::ampora::qt::QContainerComponentUI;
using vl::ampora::qt::QRack;
using vl::ampora::qt::QRackConnector;
using vl::ampora::qt::QRackHeader;
using VL::ORA::COMP::Component;
using VL::ORA::DB::Rack;
using Direction = QRack::InsertDirection;

constexpr int kVeDor = 38000;
constexpr int kCabinet = 156000;

class RackConnectorTest : public M1RackTest {
 protected:
  void SetUp() override {
    M1RackTest::SetUp();
    if (HasFatalFailure()) return;
    connector = std::make_unique<QRackConnector>(rack());
    model = std::make_unique<QRack>();
    header = std::make_unique<QRackHeader>();
    tester =
        std::make_unique<QAbstractItemModelTester>(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    vl::ampora::qt::connectRackObjects(*connector, *model, *header);
    connector->onRackChanged();
  }
  void TearDown() override {
    tester.reset();
    header.reset();
    model.reset();
    connector.reset();
    M1RackTest::TearDown();
  }

  static QComponentUI* panelOf(Component* component) { return dynamic_cast<QComponentUI*>(component->panel()); }
  std::string undoName() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undoName();
  }
  uint64_t swaps() { return rack().audioRack().swapCount(); }
  int rackIndex(const Component* c) { return rack().indexOf(c, false); }
  std::vector<Component*> userChain() {
    std::vector<Component*> chain;
    for (Component* c : rack().components())
      if (!c->isFix()) chain.push_back(c);
    return chain;
  }
  Component* fixed(size_t slot) { return rack().fixedComponent(slot); }
  VL::ORA::COMP::ComponentContainer* globalFx() {
    return dynamic_cast<VL::ORA::COMP::ComponentContainer*>(fixed(Rack::kGlobalFx));
  }
  void setParameter(Component* c, const char* id, float value) {
    ASSERT_NE(c, nullptr);
    auto* p = c->audio()->findParameter(id);
    ASSERT_NE(p, nullptr) << id;
    p->setValue(value);
  }

  std::unique_ptr<QRackConnector> connector;
  std::unique_ptr<QRack> model;
  std::unique_ptr<QRackHeader> header;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(RackConnectorTest, AnAmplifierComesWithItsCabinetAsOneStep) {
  const int rowsBefore = model->rowCount();
  ASSERT_GE(rowsBefore, 2) << "the VE Dor and its cabinet are listed";
  QSignalSpy added(model.get(), &QContainer::componentsAdded);
  const uint64_t swapsBefore = swaps();
  connector->appendComponentPreset(kVeDor);

  EXPECT_EQ(undoName(), "Insert Component");
  EXPECT_EQ(swaps(), swapsBefore + 1) << "one recompilation";
  ASSERT_EQ(added.count(), 1);
  const int first = added[0][0].toInt();
  EXPECT_EQ(added[0][1].toInt(), first + 1) << "one notification over both rows";
  ASSERT_EQ(model->rowCount(), rowsBefore + 2);
  EXPECT_EQ(model->panelAt(first)->component()->typeId(), uint32_t(kVeDor));
  EXPECT_EQ(model->panelAt(first + 1)->component()->typeId(), uint32_t(kCabinet));
  EXPECT_EQ(userChain().size(), 4u);

  ASSERT_TRUE(stepBack());
  rack().deliverChange();
  EXPECT_EQ(userChain().size(), 2u) << "one undo removes both";
  EXPECT_EQ(model->rowCount(), rowsBefore);
}

TEST_F(RackConnectorTest, ReplacingContainersAndStereoInput) {
  // Replace: the new cabinet takes the old one's place.
  const int place = rackIndex(cabinet);
  connector->insertComponent(kCabinet, panelOf(cabinet), Direction::Replace);
  ASSERT_EQ(userChain().size(), 2u);
  Component* replacement = userChain()[1];
  EXPECT_NE(replacement, cabinet);
  EXPECT_EQ(rackIndex(replacement), place);
  EXPECT_EQ(undoName(), "Insert Component");

  // A container into the global effects: nothing at all.
  QSignalSpy updates(connector.get(), &QRackConnector::updateRack);
  QComponentUI* fxPanel = panelOf(globalFx());
  ASSERT_NE(fxPanel, nullptr);
  connector->insertComponent(QRackConnector::kContainerType, fxPanel, Direction::InsertIntoContainer);
  EXPECT_EQ(updates.count(), 0);
  EXPECT_EQ(globalFx()->firstChild(), nullptr);

  // Into the empty global effects; on a non-container behind it.
  connector->insertComponent(kCabinet, fxPanel, Direction::InsertIntoContainer);
  ASSERT_NE(globalFx()->firstChild(), nullptr);
  EXPECT_EQ(globalFx()->firstChild()->typeId(), uint32_t(kCabinet));
  auto* fxContainerPanel = qobject_cast<QContainerComponentUI*>(fxPanel);
  ASSERT_NE(fxContainerPanel, nullptr);
  EXPECT_EQ(fxContainerPanel->componentModel()->rowCount(), 1) << "the container panel lists its child";
  connector->insertComponent(kCabinet, panelOf(amp), Direction::InsertIntoContainer);
  EXPECT_EQ(userChain().size(), 3u);
  EXPECT_EQ(userChain()[1]->typeId(), uint32_t(kCabinet));
  EXPECT_EQ(rackIndex(userChain()[1]), rackIndex(amp) + 1) << "behind the amplifier";

  // A replace without a reference is refused.
  connector->insertComponent(kCabinet, nullptr, Direction::Replace);
  EXPECT_EQ(userChain().size(), 3u);

  // With both input channels on, the new components are stereo.
  setParameter(rack().headerComponent(), "LC", 1.0f);
  setParameter(rack().headerComponent(), "RC", 1.0f);
  connector->appendComponentPreset(kVeDor);
  std::vector<Component*> chain = userChain();
  ASSERT_EQ(chain.size(), 5u);
  EXPECT_EQ(chain[3]->isStereo(), rack().takesStereoInput(kVeDor)) << "stereo unless kept mono";
  EXPECT_TRUE(chain[4]->isStereo()) << "its cabinet";
}

TEST_F(RackConnectorTest, MovesOntoFixedAndSelectedReferences) {
  connector->appendComponentPreset(kVeDor);
  const std::vector<Component*> appended = userChain();
  ASSERT_EQ(appended.size(), 4u);
  Component* amp2 = appended[2];
  Component* cabinet2 = appended[3];
  connector->setComponentSelection(panelOf(amp), false, false);
  connector->setComponentSelection(panelOf(cabinet), true, false);
  ASSERT_EQ(rack().selection(), (std::vector<Component*>{amp, cabinet}));

  // In front of the preset volume, then behind the metronome, in
  // selection order, one step each. (The fixed components have no panel
  // classes of their own yet: plain panels stand in for them.)
  QComponentUI volumePanel(fixed(Rack::kPresetVolume));
  QComponentUI tunerPanel(fixed(Rack::kTuner));
  connector->moveComponent(&volumePanel, Direction::InsertBefore);
  EXPECT_EQ(undoName(), "Move Component");
  EXPECT_EQ(userChain(), (std::vector<Component*>{amp2, cabinet2, amp, cabinet}));
  EXPECT_EQ(rackIndex(cabinet), rackIndex(fixed(Rack::kPresetVolume)) - 1);

  connector->moveComponent(&tunerPanel, Direction::InsertAfter);
  EXPECT_EQ(undoName(), "Move Component");
  EXPECT_EQ(userChain(), (std::vector<Component*>{amp, cabinet, amp2, cabinet2}));
  for (int i = rackIndex(fixed(Rack::kMetronome)) + 1; i < rackIndex(amp); ++i)
    EXPECT_TRUE(rack().componentAt(i, false)->isFix()) << "only fixed components between the metronome and them";
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (std::vector<Component*>{amp2, cabinet2, amp, cabinet})) << "one undo per move";

  // Onto a selected panel: nothing moves, the list is refreshed.
  QSignalSpy updates(connector.get(), &QRackConnector::updateRack);
  const int ampAt = rackIndex(amp);
  connector->moveComponent(panelOf(amp), Direction::InsertAfter);
  EXPECT_EQ(rackIndex(amp), ampAt);
  EXPECT_EQ(updates.count(), 1);
  // Without a reference or a selection: nothing, not even a refresh.
  connector->moveComponent(nullptr, Direction::InsertAfter);
  connector->resetComponentSelection();
  connector->moveComponent(&tunerPanel, Direction::InsertAfter);
  EXPECT_EQ(updates.count(), 1);
}

TEST_F(RackConnectorTest, SelectionReachesEveryPanel) {
  QSignalSpy ampSelected(panelOf(amp), &QComponentUI::selectedChanged);
  QSignalSpy cabinetSelected(panelOf(cabinet), &QComponentUI::selectedChanged);
  connector->setComponentSelection(panelOf(amp), false, false);
  EXPECT_EQ(ampSelected.count(), 1);
  EXPECT_EQ(cabinetSelected.count(), 1) << "also an unchanged panel hears it";
  EXPECT_TRUE(panelOf(amp)->selected());
  EXPECT_FALSE(panelOf(cabinet)->selected());
  connector->resetComponentSelection();
  EXPECT_EQ(ampSelected.count(), 2);
  EXPECT_FALSE(panelOf(amp)->selected());

  // Every VE Dor by name; an unknown name and a non-UTF-8 one change nothing.
  connector->appendComponentPreset(kVeDor);
  connector->setComponentSelectionByName("VE Dor", true, false, false);
  std::vector<Component*> selected = rack().selection();
  EXPECT_EQ(std::count_if(selected.begin(), selected.end(), [](Component* c) { return c->typeId() == kVeDor; }), 2);
  connector->setComponentSelectionByName(QString::fromUtf8("\xff\xfe"), false, false, false);
  connector->setComponentSelectionByName("No Such Thing", false, false, false);
  EXPECT_EQ(rack().selection(), selected);
  connector->setComponentSelectionByName("VE Dor", false, false, false);
  selected = rack().selection();
  EXPECT_EQ(std::count_if(selected.begin(), selected.end(), [](Component* c) { return c->typeId() == kVeDor; }), 0);

  // A selected container with two selected children counts three.
  if (!globalFx()->isVisible()) connector->showHideFixComponent(QRackHeader::MasterFX);
  QComponentUI* fxPanel = panelOf(globalFx());
  connector->insertComponent(kCabinet, fxPanel, Direction::InsertIntoContainer);
  connector->insertComponent(kCabinet, fxPanel, Direction::InsertIntoContainer);
  connector->resetComponentSelection();
  fxPanel->setSelected(true);
  for (Component* child = globalFx()->firstChild(); child != nullptr; child = child->next)
    panelOf(child)->setSelected(true);
  EXPECT_EQ(model->getNumSelectedComponents(), 3);
  EXPECT_TRUE(model->containerSelected());
}

TEST_F(RackConnectorTest, HeaderFlagsOfTheFixedComponents) {
  Component* volume = fixed(Rack::kPresetVolume);
  Component* metronome = fixed(Rack::kMetronome);
  volume->setVisible(false);
  setParameter(volume, "MX", 0.5f);
  connector->emitUpdateRackHeader();
  EXPECT_TRUE(header->presetVolumeActive()) << "a mix below 1 counts even hidden";
  setParameter(volume, "MX", 1.0f);

  const struct {
    bool visible;
    float mute;
    float power;
    bool active;
  } metronomeCases[] = {
      {true, 0.0f, 1.0f, true}, {true, 1.0f, 1.0f, false}, {true, 1.0f, 0.0f, true}, {false, 0.0f, 1.0f, false}};
  for (const auto& c : metronomeCases) {
    SCOPED_TRACE(testing::Message() << "visible " << c.visible << " Mu " << c.mute << " Pwr " << c.power);
    metronome->setVisible(c.visible);
    setParameter(metronome, "Mu", c.mute);
    setParameter(metronome, "Pwr", c.power);
    connector->emitUpdateRackHeader();
    EXPECT_EQ(header->metronomeActive(), c.active);
    EXPECT_EQ(header->metronomeVisible(), c.visible);
    EXPECT_FALSE(header->presetVolumeActive());
    EXPECT_FALSE(header->macrosActive());
  }

  // Showing the tuner starts it; values outside 0..6 change nothing.
  Component* tuner = fixed(Rack::kTuner);
  if (tuner->isVisible()) connector->showHideFixComponent(QRackHeader::Tuner);
  ASSERT_FALSE(tuner->isVisible());
  connector->showHideFixComponent(QRackHeader::Tuner);
  EXPECT_TRUE(tuner->isVisible());
  EXPECT_TRUE(header->tunerVisible());
  EXPECT_FALSE(tuner->isOff()) << "its processing started";
  QSignalSpy updates(connector.get(), &QRackConnector::updateRack);
  header->showHideFixComponent(7);
  header->showHideFixComponent(-1);
  EXPECT_EQ(updates.count(), 0);
  EXPECT_TRUE(tuner->isVisible());
}

// A cabinet whose panel has a mid but no small view.
class MidOnlyCabinet : public VL::ORA::COMP::RurudozAzaruzuRur {
 public:
  bool hasSmallView() const override { return false; }
};

TEST_F(RackConnectorTest, MinimizeAndMaximizeTheRack) {
  Component* midOnly = rack().appendComponent(std::make_unique<MidOnlyCabinet>());
  rack().deliverChange();
  connector->onRackChanged();
  midOnly->setViewMode(int(QComponentUI::ViewMode::Big));
  panelOf(midOnly)->setViewMode(int(QComponentUI::ViewMode::Big));
  amp->setViewMode(int(QComponentUI::ViewMode::Big));
  panelOf(amp)->setViewMode(int(QComponentUI::ViewMode::Big));

  model->minimizeRack();
  EXPECT_EQ(midOnly->viewMode(), int(QComponentUI::ViewMode::Mid));
  EXPECT_EQ(panelOf(midOnly)->viewMode(), int(QComponentUI::ViewMode::Mid));
  EXPECT_EQ(amp->viewMode(), int(QComponentUI::ViewMode::Small));
  model->maximizeRack();
  EXPECT_EQ(amp->viewMode(), int(QComponentUI::ViewMode::Big)) << "back to the view it had";
  EXPECT_EQ(panelOf(amp)->viewMode(), int(QComponentUI::ViewMode::Big));
}

TEST_F(RackConnectorTest, DroppedFilesKeepLocalFilesAndTheirCommas) {
  const QString text = QRackConnector::joinDroppedUrls(
      {"file:///tmp/a,b.vaqr", "https://example.invalid/c.vaqr", "file:///tmp/d.wav", "file:///tmp/e.vaqr"});
  EXPECT_EQ(QRackConnector::droppedLocalFiles(text),
            (std::vector<std::string>{"/tmp/a,b.vaqr", "/tmp/d.wav", "/tmp/e.vaqr"}));
  QStringList many;
  for (int i = 0; i < 10000; ++i) many << QString("file:///tmp/%1.vaqr").arg(i);
  EXPECT_TRUE(QRackConnector::droppedLocalFiles(many.join(',')).empty()) << "refused whole";

  std::vector<std::string> tried;
  connector->setRackPresetFileLoader([&](const std::string& path) {
    tried.push_back(path);
    return true;
  });
  connector->processDraggedFiles(
      QRackConnector::joinDroppedUrls({"file:///tmp/w.wav", "file:///tmp/first.vaqr", "file:///tmp/second.vaqr"}));
  EXPECT_EQ(tried, std::vector<std::string>{"/tmp/first.vaqr"}) << "the first preset that loads ends it";
}

TEST_F(RackConnectorTest, BadRequestsLeaveTheRackAsItWas) {
  const std::vector<Component*> before = userChain();
  QComponentUI detached;
  connector->insertComponent(123456, nullptr, Direction::InsertAfter);
  connector->insertComponent(kVeDor, &detached, Direction::InsertAfter);
  connector->insertComponent(kVeDor, panelOf(amp), Direction::None);
  connector->insertComponent(int(VL::ORA::COMP::Metronom::kTypeId), nullptr, Direction::InsertAfter);
  connector->appendComponent(-5, nullptr);
  connector->moveComponent(&detached, Direction::InsertAfter);
  connector->setComponentSelection(nullptr, false, false);
  connector->enableDisableAutomation(nullptr);
  connector->showHideFixComponent(QRackHeader::FixComponent(42));
  connector->processDraggedFiles(QString::fromUtf8("\xff,,not a url,%2C"));
  connector->loadPresetByName("nothing loads it");
  EXPECT_EQ(userChain(), before);
  EXPECT_TRUE(rack().selection().empty());
}

}  // namespace

int main(int argc, char** argv) {
  qRegisterMetaType<QRack::InsertDirection>();
  qRegisterMetaType<QRackHeader::FixComponent>();
  qRegisterMetaType<IndexedQComponentUIs>();
  qRegisterMetaType<QRackHeader::FixComponentsVisibility>();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                 ampora_test::QuickRendering::Software);
}
