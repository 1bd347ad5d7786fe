// The rack's list model and the rack header: the row signals of
// updateModel (with Qt's model tester watching), the panel role, rows of
// deleted panels, the request slots' forwarding, and the header's flags,
// preset name and callback fallbacks.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <vector>

#include "support/qt_test_main.h"
#include "ui/objects/rack/rack_header.h"
#include "ui/objects/rack/rack_model.h"

namespace {

using vl::ampora::qt::IndexedQComponentUIs;
using vl::ampora::qt::QComponentUI;
using vl::ampora::qt::QContainer;
using vl::ampora::qt::QRack;
using vl::ampora::qt::QRackHeader;

// Panels without components, and a model whose row signals are logged as
// short texts: "-r" removed row r, "+r" inserted, "layout", "data r",
// "count", "added a..b".
class RackModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 8; ++i) panels.push_back(std::make_unique<QComponentUI>());
    tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [this](const QModelIndex&, int first, int) { log << QString("-%1").arg(first); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex&, int first, int) { log << QString("+%1").arg(first); });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { log << "layout"; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
      EXPECT_EQ(a, b);
      log << QString("data %1").arg(a.row());
    });
    QObject::connect(&model, &QContainer::rowCountChanged, [this] { log << "count"; });
    QObject::connect(&model, &QContainer::componentsAdded,
                     [this](int first, int last) { log << QString("added %1..%2").arg(first).arg(last); });
  }

  // (index, panel number) pairs.
  IndexedQComponentUIs rows(std::initializer_list<std::pair<int, int>> entries) {
    IndexedQComponentUIs list;
    for (const auto& [index, panel] : entries) list.push_back({index, panels[size_t(panel)].get()});
    return list;
  }

  std::vector<std::unique_ptr<QComponentUI>> panels;
  QRack model;
  std::unique_ptr<QAbstractItemModelTester> tester;
  QStringList log;
};

TEST_F(RackModelTest, UpdateModelEmitsTheFewestRowSignals) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> before;
    std::vector<std::pair<int, int>> after;
    QStringList expected;
  } cases[] = {
      {"an equal list", {{2, 0}, {7, 1}}, {{2, 0}, {7, 1}}, {"count"}},
      {"a reorder", {{2, 0}, {5, 1}, {7, 2}}, {{2, 2}, {5, 1}, {7, 0}}, {"count", "layout", "data 0", "data 2"}},
      {"new panels among old ones",
       {{2, 0}, {7, 1}},
       {{2, 0}, {4, 2}, {5, 3}, {7, 1}, {9, 4}},
       {"count", "+1", "+2", "+4", "count", "added 1..4"}},
      {"an empty list", {{2, 0}, {5, 1}, {7, 2}}, {}, {"-0", "-0", "-0", "count"}},
      {"removal and insertion", {{2, 0}, {7, 1}}, {{3, 2}, {7, 1}}, {"-0", "count", "+0", "count", "added 0..0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model.updateModel({});
    IndexedQComponentUIs before;
    for (const auto& [index, panel] : c.before) before.push_back({index, panels[size_t(panel)].get()});
    model.updateModel(before);
    log.clear();
    IndexedQComponentUIs after;
    for (const auto& [index, panel] : c.after) after.push_back({index, panels[size_t(panel)].get()});
    model.updateModel(after);
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(model.rows(), after);
  }
}

TEST_F(RackModelTest, ThePanelRoleAndRowsOfDeletedPanels) {
  model.updateModel(rows({{2, 0}, {4, 1}, {7, 2}}));
  EXPECT_EQ(model.roleNames().value(256), "qComponentUIRole");
  EXPECT_EQ(model.data(model.index(1), 256).value<QComponentUI*>(), panels[1].get());
  EXPECT_FALSE(model.data(model.index(1), Qt::DisplayRole).isValid());
  EXPECT_FALSE(model.data(model.index(3), 256).isValid());
  EXPECT_FALSE(model.data(model.index(-1), 256).isValid());

  // A panel deleted while listed (its component died on another thread):
  // the tick drops its row before QML reads it.
  panels[1].reset();
  log.clear();
  model.updateComponentUIs();
  EXPECT_EQ(log, (QStringList{"-1", "count"}));
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(1), 256).value<QComponentUI*>(), panels[2].get());
  // A list that still names it leaves it out.
  IndexedQComponentUIs stale = rows({{2, 0}, {7, 2}});
  stale.insert(stale.begin() + 1, {4, nullptr});
  log.clear();
  model.updateModel(stale);
  EXPECT_EQ(log, QStringList{"count"});
}

TEST_F(RackModelTest, RequestSlotsForwardAndSelectionCounts) {
  model.updateModel(rows({{1, 0}, {2, 1}, {3, 2}}));
  QSignalSpy menu(&model, &QRack::showMenuRequested);
  QSignalSpy insert(&model, &QRack::insertComponentRequested);
  QSignalSpy minimize(&model, &QContainer::minimizeRackRequested);

  model.showMenu(nullptr);
  ASSERT_EQ(menu.count(), 1);
  EXPECT_FALSE(menu[0][0].toBool());
  EXPECT_EQ(menu[0][1].value<QComponentUI*>(), nullptr);
  EXPECT_FALSE(model.multipleComponentsSelected());

  panels[0]->setSelected(true);
  EXPECT_FALSE(model.multipleComponentsSelected());
  panels[2]->setSelected(true);
  EXPECT_TRUE(model.multipleComponentsSelected());
  EXPECT_EQ(model.getNumSelectedComponents(), 2);

  model.insertComponent(38000, panels[1].get(), QRack::InsertDirection::InsertAfter);
  model.insertComponent(38000, panels[1].get(), QRack::InsertDirection::InsertBefore, "Clean");
  ASSERT_EQ(insert.count(), 2);
  EXPECT_EQ(insert[0][3].toString(), QString());
  EXPECT_EQ(insert[0][4].toString(), QString());
  EXPECT_EQ(insert[1][3].toString(), "Clean");
  EXPECT_EQ(insert[1][4].toString(), QString());

  // Rows without engine components count as neither fixed nor containers.
  EXPECT_EQ(model.getNumberOfNonFixComponents(), 0);
  EXPECT_FALSE(model.containerSelected());

  QContainer empty;
  QSignalSpy emptyMinimize(&empty, &QContainer::minimizeRackRequested);
  empty.minimizeRack();
  ASSERT_EQ(emptyMinimize.count(), 1);
  EXPECT_TRUE(emptyMinimize[0][0].value<IndexedQComponentUIs>().empty());
  model.minimizeRack();
  ASSERT_EQ(minimize.count(), 1);
  EXPECT_EQ(minimize[0][0].value<IndexedQComponentUIs>(), model.rows());
}

TEST(RackHeader, FlagsEmitOnlyWhatChanged) {
  QRackHeader header;
  QSignalSpy visible(&header, &QRackHeader::fixComponentsVisibilityChanged);
  QSignalSpy active(&header, &QRackHeader::fixComponentsActiveChanged);
  QRackHeader::FixComponentsVisibility v{};
  QRackHeader::FixComponentsActive a{};
  header.updateFixComponentVisibility(v, a);
  EXPECT_EQ(visible.count() + active.count(), 0);
  a[QRackHeader::PresetVolume] = true;
  header.updateFixComponentVisibility(v, a);
  EXPECT_EQ(visible.count(), 0);
  EXPECT_EQ(active.count(), 1);
  EXPECT_TRUE(header.presetVolumeActive());
  v[QRackHeader::Tuner] = true;
  v[QRackHeader::MasterFX] = true;
  header.updateFixComponentVisibility(v, a);
  EXPECT_EQ(visible.count(), 1);
  EXPECT_EQ(active.count(), 1);
  EXPECT_TRUE(header.tunerVisible());
  EXPECT_TRUE(header.globalFxVisible());

  QSignalSpy name(&header, &QRackHeader::presetNameChanged);
  QSignalSpy factory(&header, &QRackHeader::currentPresetIsFactoryChanged);
  header.updatePresetInfo({"Crunch", false});
  header.updatePresetInfo({"Crunch", true});
  EXPECT_EQ(name.count(), 1);
  EXPECT_EQ(factory.count(), 1);
  EXPECT_TRUE(header.currentPresetIsFactory());

  // The request slots pass values on unchanged (the connector refuses).
  QSignalSpy showHide(&header, &QRackHeader::showHideFixComponentRequested);
  header.showHideFixComponent(7);
  header.showHideFixComponent(-1);
  ASSERT_EQ(showHide.count(), 2);
  EXPECT_EQ(int(showHide[0][0].value<QRackHeader::FixComponent>()), 7);
  EXPECT_EQ(int(showHide[1][0].value<QRackHeader::FixComponent>()), -1);
}

TEST(RackHeader, CallbacksAndTheirFallbacks) {
  QRackHeader header;
  header.setPresetName("Lead");
  EXPECT_EQ(header.saveNewPresetAs("x"), QRackHeader::SavePresetError::UnknownError);
  EXPECT_EQ(int(header.saveCurrentPresetAs("x")), 4);
  EXPECT_EQ(header.suggestedNewPresetName("anything"), "Lead");
  EXPECT_EQ(header.suggestedResavedPresetName("anything"), "Lead");
  QSignalSpy modified(&header, &QRackHeader::currentPresetModifiedChanged);
  header.pollModified();
  EXPECT_EQ(modified.count(), 0);

  bool documentModified = true;
  bool hasPreset = false;
  int presetQuestions = 0;
  header.setDocumentModifiedCallback([&] { return documentModified; });
  header.setHasCurrentPresetCallback([&] {
    ++presetQuestions;
    return hasPreset;
  });
  header.pollModified();
  EXPECT_FALSE(header.currentPresetModified()) << "a modified document without an active preset";
  hasPreset = true;
  header.pollModified();
  EXPECT_TRUE(header.currentPresetModified());
  documentModified = false;
  const int asked = presetQuestions;
  header.pollModified();
  EXPECT_FALSE(header.currentPresetModified());
  EXPECT_EQ(presetQuestions, asked) << "the preset is asked about only for a modified document";
  EXPECT_EQ(modified.count(), 2);

  std::vector<QRackHeader::PresetMetadataAction> actions;
  header.setSavePresetCallback([&](const QString&, QRackHeader::PresetMetadataAction action) {
    actions.push_back(action);
    return QRackHeader::SavePresetError::PresetExists;
  });
  header.setSuggestPresetNameCallback(
      [](const QString& name, QRackHeader::PresetMetadataAction action) { return name + QString::number(action); });
  EXPECT_EQ(header.saveNewPresetAs("x"), QRackHeader::SavePresetError::PresetExists);
  header.saveCurrentPresetAs("x");
  EXPECT_EQ(actions, (std::vector<QRackHeader::PresetMetadataAction>{QRackHeader::New, QRackHeader::Resave}));
  EXPECT_EQ(header.suggestedNewPresetName("A"), "A0");
  EXPECT_EQ(header.suggestedResavedPresetName("A"), "A1");
}

}  // namespace

int main(int argc, char** argv) {
  // The spies read the enumerations' arguments (the product registers
  // them with the interface types).
  qRegisterMetaType<QRack::InsertDirection>();
  qRegisterMetaType<QRackHeader::FixComponent>();
  qRegisterMetaType<IndexedQComponentUIs>();
  return ampora_test::runQtTests<QApplication>(argc, argv, ampora_test::QtTestScreen::Offscreen,
                                               ampora_test::QuickRendering::Software);
}
