// The saved browser state: its XML text, the lenient reading, bad input,
// and the record shared between the user-interface thread and the host's
// state thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <random>
#include <string>
#include <thread>

#include "ui/browser/filter_stack_view_model.h"
#include "ui/browser/result_list_view_model.h"
#include "ui/browser/state/browser_state.h"

namespace {

using namespace vl::ampora::qt;
using namespace vl::ampora::qt::browser_state;

std::vector<uint8_t> bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string save(const UserState& state) {
  pugi::xml_document document;
  writeUserState(document, state);
  std::vector<uint8_t> out;
  saveDocument(document, out);
  return text(out);
}

UserState read(const std::string& xml) {
  pugi::xml_document document;
  parseDataChunk(document, bytes(xml));
  return readUserState(document);
}

// A rack part in a minimal document.
UserState readRack(const std::string& attributes, const std::string& children) {
  return read("<user_state><rack_user_state " + attributes + ">" + children + "</rack_user_state></user_state>");
}

TEST(BrowserState, TheDefaultRecordWritesTheGoldenText) {
  const std::string expected =
      "<?xml version=\"1.0\"?>\n"
      "<user_state browser_version=\"0.2.0\">\n"
      "  <header_user_state is_showing_components=\"false\" />\n"
      "  <rack_user_state filter_by_user_saved=\"false\" search_text=\"\" sort_type=\"vendor_curated\">\n"
      "    <user_space_identifiers />\n"
      "    <filter_stack_user_state>\n"
      "      <expanded_accordions />\n"
      "      <tag_cloud_selection />\n"
      "    </filter_stack_user_state>\n"
      "    <result_list_user_state>\n"
      "      <selected_results />\n"
      "    </result_list_user_state>\n"
      "  </rack_user_state>\n"
      "  <component_user_state filter_by_user_saved=\"false\" search_text=\"\" result_list_visible=\"false\">\n"
      "    <tag_cloud_stack_user_state />\n"
      "    <result_list_user_state>\n"
      "      <selected_results />\n"
      "    </result_list_user_state>\n"
      "  </component_user_state>\n"
      "</user_state>\n";
  EXPECT_EQ(save(UserState()), expected);
}

UserState fullState() {
  UserState s;
  s.showingComponents = true;
  s.rack.filterByUserSaved = true;
  s.rack.searchText = QString::fromUtf8("Crunch \"&\" <Grün>");
  s.rack.userSpaces = {QString("standard1"), QVariant(), 7};
  s.rack.filterStack.expandedAccordions = {QString("Genres"), QString("Artists")};
  s.rack.filterStack.tagCloudSelections[QString("Genres")] = {{"Rock", "Blues"}, {}, {"Delta"}};
  s.rack.filterStack.tagCloudSelections[42] = {{"x"}};
  s.rack.resultList.selectedResults = {QString("a.vaqr"), QString("b.vaqr")};
  s.rack.resultList.currentResult = QString("b.vaqr");
  s.rack.sortType = 2;
  s.rack.lastLoadedPreset = QString("file:///presets/b.vaqr");
  s.component.tagClouds = {{"Amps"}, {"Clean", "Lead"}};
  s.component.resultList.selectedResults = {12};
  s.component.resultList.currentResult = 12;
  s.component.filterByUserSaved = true;
  s.component.searchText = "plexi";
  s.component.resultListVisible = true;
  return s;
}

void expectSameSaved(const UserState& a, const UserState& b) {
  EXPECT_EQ(a.showingComponents, b.showingComponents);
  EXPECT_EQ(a.rack.filterByUserSaved, b.rack.filterByUserSaved);
  EXPECT_EQ(a.rack.searchText, b.rack.searchText);
  EXPECT_EQ(a.rack.filterStack.expandedAccordions, b.rack.filterStack.expandedAccordions);
  EXPECT_EQ(a.rack.filterStack.tagCloudSelections.size(), b.rack.filterStack.tagCloudSelections.size());
  for (const auto& [key, value] : a.rack.filterStack.tagCloudSelections) {
    auto it = b.rack.filterStack.tagCloudSelections.find(key);
    ASSERT_NE(it, b.rack.filterStack.tagCloudSelections.end()) << key.toString().toStdString();
    EXPECT_EQ(it->second, value);
  }
  EXPECT_EQ(a.rack.resultList.selectedResults, b.rack.resultList.selectedResults);
  EXPECT_EQ(a.rack.resultList.currentResult, b.rack.resultList.currentResult);
  EXPECT_EQ(a.rack.sortType, b.rack.sortType);
  EXPECT_EQ(a.rack.lastLoadedPreset, b.rack.lastLoadedPreset);
  EXPECT_EQ(a.component.tagClouds, b.component.tagClouds);
  EXPECT_EQ(a.component.resultList.selectedResults, b.component.resultList.selectedResults);
  EXPECT_EQ(a.component.resultList.currentResult, b.component.resultList.currentResult);
  EXPECT_EQ(a.component.filterByUserSaved, b.component.filterByUserSaved);
  EXPECT_EQ(a.component.searchText, b.component.searchText);
  EXPECT_EQ(a.component.resultListVisible, b.component.resultListVisible);
}

TEST(BrowserState, AFullRecordReadsBackAndSavesIdentically) {
  UserState written = fullState();
  const std::string first = save(written);
  const UserState back = read(first);
  // The invalid user space is not written: two entries come back.
  written.rack.userSpaces = {QString("standard1"), 7};
  expectSameSaved(written, back);
  EXPECT_EQ(back.rack.userSpaces, written.rack.userSpaces);
  EXPECT_EQ(back.rack.userSpaces[1].userType(), QMetaType::Int);
  EXPECT_EQ(save(back), first);
  EXPECT_EQ(save(fullState()), first) << "two saves give identical bytes";
}

TEST(BrowserState, SortTypesOutsideTheTableFallBack) {
  UserState state;
  state.rack.sortType = 7;
  const std::string xml = save(state);
  EXPECT_NE(xml.find("sort_type=\"initial_sort_type\""), std::string::npos);
  EXPECT_EQ(read(xml).rack.sortType, 0);
  EXPECT_EQ(readRack("sort_type=\"ordered_numerically\"", "").rack.sortType, 3);
  EXPECT_EQ(readRack("sort_type=\"Ordered_numerically\"", "").rack.sortType, 0);
}

TEST(BrowserState, IntegerIdentifiersReadAsTheXmlLibraryReadsIntegers) {
  struct Case {
    const char* value;
    int expected;
  };
  const Case cases[] = {{"12ab", 12},
                        {"", 0},
                        {"abc", 0},
                        {"0x1F", 31},
                        {"  -5", -5},
                        {"1099511627776", 2147483647},
                        {"-1099511627776", -2147483647 - 1}};
  for (const Case& c : cases) {
    const UserState s =
        readRack("", std::string("<last_loaded_preset value_type=\"int_type\" value=\"") + c.value + "\"/>");
    EXPECT_EQ(s.rack.lastLoadedPreset.userType(), QMetaType::Int) << c.value;
    EXPECT_EQ(s.rack.lastLoadedPreset.toInt(), c.expected) << c.value;
  }
  // A 64-bit identifier is written as an integer and clamped on reading.
  UserState big;
  big.rack.lastLoadedPreset = QVariant(qlonglong(1) << 40);
  const std::string xml = save(big);
  EXPECT_NE(xml.find("<last_loaded_preset value_type=\"int_type\" value=\"1099511627776\" />"), std::string::npos);
  EXPECT_EQ(read(xml).rack.lastLoadedPreset, QVariant(2147483647));
}

TEST(BrowserState, BadIdentifiersStayInTheirListAsInvalid) {
  const UserState s = readRack("",
                               "<user_space_identifiers>"
                               "<identifier value_type=\"string_type\" value=\"a\"/>"
                               "<identifier value_type=\"float_type\" value=\"1.5\"/>"
                               "<identifier value=\"2\"/>"
                               "<identifier value_type=\"int_type\"/>"
                               "<identifier value_type=\"int_type\" value=\"3\"/>"
                               "<other value_type=\"int_type\" value=\"9\"/>"
                               "</user_space_identifiers>");
  ASSERT_EQ(s.rack.userSpaces.size(), 5u);
  EXPECT_EQ(s.rack.userSpaces[0], QVariant("a"));
  EXPECT_FALSE(s.rack.userSpaces[1].isValid());
  EXPECT_FALSE(s.rack.userSpaces[2].isValid());
  EXPECT_FALSE(s.rack.userSpaces[3].isValid());
  EXPECT_EQ(s.rack.userSpaces[4], QVariant(3));
}

// Of equal keys the first stays; without a key, or with a key of an unknown
// type (which could never be written back), an entry is skipped.
TEST(BrowserState, DuplicateSelectionsKeepTheFirst) {
  const auto selection = [](const char* key, const char* name) {
    std::string root = key ? std::string("<root_level_tag value_type=\"string_type\" value=\"") + key + "\"/>" : "";
    return "<selection>" + root + "<tag_cloud_stack_user_state><tag_cloud_selection><tag_name value=\"" + name +
           "\"/><tag_name/></tag_cloud_selection><tag_cloud_selection/></tag_cloud_stack_user_state></selection>";
  };
  const UserState s = readRack("", "<filter_stack_user_state><tag_cloud_selection>" + selection("Genres", "Rock") +
                                       selection("Genres", "Jazz") + selection(nullptr, "Skipped") +
                                       "<selection><root_level_tag value_type=\"float_type\" value=\"1\"/>"
                                       "<tag_cloud_stack_user_state/></selection>"
                                       "</tag_cloud_selection></filter_stack_user_state>");
  ASSERT_EQ(s.rack.filterStack.tagCloudSelections.size(), 1u);
  // The nameless tag is skipped; the empty level stays.
  EXPECT_EQ(s.rack.filterStack.tagCloudSelections.at(QString("Genres")), (SelectionState{{"Rock"}, {}}));
}

TEST(BrowserState, BoolAttributesReadByTheirFirstCharacter) {
  for (const char* yes : {"yes", "Y", "T", "true", "1", "tRuE"})
    EXPECT_TRUE(read(std::string("<user_state><header_user_state is_showing_components=\"") + yes + "\"/></user_state>")
                    .showingComponents)
        << yes;
  for (const char* no : {"no", "", "false", "0", " true"})
    EXPECT_FALSE(read(std::string("<user_state><header_user_state is_showing_components=\"") + no + "\"/></user_state>")
                     .showingComponents)
        << no;
}

TEST(BrowserState, TextThatIsNotXmlIsRefused) {
  for (const char* bad : {"plain text", "<user_state><a></b></user_state>", "<user_state", "\xff\xfe<"}) {
    pugi::xml_document document;
    document.append_child("left_over");
    try {
      parseDataChunk(document, bytes(bad));
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Failed to parse data chunk.");
    }
    EXPECT_FALSE(document.first_child()) << "the document is emptied";
  }
  // Well-formed text without "user_state" gives the defaults.
  EXPECT_EQ(save(read("<something_else><rack_user_state search_text=\"x\"/></something_else>")), save(UserState()));
}

TEST(BrowserState, RandomLargeAndTruncatedTextNeverCrashes) {
  const std::string full = save(fullState());
  for (size_t n = 0; n < full.size(); n += 7) {
    pugi::xml_document document;
    try {
      parseDataChunk(document, bytes(full.substr(0, n)));
      (void)readUserState(document);
    } catch (const std::runtime_error&) {
    }
  }
  std::mt19937 rng(61);
  for (int i = 0; i < 200; ++i) {
    std::string noise = full;
    for (int k = 0; k < 8; ++k) noise[rng() % noise.size()] = static_cast<char>(rng());
    pugi::xml_document document;
    try {
      parseDataChunk(document, bytes(noise));
      (void)readUserState(document);
    } catch (const std::runtime_error&) {
    }
  }
  // About 10 MB of identifiers: read in full.
  std::string huge = "<user_state><rack_user_state><user_space_identifiers>";
  const std::string one = "<identifier value_type=\"int_type\" value=\"5\"/>";
  while (huge.size() < 10 * 1024 * 1024) huge += one;
  huge += "</user_space_identifiers></rack_user_state></user_state>";
  const UserState s = read(huge);
  EXPECT_GT(s.rack.userSpaces.size(), 200000u);
}

TEST(SharedUserState, ARestoreReplacesTheRecordWholeAndAFailedOneChangesNothing) {
  SharedUserState shared;
  UserState& live = shared.record();
  live = fullState();
  live.rack.resultList.scrollPosition = 120;
  live.component.resultList.scrollPosition = 40;
  live.component.tilesScrollPosition = 9;
  live.rackPresetInfoVisible = true;

  std::vector<uint8_t> chunk;
  shared.save(chunk, "file:///presets/last.vaqr");
  EXPECT_NE(text(chunk).find("value=\"file:///presets/last.vaqr\""), std::string::npos);

  // Malformed text: the warning, false, nothing changed.
  QString warning;
  static QString* captured = nullptr;
  captured = &warning;
  QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { *captured = m; });
  int refreshed = 0;
  EXPECT_FALSE(shared.restore(bytes("not xml"), [&] { ++refreshed; }));
  qInstallMessageHandler(previous);
  EXPECT_EQ(warning, "Failed to parse data chunk.");
  EXPECT_EQ(refreshed, 0);
  EXPECT_EQ(live.rack.resultList.scrollPosition, 120);

  // A good chunk: the unsaved fields return to their defaults, the refresh
  // is posted.
  std::vector<std::function<void()>> posted;
  shared.setPost([&](std::function<void()> f) { posted.push_back(std::move(f)); });
  const UserState* address = &live;
  EXPECT_TRUE(shared.restore(chunk, [&] { ++refreshed; }));
  EXPECT_EQ(&shared.record(), address) << "the models' pointers stay valid";
  EXPECT_EQ(live.rack.resultList.scrollPosition, 0);
  EXPECT_EQ(live.component.resultList.scrollPosition, 0);
  EXPECT_EQ(live.component.tilesScrollPosition, 0);
  EXPECT_FALSE(live.rackPresetInfoVisible);
  EXPECT_EQ(live.rack.lastLoadedPreset, QVariant("file:///presets/last.vaqr"));
  EXPECT_EQ(refreshed, 0);
  ASSERT_EQ(posted.size(), 1u);
  posted.front()();
  EXPECT_EQ(refreshed, 1);
}

TEST(SharedUserState, ARestoreOnTheStateThreadRefreshesOnTheUserInterfaceThread) {
  SharedUserState shared;
  QObject ui;
  shared.setPost(SharedUserState::postTo(&ui));
  std::vector<uint8_t> chunk;
  shared.save(chunk);
  QThread* refreshedOn = nullptr;
  std::thread host([&] { EXPECT_TRUE(shared.restore(chunk, [&] { refreshedOn = QThread::currentThread(); })); });
  host.join();
  EXPECT_EQ(refreshedOn, nullptr) << "queued, not run on the state thread";
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshedOn, QThread::currentThread());
}

// The host saves and restores on its own thread while the user works in the
// browser: every access to the record goes through the one mutex
// (ThreadSanitizer reports a race otherwise).
TEST(SharedUserState, SavesAndRestoresOnAnotherThreadWhileTheModelsEdit) {
  SharedUserState shared;
  UserState& live = shared.record();
  QBrowserResultListViewModel list(&live.rack.resultList, nullptr, &shared.mutex());
  QBrowserFilterStackViewModel filters(&live.rack.filterStack, nullptr, &shared.mutex());
  QBrowserResultsSortOptionsViewModel sort(&live.rack.sortType, nullptr, &shared.mutex());
  std::vector<QueryResult> rows;
  for (int i = 0; i < 50; ++i) rows.push_back(QueryResult{i, i, QString("Preset %1").arg(i), false, {}});
  list.setResults(rows, BrowserUpdateReason::Initial);
  TagTree tree;
  tree.setTopLevel({{QString("Genres"), "Genres"}});
  tree.setChildren(QString("Genres"), {{1, "Rock"}, {2, "Jazz"}});
  filters.setTagTree(tree);
  sort.singleUserSpaceSelected(true);

  std::vector<uint8_t> saved;
  pugi::xml_document seedDocument;
  writeUserState(seedDocument, fullState());
  saveDocument(seedDocument, saved);
  const std::vector<uint8_t> restoreChunk = saved;

  std::atomic<bool> stop{false};
  std::atomic<int> saves{0};
  std::thread host([&] {
    std::vector<uint8_t> chunk;
    while (!stop.load()) {
      shared.save(chunk);
      if (saves.fetch_add(1) % 4 == 0) shared.restore(restoreChunk);
    }
  });
  for (int i = 0; i < 300 || saves.load() < 20; ++i) {
    list.selectionModel()->select(list.index(i % 50), QItemSelectionModel::ClearAndSelect);
    list.setScrollPosition(i);
    sort.sortIndexChanged(i % 4);
    auto* accordion = filters.findAccordion("Genres");
    ASSERT_NE(accordion, nullptr);
    accordion->selectTag(0, i % 2 ? "Rock" : "Jazz", QItemSelectionModel::ClearAndSelect);
    auto* accordions = filters.accordionListModel();
    accordions->selectionModel()->select(accordions->index(0, 0), QItemSelectionModel::Toggle);
    list.setResults(rows, BrowserUpdateReason::Refresh);
  }
  stop = true;
  host.join();
  EXPECT_GE(saves.load(), 20);
}

}  // namespace
