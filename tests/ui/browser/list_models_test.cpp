// The generic list model, the selection model that tells user edits apart,
// the row-count watcher and the user-space list.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>

#include "ui/browser/list_model_helpers.h"
#include "ui/browser/user_spaces_view_model.h"

namespace {

using namespace vl::ampora::qt;
using list_model_helpers::ListModel;

// Makes indices the model itself would never hand out.
struct RawIndexModel : ListModel {
  using ListModel::ListModel;
  QModelIndex raw(int row, int column) const { return createIndex(row, column); }
};

TEST(ListModel, ChecksTheIndexBeforeAskingTheDataFunction) {
  int calls = 0;
  std::vector<int> roles;
  ListModel::Functions f;
  f.rowCount = [](const QModelIndex&) { return 3; };
  f.data = [&](const QModelIndex& index, int role) {
    ++calls;
    roles.push_back(role);
    return role == Qt::DisplayRole || role >= Qt::UserRole ? QVariant(index.row() * 10) : QVariant();
  };
  RawIndexModel model(std::move(f));
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  calls = 0;
  roles.clear();

  EXPECT_FALSE(model.data(model.index(3, 0), Qt::DisplayRole).isValid());
  EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
  EXPECT_FALSE(model.data(model.raw(3, 0), Qt::DisplayRole).isValid()) << "row = row count";
  EXPECT_FALSE(model.data(model.raw(0, 1), Qt::DisplayRole).isValid());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(model.data(model.index(2, 0), 1234).toInt(), 20);
  EXPECT_EQ(roles, std::vector<int>{1234}) << "every role reaches the data function";
  EXPECT_TRUE(model.hasChanged());
}

TEST(ListModel, WithoutFunctionsIsAnEmptyListPublishingDisplay) {
  ListModel model({});
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{Qt::DisplayRole, "display"}}));
  EXPECT_EQ(model.selectionModel()->model(), &model);
}

TEST(ListModel, TheFactoryKeepsItsItemsWhenTheHolderMoves) {
  QObject parent;
  auto holder = list_model_helpers::makeListModel(std::vector<QString>{"a", "b"}, &parent);
  list_model_helpers::ListModelWithItems<QString> moved = std::move(holder);
  QAbstractItemModelTester tester(moved.model.data(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(moved.model->rowCount(), 2);
  EXPECT_EQ(moved.model->data(moved.model->index(1, 0), Qt::DisplayRole).toString(), "b");
  EXPECT_EQ(moved.model->data(moved.model->index(1, 0), Qt::UserRole + 7).toString(), "b");
  EXPECT_EQ(moved.model->parent(), &parent);
}

TEST(BrowserSelectionModel, SilentSelectionsEmitOnlyTheBaseSignals) {
  QStringListModel strings({"a", "b", "c", "d"});
  QBrowserSelectionModel selection(&strings);
  QSignalSpy changed(&selection, &QItemSelectionModel::selectionChanged);
  QSignalSpy edited(&selection, &QBrowserSelectionModel::selectionEdited);
  QSignalSpy details(&selection, &QBrowserSelectionModel::selectionEditedDetails);
  selection.setCurrentIndex(strings.index(3), QItemSelectionModel::NoUpdate);

  selectRowsSilently(&selection, {2, 0, 99, -1});
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(edited.count(), 0);
  EXPECT_EQ(details.count(), 0);
  EXPECT_EQ(selection.selectedRows().size(), 2);
  EXPECT_EQ(selection.selectedRows()[0].row(), 2) << "in the order given";

  // The next user click emits both, selectionEdited first.
  std::vector<std::string> order;
  QObject::connect(&selection, &QBrowserSelectionModel::selectionEdited, [&] { order.push_back("edited"); });
  QObject::connect(&selection, &QBrowserSelectionModel::selectionEditedDetails, [&] { order.push_back("details"); });
  selection.select(strings.index(1), QItemSelectionModel::Select);
  EXPECT_EQ(order, (std::vector<std::string>{"edited", "details"}));
  ASSERT_EQ(edited.count(), 1);
  EXPECT_EQ(edited.at(0).at(0).value<QModelIndexList>().size(), 3);

  selectRowsSilently(&selection, {});
  EXPECT_FALSE(selection.hasSelection());
  EXPECT_EQ(selection.currentIndex().row(), 3) << "the current index stays";
  EXPECT_EQ(edited.count(), 1);
}

TEST(ItemModelInfo, ReportsRowCountChangesOfItsModelOnly) {
  QStringListModel first({"a", "b"});
  QStringListModel second({"x"});
  QItemModelInfo info(&first);
  QSignalSpy model(&info, &QItemModelInfo::modelChanged);
  QSignalSpy rows(&info, &QItemModelInfo::rowCountChanged);
  EXPECT_EQ(info.rowCount(), 2);

  info.setModel(&first);
  EXPECT_EQ(model.count() + rows.count(), 0) << "its own model again";

  first.setData(first.index(0), "changed");
  EXPECT_EQ(rows.count(), 0) << "data changed in place";
  first.removeRows(0, 1);
  EXPECT_EQ(rows.count(), 1);
  EXPECT_EQ(info.rowCount(), 1);

  info.setModel(&second);
  EXPECT_EQ(model.count(), 1);
  EXPECT_EQ(rows.count(), 2);
  first.removeRows(0, 1);
  EXPECT_EQ(rows.count(), 2) << "the old model is disconnected";

  info.setModel(nullptr);
  EXPECT_EQ(model.count(), 2);
  EXPECT_EQ(rows.count(), 3);
  EXPECT_EQ(info.rowCount(), 0);

  {
    QStringListModel shortLived({"gone"});
    info.setModel(&shortLived);
  }
  EXPECT_EQ(info.model(), nullptr) << "a destroyed model reads as none";
  EXPECT_EQ(info.rowCount(), 0);
}

std::vector<BrowserUserSpace> standardSpaces() {
  std::vector<BrowserUserSpace> spaces;
  const char* colours[] = {"#ff00ff", "#00ff00", "#0000ff", "#ffa500"};
  for (int i = 0; i < 4; ++i)
    spaces.push_back(
        BrowserUserSpace{QString("standard%1").arg(i + 1), QString("Space %1").arg(i + 1), QColor(colours[i])});
  return spaces;
}

TEST(UserSpaces, AnEqualListResetsNothingButAppliesTheSelection) {
  QBrowserUserSpacesViewModel spaces;
  QAbstractItemModelTester tester(spaces.userSpaces(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto* list = static_cast<list_model_helpers::ListModel*>(spaces.userSpaces());
  QSignalSpy reset(list, &QAbstractItemModel::modelReset);
  QSignalSpy modelChanged(list, &list_model_helpers::ListModel::modelChanged);
  QSignalSpy edited(&spaces, &QBrowserUserSpacesViewModel::selectionEdited);

  spaces.setUserSpaces(standardSpaces(), {});
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(modelChanged.count(), 1);
  ASSERT_EQ(list->rowCount(), 4);
  const auto row = list->data(list->index(2, 0), Qt::DisplayRole).value<BrowserUserSpace>();
  EXPECT_EQ(row.name, "Space 3");
  EXPECT_EQ(list->roleNames().value(Qt::DisplayRole), "display");

  spaces.setUserSpaces(standardSpaces(), {QString("standard2"), QString("unknown")});
  EXPECT_EQ(reset.count(), 1) << "QML keeps its delegates";
  ASSERT_EQ(spaces.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(spaces.selectionModel()->selectedRows()[0].row(), 1);

  auto recoloured = standardSpaces();
  recoloured[3].color = QColor("#123456");
  spaces.setUserSpaces(recoloured, {});
  EXPECT_EQ(reset.count(), 2);
  EXPECT_EQ(modelChanged.count(), 2);
  EXPECT_FALSE(spaces.selectionModel()->hasSelection()) << "an empty selection clears every tick";
  EXPECT_EQ(edited.count(), 0);
}

TEST(UserSpaces, AUserClickReportsAllSelectedThenTheChange) {
  QBrowserUserSpacesViewModel spaces;
  spaces.setUserSpaces(standardSpaces(), {QString("standard1")});
  std::vector<std::string> order;
  QBrowserUserSpacesViewModel::SelectionState all, selected, deselected;
  QObject::connect(&spaces, &QBrowserUserSpacesViewModel::selectionEdited,
                   [&](const QBrowserUserSpacesViewModel::SelectionState& s) {
                     order.push_back("edited");
                     all = s;
                   });
  QObject::connect(
      &spaces, &QBrowserUserSpacesViewModel::selectionEditedDetails,
      [&](const QBrowserUserSpacesViewModel::SelectionState& s, const QBrowserUserSpacesViewModel::SelectionState& d) {
        order.push_back("details");
        selected = s;
        deselected = d;
      });
  QSignalSpy spy(&spaces, &QBrowserUserSpacesViewModel::selectionEdited);
  ASSERT_TRUE(spy.isValid());

  spaces.selectionModel()->select(spaces.userSpaces()->index(2, 0), QItemSelectionModel::Select);
  EXPECT_EQ(order, (std::vector<std::string>{"edited", "details"}));
  EXPECT_EQ(all, (UserSpaceIdentifiers{QString("standard1"), QString("standard3")}));
  EXPECT_EQ(selected, UserSpaceIdentifiers{QString("standard3")});
  EXPECT_TRUE(deselected.empty());
  ASSERT_EQ(spy.count(), 1) << "the signal's argument type is registered";
}

}  // namespace
