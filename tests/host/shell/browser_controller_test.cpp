// The instrument's rack-preset browser controller: its worker and queues,
// navigation and activation as undo steps, the host's programs, the saved
// state, the rescan, saving, names, deleting, importing and tags.

#include "host/shell/browser/browser_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ampora_instrument_fixture.h"
#include "platform/registry.h"
#include "presets/container/items.h"
#include "presets/container/sound_library.h"
#include "presets/manager/attribute_database.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/manager/preset_attribute_keys.h"
#include "rack/component/content_locations.h"
#include "rack/database/sound_database.h"
#include "support/private_folders.h"
#include "support/rack_preset_library.h"

namespace {

namespace DB = VL::DB;
namespace MGR = VL::PM::MGR;
namespace fs = std::filesystem;
using VL::ORA::GUI::AQ4BrowserController;
using VL::ORA::GUI::LoadResult;
using VL::ORA::GUI::ResultRequest;

int32_t key(const char* name) { return DB::propertyKeyId(name); }

// The macro controls of a test rack.
class StandInMacros : public VL::ORA::GUI::MacroAssignmentReader {
 public:
  std::vector<VL::ORA::GUI::MacroControlState> macroControls() const override { return controls; }
  std::vector<VL::ORA::GUI::MacroControlState> controls;
};

// A private world with the attribute database open and an activated
// instrument whose browser controller is the one under test.
class BrowserControllerTest : public ::testing::Test {
 protected:
  BrowserControllerTest() : world_("ampora-browser") {
    ampora_test::startSoundContainerLibrary();
    fs::create_directories(world_.root() / "db");
    DB::openAttributeDatabase("Ampora 6", world_.root() / "db" / "aq6db", false, false);
    for (const std::string& title : MGR::tagLevelTitles()) DB::ensureUserSet(title);
    rig_.start(88200);
    controller = rig_.instrument->presetBrowser();
  }
  ~BrowserControllerTest() override {
    rig_.host.reset();
    DB::closeAttributeDatabase();
  }

  MGR::AQ4BrowserManager& manager() { return rig_.instrument->presetManager(); }
  fs::path userFolder() { return fs::u8path(manager().userRackPresetsFolder()); }
  VL::PM::UndoBuffer& undo() { return *rig_.database()->ownUndoBuffer(); }

  // A database entry of a rack preset (no file).
  static int32_t entry(const std::string& name, uint32_t pack = MGR::kUserPackId, const char* type = "RP://") {
    const int32_t item = DB::itemForIdentifier(DB::stringValueId(key("URL"), std::string(type) + name, true));
    DB::setItemProperty(item, key("URL"), std::string(type) + name);
    DB::setItemProperty(item, key("Name"), name);
    DB::setItemProperty(item, key(MGR::itemTypeKey), std::string(type));
    DB::setItemProperty(item, key(MGR::packIdKey), static_cast<int32_t>(pack));
    return item;
  }
  // The primary list: every rack preset by name.
  void listAll() {
    ResultRequest request;
    request.sort = MGR::NameAscending;
    controller->runQuery(request, nullptr);
  }
  // Loads are recorded, not applied.
  std::vector<int32_t>& stubLoads() {
    controller->setPresetLoader([this](int32_t id) {
      loads.push_back(id);
      return failLoads ? LoadResult::error(MGR::FileMissing, u"x") : LoadResult();
    });
    return loads;
  }
  // Every preset file of the private world.
  std::vector<std::string> presetFiles() const {
    std::vector<std::string> files;
    for (const auto& f : fs::recursive_directory_iterator(world_.root()))
      if (f.path().extension() == ".vaqr") files.push_back(f.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }
  // Until every command queued so far has run to its end.
  static void waitForWorker(AQ4BrowserController& target) {
    std::atomic<bool> reached{false};
    target.postCommand([&reached] { reached = true; }, nullptr, &reached);
    for (int i = 0; i < 5000 && !reached.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(reached.load());
  }
  void waitForWorker() { waitForWorker(*controller); }

  ampora_test::PrivateFolders world_;
  ampora_test::InstrumentRig rig_;
  AQ4BrowserController* controller = nullptr;
  std::vector<int32_t> loads;
  bool failLoads = false;
};

TEST_F(BrowserControllerTest, QueuesRunInOrderAHundredATickAndTheWorkerSurvivesAFailingCommand) {
  controller->stopWorker();
  std::vector<int> ran;
  for (int i = 0; i < 250; ++i) controller->postToUiThread([&ran, i] { ran.push_back(i); }, this);
  for (size_t expected : {100u, 200u, 250u}) {
    rig_.instrument->idle();
    ASSERT_EQ(ran.size(), expected);
  }
  for (int i = 0; i < 250; ++i) ASSERT_EQ(ran[size_t(i)], i);
  EXPECT_FALSE(controller->handleEvent(3, nullptr));
  EXPECT_TRUE(controller->handleEvent(2, nullptr));

  // The controller's own cancel keeps the instrument's host-program update.
  bool hostUpdate = false;
  controller->postToUiThread([&] { hostUpdate = true; }, rig_.instrument);
  controller->postToUiThread([] { FAIL() << "cancelled"; }, controller);
  controller->postCommand([] { FAIL() << "cancelled"; }, nullptr, controller);
  controller->cancelPendingWork(controller);
  controller->cancelPendingWork(&ran);
  EXPECT_EQ(controller->pendingUiCallables(), 1u);

  // Work posted while no worker runs waits, then runs once the worker is
  // back; its completion hands a result to the next idle tick.
  std::atomic<int> worked{0};
  bool delivered = false;
  controller->postCommand([&] { ++worked; }, [&] { controller->postToUiThread([&] { delivered = true; }, controller); },
                          controller);
  EXPECT_EQ(controller->pendingCommands(), 1u);
  EXPECT_EQ(worked.load(), 0);

  std::vector<std::string> errors;
  manager().errorListCallbacks.subscribe([&](const std::vector<std::string>& e) { errors.push_back(e.front()); }, this);
  controller->postCommand([] { throw std::runtime_error("scan broke"); }, nullptr, controller);
  controller->postCommand([&] { ++worked; }, nullptr, controller);
  controller->startWorker();
  EXPECT_TRUE(controller->workerRunning());
  waitForWorker();
  rig_.instrument->idle();
  EXPECT_EQ(worked.load(), 2);
  EXPECT_TRUE(delivered);
  EXPECT_TRUE(hostUpdate);
  EXPECT_EQ(errors, std::vector<std::string>{"scan broke"});
  manager().errorListCallbacks.unsubscribe(this);

  // Stopping twice returns at once; starting again makes a new thread.
  const auto start = std::chrono::steady_clock::now();
  controller->stopWorker();
  controller->stopWorker();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(controller->workerRunning());
  controller->startWorker();
  std::atomic<bool> again{false};
  controller->postCommand([&] { again = true; }, nullptr, this);
  waitForWorker();
  EXPECT_TRUE(again.load());
}

TEST_F(BrowserControllerTest, NavigationStepsThroughTheListAsOneUndoStepPerLoad) {
  const int32_t a = entry("A"), b = entry("B"), c = entry("C");
  const int32_t elsewhere = entry("Z not listed");
  DB::removeItem(elsewhere);
  listAll();
  stubLoads();

  // -1: a controller that never loaded anything.
  struct Step {
    const char* what;
    int32_t active;
    bool next;
    int32_t expected;
  };
  const Step steps[] = {
      {"next from C", c, true, a},
      {"previous from A", a, false, c},
      {"next from an unlisted preset", elsewhere, true, a},
      {"previous from an unlisted preset", elsewhere, false, c},
      {"next with nothing active", -1, true, a},
      {"previous with nothing active", -1, false, c},
      {"next from A", a, true, b},
  };
  for (const Step& step : steps) {
    AQ4BrowserController fresh;
    AQ4BrowserController* target = controller;
    if (step.active == -1) {
      fresh.setManager(&manager());
      ResultRequest request;
      request.sort = MGR::NameAscending;
      fresh.runQuery(request, nullptr);
      target = &fresh;
    }
    target->setPresetLoader([](int32_t) { return LoadResult(); });
    if (step.active != -1) target->loadPreset(step.active);
    std::vector<int32_t> stepLoads;
    target->setPresetLoader([&](int32_t id) {
      stepLoads.push_back(id);
      return LoadResult();
    });
    step.next ? target->loadNextPreset(0) : target->loadPrevPreset(0);
    EXPECT_EQ(stepLoads, std::vector<int32_t>{step.expected}) << step.what;
  }
  stubLoads();

  // Random: the only entry even when active; of two always the other.
  for (int round = 0; round < 20; ++round) {
    controller->setPresetLoader([](int32_t) { return LoadResult(); });
    controller->loadPreset(b);
    loads.clear();
    stubLoads();
    controller->loadRandomPreset(0);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_NE(loads.front(), b);
  }
  DB::removeItem(c);
  DB::removeItem(a);
  listAll();
  loads.clear();
  controller->loadRandomPreset(0);
  EXPECT_EQ(loads, std::vector<int32_t>{b});
  DB::removeItem(b);
  listAll();
  loads.clear();
  EXPECT_FALSE(controller->loadRandomPreset(0).failed);
  EXPECT_FALSE(controller->loadNextPreset(0).failed);
  EXPECT_FALSE(controller->loadPrevPreset(0).failed);
  EXPECT_TRUE(loads.empty());
}

TEST_F(BrowserControllerTest, ALoadIsOneNamedUndoStepThatUndoesTheActivePreset) {
  const int32_t a = entry("A"), b = entry("Basement Crunch Lead Rhythm");
  listAll();
  stubLoads();
  std::vector<int32_t> told;
  controller->activePresetListeners.connect(this, [&](int32_t id) { told.push_back(id); });

  controller->loadPreset(a);
  controller->loadPreset(b);
  EXPECT_EQ(undo().undoName(), "Load Basement Crunch...");
  EXPECT_EQ(controller->activePresetId(), b);
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(controller->activePresetId(), a);
  ASSERT_TRUE(undo().redo());
  EXPECT_EQ(controller->activePresetId(), b);
  ASSERT_TRUE(undo().undo());
  ASSERT_TRUE(undo().undo());
  // The first activation undone keeps its preset active, unannounced.
  EXPECT_EQ(controller->activePresetId(), a);
  EXPECT_EQ(told, (std::vector<int32_t>{a, b, a, b, a}));

  // A failed load makes no activation step.
  const size_t entries = undo().undoCount() + undo().redoCount();
  failLoads = true;
  EXPECT_TRUE(controller->loadPreset(b).failed);
  EXPECT_EQ(controller->activePresetId(), a);
  EXPECT_LE(undo().undoCount(), entries + 1);
  EXPECT_NE(undo().undoName(), "Set Active Preset");
  controller->activePresetListeners.disconnect(this);
}

TEST_F(BrowserControllerTest, TheHostSeesProgramsOfTheListAndChangesThemWithoutWaiting) {
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(manager().userRackPresetsFolder(), VL::ORA::COMP::rackPresetsFolderPath().u8string());
  EXPECT_TRUE(controller->workerRunning());
  const int32_t a = entry("A"), b = entry("B");
  listAll();
  stubLoads();
  EXPECT_EQ(rig_.instrument->getProgram(), 127);
  std::string name;
  rig_.instrument->getProgramName(1, name);
  EXPECT_EQ(name, "B");
  rig_.instrument->getProgramName(5, name);
  EXPECT_EQ(name, "no sound");

  // A program change on the audio thread loads on the next tick.
  ampora_test::HostBuffers buffers(4, 2, 128);
  const VL::AB::HostMidiMessage change[] = {{0, 0xC0, 1, 0}};
  rig_.run(buffers, change, 1);
  EXPECT_TRUE(loads.empty());
  rig_.instrument->idle();
  EXPECT_EQ(loads, std::vector<int32_t>{b});
  EXPECT_EQ(rig_.instrument->getProgram(), 1);

  // A controller's preset steps reach the list through the UI queue.
  ASSERT_EQ(rig_.instrument->controllerBrowser(), controller);
  loads.clear();
  rig_.instrument->controllerBrowser()->stepPreset(-1);
  rig_.instrument->controllerBrowser()->loadPreset(-1, "RP://A");
  EXPECT_TRUE(loads.empty());
  rig_.instrument->idle();
  EXPECT_EQ(loads, (std::vector<int32_t>{a, a}));

  // While the list is held elsewhere the entries give up at once (the
  // quickest of 50 tries, so a preempted try does not count).
  ResultRequest request;
  request.sort = MGR::NameAscending;
  std::vector<int32_t> answers;
  std::chrono::nanoseconds quickest = std::chrono::seconds(1);
  int32_t program = 0;
  controller->runQuery(request, [&](const VL::ORA::GUI::ResultList&) {
    auto other = std::async(std::launch::async, [&] {
      for (int i = 0; i < 50; ++i) {
        const auto start = std::chrono::steady_clock::now();
        answers.push_back(controller->loadPresetAtPosition(0, 0));
        quickest = std::min<std::chrono::nanoseconds>(quickest, std::chrono::steady_clock::now() - start);
      }
      program = rig_.instrument->getProgram();
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "an entry waited for the list";
  });
  EXPECT_EQ(answers, std::vector<int32_t>(50, -1));
  EXPECT_LT(quickest, std::chrono::microseconds(20));
  // A, active since the controller's steps.
  EXPECT_EQ(program, 0);
}

TEST_F(BrowserControllerTest, TheSavedStateNamesTheLastLoadedPresetAndABadPartChangesNothing) {
  const int32_t a = entry("A"), b = entry("B");
  listAll();
  stubLoads();
  controller->loadPreset(b);
  const std::vector<uint8_t> saved = controller->writeState();
  const std::string text(saved.begin(), saved.end());
  EXPECT_NE(text.find("last_loaded_preset"), std::string::npos);
  EXPECT_NE(text.find("RP://B"), std::string::npos);

  // Restored elsewhere: B is found again and navigation starts there.
  AQ4BrowserController other;
  other.setManager(&manager());
  ASSERT_TRUE(other.readSavedState(saved));
  EXPECT_EQ(other.restoredActivePresetId(), b);
  EXPECT_EQ(other.activePresetPosition(), 1);

  // Malformed, truncated or oversized parts raise the parse error and keep
  // the state.
  std::vector<uint8_t> truncated(saved.begin(), saved.begin() + long(saved.size() / 2));
  for (const std::vector<uint8_t>& bad :
       {std::vector<uint8_t>{'<', 'x'}, truncated, std::vector<uint8_t>(10u << 20, '<')}) {
    try {
      other.readSavedState(bad);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "Failed to parse data chunk.");
    }
    EXPECT_EQ(other.restoredActivePresetId(), b);
    EXPECT_EQ(other.userState()->lastLoadedPreset(), "RP://B");
  }
  // The host goes on: the instrument takes the rest of its chunk.
  other.readState(std::vector<uint8_t>{'<', 'x'});

  // Restored on another thread, the host's program update waits for the
  // user-interface tick, and the controller's own cancel leaves it.
  const size_t queued = controller->pendingUiCallables();
  std::thread([&] { controller->readSavedState(saved); }).join();
  EXPECT_EQ(controller->pendingUiCallables(), queued + 1);
  controller->cancelPendingWork(controller);
  EXPECT_EQ(controller->pendingUiCallables(), queued + 1);
  rig_.instrument->idle();
  EXPECT_EQ(controller->pendingUiCallables(), 0u);

  // A preset deleted since: nothing restored, next starts at the first.
  DB::removeItem(b);
  listAll();
  AQ4BrowserController third;
  third.setManager(&manager());
  ASSERT_TRUE(third.readSavedState(saved));
  EXPECT_EQ(third.restoredActivePresetId(), -1);
  std::vector<int32_t> thirdLoads;
  third.setPresetLoader([&](int32_t id) {
    thirdLoads.push_back(id);
    return LoadResult();
  });
  third.loadNextPreset(0);
  EXPECT_EQ(thirdLoads, std::vector<int32_t>{a});

  // One component tag asks for component presets.
  const int32_t component = entry("Comp", MGR::kUserPackId, "CP://");
  ResultRequest request;
  VL::ORA::GUI::QueryTermGroup group;
  group.paths.push_back(MGR::parseTagPath("CP://"));
  request.terms.push_back(group);
  VL::ORA::GUI::ResultList list;
  controller->runQuery(request, [&](const VL::ORA::GUI::ResultList& l) { list = l; });
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries.front().item, component);
}

TEST_F(BrowserControllerTest, TheRescanRunsItsStepsInOrderOnTheWorker) {
  std::vector<std::pair<int32_t, float>> reports;
  manager().importProgressCallbacks.subscribe([&](int32_t p, float f) { reports.emplace_back(p, f); }, this);
  int finished = 0;
  controller->setRescanFinishedCallback([&] { ++finished; });

  // A preset whose file went while nothing ran.
  ASSERT_EQ(controller->savePresetAs("Gone", 0), VL::ORA::GUI::NoError);
  const int32_t gone = controller->activePresetId();
  std::string goneUrl;
  controller->getPresetUrl(gone, goneUrl);
  fs::remove(controller->presetFilePath(gone));

  // One preset file in each library folder, not yet indexed.
  ampora_test::RackPresetContent shipped;
  shipped.name = "Shipped";
  ASSERT_FALSE(ampora_test::RackPresetLibrary(VL::ORA::COMP::factoryRackPresetsFolderPath())
                   .write(shipped, rig_.instrument)
                   .empty());
  ampora_test::RackPresetContent own;
  own.name = "Own";
  ASSERT_FALSE(ampora_test::RackPresetLibrary(userFolder()).write(own, rig_.instrument).empty());
  const auto packOf = [](const std::string& url) {
    int32_t pack = 0;
    const int32_t value = DB::stringValueId(key("URL"), url, true);
    if (value != -1 && DB::hasItemWithIdentifier(value))
      MGR::AQ4BrowserManager::getItemIntProperty(DB::itemForIdentifier(value), key(MGR::packIdKey), pack);
    return uint32_t(pack);
  };

  for (bool rescan : {false, true}) {
    AQ4BrowserController fresh;
    fresh.setManager(&manager());
    fresh.setRescanFinishedCallback([&] { ++finished; });
    VL::GP::registryWriteBool("RescanDatabase", rescan);
    fresh.rescanDatabase();
    // Purge only, or purge, factory, user, component presets, clear-flag.
    EXPECT_EQ(fresh.pendingCommands(), rescan ? 5u : 1u);
    reports.clear();
    fresh.startWorker();
    waitForWorker(fresh);
    fresh.stopWorker();
    fresh.drainUiQueue();
    EXPECT_EQ(packOf(goneUrl), 0u) << "the purge dropped the preset without a file";
    bool flag = true;
    VL::GP::registryReadBool("RescanDatabase", true, flag);
    EXPECT_FALSE(flag);
    int32_t found = -1;
    controller->findPresetByUrl(MGR::rackPresetUrl("Shipped", 0x66706B20u), found);
    EXPECT_EQ(found != -1, rescan) << "the factory folder is scanned only on request";
    if (rescan) {
      EXPECT_EQ(packOf(MGR::rackPresetUrl("Shipped", 0x66706B20u)), 0x66706B20u);
      EXPECT_EQ(packOf(MGR::rackPresetUrl("Own", MGR::kUserPackId)), MGR::kUserPackId);
      ASSERT_FALSE(reports.empty());
      EXPECT_EQ(reports.back(), std::make_pair(2, 1.0f));
    }
    // A second opening only refreshes.
    fresh.startWorker();
    const int before = finished;
    fresh.rescanDatabase();
    EXPECT_EQ(fresh.pendingCommands(), 0u);
    EXPECT_EQ(finished, before + 1);
  }
  manager().importProgressCallbacks.unsubscribe(this);

  // With nothing active, the restored preset becomes active and is told.
  const int32_t a = entry("A");
  listAll();
  stubLoads();
  controller->loadPreset(a);
  const std::vector<uint8_t> saved = controller->writeState();
  AQ4BrowserController restored;
  restored.setManager(&manager());
  restored.readSavedState(saved);
  std::vector<int32_t> told;
  restored.activePresetListeners.connect(this, [&](int32_t id) { told.push_back(id); });
  VL::GP::registryWriteBool("RescanDatabase", false);
  restored.rescanDatabase();
  EXPECT_EQ(told, std::vector<int32_t>{a});
}

TEST_F(BrowserControllerTest, SavingChecksTheNameThenWritesAUserPresetAndMakesItActive) {
  entry("Taken");
  entry("Lead/X");
  fs::create_directories(userFolder());
  std::ofstream(userFolder() / "Orphan.vaqr") << "not a preset";
  struct Case {
    std::string name;
    VL::ORA::GUI::SavePresetError expected;
  };
  const Case cases[] = {
      {"", VL::ORA::GUI::NameEmpty},          {"Taken", VL::ORA::GUI::PresetExists},
      {"taken", VL::ORA::GUI::PresetExists},  {"Lead/X", VL::ORA::GUI::PresetExists},
      {"Orphan", VL::ORA::GUI::PresetExists}, {"My.Preset", VL::ORA::GUI::NameInvalid},
      {"..", VL::ORA::GUI::NameInvalid},      {std::string("a\0b", 3), VL::ORA::GUI::NameInvalid},
  };
  for (const Case& c : cases) EXPECT_EQ(controller->savePresetAs(c.name, 0), c.expected) << c.name;
  EXPECT_EQ(std::ifstream(userFolder() / "Orphan.vaqr").rdbuf()->in_avail() > 0, true);

  std::vector<int32_t> told;
  controller->activePresetListeners.connect(this, [&](int32_t id) { told.push_back(id); });
  ASSERT_EQ(controller->savePresetAs("Clean Song", 0), VL::ORA::GUI::NoError);
  const int32_t saved = controller->activePresetId();
  ASSERT_NE(saved, -1);
  EXPECT_EQ(told, std::vector<int32_t>{saved});
  EXPECT_TRUE(fs::exists(userFolder() / "Clean Song.vaqr"));
  int32_t pack = 0;
  MGR::AQ4BrowserManager::getItemIntProperty(saved, key(MGR::packIdKey), pack);
  EXPECT_EQ(uint32_t(pack), MGR::kUserPackId);
  EXPECT_FALSE(controller->isRackModified());

  // A resave under a new name carries the metadata over.
  controller->setPresetAuthor(saved, "Ana");
  controller->setPresetVendor(saved, "Velorine");
  controller->setPresetComment(saved, "warm");
  manager().setModificationDate(saved, "2026-01-05");
  ASSERT_EQ(controller->savePresetAs("Clean Song 2", 1), VL::ORA::GUI::NoError);
  const int32_t resaved = controller->activePresetId();
  ASSERT_NE(resaved, saved);
  std::string text;
  for (auto [get, want] : {std::make_pair(&AQ4BrowserController::getPresetAuthor, "Ana"),
                           std::make_pair(&AQ4BrowserController::getPresetVendor, "Velorine"),
                           std::make_pair(&AQ4BrowserController::getPresetComment, "warm"),
                           std::make_pair(&AQ4BrowserController::getPresetModificationDate, "2026-01-05")}) {
    text.clear();
    EXPECT_TRUE((controller->*get)(resaved, text));
    EXPECT_EQ(text, want);
  }
  controller->activePresetListeners.disconnect(this);

  // Factory mode: macros out of line by more than 0.05 stop the save.
  StandInMacros macros;
  VL::ORA::GUI::MacroControlState control;
  control.value = 0.5f;
  control.assignments.push_back({0.0f, 1.0f, true, 0.56f});
  VL::ORA::GUI::MacroControlState inLine = control;
  inLine.assignments.front().targetValue = 0.55f;
  macros.controls = {control, inLine, control};
  controller->setMacroAssignmentReader(&macros);
  manager().saveAsFactoryContent = true;
  std::vector<std::string> errors;
  manager().errorListCallbacks.subscribe([&](const std::vector<std::string>& e) { errors = e; }, this);
  EXPECT_EQ(controller->savePresetAs("Factory One", 0), VL::ORA::GUI::UnknownError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.front(),
            "The following errors were detected:\nMacro #1 and assigned parameter do not match\nMacro #3 and "
            "assigned parameter do not match");
  EXPECT_FALSE(fs::exists(userFolder() / "Factory One.vaqr"));
  macros.controls = {inLine};
  EXPECT_EQ(controller->savePresetAs("Factory One", 0), VL::ORA::GUI::NoError);
  MGR::AQ4BrowserManager::getItemIntProperty(controller->activePresetId(), key(MGR::packIdKey), pack);
  EXPECT_EQ(uint32_t(pack), MGR::kFactoryPackId);
  // Saving over it checks the same way: out of line, nothing is written.
  macros.controls = {inLine, control};
  errors.clear();
  rig_.sound()->setModified();
  controller->saveCurrentPreset();
  EXPECT_EQ(errors, std::vector<std::string>{
                        "The following errors were detected:\nMacro #2 and assigned parameter do not match"});
  EXPECT_TRUE(controller->isRackModified());
  manager().errorListCallbacks.unsubscribe(this);
  manager().saveAsFactoryContent = false;
  controller->setMacroAssignmentReader(nullptr);

  // Saving over the active preset clears the modified flag only when the
  // file was written.
  rig_.sound()->setModified();
  controller->saveCurrentPreset();
  EXPECT_FALSE(controller->isRackModified());
  const fs::path file = controller->presetFilePath(controller->activePresetId());
  fs::remove(file);
  fs::create_directories(file);  // a folder where the file was: not writable
  rig_.sound()->setModified();
  controller->saveCurrentPreset();
  EXPECT_TRUE(controller->isRackModified());

  // A saved preset loads back through the manager as one step.
  controller->setPresetLoader([this](int32_t id) { return manager().loadPresetItem(id); });
  EXPECT_FALSE(controller->loadPreset(resaved).failed);
  EXPECT_EQ(controller->activePresetId(), resaved);
}

TEST_F(BrowserControllerTest, NamesDeletionImportAndTagsFollowTheirRules) {
  entry("Lead 7");
  entry("Lead 8");
  entry("Lead -2");
  entry("123");
  entry("New Preset");
  entry("Comp Only", MGR::kUserPackId, "CP://");
  struct Case {
    std::string in;
    std::string out;
  };
  const Case names[] = {
      {"", "New Preset 1"}, {"[Clean]", "Clean"},   {"[Clean", "[Clean"}, {"a/b.c", "a_b_c"},
      {"Lead 7", "Lead 9"}, {"Lead -2", "Lead -1"}, {"123", "1 24"},      {"Comp Only", "Comp Only"},
  };
  for (const Case& c : names) EXPECT_EQ(controller->suggestPresetName(c.in), c.out) << c.in;
  const std::set<std::string> taken{"Lead 99999999999999999999", "Lead7"};
  const auto isTaken = [&](const std::string& s) { return taken.count(s) != 0; };
  EXPECT_EQ(AQ4BrowserController::makeUniquePresetName("Lead 99999999999999999999", isTaken),
            "Lead 100000000000000000000");
  EXPECT_EQ(AQ4BrowserController::makeUniquePresetName("Lead7", isTaken), "Lead 8");

  EXPECT_EQ(AQ4BrowserController::deletionConfirmationText(1),
            "The 1 selected item will be removed from the library and deleted from disk.");
  EXPECT_EQ(AQ4BrowserController::deletionConfirmationText(2),
            "The 2 selected items will be removed from the library and deleted from disk.");

  // Deleting: a user preset inside the user folder goes; a factory preset
  // and an entry whose file lies elsewhere are refused and untouched.
  ASSERT_EQ(controller->savePresetAs("Mine", 0), VL::ORA::GUI::NoError);
  const int32_t mine = controller->activePresetId();
  const fs::path outside = world_.root() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "Escape.vaqr") << "keep";
  const int32_t escape = entry("Escape");
  DB::setItemProperty(escape, key(MGR::presetPathKey), outside.u8string());
  const int32_t dotted = entry("..");
  DB::setItemProperty(dotted, key(MGR::presetPathKey), (userFolder() / "sub").u8string());
  const int32_t factory = entry("Factory", MGR::kFactoryPackId);
  DB::setItemProperty(factory, key(MGR::presetPathKey), userFolder().u8string());
  std::ofstream(userFolder() / "Factory.vaqr") << "keep";
  EXPECT_EQ(controller->deletePresets({"RP://Escape", "RP://..", "RP://Factory", "RP://gone"}), 0);
  EXPECT_TRUE(fs::exists(outside / "Escape.vaqr"));
  EXPECT_TRUE(fs::exists(userFolder() / "Factory.vaqr"));
  std::string url;
  controller->getPresetUrl(mine, url);
  EXPECT_EQ(controller->deletePresets({url}), 1);
  EXPECT_FALSE(fs::exists(userFolder() / "Mine.vaqr"));
  EXPECT_EQ(controller->activePresetId(), -1);

  // Import takes the exact extension only.
  ampora_test::RackPresetLibrary library(outside);
  ampora_test::RackPresetContent content;
  content.name = "Brought";
  const fs::path brought = library.write(content, rig_.instrument);
  const fs::path upper = outside / "Upper.VAQR";
  fs::copy_file(brought, upper);
  EXPECT_EQ(controller->importPresetFile(upper), -1);
  EXPECT_NE(controller->importPresetFile(brought), -1);
  EXPECT_TRUE(fs::exists(userFolder() / "Brought.vaqr"));

  VL::ORA::GUI::ImportStatus status;
  EXPECT_TRUE(status.update(0, 0.1234f));
  EXPECT_FLOAT_EQ(status.progress, 0.125f);
  EXPECT_FALSE(status.update(0, 0.1249f));
  EXPECT_EQ(status.text, "Importing rack presets ...");

  // Tags: no undo entry, and "A/B" creates its parent level too.
  const size_t undoEntries = undo().undoCount();
  EXPECT_EQ(controller->addTagFromEditText("RP://", "A/B"), "RP://A\tB");
  EXPECT_TRUE(MGR::AQ4BrowserManager::isTagPathDefined(MGR::parseTagPath("RP://A")));
  const int32_t tagged = entry("Tagged");
  controller->assignTag(tagged, MGR::parseTagPath("RP://A\tB"), true, true);
  controller->assignTag(tagged, MGR::parseTagPath("RP://A"), true, true);
  EXPECT_TRUE(DB::itemHasAttribute(tagged, "RP://A\tB"));
  EXPECT_TRUE(DB::itemHasAttribute(tagged, "RP://A"));
  // Through the hierarchy command, and a batch that removes and assigns.
  controller->addTagToHierarchy(MGR::parseTagPath("RP://A\tC"), true);
  EXPECT_TRUE(MGR::AQ4BrowserManager::isTagPathDefined(MGR::parseTagPath("RP://A\tC")));
  controller->submitBatchTags({{"RP://A\tB", {tagged}}}, false);
  EXPECT_FALSE(DB::itemHasAttribute(tagged, "RP://A\tB"));
  controller->submitBatchTags({{"RP://A\tC", {tagged}}}, true);
  EXPECT_TRUE(DB::itemHasAttribute(tagged, "RP://A\tC"));
  EXPECT_EQ(undo().undoCount(), undoEntries);
  for (const char* bad : {"", "A//B", "A/B/C/D"}) EXPECT_EQ(controller->addTagFromEditText("RP://", bad), "") << bad;

  // Tag steps go round the tags beside the current one.
  for (const char* tag : {"RP://Amps\tA", "RP://Amps\tM", "RP://Amps\tZ"})
    manager().defineTagPath(MGR::parseTagPath(tag), false, false, true);
  struct TagStep {
    const char* current;
    void (AQ4BrowserController::*step)();
    const char* chosen;
  };
  const TagStep tagSteps[] = {
      {"RP://Amps\tM", &AQ4BrowserController::selectNextTag, "RP://Amps\tZ"},
      {"RP://Amps\tZ", &AQ4BrowserController::selectNextTag, "RP://Amps\tA"},
      {"RP://Amps\tA", &AQ4BrowserController::selectPrevTag, "RP://Amps\tZ"},
      {"RP://Amps\tUnknown", &AQ4BrowserController::selectNextTag, ""},
  };
  for (const TagStep& t : tagSteps) {
    controller->setCurrentTagPath(MGR::parseTagPath(t.current));
    listAll();
    (controller->*t.step)();
    EXPECT_EQ(controller->pendingTagSelection().text(), t.chosen) << t.current;
    rig_.instrument->idle();
    EXPECT_EQ(controller->pendingTagSelection().text(), "") << "the queued step ends the request";
  }
  controller->setCurrentTagPath(MGR::parseTagPath("RP://Amps\tM"));
  listAll();
  rig_.instrument->browserController()->selectListEntry(0);
  EXPECT_EQ(controller->pendingTagSelection().text(), "RP://Amps\tA");
  rig_.instrument->idle();
  rig_.instrument->browserController()->selectListEntry(99);
  EXPECT_EQ(controller->pendingTagSelection().text(), "");

  // The tag filter and the texts of user spaces and orders.
  EXPECT_TRUE(AQ4BrowserController::tagMatchesSearch(MGR::parseTagPath("RP://Effects\tFlanger"), "chorus"));
  EXPECT_TRUE(AQ4BrowserController::tagMatchesSearch(MGR::parseTagPath("RP://Amps"), "AMP"));
  EXPECT_FALSE(AQ4BrowserController::tagMatchesSearch(MGR::parseTagPath("RP://Amps\tClean"), "drive"));
  EXPECT_EQ(AQ4BrowserController::rackTagText("Live"), "RP://Live");
  EXPECT_EQ(AQ4BrowserController::orderTagPathText({"RP://Live"}, true), "RP://Live");
  EXPECT_EQ(AQ4BrowserController::orderTagPathText({"RP://Live"}, false), "RP://curated\tfactory");

  // Component presets: factory content is refused.
  const int32_t factoryComponent = entry("Shipped", MGR::kFactoryPackId, "CP://");
  EXPECT_FALSE(controller->deleteComponentPreset(factoryComponent));
  const int32_t userComponent = entry("Own", MGR::kUserPackId, "CP://");
  EXPECT_TRUE(controller->deleteComponentPreset(userComponent));
  EXPECT_EQ(DB::findItemProperty(userComponent, key("URL")), -1);
}

TEST_F(BrowserControllerTest, BadInputIsRefusedWithoutTouchingFiles) {
  ASSERT_EQ(controller->savePresetAs("Kept", 0), VL::ORA::GUI::NoError);
  const int32_t kept = controller->activePresetId();
  const int32_t removed = entry("Removed");
  listAll();
  DB::removeItem(removed);
  const std::vector<std::string> before = presetFiles();

  // A stale list and removed ids load nothing and activate nothing.
  EXPECT_TRUE(controller->loadPreset(removed).failed);
  EXPECT_EQ(controller->activePresetId(), kept);
  EXPECT_EQ(controller->renamePreset(removed, "New", false), -1);
  EXPECT_FALSE(controller->deleteRackPreset(removed, true, true));
  std::string text = "untouched";
  EXPECT_FALSE(controller->getPresetName(removed, text));
  EXPECT_EQ(text, "untouched");
  EXPECT_TRUE(controller->findPresetsByUrls({"", "RP://nothing", std::string("RP://\0x", 7)}).empty());
  EXPECT_EQ(controller->deletePresets({"", "RP://nothing"}), 0);

  // Names a file cannot carry, or that leave the folder.
  for (const std::string& name : {std::string("a\0b", 3), std::string("tab\there"), std::string("../x"),
                                  std::string(".."), std::string("a/b"), std::string(1000, 'x')}) {
    EXPECT_EQ(controller->renamePreset(kept, name, false), -1) << name.size();
    EXPECT_NE(controller->savePresetAs(name, 0), VL::ORA::GUI::NoError) << name.size();
  }
  const std::vector<std::string> after = presetFiles();
  EXPECT_EQ(after, before);
  EXPECT_EQ(controller->activePresetId(), kept);
}

}  // namespace
