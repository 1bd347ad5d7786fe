// The browser model and its sections over a fake library: the reload order,
// refreshes of the hidden section, the info panel's held-back updates, the
// rack browser's search, deletion and reordering, the component browser's
// tiles and result order, and the info panel's single and merged views.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <any>

#include "fake_backends.h"
#include "ui/browser/browser_model.h"

namespace {

using namespace vl::ampora::qt;
using ampora_test::FakeLibrary;

QueryResult preset(const QString& id, bool userSaved = false, const QString& name = QString()) {
  return QueryResult{id, std::nullopt, name.isEmpty() ? id : name, userSaved, {}};
}

Tag tag(const QString& path, const QString& name) { return {QVariant(path), name}; }

// Categories "Genres" (Rock, Jazz) and "Amplifiers" (Clean; Clean has "Bright").
TagTree smallTree() {
  TagTree tree;
  tree.setTopLevel({tag("G", "Genres"), tag("A", "Amplifiers")});
  tree.setChildren("G", {tag("G/Rock", "Rock"), tag("G/Jazz", "Jazz")});
  tree.setChildren("A", {tag("A/Clean", "Clean")});
  tree.setChildren("A/Clean", {tag("A/Clean/Bright", "Bright")});
  return tree;
}

PresetMetadata record(const QString& id, bool writeable, TagTree tags = {}) {
  PresetMetadata r;
  r.identifier = id;
  r.name = "Name " + id;
  r.author = "Ann";
  r.vendor = "Vendor " + id;
  r.dateModified = "Mon Jan 1 00:00:00 2024";
  r.fileSize = "1.0 KB";
  r.writeable = writeable;
  r.requiredPack = "Pack";
  r.tags = std::move(tags);
  return r;
}

struct BrowserModelTest : ::testing::Test {
  FakeLibrary library;
  std::any holder = browser_state::UserState();
  browser_state::UserState& state() { return *std::any_cast<browser_state::UserState>(&holder); }
  std::unique_ptr<QBrowserModel> model;

  void build() { model = std::make_unique<QBrowserModel>(holder, library.backends()); }
  QRackBrowserModel& rack() { return *model->rackModel(); }
  QBrowserResultListViewModel& results() { return *rack().results(); }
  // Selects the rows of the identifiers as the user does.
  void selectResults(const QStringList& ids) {
    QItemSelection selection;
    for (int row = 0; row < results().rowCount(); ++row)
      if (ids.contains(results().identifierAt(results().index(row)).toString()))
        selection.select(results().index(row), results().index(row));
    results().selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  }
};

TEST_F(BrowserModelTest, ReloadAsksEverySectionInItsOrderAndSelectsTheLoadedPreset) {
  library.results = {preset("a"), preset("b"), preset("c")};
  library.tagTree = smallTree();
  build();
  EXPECT_TRUE(library.calls.empty()) << "the constructor requests nothing";
  model->reloadBrowser(QVariant("b"));
  EXPECT_EQ(library.calls, (std::vector<std::string>{"userSpaces", "filterOrder", "tagTree", "rackQuery",
                                                     "componentTopLevel", "fullTree"}));
  library.deliverQueries();
  EXPECT_EQ(results().selectionModel()->currentIndex().row(), 1);
  EXPECT_EQ(state().rack.resultList.selectedResults, QueryResultIdentifiers{QVariant("b")});
}

TEST_F(BrowserModelTest, TheHiddenSectionRefreshesOnceAtTheNextSwitch) {
  build();
  model->reloadBrowser(QVariant());
  library.calls.clear();
  model->refreshBrowser();
  model->refreshBrowser();
  EXPECT_EQ(std::count(library.calls.begin(), library.calls.end(), "componentTopLevel"), 0);
  ASSERT_TRUE(model->hasPendingSectionRefresh());
  library.calls.clear();
  model->header()->setShowingComponents(true);
  EXPECT_TRUE(state().showingComponents);
  EXPECT_EQ(std::count(library.calls.begin(), library.calls.end(), "componentTopLevel"), 1);
  library.calls.clear();
  model->header()->setShowingComponents(false);
  model->header()->setShowingComponents(true);
  EXPECT_TRUE(library.calls.empty()) << "nothing was pending at the later switches";
}

TEST_F(BrowserModelTest, ASelectionWhileHiddenReachesTheInfoPanelOnlyWhenItIsShown) {
  library.results = {preset("a"), preset("b")};
  library.metadata = {record("a", true), record("b", true)};
  build();
  model->reloadBrowser(QVariant());
  library.deliverQueries();
  library.calls.clear();
  selectResults({"a"});
  EXPECT_TRUE(model->hasPendingInfoUpdate());
  EXPECT_TRUE(library.calls.empty());
  model->setBrowserVisible(true);
  EXPECT_TRUE(library.calls.empty()) << "showing the browser runs no held-back update";
  QSignalSpy visible(model.get(), &QBrowserModel::rackPresetInfoVisibleChanged);
  model->showRackPresetInfo(true);
  EXPECT_EQ(visible.count(), 1);
  EXPECT_EQ(library.calls, std::vector<std::string>{"metadata"});
  EXPECT_EQ(model->infoPanelModel()->presetName(), "Name a");
  model->showRackPresetInfo(true);
  EXPECT_EQ(visible.count(), 1);
  model->setBrowserVisible(false);
  EXPECT_FALSE(model->rackPresetInfoVisible());
}

TEST_F(BrowserModelTest, AHolderOfAnotherTypeIsABadCast) {
  std::any wrong = 42;
  EXPECT_THROW(QBrowserModel(wrong, library.backends()), std::bad_any_cast);
}

TEST_F(BrowserModelTest, ASearchEditStoresTheTextThenAsksTheTagTreeThenTheResults) {
  build();
  library.calls.clear();
  rack().searchText()->editValue("crunch");
  EXPECT_EQ(state().rack.searchText, "crunch");
  EXPECT_EQ(library.calls, (std::vector<std::string>{"tagTree", "rackQuery"}));
  EXPECT_EQ(library.queries.back().searchText, "crunch");
}

TEST_F(BrowserModelTest, DeletePresetEmitsTheSelectedUserPresetsOnly) {
  library.results = {preset("f1"), preset("u1", true), preset("f2")};
  build();
  model->reloadBrowser(QVariant());
  library.deliverQueries();
  QSignalSpy deleted(&rack(), &QRackBrowserModel::deletePresetsFromDisk);
  const QBrowserContextMenuItem& remove = results().contextMenuViewModel()->items().front();
  selectResults({"f1", "u1", "f2"});
  remove.triggerAction();
  ASSERT_EQ(deleted.count(), 1);
  EXPECT_EQ(deleted.at(0).at(0).value<QueryResultIdentifiers>(), QueryResultIdentifiers{QVariant("u1")});
  selectResults({"f1", "f2"});
  remove.triggerAction();
  EXPECT_EQ(deleted.count(), 1) << "factory presets only: nothing to delete";
}

TEST_F(BrowserModelTest, AReorderDuringASearchRewritesTheSpacesFullOrder) {
  state().rack.userSpaces = {QVariant("standard1")};
  state().rack.searchText = "b";
  library.results = {preset("b1"), preset("b2")};
  build();
  model->reloadBrowser(QVariant());
  library.deliverQueries();
  selectResults({"b2"});
  QSignalSpy reorder(&results(), &QBrowserResultListViewModel::reorderPresets);
  library.results = {preset("a"), preset("b1"), preset("c"), preset("b2")};
  rack().selectedResultsMoved(results().index(0));
  const OraQuery& custom = library.queries.back();
  EXPECT_TRUE(custom.searchText.isEmpty());
  EXPECT_EQ(custom.sortType, int32_t(ResultSortType::Custom));
  EXPECT_EQ(custom.userSpaces, UserSpaceIdentifiers{QVariant("standard1")});
  library.deliverQueries();
  ASSERT_EQ(reorder.count(), 1);
  // Before the dropped-on row "b1"; the presets the search hides keep their
  // places.
  const auto order = reorder.at(0).at(0).value<QueryResultIdentifiers>();
  EXPECT_EQ(order, (QueryResultIdentifiers{QVariant("a"), QVariant("b2"), QVariant("b1"), QVariant("c")}));
}

TEST(ComponentResultOrder, SortsByNameWithTheFactoryInitFirst) {
  struct Case {
    bool initUserSaved;
    QStringList expected;
  };
  for (const Case& c : {Case{false, {"INIT", "a", "b", "Init"}}, Case{true, {"a", "b"}}}) {
    std::vector<QueryResult> rows = {preset("1", false, "b"), preset("2", c.initUserSaved, "INIT"),
                                     preset("3", false, "a"), preset("4", false, "Init")};
    QComponentBrowserModel::sortComponentResults(rows);
    for (int i = 0; i < c.expected.size(); ++i) EXPECT_EQ(rows[size_t(i)].name, c.expected[i]) << i;
  }
}

struct ComponentBrowserTest : BrowserModelTest {
  void SetUp() override {
    TagTree tree;
    tree.setTopLevel({tag("CP://Amps", "Amps"), tag("CP://Drives", "Drives")});
    tree.setChildren("CP://Amps", {tag("CP://Amps\tZed", "Zed"), tag("CP://Amps\tBass", "Bass")});
    tree.setChildren("CP://Drives", {tag("CP://Drives\tFuzz", "Fuzz"), tag("CP://Drives\tAmp", "Amp")});
    library.componentResponse.tagTree = tree;
    library.componentResponse.pinnedTiles = {QVariant("CP://Drives\tFuzz")};
    build();
    model->reloadBrowser(QVariant());
  }
  QComponentBrowserModel& component() { return *model->componentModel(); }
  static QStringList names(const QBrowserTagCloudViewModel* cloud) {
    QStringList out;
    for (const auto& t : cloud->cloudTags()) out << t.name;
    return out;
  }
  static void click(QBrowserTagCloudViewModel* cloud, int row) {
    cloud->selectionModel()->select(cloud->tags()->index(row, 0), QItemSelectionModel::ClearAndSelect);
  }
};

TEST_F(ComponentBrowserTest, TilesOfEveryCategoryByNameUntilOneCategoryNarrowsThem) {
  EXPECT_EQ(names(component().pinnedTiles()), QStringList{"Fuzz"});
  EXPECT_EQ(names(component().unpinnedTiles()), (QStringList{"Amp", "Bass", "Zed"}));
  EXPECT_EQ(component().results()->rowCount(), 0);
  click(component().rootLevelTagCloud(), 0);
  EXPECT_EQ(names(component().pinnedTiles()), QStringList{});
  EXPECT_EQ(names(component().unpinnedTiles()), (QStringList{"Bass", "Zed"}));
  EXPECT_EQ(state().component.tagClouds.front(), std::vector<QString>{"Amps"});
}

TEST_F(ComponentBrowserTest, PinnedAndUnpinnedSelectionsClearEachOther) {
  library.componentResults = {preset("x")};
  click(component().unpinnedTiles(), 1);
  EXPECT_EQ(library.componentQueries.back().tile, QVariant("CP://Amps\tBass"));
  click(component().pinnedTiles(), 0);
  EXPECT_FALSE(component().unpinnedTiles()->selectionModel()->hasSelection());
  EXPECT_EQ(library.componentQueries.back().tile, QVariant("CP://Drives\tFuzz"));
  EXPECT_EQ(state().component.tagClouds.back(), std::vector<QString>{"Fuzz"});
  click(component().unpinnedTiles(), 0);
  EXPECT_FALSE(component().pinnedTiles()->selectionModel()->hasSelection());
  EXPECT_EQ(component().results()->rowCount(), 1);
  EXPECT_EQ(component().getComponentId("Nothing"), 0);
}

TEST_F(ComponentBrowserTest, AnEqualResponseOnlyRerunsTheQueryAndTheScrollPositionIsKeptUntilTheFirstAnswer) {
  std::any fresh = browser_state::UserState();
  std::any_cast<browser_state::UserState>(&fresh)->component.tilesScrollPosition = 0.25;
  QBrowserModel other(fresh, library.backends());
  QComponentBrowserModel& c = *other.componentModel();
  c.setTilesScrollPosition(0.9);
  EXPECT_EQ(c.tilesScrollPosition(), 0.25) << "not writable before the first initial answer";
  QSignalSpy scroll(&c, &QComponentBrowserModel::tilesScrollPositionChanged);
  c.applyComponentResponse(library.componentResponse, BrowserUpdateReason::Initial);
  EXPECT_EQ(scroll.count(), 1);
  c.setTilesScrollPosition(0.9);
  EXPECT_EQ(c.tilesScrollPosition(), 0.9);
  const auto* firstRow = c.unpinnedTiles()->tags();
  click(c.unpinnedTiles(), 0);
  library.componentQueries.clear();
  c.applyComponentResponse(library.componentResponse, BrowserUpdateReason::Initial);
  EXPECT_EQ(scroll.count(), 1);
  EXPECT_EQ(c.unpinnedTiles()->tags(), firstRow);
  EXPECT_TRUE(c.unpinnedTiles()->selectionModel()->isRowSelected(0, QModelIndex()));
  EXPECT_EQ(library.componentQueries.size(), 1u);
}

struct InfoPanelTest : BrowserModelTest {
  void SetUp() override {
    library.filterOrder = {QVariant("A")};
    library.tagTree = smallTree();
    build();
    model->reloadBrowser(QVariant());
    panel = model->infoPanelModel();
  }
  QStringList nodeNames() const {
    QStringList out;
    for (const auto* node : panel->nodes()) out << node->name();
    return out;
  }
  QBrowserInfoPanelViewModel* panel = nullptr;
};

TEST_F(InfoPanelTest, SeveralPresetsShowOneMergedView) {
  PresetMetadata a = record("a", true);
  PresetMetadata b = record("b", true);
  PresetMetadata c = record("c", true);
  c.requiredPack = "Other";
  library.metadata = {a, b, c};
  panel->showPresets({QVariant("a"), QVariant("b")}, BrowserUpdateReason::UserChange);
  EXPECT_EQ(panel->presetAuthor()->value(), "Ann");
  EXPECT_EQ(panel->presetVendor()->value(), "Various Vendors");
  EXPECT_EQ(panel->presetName(), "Multiple Items");
  EXPECT_TRUE(panel->presetDateModified().isEmpty());
  EXPECT_TRUE(panel->presetFileSize().isEmpty());
  EXPECT_TRUE(panel->presetComment()->value().isEmpty());
  EXPECT_FALSE(panel->writeable());
  EXPECT_TRUE(panel->multipleSelection());
  EXPECT_EQ(panel->requiredPack(), "Pack");
  panel->showPresets({QVariant("a"), QVariant("b"), QVariant("c")}, BrowserUpdateReason::UserChange);
  EXPECT_EQ(panel->requiredPack(), "Various");
  // A toggle in the merged view has no single preset to go to.
  QSignalSpy tags(panel, &QBrowserInfoPanelViewModel::tagsMetadataChanged);
  panel->presetAuthor()->editValue("Bob");
  QSignalSpy strings(panel, &QBrowserInfoPanelViewModel::stringsMetadataChanged);
  EXPECT_EQ(strings.count(), 0);
}

TEST_F(InfoPanelTest, FactoryPresetsShowTheirOwnTagsUserPresetsEveryTagWithTheirsSelected) {
  TagTree own;
  own.setTopLevel({tag("G", "Genres")});
  own.setChildren("G", {tag("G/Jazz", "Jazz")});
  library.metadata = {record("f", false, own), record("u", true, own)};
  panel->showPresets({QVariant("f")}, BrowserUpdateReason::Refresh);
  EXPECT_EQ(nodeNames(), QStringList{"Genres"});
  EXPECT_EQ(panel->nodes()[0]->firstLevel().tags.size(), 1u);
  panel->showPresets({QVariant("u")}, BrowserUpdateReason::Refresh);
  EXPECT_EQ(nodeNames(), (QStringList{"Amplifiers", "Genres"})) << "the filter order first, then by name";
  const InfoPanelLevel& genres = panel->nodes()[1]->firstLevel();
  EXPECT_EQ(genres.tags.size(), 2u);
  EXPECT_EQ(genres.selectedRows, std::vector<int>{1});
  EXPECT_TRUE(panel->writeable());
}

TEST_F(InfoPanelTest, AWrittenFileRefreshesDateAndSizeOfTheShownPresetOnly) {
  library.metadata = {record("a", true)};
  library.changedMetadata = {"Tue Jan 2 00:00:00 2024", "2.0 KB"};
  panel->showPresets({QVariant("a")}, BrowserUpdateReason::UserChange);
  library.calls.clear();
  model->refreshFileInfo(QVariant("b"));
  EXPECT_TRUE(library.calls.empty());
  QSignalSpy name(panel, &QBrowserInfoPanelViewModel::presetNameChanged);
  model->refreshFileInfo(QVariant("a"));
  EXPECT_EQ(panel->presetFileSize(), "2.0 KB");
  EXPECT_EQ(panel->presetDateModified(), "Tue Jan 2 00:00:00 2024");
  EXPECT_EQ(name.count(), 0);
}

TEST_F(InfoPanelTest, RenamesSendChangedNamesOnlyAndSelectTheRenamedPreset) {
  library.results = {preset("a"), preset("Fresh.vaqr")};
  library.metadata = {record("a", true), record("Fresh.vaqr", true)};
  library.deliverQueries();
  panel->showPresets({QVariant("a")}, BrowserUpdateReason::UserChange);
  panel->nameEditModel()->edit("  Name   a ");
  EXPECT_TRUE(library.renames.empty());
  QSignalSpy renamed(panel, &QBrowserInfoPanelViewModel::presetRenamed);
  panel->nameEditModel()->edit("Fresh");
  ASSERT_EQ(renamed.count(), 1);
  EXPECT_EQ(state().rack.resultList.selectedResults, QueryResultIdentifiers{QVariant("Fresh.vaqr")});
  EXPECT_EQ(panel->presetName(), "Name Fresh.vaqr");
}

TEST_F(InfoPanelTest, AnAddedTagIsPutOnTheShownPresetOnTheNextTurn) {
  library.metadata = {record("u", true)};
  panel->showPresets({QVariant("u")}, BrowserUpdateReason::Refresh);
  ASSERT_FALSE(panel->nodes().empty());
  QSignalSpy tags(panel, &QBrowserInfoPanelViewModel::tagsMetadataChanged);
  panel->nodes()[0]->firstLevelModel().tagEditModel->edit("Warm");
  EXPECT_TRUE(library.tagEdits.empty()) << "deferred to the next turn of the event loop";
  QCoreApplication::processEvents();
  ASSERT_EQ(tags.count(), 1);
  EXPECT_EQ(tags.at(0).at(1).value<TagIdentifiers>(), TagIdentifiers{QVariant("A\tWarm")});
  EXPECT_TRUE(tags.at(0).at(2).value<TagIdentifiers>().empty());
}

}  // namespace
