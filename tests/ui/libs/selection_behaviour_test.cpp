// The control library's selection behaviours: the mouse and key rules as
// one table over a ten-row model, the state signals, the indexes following
// the model's rows, and bad input (rows outside the model, missing models).

#include "ui/libs/controlsuite/selection_behaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <QStandardItemModel>

#include "qml_fixture.h"

namespace {

using velorine_control_suite::DefaultSelectionBehaviourBase;
using velorine_control_suite::GridSelectionBehaviour;
using velorine_control_suite::ListSelectionBehaviour;
using velorine_control_suite::SelectionBehaviour;

constexpr int kRows = 10;
constexpr int kLeft = Qt::LeftButton;
constexpr int kRight = Qt::RightButton;
constexpr int kNone = Qt::NoModifier;
constexpr int kShift = Qt::ShiftModifier;
constexpr int kControl = Qt::ControlModifier;

// One call of the behaviour; its answer (false/true as 0/1 for the mouse).
struct Step {
  enum Kind { Press, Release, Down, Up, Right, Left, SelectAll } kind;
  int row = 0;  // presses and releases
  int button = kLeft;
  int modifiers = kNone;
  int answer = 0;
};

Step press(int row, int modifiers, bool answer, int button = kLeft) {
  return {Step::Press, row, button, modifiers, answer ? 1 : 0};
}
Step release(int row, int modifiers, bool answer, int button = kLeft) {
  return {Step::Release, row, button, modifiers, answer ? 1 : 0};
}
Step key(Step::Kind kind, int modifiers, int answer) { return {kind, 0, kLeft, modifiers, answer}; }

enum class Behaviour { List, HorizontalList, Grid4, Grid1 };

struct Case {
  const char* name;
  Behaviour behaviour;
  SelectionBehaviour::Mode mode;
  std::set<int> selected;  // before the steps
  int current;             // before the steps; -1 for none
  std::vector<Step> steps;
  std::set<int> selectedAfter;
  int currentAfter;
};

const SelectionBehaviour::Mode kMulti = SelectionBehaviour::MultiSelection;
const SelectionBehaviour::Mode kSingle = SelectionBehaviour::SingleSelection;

const Case kCases[] = {
    {"plain click replaces the selection",
     Behaviour::List,
     kMulti,
     {1, 2},
     1,
     {press(3, kNone, false), release(3, kNone, true)},
     {3},
     3},
    {"control-click far from the run adds a new anchor",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     2,
     {press(7, kControl, true), release(7, kControl, false)},
     {2, 3, 4, 7},
     7},
    {"control-click next to the run joins it",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     2,
     {press(5, kControl, true), release(5, kControl, false)},
     {2, 3, 4, 5},
     2},
    {"control-click inside the run deselects, current moves on",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     2,
     {press(3, kControl, false), release(3, kControl, false)},
     {2, 4},
     4},
    {"control-click on the last entry, current goes to the run start",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     2,
     {press(4, kControl, false), release(4, kControl, false)},
     {2, 3},
     2},
    {"shift-click beyond the run replaces it",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     2,
     {press(6, kShift, true), release(6, kShift, false)},
     {2, 3, 4, 5, 6},
     2},
    {"shift-click with nothing selected starts at row 0",
     Behaviour::List,
     kMulti,
     {},
     -1,
     {press(4, kShift, true), release(4, kShift, false)},
     {0, 1, 2, 3, 4},
     0},
    {"right click on a selected row only moves the current index",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     2,
     {press(4, kNone, false, kRight), release(4, kNone, false, kRight)},
     {2, 3, 4},
     4},
    {"right click on an unselected row selects it",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     2,
     {press(7, kNone, false, kRight), release(7, kNone, true, kRight)},
     {7},
     7},
    {"down with nothing selected takes row 0", Behaviour::List, kMulti, {}, -1, {key(Step::Down, kNone, 0)}, {0}, 0},
    {"up with nothing selected takes the last row", Behaviour::List, kMulti, {}, -1, {key(Step::Up, kNone, 9)}, {9}, 9},
    {"down on the last row stays", Behaviour::List, kMulti, {9}, 9, {key(Step::Down, kNone, 9)}, {9}, 9},
    {"shift+down grows the run, shift+up shrinks it again",
     Behaviour::List,
     kMulti,
     {5},
     5,
     {key(Step::Down, kShift, 6), key(Step::Up, kShift, 5)},
     {5},
     5},
    {"shift+down from the run start moves its end",
     Behaviour::List,
     kMulti,
     {5},
     5,
     {key(Step::Down, kShift, 6)},
     {5, 6},
     5},
    {"down moves the cursor off the run's moving end",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     2,
     {key(Step::Down, kNone, 5)},
     {5},
     5},
    {"grid of four per row: down moves a whole row",
     Behaviour::Grid4,
     kMulti,
     {1},
     1,
     {key(Step::Down, kNone, 5)},
     {5},
     5},
    {"grid of four per row: right moves one cell",
     Behaviour::Grid4,
     kMulti,
     {1},
     1,
     {key(Step::Right, kNone, 2)},
     {2},
     2},
    {"grid of one per row: right does nothing",
     Behaviour::Grid1,
     kMulti,
     {1},
     1,
     {key(Step::Right, kNone, -1)},
     {1},
     1},
    {"horizontal list: up and down do nothing",
     Behaviour::HorizontalList,
     kMulti,
     {1},
     1,
     {key(Step::Up, kNone, -1), key(Step::Down, kNone, -1), key(Step::Right, kNone, 2)},
     {2},
     2},
    {"vertical list: left and right do nothing",
     Behaviour::List,
     kMulti,
     {1},
     1,
     {key(Step::Left, kNone, -1), key(Step::Right, kNone, -1)},
     {1},
     1},
    {"single selection: shift-click is a plain click",
     Behaviour::List,
     kSingle,
     {2},
     2,
     {press(6, kShift, false), release(6, kShift, true)},
     {6},
     6},
    {"single selection: control-click on the selected row deselects it",
     Behaviour::List,
     kSingle,
     {2},
     2,
     {press(2, kControl, false), release(2, kControl, false)},
     {},
     -1},
    {"single selection: control-click elsewhere moves the selection",
     Behaviour::List,
     kSingle,
     {2},
     2,
     {press(6, kControl, true), release(6, kControl, true)},
     {6},
     6},
    {"single selection: select-all does nothing",
     Behaviour::List,
     kSingle,
     {2},
     2,
     {key(Step::SelectAll, kNone, 0)},
     {2},
     2},
    {"multi selection: select-all takes every row",
     Behaviour::List,
     kMulti,
     {2},
     2,
     {key(Step::SelectAll, kNone, 0)},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     0},
    // Outside code made an unselected row current: it is a run of its own.
    {"unselected anchor: control-click beside it joins",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     6,
     {press(7, kControl, true), release(7, kControl, false)},
     {2, 3, 4, 7},
     6},
    {"unselected anchor: shift+down grows from it",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     6,
     {key(Step::Down, kShift, 7)},
     {2, 3, 4, 6, 7},
     6},
    {"unselected anchor: down moves from it",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     6,
     {key(Step::Down, kNone, 7)},
     {7},
     7},
    {"unselected anchor: shift-click replaces only its own run",
     Behaviour::List,
     kMulti,
     {2, 3, 4},
     6,
     {press(8, kShift, true)},
     {2, 3, 4, 6, 7, 8},
     6},
    // Rows outside the model change nothing.
    {"rows outside the model",
     Behaviour::List,
     kMulti,
     {2, 3},
     2,
     {press(10, kNone, false), release(10, kNone, false), press(-1, kControl, false), release(-1, kControl, false),
      press(99, kShift, false)},
     {2, 3},
     2},
};

std::unique_ptr<DefaultSelectionBehaviourBase> makeBehaviour(Behaviour kind) {
  switch (kind) {
    case Behaviour::List:
      return std::make_unique<ListSelectionBehaviour>();
    case Behaviour::HorizontalList: {
      auto list = std::make_unique<ListSelectionBehaviour>();
      list->setOrientation(ListSelectionBehaviour::Horizontal);
      return list;
    }
    case Behaviour::Grid4:
    case Behaviour::Grid1: {
      auto grid = std::make_unique<GridSelectionBehaviour>();
      grid->setSelectionStride(kind == Behaviour::Grid4 ? 4 : 1);
      return grid;
    }
  }
  return nullptr;
}

int run(SelectionBehaviour& behaviour, const Step& step) {
  switch (step.kind) {
    case Step::Press:
      return behaviour.mousePress(step.row, step.button, step.modifiers) ? 1 : 0;
    case Step::Release:
      return behaviour.mouseRelease(step.row, step.button, step.modifiers) ? 1 : 0;
    case Step::Down:
      return behaviour.keyDownPress(step.modifiers);
    case Step::Up:
      return behaviour.keyUpPress(step.modifiers);
    case Step::Right:
      return behaviour.keyRightPress(step.modifiers);
    case Step::Left:
      return behaviour.keyLeftPress(step.modifiers);
    case Step::SelectAll:
      behaviour.selectAll();
      return 0;
  }
  return 0;
}

class SelectionBehaviourTest : public ::testing::Test {
 protected:
  SelectionBehaviourTest() : model(kRows, 1), selection(&model) {}

  void prepare(const std::set<int>& selected, int current) {
    if (current >= 0) selection.setCurrentIndex(model.index(current, 0), QItemSelectionModel::NoUpdate);
    for (int row : selected) selection.select(model.index(row, 0), QItemSelectionModel::Select);
  }

  std::set<int> selectedRows() const {
    std::set<int> rows;
    for (const QModelIndex& index : selection.selectedIndexes()) rows.insert(index.row());
    return rows;
  }

  int currentRow() const { return selection.currentIndex().row(); }

  QStandardItemModel model;
  QItemSelectionModel selection;
};

std::string describe(const std::set<int>& rows) {
  std::string text = "{";
  for (int row : rows) text += " " + std::to_string(row);
  return text + " }";
}

TEST_F(SelectionBehaviourTest, MouseAndKeyRules) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    selection.clear();
    std::unique_ptr<DefaultSelectionBehaviourBase> behaviour = makeBehaviour(c.behaviour);
    behaviour->setMode(c.mode);
    prepare(c.selected, c.current);
    behaviour->setModel(&selection);
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(run(*behaviour, c.steps[i]), c.steps[i].answer) << "step " << i;
    EXPECT_EQ(describe(selectedRows()), describe(c.selectedAfter));
    EXPECT_EQ(currentRow(), c.currentAfter);
    for (int row = -1; row <= kRows; ++row) EXPECT_EQ(behaviour->isSelected(row), c.selectedAfter.count(row) == 1);
    EXPECT_EQ(behaviour->count(), int(c.selectedAfter.size()));
    EXPECT_EQ(behaviour->hasSelection(), !c.selectedAfter.empty());
  }
}

TEST_F(SelectionBehaviourTest, HasSelectionChangedOnEveryChangeCountChangedOnlyWithTheCount) {
  ListSelectionBehaviour behaviour;
  behaviour.setModel(&selection);
  QSignalSpy hasSelection(&behaviour, &SelectionBehaviour::hasSelectionChanged);
  QSignalSpy count(&behaviour, &SelectionBehaviour::countChanged);

  selection.select(model.index(1, 0), QItemSelectionModel::Select);
  EXPECT_EQ(hasSelection.count(), 1);
  EXPECT_EQ(count.count(), 1);
  selection.select(model.index(2, 0), QItemSelectionModel::ClearAndSelect);  // same count
  EXPECT_EQ(hasSelection.count(), 2);
  EXPECT_EQ(count.count(), 1);
  selection.setCurrentIndex(model.index(5, 0), QItemSelectionModel::NoUpdate);  // no selection change
  EXPECT_EQ(hasSelection.count(), 2);
  selection.select(model.index(2, 0), QItemSelectionModel::Select);  // nothing new selected
  EXPECT_EQ(count.count(), 1);
  behaviour.deselectAll();
  EXPECT_EQ(hasSelection.count(), 3);
  EXPECT_EQ(count.count(), 2);
  EXPECT_FALSE(behaviour.hasSelection());
  EXPECT_EQ(behaviour.count(), 0);
  EXPECT_FALSE(selection.currentIndex().isValid());
}

TEST_F(SelectionBehaviourTest, ModelAndModeSettersSignalOnlyChanges) {
  GridSelectionBehaviour behaviour;
  QSignalSpy modelChanged(&behaviour, &SelectionBehaviour::modelChanged);
  QSignalSpy dataModelChanged(&behaviour, &SelectionBehaviour::dataModelChanged);
  QSignalSpy modeChanged(&behaviour, &SelectionBehaviour::modeChanged);
  QSignalSpy flowChanged(&behaviour, &GridSelectionBehaviour::flowChanged);
  QSignalSpy strideChanged(&behaviour, &GridSelectionBehaviour::selectionStrideChanged);
  behaviour.setModel(&selection);
  behaviour.setModel(&selection);
  behaviour.setMode(SelectionBehaviour::SingleSelection);
  behaviour.setMode(SelectionBehaviour::MultiSelection);
  behaviour.setFlow(GridSelectionBehaviour::LeftToRight);
  behaviour.setFlow(GridSelectionBehaviour::TopToBottom);
  behaviour.setSelectionStride(1);
  behaviour.setSelectionStride(3);
  EXPECT_EQ(modelChanged.count(), 1);
  EXPECT_EQ(dataModelChanged.count(), 1);
  EXPECT_EQ(modeChanged.count(), 1);
  EXPECT_EQ(flowChanged.count(), 1);
  EXPECT_EQ(strideChanged.count(), 1);
  // Top to bottom: down and up move one cell, left and right a whole column.
  selection.setCurrentIndex(model.index(4, 0), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(behaviour.keyDownPress(kNone), 5);
  EXPECT_EQ(behaviour.keyRightPress(kNone), 8);
  EXPECT_EQ(behaviour.keyLeftPress(kNone), 5);
  EXPECT_EQ(behaviour.keyUpPress(kNone), 4);
}

TEST_F(SelectionBehaviourTest, GridStrideBelowOneMovesLikeOne) {
  GridSelectionBehaviour behaviour;
  behaviour.setModel(&selection);
  selection.setCurrentIndex(model.index(4, 0), QItemSelectionModel::ClearAndSelect);
  for (int stride : {0, -3}) {
    behaviour.setSelectionStride(stride);
    EXPECT_EQ(behaviour.keyDownPress(kNone), 5) << stride;
    EXPECT_EQ(behaviour.keyUpPress(kNone), 4) << stride;
    EXPECT_EQ(behaviour.keyRightPress(kNone), -1) << stride;
  }
}

TEST_F(SelectionBehaviourTest, SelectedIndexesFollowTheModelsRows) {
  ListSelectionBehaviour behaviour;
  behaviour.setMode(SelectionBehaviour::MultiSelection);
  behaviour.setModel(&selection);
  prepare({2, 3, 4}, 2);
  model.removeRow(0);  // the run is now 1..3 with current 1
  EXPECT_EQ(behaviour.keyDownPress(kShift), 4);
  EXPECT_EQ(describe(selectedRows()), describe({1, 2, 3, 4}));
  model.insertRow(0);  // the run is now 2..5 with current 2: its end moves up
  EXPECT_EQ(behaviour.keyUpPress(kShift), 4);
  EXPECT_EQ(describe(selectedRows()), describe({2, 3, 4}));
  EXPECT_EQ(currentRow(), 2);

  // A reset clears the selection model without announcing it; the state
  // follows all the same.
  QSignalSpy count(&behaviour, &SelectionBehaviour::countChanged);
  model.clear();
  EXPECT_EQ(count.count(), 1);
  EXPECT_EQ(behaviour.count(), 0);
  EXPECT_FALSE(behaviour.hasSelection());
  model.setRowCount(kRows);
  model.setColumnCount(1);
  EXPECT_EQ(behaviour.keyDownPress(kNone), 0);
  EXPECT_EQ(describe(selectedRows()), describe({0}));
}

TEST_F(SelectionBehaviourTest, WithoutModelsEverythingAnswersFalseOrMinusOne) {
  QItemSelectionModel withoutItems;
  for (QItemSelectionModel* model : {static_cast<QItemSelectionModel*>(nullptr), &withoutItems}) {
    ListSelectionBehaviour behaviour;
    behaviour.setMode(SelectionBehaviour::MultiSelection);
    behaviour.setModel(model);
    EXPECT_FALSE(behaviour.mousePress(0, kLeft, kNone));
    EXPECT_FALSE(behaviour.mousePress(0, kLeft, kShift));
    EXPECT_FALSE(behaviour.mouseRelease(0, kLeft, kNone));
    EXPECT_EQ(behaviour.keyDownPress(kNone), -1);
    EXPECT_EQ(behaviour.keyUpPress(kShift), -1);
    EXPECT_EQ(behaviour.keyLeftPress(kNone), -1);
    EXPECT_EQ(behaviour.keyRightPress(kNone), -1);
    EXPECT_FALSE(behaviour.isSelected(0));
    behaviour.selectAll();
    behaviour.deselectAll();
    EXPECT_EQ(behaviour.count(), 0);
    EXPECT_FALSE(behaviour.hasSelection());
  }

  // A model without rows: the keys find nothing to select.
  QStandardItemModel empty;
  QItemSelectionModel emptySelection(&empty);
  GridSelectionBehaviour grid;
  grid.setModel(&emptySelection);
  EXPECT_EQ(grid.keyDownPress(kNone), -1);
  EXPECT_EQ(grid.keyUpPress(kNone), -1);
  EXPECT_FALSE(grid.mousePress(0, kLeft, kNone));
  grid.selectAll();
}

TEST_F(SelectionBehaviourTest, ADestroyedSelectionModelReadsAsNone) {
  ListSelectionBehaviour behaviour;
  auto owned = std::make_unique<QItemSelectionModel>(&model);
  behaviour.setModel(owned.get());
  owned->select(model.index(3, 0), QItemSelectionModel::Select);
  QSignalSpy modelChanged(&behaviour, &SelectionBehaviour::modelChanged);
  QSignalSpy count(&behaviour, &SelectionBehaviour::countChanged);
  owned.reset();
  EXPECT_EQ(behaviour.model(), nullptr);
  EXPECT_EQ(modelChanged.count(), 1);
  EXPECT_EQ(count.count(), 1);
  EXPECT_EQ(behaviour.count(), 0);
  EXPECT_FALSE(behaviour.hasSelection());
  EXPECT_EQ(behaviour.keyDownPress(kNone), -1);
  EXPECT_FALSE(behaviour.isSelected(3));
}

// The behaviours from QML: the public interface type holds the private
// ones, and `count` arrives as a plain number.
class SelectionBehaviourQmlTest : public ampora_test::QmlEngineFixture {};

TEST_F(SelectionBehaviourQmlTest, DrivenFromQml) {
  auto root = create(
      "import QtQuick 2.12\n"
      "import QtQml.Models 2.12\n"
      "import com.velorine.VelorineControlSuite 1.0\n"
      "import com.velorine.VelorineControlSuite.private 1.0 as P\n"
      "Item {\n"
      "  property var rows: ListModel { ListElement { n: 0 } ListElement { n: 1 } ListElement { n: 2 } }\n"
      "  property VCTSSelectionBehaviour behaviour: P.VCTSListSelectionBehaviour {\n"
      "    model: ItemSelectionModel { model: rows }\n"
      "    mode: VCTSSelectionBehaviour.MultiSelection\n"
      "  }\n"
      "  property var count: behaviour.count\n"
      "  function run() { behaviour.selectAll(); return behaviour.keyUpPress(Qt.ShiftModifier) }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  QVariant answer;
  QMetaObject::invokeMethod(root.get(), "run", Q_RETURN_ARG(QVariant, answer));
  EXPECT_EQ(answer.toInt(), 1) << "the run 0..2 anchored at 0 loses its end";
  const QVariant count = root->property("count");
  EXPECT_EQ(count.userType(), int(QMetaType::Int));
  EXPECT_EQ(count.toInt(), 2);
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
