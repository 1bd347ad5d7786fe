// The filter stack, its accordions and their tag clouds.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

#include "ui/browser/filter_stack_view_model.h"

namespace {

using namespace vl::ampora::qt;
using browser_state::SelectionState;

const std::vector<Tag::Identifier> kFilterOrder{QString("Input Sources"), QString("FX Types"), QString("Characters"),
                                                QString("Amplifiers"),    QString("Genres"),   QString("Artists")};

// Categories under their names; genres with sub-genres, where two genres
// share a sub-genre name.
TagTree tree() {
  TagTree t;
  t.setTopLevel({{QString("Artists"), "Artists"},
                 {QString("Moods"), "Moods"},
                 {QString("Amplifiers"), "Amplifiers"},
                 {QString("Decades"), "Decades"},
                 {QString("Genres"), "Genres"}});
  t.setChildren(QString("Genres"), {{10, "Rock"}, {11, "Blues"}, {12, "Jazz"}});
  t.setChildren(10, {{20, "Modern"}, {21, "Classic"}});
  t.setChildren(11, {{22, "Delta"}, {23, "Modern"}});
  t.setChildren(12, {{24, "Bebop"}});
  t.setChildren(22, {{30, "Early"}});
  t.setChildren(QString("Moods"), {{40, "calm"}, {41, "Angry"}});
  return t;
}

std::vector<QString> names(const QBrowserTagCloudViewModel* cloud) {
  std::vector<QString> out;
  for (const auto& tag : cloud->cloudTags()) out.push_back(tag.name);
  return out;
}

struct FilterStack : ::testing::Test {
  browser_state::FilterStackUserState state;
  QBrowserFilterStackViewModel stack{&state};

  FilterStack() { stack.setFilterOrder(kFilterOrder); }
  QBrowserAccordionViewModel* genres() const { return stack.findAccordion("Genres"); }
  void click(QBrowserTagCloudViewModel* cloud, const std::vector<int>& rows) {
    QItemSelection selection;
    for (int row : rows) selection.select(cloud->tags()->index(row, 0), cloud->tags()->index(row, 0));
    cloud->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  }
};

TEST_F(FilterStack, AccordionsFollowTheFilterOrderThenTheirNames) {
  QSignalSpy rebuilt(&stack, &QBrowserFilterStackViewModel::accordionsChanged);
  stack.setTagTree(tree());
  ASSERT_EQ(rebuilt.count(), 1);
  QAbstractItemModelTester tester(stack.accordions(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  std::vector<QString> order;
  for (const auto* a : stack.accordionList()) order.push_back(a->name());
  EXPECT_EQ(order, (std::vector<QString>{"Amplifiers", "Genres", "Artists", "Decades", "Moods"}));
  EXPECT_EQ(stack.accordions()->data(stack.accordions()->index(1, 0), Qt::DisplayRole).value<QObject*>(), genres());

  // Listed in the order, then by UTF-16 code units (upper case first).
  const auto sorted = QBrowserFilterStackViewModel::sortedTopLevel({{QString("Artists"), "Artists"},
                                                                    {QString("Moods"), "Moods"},
                                                                    {QString("Amplifiers"), "Amplifiers"},
                                                                    {QString("Decades"), "Decades"},
                                                                    {QString("x"), "beta"},
                                                                    {QString("y"), "Beta"},
                                                                    {QString("z"), "Bet"}},
                                                                   {});
  std::vector<QString> sortedNames;
  for (const Tag& t : sorted) sortedNames.push_back(t.name);
  EXPECT_EQ(sortedNames, (std::vector<QString>{"Amplifiers", "Artists", "Bet", "Beta", "Decades", "Moods", "beta"}));

  // An accordion without children has no cloud and an empty group.
  EXPECT_EQ(stack.findAccordion("Amplifiers")->tagClouds()->rowCount(), 0);
  EXPECT_EQ(stack.tagGroups(), std::vector<TagIdentifiers>(5));
  EXPECT_EQ(stack.findAccordion("Nothing"), nullptr);
}

TEST_F(FilterStack, TheSameTreeTwiceBuildsAndEmitsNothing) {
  stack.setTagTree(tree());
  auto* before = genres();
  click(before->clouds()[0], {0});
  QSignalSpy rebuilt(&stack, &QBrowserFilterStackViewModel::accordionsChanged);
  QSignalSpy filter(&stack, &QBrowserFilterStackViewModel::filterChanged);
  stack.setTagTree(tree());
  EXPECT_EQ(rebuilt.count() + filter.count(), 0);
  EXPECT_EQ(genres(), before);
  EXPECT_EQ(genres()->clouds()[0]->selectedTagNames(), std::vector<QString>{"Blues"});

  // A different tree rebuilds everything from the user state.
  TagTree changed = tree();
  changed.setChildren(12, {{24, "Bebop"}, {25, "Swing"}});
  stack.setTagTree(changed);
  EXPECT_EQ(rebuilt.count(), 1);
  EXPECT_EQ(genres()->clouds()[0]->selectedTagNames(), std::vector<QString>{"Blues"});

  // An empty tree: no accordions, no groups.
  stack.setTagTree(TagTree());
  EXPECT_EQ(stack.accordions()->rowCount(), 0);
  EXPECT_TRUE(stack.tagGroups().empty());
}

TEST_F(FilterStack, SelectingTagsCascadesAndSameNamedChildrenShareARow) {
  stack.setTagTree(tree());
  QBrowserAccordionViewModel* accordion = genres();
  QAbstractItemModelTester cloudsTester(accordion->tagClouds(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(accordion->clouds().size(), 1u) << "no saved selection: one cloud, nothing selected";
  QBrowserTagCloudViewModel* first = accordion->clouds()[0];
  QAbstractItemModelTester tagsTester(first->tags(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(names(first), (std::vector<QString>{"Blues", "Jazz", "Rock"}));
  EXPECT_FALSE(first->selectionModel()->hasSelection());

  QSignalSpy filter(&stack, &QBrowserFilterStackViewModel::filterChanged);
  QSignalSpy edited(accordion, &QBrowserAccordionViewModel::selectionEdited);
  click(first, {0, 2});  // Blues and Rock
  ASSERT_EQ(accordion->clouds().size(), 2u);
  QBrowserTagCloudViewModel* second = accordion->clouds()[1];
  EXPECT_EQ(names(second), (std::vector<QString>{"Classic", "Delta", "Modern"}));
  EXPECT_EQ(second->cloudTags()[2].identifiers, (TagIdentifiers{23, 20})) << "in the order met";
  EXPECT_EQ(filter.count(), 1);
  ASSERT_EQ(edited.count(), 1);
  EXPECT_EQ(edited.at(0).at(0).value<SelectionState>(), (SelectionState{{"Blues", "Rock"}}));
  EXPECT_EQ(state.tagCloudSelections.at(QString("Genres")), (SelectionState{{"Blues", "Rock"}}));
  EXPECT_EQ(stack.tagGroups()[1], (TagIdentifiers{11, 10}));

  QSignalSpy details(accordion, &QBrowserAccordionViewModel::selectionEditedDetails);
  click(second, {2});  // Modern
  ASSERT_EQ(details.count(), 1);
  EXPECT_EQ(details.at(0).at(0).value<TagIdentifiers>(), (TagIdentifiers{23, 20}));
  EXPECT_EQ(stack.tagGroups()[1], (TagIdentifiers{23, 20})) << "the deepest selected level alone";
  EXPECT_EQ(state.tagCloudSelections.at(QString("Genres")), (SelectionState{{"Blues", "Rock"}, {"Modern"}}));

  // Deselecting every tag of level 0 removes the clouds below and the group
  // falls back to nothing.
  click(first, {});
  EXPECT_EQ(accordion->clouds().size(), 1u);
  EXPECT_TRUE(stack.tagGroups()[1].empty());
  // The state keeps the lower level's names as they were at the edit.
  EXPECT_EQ(state.tagCloudSelections.at(QString("Genres")), (SelectionState{{}, {"Modern"}}));
  // The next edit is built from the clouds shown: the hidden names go.
  click(first, {2});
  ASSERT_EQ(accordion->clouds().size(), 2u);
  EXPECT_TRUE(accordion->clouds()[1]->selectedTagNames().empty());
  EXPECT_EQ(stack.tagGroups()[1], TagIdentifiers{10});
  EXPECT_EQ(state.tagCloudSelections.at(QString("Genres")), (SelectionState{{"Rock"}}));
}

TEST_F(FilterStack, SavedSelectionsAndOpenAccordionsAreRestoredSilently) {
  state.expandedAccordions = {QString("Moods"), QString("Vanished"), QString("Genres")};
  state.tagCloudSelections[QString("Genres")] = {{"Blues", "Gone"}, {"Delta"}, {"Early"}};
  state.tagCloudSelections[QString("Moods")] = {{"Gone"}};
  QSignalSpy filter(&stack, &QBrowserFilterStackViewModel::filterChanged);
  stack.setTagTree(tree());
  EXPECT_EQ(filter.count(), 0);

  QBrowserAccordionViewModel* accordion = genres();
  ASSERT_EQ(accordion->clouds().size(), 3u);
  EXPECT_EQ(accordion->clouds()[2]->selectedTagNames(), std::vector<QString>{"Early"});
  EXPECT_EQ(stack.tagGroups()[1], TagIdentifiers{30});
  // A saved name that is gone selects nothing, and nothing is built below.
  EXPECT_EQ(stack.findAccordion("Moods")->clouds().size(), 1u);
  EXPECT_FALSE(stack.findAccordion("Moods")->clouds()[0]->selectionModel()->hasSelection());
  EXPECT_EQ(state.tagCloudSelections.at(QString("Moods")), SelectionState{{"Gone"}});

  std::vector<int> open;
  for (const QModelIndex& i : stack.accordionListModel()->selectionModel()->selectedRows()) open.push_back(i.row());
  EXPECT_EQ(open, (std::vector<int>{4, 1})) << "Moods, then Genres";
  EXPECT_EQ(state.expandedAccordions.size(), 3u) << "the vanished one stays until the user opens or closes one";

  // Opening one writes the open rows back, without a filter change.
  auto* accordions = stack.accordionListModel();
  accordions->selectionModel()->select(accordions->index(0, 0), QItemSelectionModel::Select);
  EXPECT_EQ(state.expandedAccordions, (TagIdentifiers{QString("Moods"), QString("Genres"), QString("Amplifiers")}));
  EXPECT_EQ(filter.count(), 0);
}

TEST_F(FilterStack, TheAutomationLookupsSelectLikeAUser) {
  stack.setTagTree(tree());
  QSignalSpy filter(&stack, &QBrowserFilterStackViewModel::filterChanged);
  QBrowserAccordionViewModel* accordion = genres();
  EXPECT_FALSE(accordion->selectTag(1, "Delta", QItemSelectionModel::ClearAndSelect)) << "no second cloud yet";
  EXPECT_FALSE(accordion->selectTag(-1, "Rock", QItemSelectionModel::ClearAndSelect));
  EXPECT_FALSE(accordion->selectTag(0, "rock", QItemSelectionModel::ClearAndSelect));
  EXPECT_TRUE(accordion->selectTag(0, "Blues", QItemSelectionModel::ClearAndSelect));
  EXPECT_TRUE(accordion->selectTag(1, "Delta", QItemSelectionModel::Select));
  EXPECT_EQ(filter.count(), 2);
  EXPECT_EQ(stack.tagGroups()[1], TagIdentifiers{22});

  // Resetting the filters: clear the accordions, then every cloud; clouds
  // removed by an earlier clear are gone from the list.
  stack.accordionListModel()->selectionModel()->clear();
  for (auto* a : stack.accordionList())
    for (size_t level = 0; level < a->clouds().size(); ++level) a->clouds()[level]->selectionModel()->clear();
  EXPECT_TRUE(state.expandedAccordions.empty());
  EXPECT_EQ(stack.tagGroups(), std::vector<TagIdentifiers>(5));
}

TEST(TagCloud, SetTagsKeepsUnchangedRowsAndTheirSelection) {
  struct Case {
    std::vector<QString> from;
    std::vector<int> selected;
    std::vector<QString> to;
    std::vector<QString> stillSelected;
    int inserted;
    int removed;
  };
  const std::vector<Case> cases{
      {{"A", "B", "C"}, {0, 2}, {"A", "C"}, {"A", "C"}, 0, 1},
      {{"A", "C"}, {1}, {"A", "B", "C"}, {"C"}, 1, 0},
      {{"A", "B", "C"}, {2}, {"A", "C", "D"}, {}, 1, 1},
      {{"A", "B"}, {0}, {"X", "Y"}, {}, 1, 1},
      {{}, {}, {"A"}, {}, 1, 0},
      {{"A", "B"}, {1}, {}, {}, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<Tag> from;
    for (const QString& n : c.from) from.push_back({n, n});
    std::vector<Tag> to;
    for (const QString& n : c.to) to.push_back({"new " + n, n});
    QBrowserTagCloudViewModel cloud;
    QAbstractItemModelTester tester(cloud.tags(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    cloud.setTags(from);
    QItemSelection selection;
    for (int row : c.selected) selection.select(cloud.tags()->index(row, 0), cloud.tags()->index(row, 0));
    cloud.selectionModel()->select(selection, QItemSelectionModel::Select);

    QSignalSpy inserted(cloud.tags(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(cloud.tags(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy edited(&cloud, &QBrowserTagCloudViewModel::tagEdited);
    cloud.setTags(to);
    EXPECT_EQ(names(&cloud), c.to);
    EXPECT_EQ(cloud.selectedTagNames(), c.stillSelected) << c.from.size() << "->" << c.to.size();
    EXPECT_EQ(inserted.count(), c.inserted);
    EXPECT_EQ(removed.count(), c.removed);
    EXPECT_EQ(edited.count(), 0) << "rows removed leave the selection silently";
    // Kept rows keep their old identifiers.
    for (const auto& tag : cloud.cloudTags()) {
      if (std::find(c.stillSelected.begin(), c.stillSelected.end(), tag.name) != c.stillSelected.end()) {
        EXPECT_EQ(tag.identifiers, TagIdentifiers{tag.name});
      }
    }
  }
}

TEST(TagCloud, GroupsTagsByExactName) {
  const auto rows =
      QBrowserTagCloudViewModel::groupTagsByName({{1, "b"}, {2, "B"}, {3, "b"}, {4, "a"}, {5, "B "}, {6, QString()}});
  std::vector<QString> n;
  for (const auto& r : rows) n.push_back(r.name);
  EXPECT_EQ(n, (std::vector<QString>{"", "B", "B ", "a", "b"}));
  EXPECT_EQ(rows[4].identifiers, (TagIdentifiers{1, 3}));
  EXPECT_TRUE(QBrowserTagCloudViewModel::groupTagsByName({}).empty());
}

}  // namespace
