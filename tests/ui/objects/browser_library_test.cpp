// The browser's backends on the real preset library: presets written by the
// product's own save path into a private folder, registered by the preset
// manager's scan, queried and edited through the browser controller.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QLocale>
#include <QSignalSpy>

#include <any>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/shell/browser/browser_controller.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/browser_manager.h"
#include "rack/component/component_descriptor.h"
#include "support/private_folders.h"
#include "support/rack_preset_library.h"
#include "support/scoped_environment.h"
#include "tests/host/shell/ampora_instrument_fixture.h"
#include "ui/browser/browser_model.h"
#include "ui/objects/browser/browser_backends.h"
#include "ui/objects/browser/browser_edits.h"
#include "ui/objects/browser/browser_library.h"
#include "tests/ui/objects/browser_library_fixture.h"

namespace {

namespace DB = VL::DB;
namespace MGR = VL::PM::MGR;
namespace fs = std::filesystem;
namespace lib = vl::ampora::qt::browser_library;
namespace edits = vl::ampora::qt::browser_edits;
using namespace vl::ampora::qt;
using browser_test::BrowserLibraryTest;
using browser_test::InstrumentBrowserTest;

TEST_F(BrowserLibraryTest, TagTreesListBrowsableRootsWithCarriedChildrenSortedByteWise) {
  EXPECT_TRUE(lib::rackTagTree({}).topLevel().empty()) << "no presets";
  addRackPresets({{"Bare", "", {}, {}, "", ""}});
  EXPECT_TRUE(lib::rackTagTree({}).topLevel().empty()) << "presets without tags";

  addRackPresets({{"One",
                   "",
                   {"RP://Genres\tRock", "RP://userspace\tMine", "RP://UserSpace\tstandard1", "RP://curated\tfactory",
                    "RP://Amps\tClean\tBright", "RP://Amp\tTube"},
                   {},
                   "",
                   ""},
                  {"Two", "", {"RP://Lonely"}, {}, "", ""}});
  const TagTree tree = lib::rackTagTree({});
  EXPECT_EQ(names(tree.topLevel()), (std::vector<QString>{"Amp", "Amps", "Genres", "userspace"}));
  EXPECT_EQ(names(tree.children(QVariant("RP://Amps"))), std::vector<QString>{"Clean"});
  EXPECT_EQ(names(tree.children(QVariant("RP://Amps\tClean"))), std::vector<QString>{"Bright"});
  EXPECT_TRUE(tree.children(QVariant("RP://Genres\tRock")).empty());
  EXPECT_TRUE(lib::childTagPaths("RP://Amps\tClean\tBright").empty());
  const auto groups = lib::secondLevelGroups({MGR::parseTagPath("RP://Amps\tClean\tBright"),
                                              MGR::parseTagPath("RP://Amps\tCrunch"), MGR::parseTagPath("RP://Amps")});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(names(groups.at("RP://Amps")), (std::vector<QString>{"Clean", "Crunch"}));
  // The any-tag query of one path is that path's own tag term.
  const DB::QueryTerm one = lib::anyTagQuery({MGR::parseTagPath("RP://Genres\tRock")});
  EXPECT_EQ(one.kind, DB::makeTagQuery("RP://Genres\tRock").kind);
  EXPECT_EQ(one.attribute, "RP://Genres\tRock");
}

TEST_F(BrowserLibraryTest, RackQueriesSearchNamesAuthorsAndTagsAndFilterByUserSpaces) {
  ampora_test::RackPresetContent a{"Alpha", "", {"RP://FX Types\tChorus", "RP://UserSpace\tstandard1"}, {}, "", ""};
  ampora_test::RackPresetContent b{"Beta", "", {"RP://UserSpace\tstandard2"}, {}, "", "Quincy"};
  ampora_test::RackPresetContent c{"Gamma", "", {}, {}, "", ""};
  addRackPresets({a, b, c});
  OraQuery query;
  query.searchText = "quincy";
  EXPECT_EQ(rackNames(query), std::vector<QString>{"Beta"}) << "found by its author";
  query.searchText = "chor";
  EXPECT_EQ(rackNames(query), std::vector<QString>{"Alpha"}) << "found by its tag";
  query.searchText = "standard";
  EXPECT_TRUE(rackNames(query).empty()) << "user-space tags never match a search";
  query.searchText.clear();
  query.userSpaces = {QVariant("standard1"), QVariant("standard2")};
  EXPECT_EQ(rackNames(query), (std::vector<QString>{"Alpha", "Beta"}));

  struct Case {
    UserSpaceIdentifiers spaces;
    int32_t sort;
    std::string ordering;
  };
  for (const Case& c : {Case{{QVariant("standard3")}, 1, "RP://UserSpace\tstandard3"},
                        Case{{QVariant("standard3")}, 0, "RP://curated\tfactory"},
                        Case{{QVariant("standard3"), QVariant("standard1")}, 1, "RP://curated\tfactory"}}) {
    OraQuery request;
    request.userSpaces = c.spaces;
    request.sortType = c.sort;
    EXPECT_EQ(lib::buildRackQueryRecord(request).orderingName, c.ordering);
  }
}

TEST_F(BrowserLibraryTest, ComponentSearchesLookAtNamesAndTagsNeverAtHiddenPresets) {
  MGR::clearAvailableComponents();
  static VL::ORA::COMP::FactoryComponentDescriptor flanger("Flanger", 7001, "Modulation", nullptr);
  static VL::ORA::COMP::FactoryComponentDescriptor drive("Drive", 7002, "Drives", nullptr);
  MGR::registerAvailableComponent(&flanger);
  MGR::registerAvailableComponent(&drive);
  addComponentPreset("Jet", "Modulation", "Flanger", 7001);
  addComponentPreset("Secret Jet", "Modulation", "Flanger", 7001, {"CP://Hidden"});
  addComponentPreset("Crunch", "Drives", "Drive", 7002);
  DB::setItemProperty(addComponentPreset("Quincy Drive", "Drives", "Drive", 7002), DB::propertyKeyId("Author"),
                      std::string("Nobody"));
  addRackPresets({{"Rack", "", {}, {}, "", "Nobody"}});

  const auto run = [this](const QString& search, const QString& tile) {
    std::vector<QString> found;
    backends().component.runQuery(ComponentQuery{search, false, QVariant(tile)},
                                  [&](const std::vector<QueryResult>& rows) {
                                    for (const QueryResult& row : rows) found.push_back(row.name);
                                  });
    return found;
  };
  EXPECT_EQ(run("chorus", "CP://Modulation\tFlanger"), std::vector<QString>{"Jet"});
  EXPECT_EQ(run("", "CP://Modulation\tFlanger"), std::vector<QString>{"Jet"}) << "hidden presets never show";
  EXPECT_TRUE(run("nobody", "CP://Drives\tDrive").empty()) << "the component search reads no authors";
  EXPECT_TRUE(run("", "no tag").empty());
  const TagTree tiles =
      lib::componentTopLevelTags({"chorus", false}, {"CP://Drives\tDrive", "CP://Modulation\tFlanger"}, false);
  ASSERT_EQ(names(tiles.topLevel()), std::vector<QString>{"Modulation"});
  EXPECT_EQ(names(tiles.children(QVariant("CP://Modulation"))), std::vector<QString>{"Flanger"});
  EXPECT_EQ(backends().component.componentIdForName("no such component"), 0);
  // The presets of any of several component types.
  std::vector<QString> ofTypes;
  for (int32_t item : lib::queryItems(lib::anyComponentTypeQuery({7002, 7001}))) {
    std::string name;
    MGR::AQ4BrowserManager::getItemStringProperty(item, DB::propertyKeyId("Name"), name);
    ofTypes.push_back(QString::fromStdString(name));
  }
  std::sort(ofTypes.begin(), ofTypes.end());
  EXPECT_EQ(ofTypes, (std::vector<QString>{"Crunch", "Jet", "Quincy Drive", "Secret Jet"}));
  EXPECT_TRUE(lib::queryItems(lib::anyComponentTypeQuery({})).size() >= ofTypes.size()) << "no types: every item";
  MGR::clearAvailableComponents();
}

TEST(PinnedComponentTiles, MatchTileNamesExactlyUnderEveryCategory) {
  TagTree tree;
  tree.setTopLevel({{QVariant("CP://Drives"), "Drives"}, {QVariant("CP://Fuzz"), "Fuzz"}});
  tree.setChildren(QVariant("CP://Drives"), {{QVariant("CP://Drives\tFuzz"), "Fuzz"}, {QVariant("d2"), "Boost"}});
  tree.setChildren(QVariant("CP://Fuzz"), {{QVariant("CP://Fuzz\tFuzz"), "Fuzz"}, {QVariant("f2"), "boost"}});
  const auto pinned = lib::pinnedComponentTiles(tree, {"Fuzz", "Boost"});
  EXPECT_EQ(std::vector<QVariant>(pinned.begin(), pinned.end()),
            (std::vector<QVariant>{QVariant("CP://Drives\tFuzz"), QVariant("CP://Fuzz\tFuzz"), QVariant("d2")}));
  TagTree flat;
  flat.setTopLevel({{QVariant("CP://Fuzz"), "Fuzz"}});
  EXPECT_TRUE(lib::pinnedComponentTiles(flat, {"Fuzz"}).empty());
}

TEST_F(BrowserLibraryTest, UserSpacesAndCurationAreTagsThatNeverEnterTheUndoHistory) {
  const std::string space2 = "RP://UserSpace\tstandard2";
  addRackPresets({{"Mine", "", {space2}, {{space2, 5}}, "", ""}, {"Also", "", {space2}, {{space2, 9}}, "", ""}});
  addRackPresets({{"Factory", "", {}, {}, "", ""}}, MGR::kFactoryPackId);
  const QVariant mine = urlOf("Mine");
  const QVariant also = urlOf("Also");
  const QVariant factory = QString::fromStdString(MGR::rackPresetUrl("Factory", MGR::kFactoryPackId));
  const auto spacesOf = [](const QVariant& id) { return lib::currentUserSpacesOfPreset(lib::findPresetItem(id)); };

  // Both already carry it: no tag changes, the space's orders close their gap.
  edits::setUserSpaces(controller, {mine, also}, {QVariant("standard2")}, {}, false);
  EXPECT_EQ(spacesOf(mine), UserSpaceIdentifiers{QVariant("standard2")});
  EXPECT_EQ(MGR::AQ4BrowserManager::orderNumberOfItem(lib::findPresetItem(mine), space2), 0);
  EXPECT_EQ(MGR::AQ4BrowserManager::orderNumberOfItem(lib::findPresetItem(also), space2), 1);
  edits::setUserSpaces(controller, {mine}, {QVariant("standard5")}, {QVariant("standard2")}, false);
  EXPECT_EQ(spacesOf(mine), UserSpaceIdentifiers{QVariant("standard5")});

  std::vector<std::string> errors;
  manager_->errorListCallbacks.subscribe([&](const std::vector<std::string>& e) { errors = e; }, this);
  edits::setUserSpaces(controller, {factory}, {QVariant("soundDesign")}, {}, true);
  EXPECT_EQ(spacesOf(factory), UserSpaceIdentifiers{QVariant("soundDesign")});
  EXPECT_TRUE(DB::itemHasAttribute(lib::findPresetItem(factory), "RP://curated\tfactory"));
  // New factory presets join the curated list at its front, in their order.
  addRackPresets({{"F2", "", {}, {}, "", ""}, {"F3", "", {}, {}, "", ""}, {"F4", "", {}, {}, "", ""}},
                 MGR::kFactoryPackId);
  std::vector<QVariant> added;
  for (const char* name : {"F2", "F3", "F4"})
    added.push_back(QString::fromStdString(MGR::rackPresetUrl(name, MGR::kFactoryPackId)));
  edits::setUserSpaces(controller, added, {QVariant("soundDesign")}, {}, true);
  const std::string curated = lib::curatedFactoryTagPath().text();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(MGR::AQ4BrowserManager::orderNumberOfItem(lib::findPresetItem(added[size_t(i)]), curated), i);
  EXPECT_EQ(MGR::AQ4BrowserManager::orderNumberOfItem(lib::findPresetItem(factory), curated), 3);
  edits::setUserSpaces(controller, {also}, {QVariant("soundDesign")}, {}, true);
  EXPECT_EQ(errors, std::vector<std::string>{edits::kCurateUserPresetError});
  EXPECT_EQ(spacesOf(also), UserSpaceIdentifiers{QVariant("standard2")}) << "a refused curation changes nothing";
  manager_->errorListCallbacks.unsubscribe(this);
  EXPECT_TRUE(controller.recordsUndo);
}

TEST_F(BrowserLibraryTest, RenameAndTagNamesAreCheckedBeforeAnythingChanges) {
  addRackPresets({{"Keep", "", {"RP://Genres\tRock\tHard"}, {}, "", ""}, {"Other", "", {}, {}, "", ""}});
  const QVariant keep = urlOf("Keep");
  using E = StringEditError;
  struct Case {
    QString name;
    std::optional<E> expected;
  };
  const QString nul = QString("a") + QChar(0) + "b";
  for (const Case& c :
       {Case{"Keep", std::nullopt}, Case{QString(100, 'x'), std::nullopt}, Case{QString(101, 'x'), E::TooLong},
        Case{"", E::Empty}, Case{"other", E::Unavailable}, Case{"a/b", E::Invalid}, Case{"..", E::Invalid},
        Case{nul, E::Invalid}, Case{"tab\there", E::Invalid}, Case{QString(10000, '?'), E::Invalid}})
    EXPECT_EQ(edits::validatePresetRename(controller, keep, c.name), c.expected) << c.name.left(12).toStdString();
  EXPECT_EQ(edits::validatePresetRename(controller, QVariant("AQ6://RackPreset/User/Gone"), "x"), E::Unknown);
  EXPECT_FALSE(edits::applyPresetRename(controller, keep, "a/b").identifier.isValid());
  EXPECT_TRUE(fs::exists(userFolder() / "Keep.vaqr")) << "a refused rename touches no file";
  EXPECT_FALSE(edits::applyPresetRename(controller, keep, "Keep").identifier.isValid());

  for (const Case& c :
       {Case{QString(24, 't'), std::nullopt}, Case{QString(25, 't'), E::TooLong}, Case{"a\tb", E::Invalid},
        Case{"", E::Empty}, Case{"Rock", E::Unavailable}, Case{QString(10000, 'z'), E::TooLong}})
    EXPECT_EQ(edits::validateTagName(QVariant("RP://Genres"), c.name), c.expected) << c.name.left(12).toStdString();
  EXPECT_EQ(edits::validateTagName(QVariant("RP://Genres\tRock\tHard"), "Deeper"), E::Unavailable);
  const edits::TagEditOutcome added = edits::applyTagEdit(controller, QVariant("RP://Genres"), "Blues");
  EXPECT_EQ(added.identifier, QVariant("RP://Genres\tBlues"));
  EXPECT_TRUE(MGR::AQ4BrowserManager::isTagPathDefined(MGR::parseTagPath("RP://Genres\tBlues")));
}

TEST_F(BrowserLibraryTest, TheInfoPanelShowsAndEditsThePresetInTheDatabaseAndItsFile) {
  ampora_test::ScopedEnvironment environment;
  environment.set("TZ", "UTC");
  QLocale::setDefault(QLocale::c());
  addRackPresets({{"Edit Me", "", {"RP://Genres\tRock"}, {}, "", "Ann"}});
  const QVariant id = urlOf("Edit Me");
  std::any holder = browser_state::UserState();
  QBrowserModel model(holder, backends());
  connectBrowserEdits(model, controller, nullptr);
  model.reloadBrowser(id);
  EXPECT_EQ(std::any_cast<browser_state::UserState>(&holder)->rack.resultList.currentResult, id);
  QBrowserInfoPanelViewModel& panel = *model.infoPanelModel();
  panel.showPresets({id}, BrowserUpdateReason::Refresh);
  EXPECT_EQ(panel.presetName(), "Edit Me");
  EXPECT_EQ(panel.presetAuthor()->value(), "Ann");
  EXPECT_TRUE(panel.writeable());
  // Powers of 1024 with one decimal; the date in UTC as Qt's text date.
  const double kib = double(fs::file_size(userFolder() / "Edit Me.vaqr")) / 1024.0;
  EXPECT_EQ(panel.presetFileSize(), QString::number(kib, 'f', 1) + " kB");
  EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} [A-Z][a-z]{2} +\\d{1,2} \\d\\d:\\d\\d:\\d\\d \\d{4}$")
                  .match(panel.presetDateModified())
                  .hasMatch())
      << panel.presetDateModified().toStdString();

  QSignalSpy tags(&panel, &QBrowserInfoPanelViewModel::tagsMetadataChanged);
  ASSERT_FALSE(panel.nodes().empty());
  panel.nodes()[0]->firstLevelModel().tagEditModel->edit("Blues");
  QCoreApplication::processEvents();
  ASSERT_EQ(tags.count(), 1);
  const int32_t item = lib::findPresetItem(id);
  EXPECT_TRUE(DB::itemHasAttribute(item, "RP://Genres\tBlues"));
  VL::ORA::VLS::RackRepository file;
  uint32_t result = 0;
  file.load(result, (userFolder() / "Edit Me.vaqr").u16string());
  bool inFile = false;
  for (const auto& [attribute, marker] : file.metadata().soundInfo.userSet)
    inFile = inFile || marker.find("RP://Genres\tBlues") != std::string::npos;
  EXPECT_TRUE(inFile);

  // The library's change notification refreshes the shown results.
  edits::setUserSpaces(controller, {id}, {QVariant("standard6")}, {}, false);
  QCoreApplication::processEvents();
  const auto& rows = model.rackModel()->results()->results();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().userSpaces, UserSpaceIdentifiers{QVariant("standard6")});

  panel.presetAuthor()->editValue("Bob");
  std::string author;
  controller.getPresetAuthor(item, author);
  EXPECT_EQ(author, "Bob");
  QLocale::setDefault(QLocale::system());
}

// Sound design mode adds the two pack identifiers of the preset file's
// header as decimal texts; a user's browser leaves them empty.
TEST_F(BrowserLibraryTest, SoundDesignModeShowsThePackIdentifiersOfThePresetsFile) {
  ampora_test::RackPresetContent content{"Packed", "", {"RP://Genres\tRock"}, {}, "", "Ann"};
  content.componentPackId = 0x66706b20u;  // 'fpk '
  content.presetPackId = MGR::kUserPackId;
  addRackPresets({content});
  for (const bool soundDesign : {false, true}) {
    SCOPED_TRACE(soundDesign ? "sound design" : "user");
    std::vector<PresetMetadata> records;
    backends(soundDesign).metadata.requestMetadata({urlOf("Packed")}, [&](const std::vector<PresetMetadata>& r) {
      records = r;
    });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].componentPackID, soundDesign ? QString::number(0x66706b20u) : QString());
    EXPECT_EQ(records[0].presetPackID, soundDesign ? QString::number(MGR::kUserPackId) : QString());
  }
}

TEST_F(BrowserLibraryTest, BadIdentifiersGiveEmptyAnswersAndChangeNothing) {
  addRackPresets({{"Solid", "", {}, {}, "", ""}});
  const BrowserBackends b = backends();
  std::vector<PresetMetadata> records;
  b.metadata.requestMetadata({QVariant("AQ6://RackPreset/User/Gone"), QVariant(), urlOf("Solid")},
                             [&](const std::vector<PresetMetadata>& r) { records = r; });
  ASSERT_EQ(records.size(), 1u);
  MetadataQueriedOnDBChanged changed{"x", "y"};
  b.metadata.requestChangedMetadata(QVariant("nothing"), [&](const MetadataQueriedOnDBChanged& m) { changed = m; });
  EXPECT_TRUE(changed.dateModified.isEmpty() && changed.fileSize.isEmpty());
  edits::setPresetTags(controller, QVariant("gone"), {QVariant("RP://A\tB")}, {});
  edits::setUserSpaces(controller, {QVariant("gone")}, {QVariant("standard1")}, {}, false);
  edits::setPresetStringMetadata(controller, urlOf("Solid"), "text", 7);
  EXPECT_FALSE(MGR::AQ4BrowserManager::isTagPathDefined(MGR::parseTagPath("RP://A\tB")));
  EXPECT_EQ(lib::standardUserSpaces().front().color, QColor("#FB477E"));
  EXPECT_EQ(lib::standardUserSpaces().back().name, "Orange");
}

TEST_F(InstrumentBrowserTest, BrowserEditsNeverEnterTheUndoHistory) {
  VL::ORA::GUI::AQ4BrowserController& controller = *instrument->presetBrowser();
  MGR::AQ4BrowserManager& manager = instrument->presetManager();
  const fs::path folder = fs::u8path(manager.userRackPresetsFolder());
  ampora_test::RackPresetLibrary(folder).write({"Undo Free", "", {"RP://Genres\tRock"}, {}, "", ""});
  manager.scanPresetFolder(folder, MGR::kUserPackId, nullptr);
  const QVariant id = lib::presetIdentifier(
      lib::findPresetItem(QString::fromStdString(MGR::rackPresetUrl("Undo Free", MGR::kUserPackId))));
  ASSERT_FALSE(id.toString().isEmpty());
  VL::PM::UndoBuffer& undo = *database()->ownUndoBuffer();
  const bool before = undo.canUndo();

  edits::setUserSpaces(controller, {id}, {QVariant("standard4")}, {}, false);
  edits::setPresetTags(controller, id, {QVariant("RP://Genres\tJazz")}, {QVariant("RP://Genres\tRock")});
  edits::applyTagEdit(controller, QVariant("RP://Genres"), "Blues");
  edits::reorderUserSpace(controller, {id}, QVariant("standard4"));
  const int32_t item = lib::findPresetItem(id);
  EXPECT_TRUE(DB::itemHasAttribute(item, "RP://UserSpace\tstandard4"));
  EXPECT_TRUE(DB::itemHasAttribute(item, "RP://Genres\tJazz"));
  EXPECT_FALSE(DB::itemHasAttribute(item, "RP://Genres\tRock"));
  EXPECT_EQ(undo.canUndo(), before);
  EXPECT_TRUE(controller.recordsUndo);

  // A pinned tile is a favourite of the components database; the next
  // top-level answer carries it.
  VL::ORA::DB::ComponentsDatabase* components = database()->componentsDatabase();
  std::any holder = browser_state::UserState();
  QBrowserModel model(holder, makeBrowserBackends(controller, components));
  connectBrowserEdits(model, controller, components);
  model.componentModel()->pinTile("Pinned Name", true);
  EXPECT_TRUE(components->isFavorite("Pinned Name"));
  model.componentModel()->pinTile("Pinned Name", false);
  EXPECT_FALSE(components->isFavorite("Pinned Name"));

  // A damaged favourites file adds nothing and takes nothing away.
  components->addFavorite("Kept");
  fs::create_directories(components->favoritesFilePath().parent_path());
  {
    std::ofstream damaged(components->favoritesFilePath(), std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(damaged.good());
    damaged << "<favorites><name>Half";
  }
  components->readFavorites();
  EXPECT_EQ(components->favorites(), std::set<std::string>{"Kept"});
}

}  // namespace
