// The tag browser module: the tag summary over several tag selections
// (order of its rows, how it follows selections, row removals and
// insertions, resets and data changes of its sources, and `deselect`), and
// the module loaded from the resources as the editor imports it, its
// documents and a closed accordion's row of pills, without a warning.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include <QItemSelectionModel>
#include <QQmlListReference>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "qml_fixture.h"
#include "shape_test_support.h"
#include "ui/libs/trovabrowser/tag_summary_proxy_list_model.h"

namespace {

using trovabrowser::TagSummaryProxyListModel;

constexpr int kTagRole = Qt::UserRole + 7;

// A tag list of `count` rows whose names ("<prefix>0", "<prefix>1", ...)
// live in the role "tagName", with a selection model over it.
struct TagSource {
  explicit TagSource(const QString& prefix, int count = 8) : prefix(prefix) {
    model.setItemRoleNames({{Qt::DisplayRole, "display"}, {kTagRole, "tagName"}});
    for (int row = 0; row < count; ++row) {
      auto* item = new QStandardItem(QStringLiteral("display %1").arg(row));
      item->setData(prefix + QString::number(row), kTagRole);
      model.appendRow(item);
    }
  }
  void select(int row) { selection.select(model.index(row, 0), QItemSelectionModel::Select); }

  QString prefix;
  QStandardItemModel model;
  QItemSelectionModel selection{&model};
};

// The summary's rows as (name, source row) pairs.
std::vector<std::pair<QString, int>> rowsOf(const TagSummaryProxyListModel& summary) {
  std::vector<std::pair<QString, int>> rows;
  for (int row = 0; row < summary.rowCount(); ++row)
    rows.emplace_back(summary.data(summary.index(row), TagSummaryProxyListModel::kNameRole).toString(),
                      summary.entries()[size_t(row)].row);
  return rows;
}

using Rows = std::vector<std::pair<QString, int>>;

// Every change signal of a list model, counted.
struct ChangeSpies {
  explicit ChangeSpies(QAbstractItemModel* model)
      : registered(registerLayoutTypes()),
        inserted(model, &QAbstractItemModel::rowsInserted),
        removed(model, &QAbstractItemModel::rowsRemoved),
        changed(model, &QAbstractItemModel::dataChanged),
        reset(model, &QAbstractItemModel::modelReset),
        layout(model, &QAbstractItemModel::layoutChanged) {}
  int total() const { return inserted.count() + removed.count() + changed.count() + reset.count() + layout.count(); }

  static bool registerLayoutTypes() {
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    return true;
  }

  bool registered;
  QSignalSpy inserted;
  QSignalSpy removed;
  QSignalSpy changed;
  QSignalSpy reset;
  QSignalSpy layout;
};

class TagSummaryTest : public ::testing::Test {
 protected:
  TagSummaryTest() {
    summary.setTagNameRoleIdentifier("tagName");
    summary.appendModel(&a.selection);
    summary.appendModel(&b.selection);
  }

  TagSource a{QStringLiteral("a")};
  TagSource b{QStringLiteral("b")};
  TagSummaryProxyListModel summary;
};

TEST_F(TagSummaryTest, RowsFollowTheSourcesOrderThenTheTagsRows) {
  a.select(5);
  a.select(2);
  EXPECT_EQ(rowsOf(summary), (Rows{{"a2", 2}, {"a5", 5}}));
  // A tag of the second source, then one of the first: the first's come
  // first whatever the order of the clicks.
  b.select(4);
  a.select(7);
  b.select(1);
  EXPECT_EQ(rowsOf(summary), (Rows{{"a2", 2}, {"a5", 5}, {"a7", 7}, {"b1", 1}, {"b4", 4}}));

  ChangeSpies spies(&summary);
  a.selection.select(a.model.index(5, 0), QItemSelectionModel::Deselect);
  EXPECT_EQ(rowsOf(summary), (Rows{{"a2", 2}, {"a7", 7}, {"b1", 1}, {"b4", 4}}));
  ASSERT_EQ(spies.removed.count(), 1);
  EXPECT_EQ(spies.removed[0][1].toInt(), 1);
  EXPECT_EQ(spies.removed[0][2].toInt(), 1);

  EXPECT_EQ(summary.data(summary.index(0), Qt::DisplayRole).toString(), "a2");
  EXPECT_FALSE(summary.data(summary.index(0), Qt::ToolTipRole).isValid());
  EXPECT_FALSE(summary.data(summary.index(4), Qt::DisplayRole).isValid());
  EXPECT_EQ(summary.roleNames(), (QHash<int, QByteArray>{{256, "name"}}));
}

TEST_F(TagSummaryTest, RemovedAndInsertedSourceRowsMoveTheEntries) {
  a.select(3);
  a.select(6);
  b.select(3);
  ChangeSpies spies(&summary);
  a.model.removeRows(3, 2);
  EXPECT_EQ(rowsOf(summary), (Rows{{"a6", 4}, {"b3", 3}}));
  EXPECT_EQ(spies.removed.count(), 1);
  EXPECT_EQ(spies.inserted.count(), 0);

  // One row (first equal to last) whose tag is selected.
  a.model.removeRows(4, 1);
  EXPECT_EQ(rowsOf(summary), (Rows{{"b3", 3}}));

  // Two rows above a selected tag: the entry moves along, silently.
  ChangeSpies quiet(&summary);
  b.model.insertRows(1, 2);
  EXPECT_EQ(rowsOf(summary), (Rows{{"b3", 5}}));
  EXPECT_EQ(quiet.total(), 0);
  // Rows below it change nothing.
  b.model.insertRows(7, 1);
  EXPECT_EQ(rowsOf(summary), (Rows{{"b3", 5}}));
  // The moved entry still deselects its own tag.
  summary.deselect(0);
  EXPECT_FALSE(b.selection.isRowSelected(5, QModelIndex()));
  EXPECT_EQ(summary.rowCount(), 0);
}

TEST_F(TagSummaryTest, DeselectTakesOnlyRowsInsideTheSummary) {
  a.select(1);
  b.select(2);
  ChangeSpies spies(&summary);
  for (int index : {-1, 2, 100}) summary.deselect(index);
  EXPECT_EQ(spies.total(), 0);
  EXPECT_EQ(a.selection.selectedRows().size(), 1);
  EXPECT_EQ(b.selection.selectedRows().size(), 1);

  summary.deselect(1);
  EXPECT_TRUE(b.selection.selectedRows().isEmpty());
  EXPECT_TRUE(a.selection.isRowSelected(1, QModelIndex()));
  EXPECT_EQ(rowsOf(summary), (Rows{{"a1", 1}}));
}

TEST_F(TagSummaryTest, ASourcesResetRemovesItsEntriesInOneRemoval) {
  a.select(0);
  a.select(4);
  a.select(6);
  b.select(2);
  ChangeSpies spies(&summary);
  a.model.clear();
  ASSERT_EQ(spies.removed.count(), 1);
  EXPECT_EQ(spies.removed[0][1].toInt(), 0);
  EXPECT_EQ(spies.removed[0][2].toInt(), 2);
  EXPECT_EQ(spies.reset.count(), 0);
  EXPECT_EQ(rowsOf(summary), (Rows{{"b2", 2}}));

  // Another item model for a selection: its entries go, its selection of
  // the new model is not added.
  TagSource other(QStringLiteral("o"));
  b.selection.setModel(&other.model);
  EXPECT_EQ(summary.rowCount(), 0);
  b.selection.select(other.model.index(3, 0), QItemSelectionModel::Select);
  EXPECT_EQ(rowsOf(summary), (Rows{{"o3", 3}}));
  // The old model no longer reaches the summary.
  ChangeSpies after(&summary);
  b.model.removeRows(0, 4);
  EXPECT_EQ(after.total(), 0);
  EXPECT_EQ(rowsOf(summary), (Rows{{"o3", 3}}));

  // Clearing the sources: one reset, nothing left.
  summary.clearModels();
  EXPECT_EQ(spies.reset.count(), 1);
  EXPECT_EQ(summary.rowCount(), 0);
  EXPECT_EQ(summary.modelCount(), 0);
  a.select(1);
  EXPECT_EQ(summary.rowCount(), 0);
}

TEST_F(TagSummaryTest, OnlyChangesOfTheTagNameRoleRenameEntries) {
  a.select(1);
  a.select(3);
  b.select(0);
  ChangeSpies spies(&summary);
  // Empty role list, another role: nothing.
  a.model.item(1)->setData(QStringLiteral("ignored"), Qt::DisplayRole);
  a.model.dataChanged(a.model.index(0, 0), a.model.index(7, 0), {});
  EXPECT_EQ(spies.changed.count(), 0);
  EXPECT_EQ(rowsOf(summary), (Rows{{"a1", 1}, {"a3", 3}, {"b0", 0}}));

  a.model.item(1)->setData(QStringLiteral("Crunch"), kTagRole);
  a.model.item(3)->setData(QStringLiteral("Clean"), kTagRole);
  a.model.dataChanged(a.model.index(0, 0), a.model.index(5, 0), {kTagRole});
  EXPECT_EQ(rowsOf(summary), (Rows{{"Crunch", 1}, {"Clean", 3}, {"b0", 0}}));
  ASSERT_GE(spies.changed.count(), 1);
  const QList<QVariant> last = spies.changed.takeLast();
  EXPECT_EQ(last[0].toModelIndex().row(), 0);
  EXPECT_EQ(last[1].toModelIndex().row(), 1);
  EXPECT_EQ(last[2].value<QVector<int>>(), QVector<int>({256}));
}

TEST(TagSummary, TheTagNameRoleIsResolvedOnceWhenItsNameIsKnown) {
  TagSource a(QStringLiteral("a"));
  TagSource b(QStringLiteral("b"));
  a.select(4);
  a.select(1);
  b.select(2);
  TagSummaryProxyListModel summary;
  summary.appendModel(&a.selection);
  summary.appendModel(&b.selection);
  EXPECT_EQ(summary.rowCount(), 0) << "no role yet";
  EXPECT_FALSE(summary.tagNameRole());
  a.select(6);
  EXPECT_EQ(summary.rowCount(), 0);

  QSignalSpy inserted(&summary, &QAbstractItemModel::rowsInserted);
  summary.setTagNameRoleIdentifier("tagName");
  EXPECT_EQ(summary.tagNameRole(), kTagRole);
  // Each source's rows as its selection lists them.
  Rows expected;
  for (const QModelIndex& index : a.selection.selectedRows())
    expected.emplace_back("a" + QString::number(index.row()), index.row());
  expected.emplace_back("b2", 2);
  EXPECT_EQ(rowsOf(summary), expected);
  EXPECT_EQ(inserted.count(), 2);

  // Later identifiers change nothing.
  summary.setTagNameRoleIdentifier("display");
  EXPECT_EQ(summary.tagNameRole(), kTagRole);

  // A name no role carries: the display role.
  TagSummaryProxyListModel fallback;
  fallback.setTagNameRoleIdentifier("noSuchRole");
  fallback.appendModel(&b.selection);
  EXPECT_EQ(fallback.tagNameRole(), int(Qt::DisplayRole));
  EXPECT_EQ(rowsOf(fallback), (Rows{{"display 2", 2}}));
}

TEST(TagSummary, BadSourcesAreIgnoredAndADestroyedOneTakesItsEntries) {
  shape_test::MessageLog log;
  auto a = std::make_unique<TagSource>(QStringLiteral("a"));
  TagSource b(QStringLiteral("b"));
  a->select(1);
  a->select(2);
  b.select(3);
  TagSummaryProxyListModel summary;
  summary.setTagNameRoleIdentifier("tagName");
  summary.appendModel(nullptr);
  summary.appendModel(&a->selection);
  summary.appendModel(&a->selection);
  summary.appendModel(&b.selection);
  EXPECT_EQ(log.messages(QtWarningMsg).size(), 2);
  EXPECT_EQ(summary.modelCount(), 2);
  EXPECT_EQ(summary.rowCount(), 3);

  QSignalSpy removed(&summary, &QAbstractItemModel::rowsRemoved);
  a.reset();
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(rowsOf(summary), (Rows{{"b3", 3}}));
  ampora_test::processEvents();
  EXPECT_EQ(summary.modelCount(), 1);
  EXPECT_EQ(summary.modelAt(0), &b.selection);
  EXPECT_EQ(summary.modelAt(1), nullptr);
  summary.deselect(0);
  EXPECT_EQ(summary.rowCount(), 0);
}

class TrovaBrowserModuleTest : public ampora_test::QmlEngineFixture {};

TEST_F(TrovaBrowserModuleTest, LoadsFromTheResourcesWithoutAWarning) {
  shape_test::MessageLog log;
  auto root = create<QQuickItem>(
      "import QtQuick 2.12\n"
      "import QtQml.Models 2.12\n"
      "import com.velorine.TrovaBrowser 1.0\n"
      "Item {\n"
      "  width: 400; height: 300\n"
      "  property alias summary: summary\n"
      "  property alias pills: pills\n"
      "  ListModel { id: amps; ListElement { tag: 'Clean' } ListElement { tag: 'Crunch' }\n"
      "                       ListElement { tag: '<b>Lead</b>' } }\n"
      "  ListModel { id: genres; ListElement { tag: 'Blues' } ListElement { tag: 'Metal' } }\n"
      "  ItemSelectionModel { id: ampSelection; model: amps }\n"
      "  ItemSelectionModel { id: genreSelection; model: genres }\n"
      "  TagSummaryProxyListModel {\n"
      "    id: summary\n"
      "    tagNameRoleIdentifier: 'tag'\n"
      "    models: [genreSelection, ampSelection]\n"
      "  }\n"
      "  function selectTags() {\n"
      "    ampSelection.select(amps.index(2, 0), ItemSelectionModel.Select)\n"
      "    genreSelection.select(genres.index(1, 0), ItemSelectionModel.Select)\n"
      "  }\n"
      "  Row {\n"
      "    id: pills\n"
      "    spacing: 4\n"
      "    Repeater {\n"
      "      model: summary\n"
      "      TrovaBrowserTagPill { text: model.name; onClicked: summary.deselect(index) }\n"
      "    }\n"
      "  }\n"
      "  TrovaBrowserSortComboBox { y: 40; width: 160; textRole: 'name';\n"
      "                             model: [{ name: 'Name' }, { name: 'Custom order' }] }\n"
      "  TrovaBrowserContextMenu {\n"
      "    TrovaBrowserUserSpaceMenuItem { text: 'Gig'; color: '#FB477E'; active: true }\n"
      "  }\n"
      "  Loader { source: 'qrc:/imports/com/velorine/TrovaBrowser/TrovaBrowserSortComboBoxItem.qml' }\n"
      "}\n");
  ASSERT_NE(root, nullptr);
  auto* summary = qobject_cast<TagSummaryProxyListModel*>(root->property("summary").value<QObject*>());
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->modelCount(), 2);
  QMetaObject::invokeMethod(root.get(), "selectTags");
  EXPECT_EQ(rowsOf(*summary), (Rows{{"Metal", 1}, {"<b>Lead</b>", 2}}));

  // The pills show the names as plain text; a click on one deselects its tag.
  QQuickWindow window;
  window.resize(400, 300);
  root->setParentItem(window.contentItem());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* pills = root->property("pills").value<QQuickItem*>();
  ASSERT_NE(pills, nullptr);
  ampora_test::processEvents();
  const QList<QQuickItem*> children = pills->childItems();
  ASSERT_GE(children.size(), 2);
  QQuickItem* lead = children[1];
  EXPECT_EQ(lead->property("text").toString(), "<b>Lead</b>");
  auto* text = lead->findChild<QQuickItem*>(QStringLiteral("TagPillText"));
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->implicitWidth(), 0);
  const QPointF centre = lead->mapToScene(QPointF(lead->width() / 2, lead->height() / 2));
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
  ampora_test::processEvents();
  EXPECT_EQ(rowsOf(*summary), (Rows{{"Metal", 1}}));

  root.reset();
  ampora_test::processEvents();
  EXPECT_EQ(log.messages(QtWarningMsg), QStringList());
  EXPECT_EQ(log.messages(QtCriticalMsg), QStringList());
}

}  // namespace

int main(int argc, char** argv) { return ampora_test::runLibraryQmlTests(argc, argv); }
