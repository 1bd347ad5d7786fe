// The components database: its type table, the favourites file and the
// deletion queue.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/in_out_processor.h"
#include "rack/component/metronome.h"
#include "rack/component/rack_lock.h"
#include "rack/component/undo.h"
#include "rack/database/component_types.h"
#include "rack/database/components_database.h"
#include "rack/database/rack.h"
#include "tests/rack/database/database_test_support.h"

using namespace std::chrono_literals;
using ampora_test::EmptyRegistry;
using ampora_test::gProbe;
using ampora_test::kProbeType;
using ampora_test::Probe;
using ampora_test::RackDocumentTest;
using ampora_test::RackWorld;
using ampora_test::Subscriber;
using VL::ORA::DB::RackAccessLock;
namespace fs = std::filesystem;

namespace {

class NamedDescriptor : public VL::ORA::COMP::ComponentDescriptor {
 public:
  using ComponentDescriptor::ComponentDescriptor;
  std::unique_ptr<VL::ORA::COMP::Component> create() const override { return std::make_unique<Probe>(); }
};

std::vector<std::string> names(const std::vector<VL::ORA::COMP::ComponentDescriptor*>& list) {
  std::vector<std::string> out;
  for (const auto* d : list) out.push_back(d->name());
  return out;
}

}  // namespace

TEST(ComponentsDatabase, DescriptorsSortByBytesAndCategoriesCountInTheOrderSeen) {
  RackWorld world;
  EmptyRegistry registry;
  struct Entry {
    const char* name;
    uint32_t id;
    const char* category;
  };
  const Entry entries[] = {{"ZK 76", 171000, "Dynamics"},   {"Vov-Ezarud", 172000, "Distortion"},
                           {"Rack", 100, "Hidden"},         {"ZK 160", 173000, "Dynamics"},
                           {"Punchwell", 174000, "Legacy"}, {"VE Dor", 175000, "Amplifiers"},
                           {"ZK 2A", 176000, "Dynamics"},   {"AmpAnalyser", 177000, "Hidden"}};
  for (const Entry& e : entries) registry.addDescriptor(std::make_unique<NamedDescriptor>(e.name, e.id, e.category));

  EXPECT_EQ(names(registry.allDescriptors()), (std::vector<std::string>{"AmpAnalyser", "Punchwell", "Rack", "VE Dor",
                                                                        "Vov-Ezarud", "ZK 160", "ZK 2A", "ZK 76"}));
  EXPECT_EQ(names(registry.browsableDescriptors()),
            (std::vector<std::string>{"Punchwell", "VE Dor", "Vov-Ezarud", "ZK 160", "ZK 2A", "ZK 76"}));
  EXPECT_EQ(registry.categoryNames(),
            (std::map<int32_t, std::string>{
                {0, "Dynamics"}, {1, "Distortion"}, {2, "Hidden"}, {3, "Legacy"}, {4, "Amplifiers"}}));
  EXPECT_EQ(registry.browsableCategoryNames(),
            (std::map<int32_t, std::string>{{0, "Dynamics"}, {1, "Distortion"}, {2, "Legacy"}, {3, "Amplifiers"}}));
  EXPECT_EQ(registry.idForName("Punchwell"), 174000u);
  EXPECT_EQ(registry.idForName("punchwell"), 0u) << "names compare exactly";
  EXPECT_STREQ(registry.descriptorName(175000), "VE Dor");
  EXPECT_EQ(registry.descriptorName(1000), nullptr);
  for (uint32_t unknown : {0u, 1000u, 100001u}) EXPECT_EQ(registry.createComponent(unknown), nullptr);
  EXPECT_NE(registry.createComponent(100), nullptr) << "hidden types are created by id";

  // The process-wide names keep the first registration of an id.
  EmptyRegistry second;
  second.addDescriptor(std::make_unique<NamedDescriptor>("Renamed", 174000, "Legacy"));
  EXPECT_EQ(VL::ORA::DB::nameForTypeId(174000), "Punchwell");
  EXPECT_EQ(VL::ORA::DB::typeIdForName("Renamed"), 0u) << "a later registration names nothing";
  EXPECT_EQ(VL::ORA::DB::nameForTypeId(999999), "");
  EXPECT_EQ(VL::ORA::DB::typeIdForName("No Such Type"), 0u);
  // A name under two ids answers the smaller id, whatever the order of
  // registration.
  second.addDescriptor(std::make_unique<NamedDescriptor>("Twin", 179000, "Dynamics"));
  second.addDescriptor(std::make_unique<NamedDescriptor>("Twin", 178000, "Dynamics"));
  EXPECT_EQ(VL::ORA::DB::typeIdForName("Twin"), 178000u);
}

TEST(ComponentsDatabase, TheTypeTableRegistersEveryTypeByCategoryAndSortsByBytes) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  VL::ORA::DB::ComponentsDatabaseAQ registry;
  registry.registerComponentTypes();
  EXPECT_EQ(registry.allDescriptors().size(), 156u);
  EXPECT_EQ(registry.browsableDescriptors().size(), 134u) << "the 22 hidden types are left out";
  EXPECT_EQ(registry.categoryNames(), (std::map<int32_t, std::string>{{0, "Amplifiers"},
                                                                      {1, "Cabinets"},
                                                                      {2, "Delay & Echo"},
                                                                      {3, "Distortion"},
                                                                      {4, "Dynamics"},
                                                                      {5, "EQ"},
                                                                      {6, "Filters"},
                                                                      {7, "Modifier"},
                                                                      {8, "Modulation"},
                                                                      {9, "Pitch"},
                                                                      {10, "Reverb"},
                                                                      {11, "Special FX"},
                                                                      {12, "Tools"},
                                                                      {13, "Legacy"},
                                                                      {14, "Hidden"}}));
  EXPECT_EQ(registry.browsableCategoryNames().size(), 14u);
  EXPECT_EQ(registry.browsableCategoryNames().at(13), "Legacy");

  // Byte order of the names: every capital before every small letter, the
  // shorter of a common prefix first.
  const std::vector<std::string> all = names(registry.allDescriptors());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(all.front(), "AmpAnalyser");
  EXPECT_EQ(all.back(), "Zuroruzeduza");
  auto position = [&all](const char* name) { return std::find(all.begin(), all.end(), name) - all.begin(); };
  const std::pair<const char*, const char*> before[] = {
      {"Digital LoFi", "Distortion"}, {"Punchwell", "Vov-Ezarud"}, {"ZK 160", "ZK 2A"},     {"ZK 2A", "ZK 76"},
      {"VE Dor", "Vazo Zivo"},        {"Split", "SplitMS"},        {"SplitMS", "SplitMS B"}};
  for (const auto& pair : before) EXPECT_LT(position(pair.first), position(pair.second)) << pair.first;

  // Every type creates a component of its own id; ids and names are unique.
  std::set<uint32_t> ids;
  std::set<std::string> distinct;
  for (const VL::ORA::COMP::ComponentDescriptor* d : registry.allDescriptors()) {
    EXPECT_TRUE(ids.insert(d->typeId()).second) << d->typeId();
    EXPECT_TRUE(distinct.insert(d->name()).second) << d->name();
    std::unique_ptr<VL::ORA::COMP::Component> c = registry.createComponent(d->typeId());
    ASSERT_NE(c, nullptr) << d->name();
    EXPECT_EQ(c->typeId(), d->typeId()) << d->name();
    EXPECT_EQ(VL::ORA::DB::nameForTypeId(d->typeId()), d->name());
    EXPECT_EQ(c->isFix(), VL::ORA::DB::findComponentType(d->typeId())->fixed) << d->name();
  }
  EXPECT_EQ(ids.size(), VL::ORA::DB::componentTypeCount());
  for (uint32_t unknown : {0u, 1000u, 3000u, 5000u, 137000u, 100001u})
    EXPECT_EQ(registry.createComponent(unknown), nullptr) << unknown;
  EXPECT_NE(dynamic_cast<VL::ORA::COMP::InOutProcessorComp*>(registry.createComponent(100).get()), nullptr)
      << "hidden types are created by id";
  EXPECT_NE(dynamic_cast<VL::ORA::COMP::Metronom*>(registry.createComponent(12000).get()), nullptr);
  EXPECT_STREQ(registry.descriptorName(38000), "VE Dor");
  EXPECT_EQ(registry.createComponent(38000)->typeName(), "VE Dor");
  EXPECT_EQ(registry.idForName("Ruz Ozez"), 91000u);
  EXPECT_EQ(registry.idForName("ruz ozez"), 0u);
  EXPECT_STREQ(registry.descriptorName(166000), "Dir Arud");
  EXPECT_STREQ(registry.descriptorName(169000), "Vuv Azad Uzaverezud");

  // A second document registers again; the process-wide names stay.
  VL::ORA::DB::ComponentsDatabaseAQ second;
  second.registerComponentTypes();
  EXPECT_EQ(VL::ORA::DB::nameForTypeId(81000), "Vorovoraro");
  EXPECT_EQ(VL::ORA::DB::typeIdForName("Vorovoraro"), 81000u);

  // A type registered process-wide under a table id takes that row.
  class Replacement : public Probe {
   public:
    uint32_t typeId() const override { return 4000; }
  };
  VL::ORA::DB::registerComponentType({4000, "Hidden", "Tuner", [] { return std::make_unique<Replacement>(); }});
  VL::ORA::DB::ComponentsDatabaseAQ third;
  third.registerComponentTypes();
  VL::ORA::DB::unregisterComponentType(4000);
  EXPECT_EQ(third.allDescriptors().size(), 156u);
  EXPECT_NE(dynamic_cast<Replacement*>(third.createComponent(4000).get()), nullptr);
}

// ---------------------------------------------------------------------------
// Favourites

TEST_F(RackDocumentTest, FavouritesAreWrittenOncePerStartAndReadWithoutDuplicates) {
  const fs::path file = world.local() / "Component Favorites.xml";
  // An empty set: the root and an empty list.
  {
    EmptyRegistry empty;
    ASSERT_TRUE(empty.writeFavorites());
    VL::GP::Document written;
    ASSERT_TRUE(written.readFile(file));
    VL::GP::XmlNode node = written.rootElement();
    EXPECT_EQ(node.getName(), "component-favorites-root");
    ASSERT_TRUE(node.firstChildElement());
    EXPECT_EQ(node.getName(), "component-favorites");
    EXPECT_EQ(node.attributeCount(), 0);
    EXPECT_FALSE(node.nextSiblingElement());
  }
  components().addFavorite("B");
  components().addFavorite("C");
  components().addFavorite("A");
  components().addFavorite("A");
  components().removeFavorite("C");
  components().removeFavorite("D");
  EXPECT_TRUE(components().isFavorite("A"));
  EXPECT_FALSE(components().isFavorite("C"));
  components().reset();
  const std::string written = RackWorld::readFile(file);
  EXPECT_NE(written.find("favorite0=\"A\""), std::string::npos) << written;
  EXPECT_NE(written.find("favorite1=\"B\""), std::string::npos) << written;
  EXPECT_EQ(written.find("favorite2"), std::string::npos) << written;
  // A second reset (the root's destructor runs one) does not write again.
  fs::remove(file);
  components().reset();
  EXPECT_FALSE(fs::exists(file));
}

// Each file is read into a set that already holds "Kept".
TEST_F(RackDocumentTest, FavouritesAreAddedFromTheFileAndADamagedFileIsSetAside) {
  const fs::path file = world.local() / "Component Favorites.xml";
  const std::string list = "<component-favorites-root><component-favorites ";
  const std::string end = "/></component-favorites-root>";
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::set<std::string> names;
    bool setAside;
  };
  const Case cases[] = {
      {"no file", std::nullopt, {"Kept"}, false},
      {"two names", list + "favorite0=\"X\" favorite1=\"Y\"" + end, {"Kept", "X", "Y"}, false},
      {"a name already there", list + "favorite0=\"Kept\" favorite1=\"Y\"" + end, {"Kept", "Y"}, false},
      {"a gap, fewer other attributes", list + "favorite0=\"X\" favorite2=\"Z\"" + end, {"Kept", "X"}, false},
      {"a gap, another attribute counts",
       list + "favorite0=\"X\" other=\"Q\" favorite2=\"Z\"" + end,
       {"Kept", "X", "Z"},
       false},
      {"no list", "<component-favorites-root/>", {"Kept"}, false},
      {"not XML", "not xml", {"Kept"}, true},
      {"cut short", list + "favorite0=\"X\"", {"Kept"}, true},
      {"empty", "", {"Kept"}, true},
      {"too large", list + "favorite0=\"" + std::string(1 << 20, 'x') + "\"" + end, {"Kept"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(world.local());
    if (c.text) RackWorld::writeFile(file, *c.text);
    EmptyRegistry registry;
    registry.addFavorite("Kept");
    registry.readFavorites();
    registry.readFavorites();
    EXPECT_EQ(registry.favorites(), c.names);
    std::vector<fs::path> kept;
    if (fs::exists(world.local()))
      for (const auto& entry : fs::directory_iterator(world.local()))
        if (entry.path().filename().string().rfind("Component Favorites.xml.damaged-", 0) == 0)
          kept.push_back(entry.path());
    if (!c.setAside) {
      EXPECT_TRUE(kept.empty());
      EXPECT_EQ(fs::exists(file), c.text.has_value());
      continue;
    }
    // The second read found no file: one copy, with the bytes as they were.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(RackWorld::readFile(kept.front()), *c.text);
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST_F(RackDocumentTest, AFavouritesFileThatCannotBeReadIsNeverOverwritten) {
  const fs::path file = world.local() / "Component Favorites.xml";
  const auto keptCopies = [&] {
    std::set<std::string> texts;
    for (const auto& entry : fs::directory_iterator(world.local()))
      if (entry.path().filename().string().rfind("Component Favorites.xml.damaged-", 0) == 0)
        texts.insert(RackWorld::readFile(entry.path()));
    return texts;
  };
  // Two damaged files in a row (within the same second, as a rule): each is
  // kept under a name of its own, and each start's favourites are saved.
  for (const char* damaged : {"<component-favorites-root><component-fav", "\x01\x02 binary"}) {
    SCOPED_TRACE(damaged);
    RackWorld::writeFile(file, damaged);
    EmptyRegistry registry;
    registry.startUp();
    EXPECT_TRUE(registry.favorites().empty());
    registry.addFavorite("New");
    registry.reset();
    EmptyRegistry again;
    again.readFavorites();
    EXPECT_EQ(again.favorites(), std::set<std::string>{"New"});
  }
  EXPECT_EQ(keptCopies(), (std::set<std::string>{"<component-favorites-root><component-fav", "\x01\x02 binary"}));

  // Something that is no file and cannot be read: the save is refused and
  // it stays as it is.
  fs::remove(file);
  fs::create_directories(file / "inside");
  EmptyRegistry registry;
  registry.startUp();
  registry.addFavorite("New");
  EXPECT_FALSE(registry.writeFavorites());
  EXPECT_TRUE(fs::is_directory(file / "inside"));
  // Once it is gone, the next start saves again.
  fs::remove_all(file);
  registry.readFavorites();
  EXPECT_TRUE(registry.writeFavorites());
  EXPECT_TRUE(fs::is_regular_file(file));
}

// ---------------------------------------------------------------------------
// Deleted components

TEST_F(RackDocumentTest, AnUnrecordedDeletionLeavesTheRecordingOfAnEditUnderWayAlone) {
  // An edit on this thread holds the buffer's lock while another thread
  // deletes a component unrecorded: the edit's commands are still recorded.
  Subscriber editor;
  editor.buffer = &undo();
  auto doomed = components().createComponent(kProbeType);
  ASSERT_TRUE(undo().isRecording());
  std::atomic<bool> deleting{false};
  std::thread deleter;
  {
    RackAccessLock edit;
    ASSERT_TRUE(rack().lock(edit, 6));
    deleter = std::thread([&] {
      deleting.store(true);
      components().deleteComponent(doomed.release(), true, false);
    });
    while (!deleting.load()) std::this_thread::yield();
    bool switchedOff = false;
    for (auto until = std::chrono::steady_clock::now() + 200ms;
         !switchedOff && std::chrono::steady_clock::now() < until;)
      switchedOff = !undo().isRecording();
    EXPECT_FALSE(switchedOff) << "the deletion switched recording off under the edit";
    bool ran = false;
    EXPECT_TRUE(editor.submit(std::make_unique<VL::PM::GenericUndoCommand<std::function<void(bool, int)>>>(
        "Edit", [&ran](bool, int) { ran = true; })));
    EXPECT_TRUE(ran);
  }
  deleter.join();
  EXPECT_EQ(undo().undoName(), "Edit") << "the deletion itself is not recorded";
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  EXPECT_TRUE(undo().isRecording());
  components().drainDeletionQueue();
}

TEST_F(RackDocumentTest, DeletedComponentsWaitForTheNextSwapAndAreFreedOnce) {
  // Not recorded: queued at once, freed after the next list swap.
  auto first = components().createComponent(kProbeType);
  components().deleteComponent(first.release(), true, false);
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  EXPECT_EQ(gProbe.destroyed.load(), 0);
  rack().compile();
  EXPECT_EQ(gProbe.destroyed.load(), 1);
  EXPECT_EQ(components().deletionQueueSize(), 0u);

  // Recorded: queued only when the buffer drops the applied command.
  auto second = components().createComponent(kProbeType);
  components().deleteComponent(second.release(), true, true);
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  EXPECT_EQ(undo().undoName(), "Delete Component");
  undo().clear();
  EXPECT_EQ(components().deletionQueueSize(), 1u);
  components().drainDeletionQueue();
  EXPECT_EQ(gProbe.destroyed.load(), 2);

  // Undone first, then dropped: the deletion does not stand.
  auto third = components().createComponent(kProbeType);
  Probe* kept = static_cast<Probe*>(third.release());
  components().deleteComponent(kept, true, true);
  {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    undo().undo();
  }
  undo().clear();
  EXPECT_EQ(components().deletionQueueSize(), 0u);
  delete kept;

  // The ring holds 1024; the next component stays allocated.
  std::vector<std::unique_ptr<VL::ORA::COMP::Component>> spare;
  for (int i = 0; i < 1025; ++i) spare.push_back(components().createComponent(kProbeType));
  for (int i = 0; i < 1024; ++i) EXPECT_TRUE(components().queueForDeletion(spare[size_t(i)].release()));
  EXPECT_FALSE(components().queueForDeletion(spare.back().get()));
  EXPECT_EQ(components().deletionQueueSize(), 1024u);
  const int before = gProbe.destroyed.load();
  components().drainDeletionQueue();
  EXPECT_EQ(gProbe.destroyed.load(), before + 1024);
}
