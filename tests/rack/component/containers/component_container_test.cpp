// The container components: their content XML, their undoable inserts,
// removals, swaps, replacements, clears and moves (with the same objects
// back on undo and redo), the nesting they refuse, the serials they give,
// and a long random run of list edits with the links checked after each.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/xml.h"
#include "rack/component/component.h"
#include "rack/component/component_audio.h"
#include "rack/component/component_audio_base.h"
#include "rack/component/component_registries.h"
#include "rack/component/containers/component_container.h"
#include "rack/component/containers/container_commands.h"
#include "rack/component/content_locations.h"
#include "rack/component/parameter.h"
#include "rack/component/undo.h"
#include "rack/database/components_database.h"
#include "rack/database/database.h"
#include "rack/database/modulation_database.h"
#include "rack/database/rack.h"
#include "rack/database/rack_owner.h"
#include "rack/database/realtime_control_database.h"
#include "rack/database/sound_database.h"
#include "support/quiet_effect.h"
#include "support/quiet_rack_owner.h"
#include "support/private_folders.h"
#include "support/scoped_environment.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using VL::GP::XmlNode;
using VL::ORA::COMP::Component;
using VL::ORA::COMP::ComponentContainer;
using List = std::vector<Component*>;

constexpr uint32_t kPartType = 911000;
constexpr uint32_t kOtherType = 912000;
constexpr uint32_t kFixedPartType = 913000;
constexpr uint32_t kContainerType = ComponentContainer::kContainerType;
constexpr uint32_t kGlobalFxType = ComponentContainer::kGlobalFxType;
constexpr uint32_t kLoopMachineType = ComponentContainer::kLoopMachineType;

using PartDsp = ampora_test::GainEffect;

// A part with a DSP object, a "Gn" parameter and one modulation source.
class PartAudio : public VL::ORA::COMP::ComponentAudio<PartAudio, PartDsp> {
 public:
  void initialize() override {
    ComponentAudio::initialize();
    VL::ORA::COMP::createFloatParameter(*this, &gain_, "Gain", "Gn", nullptr, true, false)->setDefaultValue(0.5f);
    addModulationSource(source, "Level", "a");
  }
  VL::ORA::COMP::ModulationSource source;

 private:
  VL::ORA::COMP::EffectValueChangeAdaptor<float, PartDsp, &PartDsp::setGain> gain_;
};

// A rack component; a test makes it the first part of a split by giving it
// companions.
class Part : public Component {
 public:
  explicit Part(uint32_t type) : type_(type) {}
  uint32_t typeId() const override { return type_; }
  std::string typeName() const override { return "Part"; }
  bool isFix() const override { return type_ == kFixedPartType; }
  int32_t companionCount() const override { return int32_t(companions.size()); }
  Component* companionAt(int32_t i) const override {
    return i >= 0 && size_t(i) < companions.size() ? companions[size_t(i)] : nullptr;
  }
  Component* owner() override { return leader != nullptr ? leader : this; }
  bool wantsAutoInserts() const override { return !autoInserts.empty(); }
  int32_t autoInsertCount() const override { return int32_t(autoInserts.size()); }
  uint32_t autoInsertType(int32_t index) const override { return autoInserts[size_t(index)]; }
  VL::ORA::COMP::ModulationSource& source() { return static_cast<PartAudio*>(audio())->source; }

  std::vector<Component*> companions;
  Component* leader = nullptr;
  // The types it asks to have inserted behind it.
  std::vector<uint32_t> autoInserts;

 protected:
  std::unique_ptr<VL::ORA::COMP::ComponentAudioBase> createAudio(VL::ORA::DB::Rack*) override {
    return std::make_unique<PartAudio>();
  }

 private:
  uint32_t type_;
};

// A modulation database that records the sources that joined it.
class RecordingModulation : public VL::ORA::COMP::ContainerModulation, public VL::ORA::COMP::ModulationRegistry {
 public:
  VL::ORA::COMP::ModulationRegistry* registry() override { return this; }
  void removeAllConnections(bool) override {}
  void removeConnectionsToComponent(Component& component) override { connectionsRemoved.push_back(&component); }
  void writeXml(XmlNode& parent) const override { parent.appendChildElement("modulationdb"); }
  void readXml(const XmlNode&) override {}
  void addSource(VL::ORA::COMP::ModulationSource& s) override { sources.insert(&s); }
  void removeSource(VL::ORA::COMP::ModulationSource& s) override { sources.erase(&s); }
  void clearTargetsOf(VL::ORA::COMP::ComponentAudioBase&) override {}
  void componentAttached(VL::ORA::COMP::ComponentAudioBase&) override {}
  void resetSourceModulation(VL::ORA::COMP::ModulationSource&) override {}

  std::set<VL::ORA::COMP::ModulationSource*> sources;
  List connectionsRemoved;
};

class NoOwner : public ampora_test::QuietRackOwner {
 public:
  float cpuLoad() const noexcept override { return 0.0f; }
  float hostSampleRate() const noexcept override { return 48000.0f; }
  VL::ORA::COMP::CmajorEngineCache* applicationMember() const noexcept override { return nullptr; }
};

// A rack document whose folders lie in a temporary folder, with the test
// types registered.
class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (uint32_t type : {kPartType, kOtherType, kFixedPartType, kLoopMachineType})
      VL::ORA::DB::registerComponentType(
          {type, "Test", "Part " + std::to_string(type), [type] { return std::make_unique<Part>(type); }});
    db = std::make_unique<VL::ORA::DB::Database>();
    db->setInstrument(&owner);
    db->initialise();
    rack().addFixedComponents();
    box = static_cast<ComponentContainer*>(rack().appendComponent(components().createComponent(kContainerType)));
    ASSERT_NE(box, nullptr);
    clearHistory();
  }
  void TearDown() override {
    db.reset();
    for (uint32_t type : {kPartType, kOtherType, kFixedPartType, kLoopMachineType})
      VL::ORA::DB::unregisterComponentType(type);
    VL::GP::registryShutdown();
    VL::GP::setRegistryHiveFolders({}, {});
  }

  VL::ORA::DB::Rack& rack() { return db->soundDatabase()->rack(); }
  VL::ORA::DB::ComponentContainer& rackList() { return rack(); }
  VL::ORA::DB::ComponentsDatabase& components() { return *db->componentsDatabase(); }
  VL::PM::UndoBuffer& undo() { return *db->ownUndoBuffer(); }
  bool stepBack() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().undo();
  }
  bool stepForward() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    return undo().redo();
  }
  void clearHistory() {
    std::lock_guard<VL::PM::UndoBuffer> lock(undo());
    undo().clear();
  }
  // A part created and attached by the container (not yet linked).
  Part* make(ComponentContainer& container, uint32_t type = kPartType) {
    return static_cast<Part*>(container.createComponent(type).release());
  }
  Part* add(ComponentContainer& container, uint32_t type = kPartType) {
    Part* part = make(container, type);
    container.insertComponent(part, nullptr, true, true);
    return part;
  }
  // A split: first part, second-chain part, mix part.
  Part* makeSplit(ComponentContainer& container) {
    Part* first = make(container);
    for (int i = 0; i < 2; ++i) {
      auto* companion = static_cast<Part*>(components().createComponent(kOtherType).release());
      companion->leader = first;
      first->companions.push_back(companion);
    }
    return first;
  }
  static List children(const VL::ORA::DB::ComponentContainer& list) {
    List out;
    for (Component* c = list.first(); c != nullptr; c = c->next) out.push_back(c);
    return out;
  }
  static List userChildren(const VL::ORA::DB::ComponentContainer& list) {
    List out;
    for (Component* c = list.first(); c != nullptr; c = c->next)
      if (!c->isFix()) out.push_back(c);
    return out;
  }
  void moveComponents(List moved, VL::ORA::DB::ComponentContainer& source, VL::ORA::DB::ComponentContainer& target,
                      Component* reference, int32_t position) {
    VL::PM::ScopedUndoTransaction transaction(&rack(), "Move Component");
    VL::ORA::DB::SurpressCompilationScope batch(rack());
    rack().executeContainerCommand(std::make_unique<VL::ORA::COMP::ComponentContainerMoveComponentCommand>(
                                       rack(), std::move(moved), source, target, reference, position),
                                   1);
  }

  ampora_test::PrivateFolders folders{"ampora-containers"};
  const fs::path root = folders.root();
  NoOwner owner;
  std::unique_ptr<VL::ORA::DB::Database> db;
  ComponentContainer* box = nullptr;
};

// A parsed document's root element.
struct Parsed {
  explicit Parsed(const std::string& text) { EXPECT_TRUE(document.readFromString(text)) << text; }
  XmlNode root() const { return document.rootElement(); }
  VL::GP::Document document;
};

XmlNode child(const XmlNode& element, const char* name) {
  XmlNode out;
  VL::ORA::COMP::findXmlChildByName(name, element, out);
  return out;
}

std::string entry(uint32_t type) {
  return "<component-data component-id=\"" + std::to_string(type) + "\"><component name=\"Part\" id=\"" +
         std::to_string(type) + "\"/></component-data>";
}

}  // namespace

// ---------------------------------------------------------------------------
// Content XML

TEST_F(ContainerTest, AnEmptyContainerWritesACountOfZeroAndNoEntriesAndReadsBackEmpty) {
  box->setContentVisible(false);
  VL::GP::Document out;
  ASSERT_TRUE(out.create("rack"));
  XmlNode top = out.rootElement();
  const XmlNode element = box->writeXml(top);
  const XmlNode content = child(element, "component-container");
  ASSERT_FALSE(content.isNull());
  EXPECT_EQ(content.getAttributeText("num-components").str(), "0");
  EXPECT_EQ(content.getAttributeText("content-visibility").str(), "0");
  EXPECT_TRUE(child(content, "component-data").isNull());
  EXPECT_FALSE(child(element, "modulationdb").isNull());

  // Read back into a container that shows its content: still empty, and
  // an element without entries leaves the visibility as it was.
  auto* other = static_cast<ComponentContainer*>(rack().appendComponent(components().createComponent(kContainerType)));
  other->readXml(element);
  EXPECT_EQ(other->componentCount(), 0);
  EXPECT_TRUE(other->contentVisible());
}

TEST_F(ContainerTest, ARoundTripKeepsTheOrderTheIdentitiesAndTheSavedConnections) {
  Part* a = add(*box);
  Part* b = add(*box, kOtherType);
  Part* c = add(*box);
  // Connections read from a file are written back as they were by a
  // container that keeps them as read (no database of its own).
  box->setContainerModulation(nullptr);
  Parsed saved(
      "<component><modulationdb version=\"1\" num-connections=\"2\"><modulation-connections/>"
      "</modulationdb></component>");
  box->containerModulation().readXml(saved.root());

  VL::GP::Document out;
  ASSERT_TRUE(out.create("rack"));
  XmlNode top = out.rootElement();
  const XmlNode element = box->writeXml(top);
  EXPECT_EQ(child(element, "component-container").getAttributeText("num-components").str(), "3");
  const XmlNode modulation = child(element, "modulationdb");
  ASSERT_FALSE(modulation.isNull());
  EXPECT_EQ(modulation.getAttributeText("num-connections").str(), "2");
  EXPECT_FALSE(child(modulation, "modulation-connections").isNull());

  auto* copy = static_cast<ComponentContainer*>(rack().appendComponent(components().createComponent(kContainerType)));
  copy->setContainerModulation(nullptr);
  copy->readXml(element);
  const List read = children(*copy);
  ASSERT_EQ(read.size(), 3u);
  const List written{a, b, c};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read[i]->typeId(), written[i]->typeId()) << i;
    EXPECT_EQ(read[i]->uuid(), written[i]->uuid()) << i;
    EXPECT_EQ(read[i]->containerComponent(), copy);
  }
  // Read again over its content: the same order, and the children it
  // replaced are kept, never lost or freed while undo may reach them.
  copy->readXml(element);
  ASSERT_EQ(copy->componentCount(), 3);
  const List setAside = copy->takeSetAside();
  EXPECT_EQ(setAside.size(), 3u);
  for (Component* c : setAside) delete c;
  VL::GP::Document again;
  ASSERT_TRUE(again.create("rack"));
  XmlNode againTop = again.rootElement();
  EXPECT_EQ(child(copy->writeXml(againTop), "modulationdb").getAttributeText("num-connections").str(), "2");
}

TEST_F(ContainerTest, ContentReadsTakeWhatTheCountAndTheEntriesAllowAndRefuseNesting) {
  rack().setLoopMachine(rack().fixedComponent(VL::ORA::DB::Rack::kTuner));
  struct Case {
    const char* name;
    std::string content;
    std::vector<uint32_t> types;
    bool visible;
  };
  const std::string nested =
      "<component-data component-id=\"90000\"><component name=\"Container\" id=\"90000\">"
      "<component-container num-components=\"1\">" +
      entry(kPartType) + "</component-container></component></component-data>";
  const Case cases[] = {
      {"more counted than present",
       "<component-container num-components=\"3\" content-visibility=\"0\">" + entry(kPartType) + entry(kOtherType) +
           "</component-container>",
       {kPartType, kOtherType},
       false},
      {"fewer counted than present",
       "<component-container num-components=\"1\" content-visibility=\"0\">" + entry(kOtherType) + entry(kPartType) +
           "</component-container>",
       {kOtherType},
       false},
      {"an entry without its type stops the read",
       "<component-container num-components=\"3\" content-visibility=\"0\">" + entry(kPartType) + "<component-data/>" +
           entry(kOtherType) + "</component-container><modulationdb num-connections=\"5\"/>",
       {kPartType},
       true},
      {"a second loop machine is dropped",
       "<component-container num-components=\"3\">" + entry(kPartType) + entry(kLoopMachineType) + entry(kOtherType) +
           "</component-container>",
       {kPartType, kOtherType},
       true},
      {"global effects and a nested container are refused",
       "<component-container num-components=\"4\">" + entry(kGlobalFxType) + nested + entry(kPartType) + entry(777000) +
           "</component-container>",
       {kPartType},
       true},
      {"without a count nothing is read",
       "<component-container content-visibility=\"0\">" + entry(kPartType) + "</component-container>",
       {},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* target =
        static_cast<ComponentContainer*>(rack().appendComponent(components().createComponent(kContainerType)));
    Parsed parsed("<component>" + c.content + "</component>");
    target->readContainerXml(parsed.root());
    std::vector<uint32_t> types;
    for (Component* k : children(*target)) types.push_back(k->typeId());
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(target->contentVisible(), c.visible);
    EXPECT_TRUE(target->linksConsistent());
    // The saved connections are read only after a read without a stop.
    VL::GP::Document out;
    ASSERT_TRUE(out.create("x"));
    XmlNode top = out.rootElement();
    target->writeContainerXml(top);
    EXPECT_NE(child(top, "modulationdb").getAttributeText("num-connections").str(), "5");
  }
}

TEST_F(ContainerTest, ADeeplyNestedFileIsReadOneLevelDeepWithoutRecursion) {
  std::string text = entry(kPartType);
  // As deep as the document reader allows (it refuses more than 256
  // levels of elements).
  for (int depth = 0; depth < 80; ++depth)
    text =
        "<component-data component-id=\"90000\"><component name=\"Container\" id=\"90000\">"
        "<component-container num-components=\"1\">" +
        text + "</component-container></component></component-data>";
  Parsed parsed("<component><component-container num-components=\"2\">" + text + entry(kOtherType) +
                "</component-container></component>");
  box->readContainerXml(parsed.root());
  ASSERT_EQ(box->componentCount(), 1);
  EXPECT_EQ(box->first()->typeId(), kOtherType);
  // The global effects take the outer container, which refuses the next.
  auto* global = static_cast<ComponentContainer*>(rack().fixedComponent(VL::ORA::DB::Rack::kGlobalFx));
  ASSERT_NE(global, nullptr);
  global->readContainerXml(parsed.root());
  ASSERT_EQ(global->componentCount(), 2);
  EXPECT_EQ(global->first()->typeId(), kContainerType);
  EXPECT_EQ(global->first()->firstChild(), nullptr);
  EXPECT_EQ(global->last()->typeId(), kOtherType);
}

// ---------------------------------------------------------------------------
// Inserts and removals

TEST_F(ContainerTest, ASplitInsertsAsThreeChildrenInOneStepAndGoesAsOneGroup) {
  Part* first = makeSplit(*box);
  box->insertComponent(first, nullptr, true, true);
  const List split{first, first->companions[0], first->companions[1]};
  ASSERT_EQ(children(*box), split);
  for (Component* c : split) EXPECT_EQ(c->containerComponent(), box);
  // One undo step removes all three, redo brings back the same objects.
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(box->componentCount(), 0);
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(children(*box), split);

  // Removing the mix part removes the group; undo puts it back in order.
  Part* after = add(*box);
  box->removeComponent(first->companions[1], true);
  EXPECT_EQ(children(*box), List{after});
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(children(*box), (List{first, first->companions[0], first->companions[1], after}));
  EXPECT_TRUE(box->linksConsistent());
}

TEST_F(ContainerTest, AutoInsertsStandBehindTheGroupInTheirOrderAndGoWithTheSameUndo) {
  Part* first = makeSplit(*box);
  first->autoInserts = {kOtherType, kPartType};
  box->insertComponent(first, nullptr, true, true);
  const List inserted = children(*box);
  ASSERT_EQ(inserted.size(), 5u);
  EXPECT_EQ((List{inserted[0], inserted[1], inserted[2]}), (List{first, first->companions[0], first->companions[1]}));
  EXPECT_EQ(inserted[3]->typeId(), kOtherType);
  EXPECT_EQ(inserted[4]->typeId(), kPartType);
  EXPECT_FALSE(inserted[3]->isOff()) << "an inserted component is switched on";
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(box->componentCount(), 0);
  EXPECT_TRUE(box->linksConsistent());
}

TEST_F(ContainerTest, UndoOfARemovalPutsTheChildBackWithItsRunningState) {
  Part* a = add(*box);
  Part* b = add(*box);
  rack().compile();
  a->switchAudioOn();
  b->switchAudioOff();
  const bool aRan = !a->isOff();
  box->removeComponent(a, false);
  box->removeComponent(b, false);
  EXPECT_EQ(box->componentCount(), 0);
  ASSERT_TRUE(stepBack());
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(children(*box), (List{a, b}));
  EXPECT_EQ(!a->isOff(), aRan);
  EXPECT_TRUE(b->isOff());
}

TEST_F(ContainerTest, NestingIsRefusedAndSerialsAreUnique) {
  EXPECT_EQ(box->createComponent(kGlobalFxType), nullptr);
  EXPECT_EQ(box->createComponent(kContainerType), nullptr);
  auto* global = static_cast<ComponentContainer*>(rack().fixedComponent(VL::ORA::DB::Rack::kGlobalFx));
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->createComponent(kGlobalFxType), nullptr);
  // A container in the global effects may not hold another.
  auto* inner = static_cast<ComponentContainer*>(global->createComponent(kContainerType).release());
  ASSERT_NE(inner, nullptr);
  global->insertComponent(inner, nullptr, true, true);
  EXPECT_EQ(inner->createComponent(kContainerType), nullptr);
  // A component another list holds is never linked a second time.
  Component* inRack = rack().appendComponent(components().createComponent(kPartType));
  box->insertComponent(inRack, nullptr, true, true);
  EXPECT_TRUE(rack().holds(inRack));
  EXPECT_FALSE(box->holds(inRack));
  EXPECT_TRUE(rackList().linksConsistent());
  EXPECT_TRUE(box->linksConsistent());

  std::set<int32_t> serials;
  int32_t count = 0;
  for (int i = 0; i < 20; ++i) add(i % 2 ? *box : *inner);
  for (VL::ORA::DB::ComponentTreeIterator it(rack().first()); it.current() != nullptr; it.next()) {
    if (it.current()->serial() < 0) continue;
    serials.insert(it.current()->serial());
    ++count;
  }
  EXPECT_EQ(int32_t(serials.size()), count);
}

TEST_F(ContainerTest, APasteIntoAContainerLeavesOutWhatItMayNotHold) {
  Part* inside = add(*box);
  auto* other = static_cast<ComponentContainer*>(rack().appendComponent(components().createComponent(kContainerType)));
  Part* loose = static_cast<Part*>(rack().appendComponent(components().createComponent(kPartType)));
  rack().select(other, false, false);
  rack().select(loose, true, false);
  const std::vector<uint8_t> payload = rack().copyComponents();
  ASSERT_FALSE(payload.empty());
  // Pasted before a child of the container: the part goes in, the
  // container does not.
  rack().select(inside, false, false);
  EXPECT_EQ(rack().pastePayload(payload), 1);
  const List after = children(*box);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0]->typeId(), kPartType);
  EXPECT_EQ(after[1], inside);
  EXPECT_TRUE(box->linksConsistent());
}

TEST_F(ContainerTest, ACopiedContainerPastesWithItsChildrenAndTheirConnectionUnderNewIdentifiers) {
  using VL::ORA::DB::ModulationDatabase;
  auto databaseOf = [](ComponentContainer& c) { return dynamic_cast<ModulationDatabase*>(c.modulationDatabase()); };
  Part* lfo = add(*box);
  Part* target = add(*box, kOtherType);
  ASSERT_TRUE(databaseOf(*box)->setConnection(lfo->source(), *target->audio()->findParameter("Gn"), 0, 0.25f));
  box->setContentVisible(false);
  rack().select(box, false, false);
  const std::vector<uint8_t> payload = rack().copyComponents();
  ASSERT_FALSE(payload.empty());
  clearHistory();

  rack().clearSelection();
  ASSERT_EQ(rack().pastePayload(payload), 1);
  ComponentContainer* copy = nullptr;
  for (Component* c : userChildren(rackList()))
    if (c != box && c->isContainer()) copy = static_cast<ComponentContainer*>(c);
  ASSERT_NE(copy, nullptr);
  const List pasted = children(*copy);
  ASSERT_EQ(pasted.size(), 2u);
  EXPECT_EQ(pasted[0]->typeId(), kPartType);
  EXPECT_EQ(pasted[1]->typeId(), kOtherType);
  EXPECT_FALSE(copy->contentVisible());
  EXPECT_NE(pasted[0]->uuid(), lfo->uuid());
  EXPECT_NE(pasted[1]->uuid(), target->uuid());
  EXPECT_EQ(rack().findById(lfo->uuid()), lfo);
  float amount = 0.0f;
  EXPECT_TRUE(databaseOf(*copy)->connectionAmount(static_cast<Part*>(pasted[0])->source(),
                                                  *pasted[1]->audio()->findParameter("Gn"), amount));
  EXPECT_FLOAT_EQ(amount, 0.25f);
  EXPECT_EQ(children(*box), (List{lfo, target}));
  EXPECT_EQ(databaseOf(*box)->connectionCount(), 1u);

  // One undo takes the copy with its children away.
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChildren(rackList()), List{box});
  EXPECT_TRUE(rack().linksConsistent());
}

TEST_F(ContainerTest, ACopiedContainersContentThatCannotBeReadLeavesThePastedContainerEmpty) {
  add(*box);
  rack().select(box, false, false);
  std::vector<uint8_t> payload = rack().copyComponents();
  // The content's XML text, damaged where it names the content.
  const std::string marker = "container-copy";
  auto at = std::search(payload.begin(), payload.end(), marker.begin(), marker.end());
  ASSERT_NE(at, payload.end());
  *at = '<';
  rack().clearSelection();
  ASSERT_EQ(rack().pastePayload(payload), 1);
  List top = userChildren(rackList());
  ASSERT_EQ(top.size(), 2u);
  top.erase(std::find(top.begin(), top.end(), box));
  EXPECT_EQ(static_cast<ComponentContainer*>(top.front())->componentCount(), 0);
  EXPECT_EQ(box->componentCount(), 1);
  EXPECT_TRUE(rack().linksConsistent());
}

// ---------------------------------------------------------------------------
// Swap, replace, clear

TEST_F(ContainerTest, ASwapTakesThePlaceOfTheOldChildAndUndoAndRedoReuseTheObjects) {
  struct Case {
    const char* name;
    size_t swapped;  // index into a, b, c
    List (*expected)(Component* a, Component* b, Component* c, Component* added);
  };
  const Case cases[] = {
      {"the last child: appended", 2,
       [](Component* a, Component* b, Component*, Component* n) {
         return List{a, b, n};
       }},
      {"a middle child: before its next", 1,
       [](Component* a, Component*, Component* c, Component* n) {
         return List{a, n, c};
       }},
      {"the first child", 0,
       [](Component*, Component* b, Component* c, Component* n) {
         return List{n, b, c};
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    box->clearContent();
    clearHistory();
    const List parts{add(*box), add(*box), add(*box)};
    Component* added = box->swapComponent(parts[k.swapped], kOtherType, "", "");
    ASSERT_NE(added, nullptr);
    const List after = k.expected(parts[0], parts[1], parts[2], added);
    EXPECT_EQ(children(*box), after);
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(children(*box), parts);
    ASSERT_TRUE(stepForward());
    EXPECT_EQ(children(*box), after);
    EXPECT_TRUE(box->linksConsistent());
  }
  // A type that cannot be created changes nothing and records nothing.
  const List before = children(*box);
  EXPECT_EQ(box->swapComponent(box->first(), 777000, "", ""), nullptr);
  EXPECT_EQ(children(*box), before);
}

TEST_F(ContainerTest, SwappingAnyPartOfASplitReplacesTheWholeGroupAndKeepsTheListWhole) {
  for (int part = 0; part < 3; ++part) {
    SCOPED_TRACE(part);
    box->clearContent();
    clearHistory();
    Part* before = add(*box);
    Part* first = makeSplit(*box);
    box->insertComponent(first, nullptr, true, true);
    Part* behind = add(*box);
    const List all = children(*box);
    Component* target = part == 0 ? static_cast<Component*>(first) : first->companions[size_t(part - 1)];
    Component* added = box->swapComponent(target, kOtherType, "", "");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(children(*box), (List{before, added, behind}));
    EXPECT_TRUE(box->linksConsistent());
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(children(*box), all);
    EXPECT_TRUE(box->linksConsistent());
  }
}

TEST_F(ContainerTest, AReplacementStandsWhereTheEarliestSelectedChildStood) {
  struct Case {
    const char* name;
    std::vector<size_t> selected;  // given in this order
    std::vector<int> expected;     // indexes of a..d, -1 the new component
  };
  const Case cases[] = {
      {"after the earliest's previous sibling", {2, 1}, {0, -1, 3}},
      {"the earliest was first: first", {2, 0}, {-1, 1, 3}},
      {"the last alone", {3}, {0, 1, 2, -1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    box->clearContent();
    clearHistory();
    const List parts{add(*box), add(*box), add(*box), add(*box)};
    List selection;
    for (size_t i : k.selected) selection.push_back(parts[i]);
    Component* added = box->replaceComponents(selection, kOtherType, "", "");
    ASSERT_NE(added, nullptr);
    List expected;
    for (int i : k.expected) expected.push_back(i < 0 ? added : parts[size_t(i)]);
    EXPECT_EQ(children(*box), expected);
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(children(*box), parts);
    ASSERT_TRUE(stepForward());
    EXPECT_EQ(children(*box), expected);
  }
}

TEST_F(ContainerTest, ClearKeepsFixedChildrenAndOneUndoRestoresTheRestAndTheConnections) {
  Part* a = add(*box);
  Part* fixed = add(*box, kFixedPartType);
  Part* b = add(*box);
  box->setContainerModulation(nullptr);
  Parsed saved("<modulationdb num-connections=\"3\"/>");
  box->containerModulation().readXml(saved.root());
  auto connections = [&] {
    VL::GP::Document out;
    EXPECT_TRUE(out.create("x"));
    XmlNode top = out.rootElement();
    box->writeContainerXml(top);
    return child(top, "modulationdb").getAttributeText("num-connections").str();
  };
  clearHistory();
  box->clearContainer();
  EXPECT_EQ(children(*box), List{fixed});
  EXPECT_EQ(box->packId(), VL::ORA::COMP::kPackUser);
  EXPECT_EQ(connections(), "0");
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(children(*box), (List{a, fixed, b}));
  EXPECT_EQ(connections(), "3");
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(children(*box), List{fixed});
  EXPECT_EQ(connections(), "0");
}

// ---------------------------------------------------------------------------
// Moves

TEST_F(ContainerTest, MovesKeepTheGivenOrderAndUndoPutsEachBackBeforeItsFormerNext) {
  Part* r = add(*box);
  Part* a = add(*box);
  Part* x = add(*box);
  Part* b = add(*box);
  Part* c = add(*box);
  clearHistory();
  moveComponents({a, b, c}, *box, *box, r, 1);
  EXPECT_EQ(children(*box), (List{r, a, b, c, x}));
  moveComponents({r}, *box, *box, nullptr, 1);
  EXPECT_EQ(children(*box), (List{a, b, c, x, r}));
  ASSERT_TRUE(stepBack());
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(children(*box), (List{r, a, x, b, c}));
  EXPECT_TRUE(box->linksConsistent());
}

TEST_F(ContainerTest, MovingBetweenTheRackAndAContainerMovesTheModulationSources) {
  auto modulation = std::make_unique<RecordingModulation>();
  RecordingModulation& recorded = *modulation;
  box->setContainerModulation(std::move(modulation));
  auto* part = static_cast<Part*>(rack().appendComponent(components().createComponent(kPartType)));
  ASSERT_NE(part, nullptr);
  Part* inside = add(*box);
  EXPECT_EQ(recorded.sources.count(&inside->source()), 1u);
  EXPECT_EQ(recorded.sources.count(&part->source()), 0u);
  clearHistory();

  part->switchAudioOn();
  ASSERT_FALSE(part->isOff());
  moveComponents({part}, rackList(), *box, nullptr, 1);
  EXPECT_EQ(children(*box), (List{inside, part}));
  // A container without a power switch of its own leaves it running.
  EXPECT_FALSE(part->isOff());
  EXPECT_FALSE(rack().holds(part));
  EXPECT_EQ(part->containerComponent(), box);
  EXPECT_EQ(recorded.sources.count(&part->source()), 1u);

  // Out again: its connections in the container's database go (recorded),
  // and its source leaves the container's registry.
  moveComponents({part}, *box, rackList(), nullptr, 1);
  EXPECT_EQ(recorded.connectionsRemoved, List{part});
  EXPECT_EQ(recorded.sources.count(&part->source()), 0u);
  EXPECT_TRUE(rack().holds(part));

  ASSERT_TRUE(stepBack());
  EXPECT_EQ(recorded.sources.count(&part->source()), 1u);
  ASSERT_TRUE(stepBack());
  EXPECT_TRUE(rack().holds(part));
  EXPECT_EQ(part->containerComponent(), nullptr);
  EXPECT_EQ(recorded.sources.count(&part->source()), 0u);
  EXPECT_TRUE(rack().linksConsistent());
  EXPECT_TRUE(box->linksConsistent());
}

TEST_F(ContainerTest, ADropCarriesTheSelectionIntoAContainerAsOneStepAndUndoBringsBackTheConnections) {
  using VL::ORA::DB::ModulationDatabase;
  using Placement = VL::ORA::DB::Rack::MovePlacement;
  ModulationDatabase& rackDb = db->realTimeControlDatabase()->modulation();
  Part* inside = add(*box);
  auto top = [this] { return static_cast<Part*>(rack().appendComponent(components().createComponent(kPartType))); };
  Part* lfo = top();
  Part* a = top();
  Part* b = top();
  ASSERT_TRUE(rackDb.setConnection(lfo->source(), *b->audio()->findParameter("Gn"), 0, 0.5f));
  const List rackBefore = userChildren(rackList());
  clearHistory();

  rack().select(a, false, false);
  rack().select(b, true, false);
  ASSERT_TRUE(rack().moveSelectedComponents(box, Placement::kInto));
  EXPECT_EQ(children(*box), (List{inside, a, b}));
  EXPECT_FALSE(rack().holds(a));
  EXPECT_EQ(b->containerComponent(), box);
  // The connection from the rack's source to the part that left is gone.
  EXPECT_EQ(rackDb.connectionCount(), 0u);

  // One step: undo puts both back where they stood, with the connection.
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChildren(rackList()), rackBefore);
  EXPECT_EQ(children(*box), List{inside});
  float amount = 0.0f;
  EXPECT_TRUE(rackDb.connectionAmount(lfo->source(), *b->audio()->findParameter("Gn"), amount));
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(children(*box), (List{inside, a, b}));
  EXPECT_TRUE(rack().linksConsistent());
  EXPECT_TRUE(box->linksConsistent());
}

TEST_F(ContainerTest, ADropBehindAGroupLandsBehindItsLastPartAndDropsThatCannotApplyMoveNothing) {
  using Placement = VL::ORA::DB::Rack::MovePlacement;
  Part* x = add(*box);
  Part* first = makeSplit(*box);
  box->insertComponent(first, nullptr, true, true);
  rack().select(x, false, false);
  ASSERT_TRUE(rack().moveSelectedComponents(first, Placement::kAfter));
  EXPECT_EQ(children(*box), (List{first, first->companions[0], first->companions[1], x}));

  // In the rack's own list: behind a reference the moved components keep
  // their order and stay selected.
  auto top = [this] { return static_cast<Part*>(rack().appendComponent(components().createComponent(kPartType))); };
  Part* p = top();
  Part* q = top();
  Part* r = top();
  rack().select(p, false, false);
  rack().select(q, true, false);
  ASSERT_TRUE(rack().moveSelectedComponents(r, Placement::kAfter));
  EXPECT_EQ(userChildren(rackList()), (List{box, r, p, q}));
  EXPECT_EQ(rack().selection(), (List{p, q}));
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChildren(rackList()), (List{box, p, q, r}));
  // A fixed reference stands for the edge of the user part it faces.
  Component* header = rack().headerComponent();
  ASSERT_NE(header, nullptr);
  rack().select(r, false, false);
  ASSERT_TRUE(rack().moveSelectedComponents(header, Placement::kAfter));
  EXPECT_EQ(userChildren(rackList()), (List{r, box, p, q}));
  // And in front of one: the end of the user part.
  ASSERT_TRUE(rack().moveSelectedComponents(header, Placement::kBefore));
  EXPECT_EQ(userChildren(rackList()), (List{box, p, q, r}));
  EXPECT_EQ(r->next, rack().componentPair().second);
  ASSERT_TRUE(stepBack());
  ASSERT_TRUE(stepBack());
  rack().select(p, false, false);
  rack().select(q, true, false);

  // Onto a selected reference, into a part, or without a selection:
  // nothing. A container dropped among its own children stays where it is.
  EXPECT_FALSE(rack().moveSelectedComponents(q, Placement::kBefore));
  EXPECT_FALSE(rack().moveSelectedComponents(r, Placement::kInto));
  rack().select(box, false, false);
  rack().moveSelectedComponents(x, Placement::kBefore);
  EXPECT_EQ(userChildren(rackList()), (List{box, p, q, r}));
  EXPECT_EQ(children(*box), (List{first, first->companions[0], first->companions[1], x}));
  rack().clearSelection();
  EXPECT_FALSE(rack().moveSelectedComponents(r, Placement::kBefore));
  EXPECT_TRUE(rack().linksConsistent());
  EXPECT_TRUE(box->linksConsistent());
}

TEST_F(ContainerTest, AContainersOwnDatabaseSavesRunsAndFollowsItsChildrenAcrossMovesAndUndo) {
  using VL::ORA::DB::ModulationDatabase;
  ModulationDatabase& rackDb = db->realTimeControlDatabase()->modulation();
  auto databaseOf = [](ComponentContainer& c) { return dynamic_cast<ModulationDatabase*>(c.modulationDatabase()); };
  auto gain = [](Part* p) { return p->audio()->findParameter("Gn"); };
  ModulationDatabase* inner = databaseOf(*box);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner, &rackDb);
  EXPECT_EQ(rackDb.databaseForContainer(box), inner);

  Part* lfo = add(*box);
  Part* target = add(*box);
  EXPECT_TRUE(inner->isRegistered(lfo->source()));
  EXPECT_FALSE(rackDb.isRegistered(lfo->source()));
  ASSERT_TRUE(inner->setConnection(lfo->source(), *gain(target), 0, 0.5f));
  EXPECT_EQ(rackDb.connectionCount(), 0u);
  // The rack's pass runs the container's connections.
  lfo->switchAudioOn();
  lfo->source().setValue(0.8f);
  rackDb.applyModulation();
  EXPECT_FLOAT_EQ(gain(target)->modulationOffset(), 0.4f);

  // Saved in the container's "modulationdb" and read back between the
  // copy's own children.
  VL::GP::Document out;
  ASSERT_TRUE(out.create("rack"));
  XmlNode top = out.rootElement();
  const XmlNode element = box->writeXml(top);
  EXPECT_EQ(child(element, "modulationdb").getAttributeText("num-connections").str(), "1");
  auto* copy = static_cast<ComponentContainer*>(rack().appendComponent(components().createComponent(kContainerType)));
  copy->readXml(element);
  ModulationDatabase* copied = databaseOf(*copy);
  ASSERT_NE(copied, nullptr);
  const List read = children(*copy);
  ASSERT_EQ(read.size(), 2u);
  float amount = 0.0f;
  EXPECT_TRUE(
      copied->connectionAmount(static_cast<Part*>(read[0])->source(), *gain(static_cast<Part*>(read[1])), amount));
  EXPECT_FLOAT_EQ(amount, 0.5f);
  EXPECT_EQ(rackDb.databaseForContainer(copy), copied);
  clearHistory();

  // Out into the rack: the source joins the rack's database, the inner
  // connection goes as a recorded step; undo brings both back.
  moveComponents({lfo}, *box, rackList(), nullptr, 1);
  EXPECT_TRUE(rackDb.isRegistered(lfo->source()));
  EXPECT_FALSE(inner->isRegistered(lfo->source()));
  EXPECT_EQ(inner->connectionCount(), 0u);
  ASSERT_TRUE(stepBack());
  EXPECT_TRUE(inner->isRegistered(lfo->source()));
  EXPECT_FALSE(rackDb.isRegistered(lfo->source()));
  EXPECT_TRUE(inner->connectionAmount(lfo->source(), *gain(target), amount));
  EXPECT_FLOAT_EQ(amount, 0.5f);

  // The container's removal leaves the rack's pass and its undo brings the
  // container back with its inner connection.
  clearHistory();
  rack().removeComponent(box, true);
  EXPECT_EQ(rackDb.databaseForContainer(box), nullptr);
  ASSERT_TRUE(stepBack());
  EXPECT_EQ(rackDb.databaseForContainer(box), inner);
  EXPECT_TRUE(inner->connectionAmount(lfo->source(), *gain(target), amount));
  EXPECT_FLOAT_EQ(amount, 0.5f);
}

// ---------------------------------------------------------------------------
// Processing

TEST_F(ContainerTest, ChildrenRunAtTheirContainersPlaceAndTheGlobalEffectsInTheSecondList) {
  auto* global = static_cast<ComponentContainer*>(rack().fixedComponent(VL::ORA::DB::Rack::kGlobalFx));
  ASSERT_NE(global, nullptr);
  // A container without a DSP object of its own is not off; an empty
  // Global FX is, until it holds a component.
  EXPECT_TRUE(global->isOff());
  EXPECT_FALSE(box->isOff());
  Part* inBox = add(*box);
  Part* inGlobal = add(*global);
  EXPECT_FALSE(global->isOff());
  rack().compile();
  EXPECT_EQ(rack().globalEffectsComponents(), List{inGlobal});
  const List processed = rack().processedComponents();
  EXPECT_NE(std::find(processed.begin(), processed.end(), inBox), processed.end());
  EXPECT_EQ(std::find(processed.begin(), processed.end(), inGlobal), processed.end());
  EXPECT_TRUE(inBox->inProcessingList());
  EXPECT_TRUE(inGlobal->inProcessingList());
  // Emptied again: no second list keeps the component.
  global->removeComponent(inGlobal, false);
  rack().compile();
  EXPECT_TRUE(rack().globalEffectsComponents().empty());
}

TEST_F(ContainerTest, TheRacksRemovalOfAContainerComesBackWithItsChildrenAndItsDeletionFreesThem) {
  Part* a = add(*box);
  Part* b = add(*box);
  clearHistory();
  rack().removeComponent(box, true);
  EXPECT_FALSE(rack().holds(box));
  rack().compile();
  EXPECT_FALSE(a->inProcessingList());
  ASSERT_TRUE(stepBack());
  ASSERT_TRUE(rack().holds(box));
  EXPECT_EQ(children(*box), (List{a, b}));
  rack().compile();
  EXPECT_TRUE(a->inProcessingList());
  // Redone and dropped from the history: the container and its children
  // go through deferred deletion (the sanitizer build checks they are
  // freed once).
  ASSERT_TRUE(stepForward());
  clearHistory();
  rack().compile();
  rack().compile();
  EXPECT_TRUE(rackList().linksConsistent());
}

// ---------------------------------------------------------------------------
// A long random run

TEST_F(ContainerTest, AThousandRandomEditsUndosAndRedosKeepEveryListWhole) {
  std::mt19937 random(20261217);
  auto pick = [&](const List& list) -> Component* {
    if (list.empty()) return nullptr;
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(random)];
  };
  for (int step = 0; step < 1000; ++step) {
    const int action = std::uniform_int_distribution<int>(0, 7)(random);
    const List inBox = children(*box);
    const List inRack = userChildren(rackList());
    switch (action) {
      case 0: {
        Part* part = make(*box, step % 3 == 0 ? kOtherType : kPartType);
        box->insertComponent(part, pick(inBox), step % 2 == 0, true);
        break;
      }
      case 1:
        if (Component* c = pick(inBox)) box->removeComponent(c, true);
        break;
      case 2:
        if (Component* c = pick(inBox)) moveComponents({c}, *box, *box, pick(inBox), step % 2);
        break;
      case 3: {
        Component* c = pick(inRack);
        if (c != nullptr && c != box) moveComponents({c}, rackList(), *box, pick(inBox), step % 2);
        break;
      }
      case 4:
        if (Component* c = pick(inBox)) moveComponents({c}, *box, rackList(), nullptr, 1);
        break;
      case 5:
        stepBack();
        break;
      case 6: {
        // The rack view's drop: any component onto any reference, the
        // container itself included.
        List all = inBox;
        all.insert(all.end(), inRack.begin(), inRack.end());
        Component* moved = pick(all);
        if (moved == nullptr) break;
        rack().select(moved, false, false);
        const auto placement = VL::ORA::DB::Rack::MovePlacement(step % 3);
        rack().moveSelectedComponents(pick(all), placement);
        rack().clearSelection();
        break;
      }
      default:
        stepForward();
        break;
    }
    ASSERT_TRUE(box->linksConsistent()) << "step " << step;
    ASSERT_TRUE(rackList().linksConsistent()) << "step " << step;
    for (Component* c = box->first(); c != nullptr; c = c->next) ASSERT_EQ(c->containerComponent(), box);
    for (Component* c = rack().first(); c != nullptr; c = c->next) ASSERT_EQ(c->containerComponent(), nullptr);
  }
}
