// The rack's selection, the order index of components and the rack's
// clipboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "rack/component/chunk_block.h"
#include "rack/database/component_order.h"
#include "rack/database/rack.h"
#include "rack/database/rack_clipboard.h"
#include "tests/rack/database/document_fixture.h"

namespace {

using ampora_test::DocumentTest;
using ampora_test::GainProbe;
using ampora_test::kGainType;
using VL::GP::XmlNode;
using VL::GP::XmlValue;
using VL::ORA::COMP::Component;
using VL::ORA::DB::ComponentContainer;
using VL::ORA::DB::ComponentUuid;
using Chain = std::vector<Component*>;

// ---------------------------------------------------------------------------
// Selection

class RackSelection : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    a = append();
    b = append();
    // A splitter: its start part c, middle part m1 and end part m2.
    c = create();
    m1 = create();
    m2 = create();
    c->companions = {m1, m2};
    m1->leader = c;
    m2->leader = c;
    rack().appendComponent(c);
    d = append();
    fixedOne = rack().fixedComponent(VL::ORA::DB::Rack::kMetronome);
    // A component in another list than the rack's own.
    elsewhere = create();
    other.append(elsewhere, false);
    elsewhere->setContainer(&other);
  }
  void TearDown() override {
    other.remove(elsewhere, false);
    delete elsewhere;
    DocumentTest::TearDown();
  }
  Component* byName(char name) {
    switch (name) {
      case 'a':
        return a;
      case 'b':
        return b;
      case 'c':
        return c;
      case '1':
        return m1;
      case '2':
        return m2;
      case 'd':
        return d;
      case 'F':
        return fixedOne;
      case 'z':
        return elsewhere;
    }
    return nullptr;
  }
  // Clicks of the form "a", "^b" (ctrl) or "+d" (shift).
  void click(const std::string& gesture) {
    const bool ctrl = gesture[0] == '^';
    const bool shift = gesture[0] == '+';
    rack().select(byName(gesture.back()), ctrl, shift);
  }
  Chain chainOf(const std::string& names) {
    Chain chain;
    for (char n : names) chain.push_back(byName(n));
    return chain;
  }

  GainProbe* a = nullptr;
  GainProbe* b = nullptr;
  GainProbe* c = nullptr;
  GainProbe* m1 = nullptr;
  GainProbe* m2 = nullptr;
  GainProbe* d = nullptr;
  Component* fixedOne = nullptr;
  GainProbe* elsewhere = nullptr;
  ComponentContainer other;
};

TEST_F(RackSelection, ClicksFollowTheSelectionRules) {
  struct Case {
    const char* rule;
    std::vector<std::string> before;
    std::string click;
    std::string selected;
    char anchor;
  };
  const Case cases[] = {
      {"a plain click on the only selected group deselects it", {"a"}, "a", "", 'a'},
      {"a plain click on one of several groups keeps that group alone", {"a", "^b", "^d"}, "b", "b", 'b'},
      {"a plain click on a companion of the only selected group deselects it", {"c"}, "1", "", '1'},
      {"a click on a fixed component changes nothing, not even the anchor", {"b"}, "F", "b", 'b'},
      {"a ctrl-click on a middle part selects the whole splitter", {"a"}, "^1", "ac12", '1'},
      {"a ctrl-click on a middle part deselects the whole splitter", {"a", "^c"}, "^1", "a", '1'},
      {"a shift-click below extends from the first entry", {"b"}, "+d", "bc12d", 'd'},
      {"a shift-click above extends to the last entry", {"c"}, "+a", "abc12", 'a'},
      {"a shift-click into another list is a plain click", {"a"}, "+z", "z", 'z'},
      {"a ctrl-click into another list is a plain click", {"a"}, "^z", "z", 'z'},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rule);
    rack().clearSelection();
    for (const std::string& before : k.before) click(before);
    click(k.click);
    EXPECT_EQ(rack().selection(), chainOf(k.selected));
    EXPECT_EQ(rack().selectionAnchor(), byName(k.anchor));
  }
}

TEST_F(RackSelection, SelectAllTakesEveryUserGroupAndNoFixedComponent) {
  rack().select(b, false, false);
  rack().selectAll();
  Chain selected = rack().selection();
  std::sort(selected.begin(), selected.end());
  Chain expected = chainOf("abc12d");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(selected, expected);
}

// ---------------------------------------------------------------------------
// Order index

TEST(ComponentOrder, TheIndexWalksInnerComponentsAfterTheirContainer) {
  GainProbe a(kGainType), box(kGainType), x(kGainType), y(kGainType), b(kGainType);
  ComponentContainer outer, inner;
  box.inner = &inner;
  EXPECT_TRUE(VL::ORA::DB::componentOrderIndex(box).empty()) << "an empty container";
  inner.append(&x, false);
  inner.append(&y, false);
  for (Component* c : Chain{&a, &box, &b}) outer.append(c, false);

  const VL::ORA::DB::ComponentOrderIndex index = VL::ORA::DB::componentOrderIndex(outer);
  const std::map<const Component*, int32_t> expected = {{&a, 0}, {&box, 1}, {&x, 2}, {&y, 3}, {&b, 4}};
  EXPECT_EQ(index, expected);
  Chain selection = {&b, &x, &a};
  VL::ORA::DB::sortInComponentOrder(index, selection);
  EXPECT_EQ(selection, (Chain{&a, &x, &b}));
  Chain twice = {&y, &b, &y};
  VL::ORA::DB::sortInComponentOrder(index, twice);
  EXPECT_EQ(twice, (Chain{&y, &y, &b}));
  EXPECT_EQ(VL::ORA::DB::componentOrderIndex(box).size(), 2u);
  for (Component* c : Chain{&b, &box, &a}) outer.remove(c, false);
  inner.remove(&y, false);
  inner.remove(&x, false);
}

// ---------------------------------------------------------------------------
// Clipboard

// The modulation side of the clipboard: connections between components as
// pairs of identifiers, changed through undo commands of the rack.
class Connections : public VL::ORA::DB::ModulationClipboard {
 public:
  using Link = std::pair<ComponentUuid, ComponentUuid>;
  explicit Connections(VL::ORA::DB::Rack& rack) : rack_(rack) {}

  void collectConnections(const std::vector<Component*>& components, XmlNode& root) override {
    XmlNode db = root.appendChildElement("modulationdb");
    for (const Link& link : links)
      if (touches(link, components)) {
        XmlNode connection = db.appendChildElement("modulation-connection");
        connection.setAttribute("source-uuid", XmlValue::fromBinary(link.first.data(), 16));
        connection.setAttribute("target-uuid", XmlValue::fromBinary(link.second.data(), 16));
      }
  }
  void removeConnections(const std::vector<Component*>& components) override {
    const std::vector<Link> all = links;
    for (const Link& link : all)
      if (touches(link, components)) change(link, false);
  }
  void pasteConnections(const XmlNode& root, ComponentContainer&) override {
    XmlNode db = root;
    if (!db.firstChildElement() || !db.hasName("modulationdb")) return;
    XmlNode connection = db;
    for (bool more = connection.firstChildElement(); more; more = connection.nextSiblingElement()) {
      Link link;
      if (!decode(connection, "source-uuid", link.first) || !decode(connection, "target-uuid", link.second)) continue;
      // Both ends must exist.
      if (rack_.findById(link.first) != nullptr && rack_.findById(link.second) != nullptr) change(link, true);
    }
  }
  void connect(Component* source, Component* target) { links.push_back({source->uuid(), target->uuid()}); }
  bool connected(Component* source, Component* target) const {
    return std::count(links.begin(), links.end(), Link{source->uuid(), target->uuid()}) == 1;
  }

  std::vector<Link> links;

 private:
  static bool touches(const Link& link, const std::vector<Component*>& components) {
    return std::any_of(components.begin(), components.end(),
                       [&](Component* c) { return c->uuid() == link.first || c->uuid() == link.second; });
  }
  static bool decode(const XmlNode& node, const char* name, ComponentUuid& uuid) {
    std::string text;
    uint8_t bytes[24];
    size_t length = 0;
    if (!node.getAttribute(name, text) || !XmlValue::toBinary(text, bytes, sizeof bytes, &length) || length != 16)
      return false;
    std::memcpy(uuid.data(), bytes, 16);
    return true;
  }
  void change(const Link& link, bool add) {
    auto apply = [this, link, add](bool forward, int) {
      if (forward == add)
        links.push_back(link);
      else
        links.erase(std::find(links.begin(), links.end(), link));
    };
    rack_.execute(std::make_unique<VL::PM::GenericUndoCommand<decltype(apply)>>("Connection", apply), 0);
  }

  VL::ORA::DB::Rack& rack_;
};

class RackClipboard : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    connectionsOwned = std::make_unique<Connections>(rack());
    rack().setModulationClipboard(connectionsOwned.get());
  }
  void TearDown() override {
    rack().setModulationClipboard(nullptr);
    DocumentTest::TearDown();
  }
  // Selects the components by plain click and ctrl-clicks.
  void selectOnly(const Chain& components) {
    rack().clearSelection();
    for (Component* c : components) rack().select(c, c != components.front(), false);
  }
  std::unique_ptr<Connections> connectionsOwned;
  Connections& connections() { return *connectionsOwned; }
};

TEST_F(RackClipboard, PastedCopiesAreConnectedWithEachOtherAndWithWhatWasNotCopied) {
  GainProbe* x = append();
  GainProbe* a = append();
  GainProbe* b = append();
  GainProbe* d = append();
  a->setGain(0.2f);
  b->setGain(0.3f);
  connections().connect(a, b);
  connections().connect(x, b);
  connections().connect(x, d);
  // Clicked in the other order: the payload holds them in rack order.
  selectOnly({b, a});
  rack().select(b, true, false);
  rack().select(b, true, false);
  const std::vector<uint8_t> payload = rack().copyComponents();

  ASSERT_EQ(rack().pastePayload(payload), 2);
  EXPECT_EQ(undo().undoName(), "Paste Components");
  const Chain chain = userChain();
  ASSERT_EQ(chain.size(), 6u);
  auto* a2 = static_cast<GainProbe*>(chain[2]);
  auto* b2 = static_cast<GainProbe*>(chain[3]);
  EXPECT_EQ(chain, (Chain{x, a, a2, b2, b, d})) << "before the last clicked component";
  EXPECT_FLOAT_EQ(a2->gain(), 0.2f);
  EXPECT_FLOAT_EQ(b2->gain(), 0.3f);
  EXPECT_NE(a2->uuid(), a->uuid()) << "copies have identifiers of their own";
  EXPECT_NE(b2->uuid(), b->uuid());
  EXPECT_TRUE(connections().connected(a2, b2)) << "the copies are connected with each other";
  EXPECT_FALSE(connections().connected(a2, b));
  EXPECT_FALSE(connections().connected(a, b2));
  EXPECT_TRUE(connections().connected(x, b2)) << "a source that was not copied reaches the copy";
  EXPECT_TRUE(connections().connected(a, b));
  EXPECT_EQ(connections().links.size(), 5u);

  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (Chain{x, a, b, d}));
  EXPECT_EQ(connections().links.size(), 3u) << "the paste is one step";
}

TEST_F(RackClipboard, CutRemovesComponentsAndTheirConnectionsInOneStepThatUndoRestores) {
  GainProbe* x = append();
  GainProbe* a = append();
  GainProbe* b = append();
  GainProbe* d = append();
  a->setGain(0.2f);
  connections().connect(a, b);
  connections().connect(x, b);
  connections().connect(x, d);
  selectOnly({a, b});
  const std::vector<uint8_t> payload = rack().cutComponents();
  EXPECT_EQ(undo().undoName(), "Cut Components");
  EXPECT_EQ(userChain(), (Chain{x, d}));
  EXPECT_EQ(connections().links.size(), 1u);

  ASSERT_TRUE(stepBack());
  EXPECT_EQ(userChain(), (Chain{x, a, b, d}));
  EXPECT_FLOAT_EQ(a->gain(), 0.2f);
  EXPECT_TRUE(connections().connected(a, b));
  EXPECT_TRUE(connections().connected(x, b));
  ASSERT_TRUE(stepForward());
  EXPECT_EQ(userChain(), (Chain{x, d}));

  // Pasted after the cut, the copies are connected again.
  rack().clearSelection();
  ASSERT_EQ(rack().pastePayload(payload), 2);
  const Chain chain = userChain();
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_TRUE(connections().connected(chain[2], chain[3]));
  EXPECT_TRUE(connections().connected(x, chain[3]));
}

TEST_F(RackClipboard, PastesLandBeforeTheLastClickedGroupOrAtTheEndOfTheUserChain) {
  GainProbe* a = append();
  GainProbe* lead = create();
  GainProbe* mate = create();
  lead->companions = {mate};
  mate->leader = lead;
  rack().appendComponent(lead);
  GainProbe* d = append();
  selectOnly({a});
  const std::vector<uint8_t> payload = rack().copyComponents();

  struct Case {
    const char* rule;
    Component* clicked;
    bool makeFixed;
    size_t position;
  };
  const Case cases[] = {
      {"a companion clicked last: before its leader", mate, false, 1},
      {"a plain component clicked last: before it", d, false, 3},
      {"a fixed component clicked last: at the end of the user chain", d, true, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rule);
    rack().clearSelection();
    rack().select(k.clicked, false, false);
    d->fixed = k.makeFixed;
    const Chain before = userChain();
    ASSERT_EQ(rack().pastePayload(payload), 1);
    Chain after = rack().components();
    after.erase(std::remove_if(after.begin(), after.end(), [&](Component* c) { return c->isFix() && c != d; }),
                after.end());
    ASSERT_EQ(after.size(), before.size() + (k.makeFixed ? 2 : 1));
    EXPECT_EQ(std::find(before.begin(), before.end(), after[k.position]), before.end()) << "the copy stands there";
    d->fixed = false;
    ASSERT_TRUE(stepBack());
  }
}

// The offsets of a payload's parts: the XML block, the component list's
// count, and the first component block.
size_t componentListAt(const std::vector<uint8_t>& payload) {
  uint32_t length = 0;
  std::memcpy(&length, payload.data() + 8, 4);
  return 12 + length;
}

TEST_F(RackClipboard, UnreadablePartsPasteNothingAndUnknownTypesAreSkippedAlone) {
  GainProbe* a = append();
  GainProbe* b = append();
  a->setGain(0.2f);
  b->setGain(0.3f);
  selectOnly({a, b});
  const std::vector<uint8_t> payload = rack().copyComponents();
  const size_t list = componentListAt(payload);
  const size_t firstBlock = list + 24;
  ASSERT_LT(firstBlock + 24, payload.size());

  struct Case {
    const char* rule;
    std::vector<uint8_t> bytes;
    int32_t pasted;
  };
  std::vector<uint8_t> unknownType = payload;
  const uint32_t unknown = 1;
  std::memcpy(unknownType.data() + firstBlock + 20, &unknown, 4);
  std::vector<uint8_t> hugeCount = payload;
  const uint32_t huge = 0xFFFFFFFFu;
  std::memcpy(hugeCount.data() + list + 20, &huge, 4);
  std::vector<uint8_t> noXml(payload.begin() + long(list), payload.end());
  const Case cases[] = {
      {"an unknown type skips its block alone", unknownType, 1},
      {"a count beyond the blocks pastes the blocks there are", hugeCount, 2},
      {"no XML block: nothing", noXml, 0},
      {"only the XML block: nothing", std::vector<uint8_t>(payload.begin(), payload.begin() + long(list)), 0},
      {"nothing at all", {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rule);
    rack().clearSelection();
    const Chain before = userChain();
    const int32_t pasted = rack().pastePayload(k.bytes);
    EXPECT_EQ(pasted, k.pasted);
    const Chain after = userChain();
    EXPECT_EQ(after.size(), before.size() + size_t(pasted));
    if (pasted == 1) {
      EXPECT_FLOAT_EQ(static_cast<GainProbe*>(after.back())->gain(), 0.3f);
    }
    ASSERT_TRUE(stepBack());
    EXPECT_EQ(userChain(), before);
  }
}

TEST(RackClipboardIds, OnlyIdentifiersOfCopiedComponentsAreTranslated) {
  if (!VL::GP::isXmlInitialised()) VL::GP::initXml();
  const ComponentUuid copied = VL::ORA::COMP::newUuid(), copy = VL::ORA::COMP::newUuid(),
                      kept = VL::ORA::COMP::newUuid();
  VL::GP::Document document;
  ASSERT_TRUE(document.create("clipboard-connections"));
  XmlNode connection =
      document.rootElement().appendChildElement("modulationdb").appendChildElement("modulation-connection");
  connection.setAttribute("source-uuid", XmlValue::fromBinary(kept.data(), 16));
  connection.setAttribute("target-uuid", XmlValue::fromBinary(copied.data(), 16));
  connection.setAttribute("amount", "0.5");
  VL::ORA::DB::translateConnectionIds(document.rootElement(), {{copied, copy}});
  EXPECT_EQ(connection.getAttributeText("source-uuid").str(), XmlValue::fromBinary(kept.data(), 16).str());
  EXPECT_EQ(connection.getAttributeText("target-uuid").str(), XmlValue::fromBinary(copy.data(), 16).str());
  EXPECT_EQ(connection.getAttributeText("amount").str(), "0.5");
}

}  // namespace
