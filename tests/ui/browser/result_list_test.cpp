// The result list, its sort options and its context menu.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>

#include "ui/browser/result_list_view_model.h"

namespace {

using namespace vl::ampora::qt;

QueryResult preset(const QString& id, std::optional<int32_t> order = std::nullopt, UserSpaceIdentifiers spaces = {},
                   bool userSaved = false) {
  return QueryResult{id, order, "Name " + id, userSaved, std::move(spaces)};
}

std::vector<QueryResult> presets(const QStringList& ids) {
  std::vector<QueryResult> out;
  for (const QString& id : ids) out.push_back(preset(id));
  return out;
}

std::vector<BrowserUserSpace> spaces() {
  return {{1, "Fuchsia", QColor("#ff00ff")}, {2, "Green", QColor("#00ff00")}, {3, "Blue", QColor("#0000ff")}};
}

QStringList strings(const QueryResultIdentifiers& ids) {
  QStringList out;
  for (const QVariant& id : ids) out.push_back(id.toString());
  return out;
}

struct ResultList : ::testing::Test {
  browser_state::ResultListUserState state;
  QBrowserResultListViewModel list{&state};
  QAbstractItemModelTester tester{&list, QAbstractItemModelTester::FailureReportingMode::Fatal};

  void select(const QStringList& ids) {
    QItemSelection selection;
    for (int row = 0; row < list.rowCount(); ++row)
      if (ids.contains(list.identifierAt(list.index(row)).toString()))
        selection.select(list.index(row), list.index(row));
    list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  }
  QString text(int row, int role) const { return list.data(list.index(row), role).toString(); }
};

TEST_F(ResultList, RowsShowOrderNameAndTheKnownUserSpacesInListOrder) {
  list.setUserSpaces(spaces());
  list.setResults({preset("a"), preset("b", 0, {3, 99, 1}), preset("c", 999, {QString("2")}), preset("d", 41)},
                  BrowserUpdateReason::Initial);
  ASSERT_EQ(list.rowCount(), 4);
  EXPECT_EQ(text(0, QBrowserResultListViewModel::OrderRole), "");
  EXPECT_EQ(text(1, QBrowserResultListViewModel::OrderRole), "001");
  EXPECT_EQ(text(2, QBrowserResultListViewModel::OrderRole), "1000");
  EXPECT_EQ(text(3, QBrowserResultListViewModel::OrderRole), "042");
  EXPECT_EQ(text(1, Qt::DisplayRole), "Name b");
  EXPECT_EQ(text(1, QBrowserResultListViewModel::NameRole), "Name b");
  EXPECT_EQ(text(1, 261), "?");
  EXPECT_EQ(list.roleNames().value(Qt::DisplayRole), "name");
  EXPECT_EQ(list.roleNames().value(QBrowserResultListViewModel::NameRole), "name");

  const QVariantList colours = list.data(list.index(1), QBrowserResultListViewModel::UserSpacesRole).toList();
  ASSERT_EQ(colours.size(), 2) << "the unknown space 99 is left out";
  EXPECT_EQ(colours[0].value<QColor>(), QColor("#ff00ff")) << "in user-space list order";
  EXPECT_EQ(colours[1].value<QColor>(), QColor("#0000ff"));
  EXPECT_EQ(list.data(list.index(2), QBrowserResultListViewModel::UserSpacesRole).toList().size(), 1);

  // Out of range and foreign indices.
  QStringListModel other({"x", "y", "z", "w", "v"});
  EXPECT_FALSE(list.data(list.index(4), Qt::DisplayRole).isValid());
  EXPECT_FALSE(list.data(QModelIndex(), Qt::DisplayRole).isValid());
  EXPECT_FALSE(list.data(other.index(4), Qt::DisplayRole).isValid());
  EXPECT_FALSE(list.identifierAt(other.index(0)).isValid());
  EXPECT_FALSE(list.identifierAt(QModelIndex()).isValid());
}

TEST_F(ResultList, ARefillKeepsTheScrollPositionTheViewLostDuringTheReset) {
  list.setResults(presets({"a", "b"}), BrowserUpdateReason::Initial);
  list.setScrollPosition(250);
  // The view scrolls to the top while the model resets.
  QObject::connect(&list, &QAbstractItemModel::modelReset, [this] { list.setScrollPosition(0); });
  QSignalSpy scroll(&list, &QBrowserResultListViewModel::scrollPositionChanged);
  QSignalSpy current(&list, &QBrowserResultListViewModel::currentItemPositionChanged);

  list.setResults(presets({"a", "b", "c"}), BrowserUpdateReason::Refresh);
  EXPECT_EQ(list.scrollPosition(), 250);
  EXPECT_EQ(state.scrollPosition, 250);
  EXPECT_EQ(scroll.count(), 1);
  EXPECT_EQ(current.count(), 0);

  list.setResults(presets({"a"}), BrowserUpdateReason::UserChange);
  EXPECT_EQ(scroll.count(), 1);
  EXPECT_EQ(current.count(), 1);
  list.setResults(presets({"a"}), static_cast<BrowserUpdateReason>(9));
  EXPECT_EQ(scroll.count() + current.count(), 2) << "neither for an unknown reason";
}

TEST_F(ResultList, ARestoredSelectionIsNoUserEditAndKeepsVanishedIdentifiers) {
  list.setResults(presets({"a", "b", "c", "d"}), BrowserUpdateReason::Initial);
  select({"b", "d"});
  list.selectionModel()->setCurrentIndex(list.index(3), QItemSelectionModel::NoUpdate);
  EXPECT_EQ(strings(state.selectedResults), (QStringList{"b", "d"}));
  EXPECT_EQ(state.currentResult, QVariant("d"));

  QSignalSpy edited(list.selectionModel(), &QBrowserSelectionModel::selectionEdited);
  list.setResults(presets({"d", "c", "a"}), BrowserUpdateReason::Refresh);
  EXPECT_EQ(edited.count(), 0);
  EXPECT_EQ(strings(state.selectedResults), (QStringList{"b", "d"})) << "b stays in the state";
  ASSERT_EQ(list.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(list.selectionModel()->selectedRows()[0].row(), 0);
  EXPECT_EQ(list.selectionModel()->currentIndex().row(), 0);
  EXPECT_EQ(state.currentResult, QVariant("d"));
}

TEST_F(ResultList, CurrentAndNextResults) {
  list.setResults(presets({"a", "b", "c"}), BrowserUpdateReason::Initial);
  QSignalSpy current(&list, &QBrowserResultListViewModel::currentItemPositionChanged);
  QSignalSpy edited(list.selectionModel(), &QBrowserSelectionModel::selectionEdited);

  list.setCurrentResult(QString("b"));
  EXPECT_EQ(list.selectionModel()->currentIndex().row(), 1);
  EXPECT_EQ(current.count(), 1);
  EXPECT_EQ(edited.count(), 1);
  list.setCurrentResult(QString("b"));
  EXPECT_EQ(current.count(), 1) << "already current";
  list.setCurrentResult(QString("gone"));
  EXPECT_EQ(strings(state.selectedResults), QStringList{"gone"});
  EXPECT_EQ(list.selectionModel()->currentIndex().row(), 1);

  list.selectNextResult(0);
  EXPECT_EQ(list.selectionModel()->currentIndex().row(), 2);
  list.selectNextResult(0);
  EXPECT_EQ(list.selectionModel()->currentIndex().row(), 2) << "past the last row without a fallback";
  list.selectNextResult(1);
  EXPECT_EQ(list.selectionModel()->currentIndex().row(), 0);
  list.selectionModel()->clearSelection();
  list.selectNextResult(2);
  EXPECT_EQ(list.selectionModel()->currentIndex().row(), 2);
  EXPECT_EQ(strings(state.selectedResults), QStringList{"c"});

  QBrowserResultListViewModel empty(&state);
  empty.selectNextResult(1);
  empty.selectNextResult(2);
  EXPECT_FALSE(empty.selectionModel()->currentIndex().isValid());
}

TEST_F(ResultList, DroppingReordersTheUserSpace) {
  list.setResults(presets({"A", "B", "C", "D", "E"}), BrowserUpdateReason::Initial);
  const QueryResultIdentifiers order{QString("A"), QString("B"), QString("C"), QString("D"), QString("E")};
  select({"B", "D"});
  QSignalSpy reorder(&list, &QBrowserResultListViewModel::reorderPresets);
  ASSERT_TRUE(reorder.isValid());

  struct Case {
    QModelIndex drop;
    QueryResultIdentifiers order;
    QStringList expected;
  };
  const std::vector<Case> cases{
      {list.index(2), order, {"A", "B", "D", "C", "E"}},
      {QModelIndex(), order, {"A", "C", "E", "B", "D"}},
      {list.index(0), order, {"B", "D", "A", "C", "E"}},
      // The last row (E) is not in the order: appended at the end.
      {QModelIndex(), {QString("D"), QString("A"), QString("B")}, {"A", "D", "B"}},
      // An anchor outside the order sends the moved presets to the end.
      {list.index(4), {QString("B"), QString("A"), QString("D"), QString("C")}, {"A", "C", "B", "D"}},
  };
  for (const Case& c : cases) {
    reorder.clear();
    list.moveSelectedResults(QVariant(2), c.drop, c.order);
    ASSERT_EQ(reorder.count(), 1);
    EXPECT_EQ(strings(reorder.at(0).at(0).value<QueryResultIdentifiers>()), c.expected);
    EXPECT_EQ(reorder.at(0).at(1), QVariant(2));
  }
}

TEST_F(ResultList, TheContextMenuTicksTheSharedUserSpaces) {
  list.setUserSpaces(spaces());
  list.contextMenuViewModel()->userSpacesViewModel()->setUserSpaces(spaces(), {});
  list.contextMenuViewModel()->setOtherItems(
      {QBrowserContextMenuItem("Delete Preset", nullptr,
                               [](const std::vector<QueryResult>& selected) {
                                 return std::any_of(selected.begin(), selected.end(),
                                                    [](const QueryResult& r) { return r.userSaved; });
                               }),
       QBrowserContextMenuItem("Show in Explorer", nullptr,
                               [](const std::vector<QueryResult>& selected) { return !selected.empty(); }),
       QBrowserContextMenuItem("Plain", nullptr, nullptr)});
  list.setResults({preset("a", {}, {1, 2}), preset("b", {}, {2, 3}, true), preset("c", {}, {3})},
                  BrowserUpdateReason::Initial);
  QItemSelectionModel* ticks = list.contextMenuViewModel()->userSpacesViewModel()->selectionModel();
  const auto ticked = [ticks] {
    std::vector<int> rows;
    for (const QModelIndex& i : ticks->selectedRows()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  const auto enabled = [this] {
    std::vector<bool> flags;
    for (const QVariant& v : list.contextMenuViewModel()->otherItems())
      flags.push_back(v.value<QBrowserContextMenuItem>().enabled());
    return flags;
  };

  select({"a", "b"});
  EXPECT_EQ(ticked(), std::vector<int>{1}) << "only space 2 is common";
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
  select({"a"});
  EXPECT_EQ(ticked(), (std::vector<int>{0, 1}));
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true}));
  select({"a", "c"});
  EXPECT_TRUE(ticked().empty());
  select({"a"});
  list.selectionModel()->clearSelection();
  EXPECT_EQ(ticked(), (std::vector<int>{0, 1})) << "nothing selected keeps the menu as it was";
  EXPECT_EQ(enabled(), (std::vector<bool>{false, true, true}));

  // Ticking a space is reported for the selected presets.
  select({"a", "c"});
  QSignalSpy changed(&list, &QBrowserResultListViewModel::userSpacesChanged);
  ASSERT_TRUE(changed.isValid());
  ticks->select(ticks->model()->index(2, 0), QItemSelectionModel::Select);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(strings(changed.at(0).at(0).value<QueryResultIdentifiers>()), (QStringList{"a", "c"}));
  EXPECT_EQ(changed.at(0).at(1).value<UserSpaceIdentifiers>(), UserSpaceIdentifiers{3});
  EXPECT_TRUE(changed.at(0).at(2).value<UserSpaceIdentifiers>().empty());
}

TEST(ContextMenuItem, TriggersItsActionWhateverItsFlag) {
  int calls = 0;
  QBrowserContextMenuItem item(
      "Delete Preset", [&calls] { ++calls; }, [](const auto&) { return false; });
  item.updateEnabled({});
  EXPECT_FALSE(item.enabled());
  item.triggerAction();
  EXPECT_EQ(calls, 1);
  QBrowserContextMenuItem none("Nothing", nullptr, nullptr);
  none.triggerAction();
  EXPECT_TRUE(none.enabled());
}

TEST(SortOptions, CustomIsOfferedForOneUserSpaceAndTheEarlierOrderReturns) {
  int32_t sortType = 1;
  QBrowserResultsSortOptionsViewModel options(&sortType);
  QAbstractItemModelTester tester(&options, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy sortChanged(&options, &QBrowserResultsSortOptionsViewModel::sortTypeChanged);
  QSignalSpy visibleChanged(&options, &QBrowserResultsSortOptionsViewModel::orderVisibleChanged);
  EXPECT_EQ(options.rowCount(), 3);
  EXPECT_EQ(options.sortIndex(), 1);
  EXPECT_EQ(options.roleNames(), (QHash<int, QByteArray>{{Qt::DisplayRole, "name"}}));

  options.singleUserSpaceSelected(true);
  ASSERT_EQ(options.rowCount(), 4);
  EXPECT_EQ(options.data(options.index(3), Qt::DisplayRole).toString(), "Custom");
  EXPECT_EQ(sortChanged.count(), 0);
  options.sortIndexChanged(2);
  options.sortIndexChanged(3);
  EXPECT_EQ(sortType, 3);
  EXPECT_TRUE(options.orderVisible());
  EXPECT_EQ(sortChanged.count(), 2);
  EXPECT_EQ(visibleChanged.count(), 2);
  options.sortIndexChanged(42);
  EXPECT_EQ(sortType, 3) << "a row outside the options is ignored";

  options.singleUserSpaceSelected(false);
  EXPECT_EQ(options.rowCount(), 3);
  EXPECT_EQ(sortType, 2) << "the order chosen before Custom";
  EXPECT_FALSE(options.orderVisible());
  EXPECT_EQ(sortChanged.count(), 3);

  options.singleUserSpaceSelected(false);
  EXPECT_EQ(sortChanged.count(), 3);
  sortType = 3;
  EXPECT_EQ(options.sortIndex(), 0) << "a sort type that is not offered";
}

}  // namespace
