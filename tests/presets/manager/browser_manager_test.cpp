#include "presets/manager/browser_manager.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "attribute_database_fixture.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_definitions.h"
#include "presets/container/repository.h"
#include "presets/manager/rack_repository.h"
#include "presets/manager/sound_stream.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "rack/component/component.h"
#include "rack/component/component_descriptor.h"

namespace {

using namespace VL::PM::MGR;
namespace DB = VL::DB;

int32_t key(const char* name) { return DB::propertyKeyId(name); }

class BrowserManagerTest : public ampora_test::AttributeDatabaseTest {
 protected:
  BrowserManagerTest() {
    open();
    for (const std::string& title : tagLevelTitles()) DB::ensureUserSet(title);
    manager.presetFileWrittenCallbacks.subscribe(
        [this](const std::string& url) {
          writtenUrls.push_back(url);
          written.push_back(findItemByUrl(url));
        },
        this);
    manager.databaseListeners.subscribe([this] { ++notified; }, this);
  }

  // A rack (or component) preset item with its name and pack.
  int32_t preset(const std::string& name, uint32_t pack = kUserPackId, const char* scheme = rackPresetScheme) {
    const std::string url = std::string(scheme) == componentPresetScheme ? componentPresetUrl("T", "B", name, pack)
                                                                         : rackPresetUrl(name, pack);
    const int32_t i = item(url);
    DB::setItemProperty(i, key(urlAttribute), url);
    DB::setItemProperty(i, key(nameAttribute), name);
    DB::setItemProperty(i, key(itemTypeKey), std::string(scheme));
    DB::setItemProperty(i, key(packIdKey), static_cast<int32_t>(pack));
    if (std::string(scheme) == rackPresetScheme) {
      // Its preset file, so that rewrites can be observed.
      std::filesystem::create_directories(presets());
      DB::setItemProperty(i, key(presetPathKey), presets().string());
      VL::ORA::VLS::RackRepository rack;
      rack.storeInstrumentAsNewPreset(nullptr, name);
      uint32_t result = 0;
      rack.saveToFile(result, (presets() / (name + ".vaqr")).u16string());
    }
    return i;
  }
  std::filesystem::path presets() const { return folder() / "presets"; }

  // A component-preset file with one bank of modules.
  std::filesystem::path writeBankFile(const std::string& file, const std::string& bank,
                                      const std::vector<std::string>& modules) {
    VL::SOUND::Repository repository;
    // The type's place, then the bank holder.
    repository.root().createChild(VL::SOUND::ItemType::Item);
    repository.root().createChild(VL::SOUND::ItemType::Item);
    const VL::SOUND::HModuleBank b = repository.createModuleBank(bank);
    for (const std::string& name : modules)
      repository.setItemName(VL::SOUND::HItem(repository.appendModule(VL::SOUND::HItem(b.get())).get()), name);
    const std::filesystem::path path = folder() / file;
    uint32_t result = 0;
    repository.saveToFile(result, path.u16string());
    return path;
  }
  static std::vector<std::string> bankModules(const std::filesystem::path& path, const std::string& bank) {
    VL::SOUND::Repository repository;
    uint32_t result = 0;
    repository.load(result, path.u16string());
    std::vector<std::string> out;
    const VL::SOUND::HModuleBank b = repository.findModuleBank(bank);
    for (uint32_t i = 0; b && i < repository.childCount(VL::SOUND::HItem(b.get())); ++i)
      out.push_back(repository.moduleName(repository.moduleAt(b, i)));
    return out;
  }

  // The "Name" of every entry, in list order.
  static std::vector<std::string> names(const PresetResultList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.entries) out.push_back(e.name);
    return out;
  }
  static std::vector<int32_t> items(const PresetResultList& list) {
    std::vector<int32_t> out;
    for (const auto& e : list.entries) out.push_back(e.item);
    return out;
  }
  static std::vector<int32_t> orders(const PresetResultList& list) {
    std::vector<int32_t> out;
    for (const auto& e : list.entries) out.push_back(e.order);
    return out;
  }

  // Whether the committed state of the file holds the item's attribute: a
  // copy of the files as they are is opened (closing the database would
  // commit what is pending), then the database is opened again.
  bool committedAttribute(int32_t i, const std::string& text) {
    const std::filesystem::path copy = folder() / "snapshot";
    std::filesystem::remove(copy);
    std::filesystem::remove(copy.string() + "-wal");
    std::filesystem::copy_file(file(), copy);
    if (std::filesystem::exists(file().string() + "-wal"))
      std::filesystem::copy_file(file().string() + "-wal", copy.string() + "-wal");
    const std::vector<std::string> pending = attributesOf(i);
    DB::closeAttributeDatabase();
    DB::openAttributeDatabase("Ampora 6", copy, false, false);
    const bool found = DB::itemHasAttribute(i, text);
    DB::closeAttributeDatabase();
    open();
    EXPECT_EQ(attributesOf(i), pending);
    return found;
  }
  static std::vector<std::string> attributesOf(int32_t i) {
    const DB::SharedStringList attributes = DB::itemAttributes(i);
    std::vector<std::string> out(attributes.begin(), attributes.end());
    std::sort(out.begin(), out.end());
    return out;
  }

  AQ4BrowserManager manager{"rack", "component"};
  std::vector<int32_t> written;
  std::vector<std::string> writtenUrls;
  int notified = 0;
};

const TagPath amp = parseTagPath("RP://Amp");
const TagPath abc = parseTagPath("RP://A\tB\tC");

TEST_F(BrowserManagerTest, ItemIdentityKindAndPack) {
  const int32_t user = preset("Clean");
  const int32_t factory = preset("Crunch", kFactoryPackId);
  const int32_t component = preset("Comp", kUserPackId, componentPresetScheme);
  const int32_t textPack = preset("Odd");
  DB::setItemProperty(textPack, key(packIdKey), std::string("user"));
  const int32_t legacy = item(legacyPresetUrl("B", "N", 12));
  DB::setItemProperty(legacy, key(urlAttribute), legacyPresetUrl("B", "N", 12));

  EXPECT_EQ(findItemByUrl("AQ6://RackPreset/User/Clean"), user);
  EXPECT_EQ(findItemByUrl("aq6://rackpreset/user/CLEAN"), user) << "URLs ignore letter case";
  EXPECT_EQ(findItemByUrl("AQ6://RackPreset/User/Nothing"), -1);
  EXPECT_EQ(findItemByUrl("AQ6://RackPreset/User/\xff\xfe\t"), -1);

  const struct {
    int32_t item;
    int32_t kind;
    bool component, legacyUrl, nonUser, rewritable;
  } cases[] = {
      {user, 0, false, false, false, true},      {factory, 0, false, false, true, false},
      {component, 1, true, false, false, false}, {textPack, 0, false, false, false, true},
      {legacy, 2, false, true, false, false},    {-1, 2, false, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AQ4BrowserManager::itemKind(c.item), c.kind) << c.item;
    EXPECT_EQ(AQ4BrowserManager::isComponentPresetItem(c.item), c.component) << c.item;
    EXPECT_EQ(AQ4BrowserManager::isLegacyRackPresetUrl(c.item), c.legacyUrl) << c.item;
    EXPECT_EQ(AQ4BrowserManager::isNonUserPackPreset(c.item), c.nonUser) << c.item;
    EXPECT_EQ(AQ4BrowserManager::mayRewritePresetFile(c.item), c.rewritable) << c.item;
  }
  // A pack id stored as text gives no user flag either.
  PresetResultList list;
  manager.runBrowserQuery(list, DB::initQueryTerm(), "all", ItemOrder);
  for (const auto& e : list.entries) EXPECT_EQ(e.user, e.item == user || e.item == component) << e.item;
}

TEST_F(BrowserManagerTest, PropertyGettersAndSetters) {
  const int32_t i = preset("Clean");
  int32_t number = 5;
  std::string text = "keep";
  std::vector<std::string> strings;
  EXPECT_FALSE(AQ4BrowserManager::getItemIntProperty(-1, key(packIdKey), number));
  EXPECT_FALSE(AQ4BrowserManager::getItemIntProperty(i, key(nameAttribute), number)) << "wrong type";
  EXPECT_EQ(number, 5);
  EXPECT_FALSE(AQ4BrowserManager::getItemStringProperty(i, key("Missing"), text));
  EXPECT_EQ(text, "keep");

  manager.setItemStringList(i, key("Styles"), {"b", "a"}, false, true);
  EXPECT_TRUE(AQ4BrowserManager::getItemStringListProperty(i, key("Styles"), strings));
  EXPECT_EQ(strings, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(notified, 1);
  manager.setPresetRating(-1, 3, false);
  EXPECT_EQ(notified, 2) << "a rating always notifies";
  manager.setModificationDate(i, "2026-12-17");
  manager.addTag(i, parseTagPath("RP://Rated"), false, false, false);
  EXPECT_FALSE(committedAttribute(i, "RP://Rated")) << "neither the date nor the tag commits";
  manager.setPresetRating(i, 4, true);
  EXPECT_EQ(notified, 3);
  EXPECT_TRUE(committedAttribute(i, "RP://Rated")) << "the rating commits what is pending";
  EXPECT_TRUE(AQ4BrowserManager::getItemIntProperty(i, key(presetRatingKey), number));
  EXPECT_EQ(number, 4);
}

TEST_F(BrowserManagerTest, ResultListsOfQueries) {
  PresetResultList list;
  EXPECT_EQ(manager.queryTagPathItems(amp, list, Custom), 0u);
  EXPECT_EQ(list.name, "RP://Amp");
  EXPECT_TRUE(list.entries.empty());

  const int32_t a = preset("a");
  const int32_t b = preset("b");
  const int32_t c = preset("c");
  for (int32_t i : {c, a, b}) manager.addTag(i, amp, false, false, false, -1);
  DB::removeItemPropertyByKey(a, key(orderingKey("RP://Amp").c_str()));
  DB::removeItemPropertyByKey(b, key(orderingKey("RP://Amp").c_str()));
  DB::removeItemPropertyByKey(c, key(orderingKey("RP://Amp").c_str()));

  // Mode 3 with no orders: result order, all -1.
  EXPECT_EQ(manager.queryTagPathItems(amp, list = {}, Custom), 3u);
  EXPECT_EQ(items(list), (std::vector<int32_t>{a, b, c}));
  EXPECT_EQ(orders(list), (std::vector<int32_t>{-1, -1, -1}));

  // With some orders: those first, ascending, the rest after.
  manager.addTag(c, amp, false, false, false, 4);
  manager.addTag(b, amp, false, false, false, 1);
  manager.queryTagPathItems(amp, list = {}, Custom);
  EXPECT_EQ(items(list), (std::vector<int32_t>{b, c, a}));
  EXPECT_EQ(orders(list), (std::vector<int32_t>{1, 4, -1}));
  EXPECT_EQ(AQ4BrowserManager::entryOrderNumber(list, c), 4);
  EXPECT_EQ(AQ4BrowserManager::entryOrderNumber(list, 999), -1);

  // Name sorts.
  manager.queryTagPathItems(amp, list = {}, NameDescending);
  EXPECT_EQ(items(list), (std::vector<int32_t>{c, b, a}));

  // Custom order kept by runBrowserQuery; other modes renumber.
  manager.runBrowserQuery(list, AQ4BrowserManager::tagPathQuery(amp, true), "RP://Amp", Custom);
  EXPECT_EQ(names(list), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(orders(list), (std::vector<int32_t>{1, 4, -1}));
  manager.runBrowserQuery(list, AQ4BrowserManager::tagPathQuery(amp, true), "RP://Amp", NameAscending);
  EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(orders(list), (std::vector<int32_t>{0, 1, 2}));

  // Narrowing by item type keeps component presets out of rack tags.
  const int32_t comp = preset("comp", kUserPackId, componentPresetScheme);
  manager.addTag(comp, amp, false, false, false);
  EXPECT_EQ(manager.queryTagPathItems(amp, list = {}, ItemOrder), 3u);
}

TEST_F(BrowserManagerTest, CuratedOrderIsLocaleIndependent) {
  const int32_t f2 = preset("zz", kFactoryPackId);
  const int32_t f0 = preset("yy", kFactoryPackId);
  const int32_t u = preset("ab");  // a user preset with an order number
  preset("abc", kFactoryPackId);   // factory without order
  preset("ABD");
  preset(
      "\xC3\x9F"
      "a");  // "ßa"
  preset(
      "\xC3\xA9"
      "a");  // "éa"
  preset("Eb");
  manager.addTag(f2, amp, false, false, false, 2);
  manager.addTag(f0, amp, false, false, false, 0);
  manager.addTag(u, amp, false, false, false, 1);

  const auto run = [&] {
    PresetResultList list;
    manager.runBrowserQuery(list, DB::initQueryTerm(), "RP://Amp", Curated);
    return list;
  };
  const PresetResultList list = run();
  ASSERT_EQ(list.entries.size(), 8u);
  EXPECT_EQ(names(list)[0], "yy");
  EXPECT_EQ(names(list)[1], "zz");
  const std::vector<std::string> all = names(list);
  const std::vector<std::string> rest(all.begin() + 2, all.end());
  // ab before abc before ABD; é upper-cases to É (C3 89), which sorts after
  // E and before ß (C3 9F, no simple upper case, never folded to SS).
  EXPECT_EQ(rest, (std::vector<std::string>{"ab", "abc", "ABD", "Eb",
                                            "\xC3\xA9"
                                            "a",
                                            "\xC3\x9F"
                                            "a"}));
  EXPECT_EQ(orders(list), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));

  // The same under another global locale, when the system has it.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  try {
    std::locale::global(std::locale("de_DE.UTF-8"));
  } catch (const std::exception&) {
  }
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(names(run()), names(list));
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, before.c_str());
}

TEST_F(BrowserManagerTest, OrderedItemsOfTagListOneItemPerNumber) {
  PresetResultList list;
  list.name = "untouched";
  EXPECT_FALSE(manager.orderedItemsOfTag("RP://Amp", list));
  EXPECT_EQ(list.name, "untouched");

  const int32_t a = preset("a");
  const int32_t b = preset("b");
  const int32_t c = preset("c");
  manager.addTag(c, amp, false, false, false, 5);
  manager.addTag(a, amp, false, false, false, 2);
  manager.addTag(b, amp, false, false, false, 2);
  ASSERT_TRUE(manager.orderedItemsOfTag("RP://Amp", list));
  EXPECT_EQ(items(list), (std::vector<int32_t>{a, c}));
}

TEST_F(BrowserManagerTest, AddTagNumbersAndOptions) {
  const int32_t a = preset("a");
  const int32_t b = preset("b");
  const int32_t factory = preset("f", kFactoryPackId);
  EXPECT_EQ(AQ4BrowserManager::nextOrderNumber("RP://Amp"), 0);
  manager.addTag(a, amp, false, false, false);
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(a, "RP://Amp"), 0);

  for (int32_t n : {3, 7}) manager.addTag(preset("n" + std::to_string(n)), amp, false, false, false, n);
  manager.addTag(b, amp, true, true, true);
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(b, "RP://Amp"), 8);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(written, (std::vector<int32_t>{b}));
  EXPECT_EQ(writtenUrls, (std::vector<std::string>{"AQ6://RackPreset/User/b"}));

  // The item's own number again: the ordering key is not written.
  const int32_t keyId = key(orderingKey("RP://Amp").c_str());
  const int32_t before = DB::findItemProperty(b, keyId);
  manager.addTag(b, abc, false, false, false, -1);
  manager.addTag(b, amp, false, true, true, 8);
  EXPECT_EQ(DB::findItemProperty(b, keyId), before);
  EXPECT_TRUE(DB::itemHasAttribute(b, "RP://A\tB\tC") && DB::itemHasAttribute(b, "RP://A\tB") &&
              DB::itemHasAttribute(b, "RP://A"));
  EXPECT_EQ(notified, 2);

  // Factory presets are never rewritten; a path with four levels keeps three.
  manager.addTag(factory, parseTagPath("RP://W\tX\tY\tZ"), false, false, true);
  EXPECT_TRUE(DB::itemHasAttribute(factory, "RP://W\tX\tY"));
  EXPECT_EQ(written.size(), 2u);

  // A number stored as text reads as -1 and counts as 0 when numbering.
  const int32_t t = preset("t");
  DB::setItemProperty(t, key(orderingKey("RP://Txt").c_str()), std::string("9"));
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(t, "RP://Txt"), -1);
  EXPECT_EQ(AQ4BrowserManager::nextOrderNumber("RP://Txt"), 1);
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(-1, "RP://Amp"), -1);
}

TEST_F(BrowserManagerTest, AddTagBatchNumbersEachListAfterTheTag) {
  const int32_t a = preset("a");
  const int32_t b = preset("b");
  const int32_t f = preset("f", kFactoryPackId);
  manager.addTag(preset("x"), amp, false, false, false, 4);
  std::map<std::string, std::vector<int32_t>> batch = {{"RP://Amp", {b, a}}, {"RP://Other", {a, f}}};
  manager.addTagBatch(batch, true, true, true);
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(b, "RP://Amp"), 5);
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(a, "RP://Amp"), 6);
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(f, "RP://Other"), 1);
  EXPECT_EQ(written, (std::vector<int32_t>{a, b})) << "each user file once, in item order";
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(committedAttribute(a, "RP://Other"));
}

TEST_F(BrowserManagerTest, RemoveTagScopes) {
  // A tree A / B / C with a sibling A / B / D defined, for the descendants.
  ASSERT_TRUE(manager.defineTagPath(parseTagPath("RP://A\tB\tC"), false, false, true));
  ASSERT_TRUE(manager.defineTagPath(parseTagPath("RP://A\tB\tD"), false, false, true));
  const struct {
    const char* path;
    int32_t scope;
    std::vector<std::string> kept;
  } cases[] = {
      {"RP://A\tB\tC", WithAncestors, {"RP://A\tB\tD"}},
      {"RP://A\tB", WithDescendants, {"RP://A"}},
      {"RP://A\tB", WithDescendantsAndAncestors, {}},
      {"RP://A\tB", PathOnly, {"RP://A", "RP://A\tB\tC", "RP://A\tB\tD"}},
  };
  for (const auto& c : cases) {
    const int32_t i = preset(std::string("p") + c.path + std::to_string(c.scope));
    manager.addTag(i, parseTagPath("RP://A\tB\tC"), false, false, false);
    manager.addTag(i, parseTagPath("RP://A\tB\tD"), false, false, false);
    EXPECT_TRUE(manager.removeTag(i, parseTagPath(c.path), c.scope, false, false, false)) << c.path << c.scope;
    std::vector<std::string> kept;
    for (const auto& attribute : DB::itemAttributes(i)) kept.push_back(attribute);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept) << c.path << " scope " << c.scope;
  }

  // Orders go with their tags.
  const int32_t i = preset("ordered");
  manager.addTag(i, abc, false, false, false);
  manager.addTag(i, parseTagPath("RP://A"), false, false, false);
  manager.removeTag(i, abc, WithAncestors, false, false, false);
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(i, "RP://A\tB\tC"), -1);
  EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(i, "RP://A"), -1);
}

TEST_F(BrowserManagerTest, RemovingOnlyAnAncestorIsAReportedChange) {
  const int32_t i = preset("onlyA");
  manager.addTag(i, parseTagPath("RP://A"), true, false, false);
  notified = 0;
  EXPECT_TRUE(manager.removeTag(i, abc, WithAncestors, true, true, true));
  EXPECT_FALSE(DB::itemHasAttribute(i, "RP://A"));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(written, (std::vector<int32_t>{i}));
  EXPECT_FALSE(committedAttribute(i, "RP://A")) << "the removal was committed";

  // Nothing carried: false, no commit, no file, no notification.
  manager.addTag(i, parseTagPath("RP://Z"), false, false, false);
  EXPECT_FALSE(manager.removeTag(i, abc, WithDescendantsAndAncestors, true, true, true));
  EXPECT_FALSE(manager.removeTag(-1, abc, PathOnly, true, true, true));
  EXPECT_FALSE(manager.removeTag(i, parseTagPath("no scheme"), PathOnly, true, true, true));
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(written.size(), 1u);
  EXPECT_FALSE(committedAttribute(i, "RP://Z")) << "a failed call commits nothing";
}

TEST_F(BrowserManagerTest, SetPresetOrderRewritesOnlyUserRackPresets) {
  const int32_t user = preset("u");
  const int32_t factory = preset("f", kFactoryPackId);
  const int32_t component = preset("c", kUserPackId, componentPresetScheme);
  DB::setItemProperty(component, key(bankAttribute), std::string("B"));
  DB::setItemProperty(component, key(componentTypeIdKey), int32_t{7});
  // The component's bank file: "c" moves from the first place to its order
  // number; another file of the type without the bank is passed over.
  const std::filesystem::path bankFile = writeBankFile("Bank.vaqc", "B", {"c", "a", "b", "d"});
  const std::filesystem::path otherFile = writeBankFile("Other.vaqc", "X", {"c"});
  std::vector<uint32_t> askedTypes;
  manager.setComponentPresetFiles([&](uint32_t typeId) {
    askedTypes.push_back(typeId);
    return std::vector<std::filesystem::path>{otherFile, bankFile};
  });
  std::vector<std::string> raised;
  manager.orderingCallbacks.subscribe([&](const std::string& name) { raised.push_back(name); }, this);
  manager.addTag(user, amp, false, false, false, 9);

  PresetResultList list{"RP://Amp", {}};
  for (int32_t i : {factory, user, component}) AQ4BrowserManager::appendEntry(list, i);
  manager.setPresetOrder(list, true);
  EXPECT_EQ(writtenUrls, (std::vector<std::string>{"AQ6://RackPreset/User/u"}));
  EXPECT_EQ(askedTypes, (std::vector<uint32_t>{7}));
  EXPECT_EQ(bankModules(bankFile, "B"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(bankModules(otherFile, "X"), (std::vector<std::string>{"c"}));
  EXPECT_EQ(raised, (std::vector<std::string>{"RP://Amp"}));
  // The user file carries the new order.
  VL::ORA::VLS::RackRepository rack;
  uint32_t result = 0;
  ASSERT_EQ(rack.load(result, (presets() / "u.vaqr").u16string()), 0u);
  EXPECT_EQ(rack.metadata().presetOrdering, (std::map<std::string, uint32_t>{{"RP://Amp", 1}}));
  reopen();
  for (int32_t n = 0; n < 3; ++n)
    EXPECT_EQ(AQ4BrowserManager::orderNumberOfItem(list.entries[n].item, "RP://Amp"), n) << "committed";
}

TEST_F(BrowserManagerTest, ImportOrderNumber) {
  const int32_t user = preset("u");
  const int32_t factory = preset("f", kFactoryPackId);
  const TagPath& curated = AQ4BrowserManager::curatedTagPath();
  EXPECT_EQ(curated.text(), "RP://curated\tfactory");
  manager.addTag(user, amp, false, false, false, 3);
  const std::map<std::string, int32_t> table = {{"RP://Amp", 5}, {curated.text(), 3}, {"RP://New", 3}};
  EXPECT_EQ(AQ4BrowserManager::importOrderNumber(user, amp, &table), 3) << "an existing number stays";
  EXPECT_EQ(AQ4BrowserManager::importOrderNumber(user, amp, nullptr), 3);
  EXPECT_EQ(AQ4BrowserManager::importOrderNumber(factory, parseTagPath("RP://New"), &table), 3);
  manager.addTag(user, parseTagPath("RP://New"), false, false, false, 3);
  EXPECT_EQ(AQ4BrowserManager::importOrderNumber(factory, parseTagPath("RP://New"), &table), -1) << "3 is taken";
  manager.addTag(user, curated, false, false, false, 3);
  manager.addTag(factory, curated, false, false, false, 8);
  EXPECT_EQ(AQ4BrowserManager::importOrderNumber(factory, curated, &table), 3) << "curated factory takes the table's";
}

TEST_F(BrowserManagerTest, TagDefinitions) {
  std::vector<std::string> names;
  // Level 2 without level 1: only the first-level set learns of it.
  EXPECT_FALSE(AQ4BrowserManager::defineFirstLevelTag("Amps", "Clean", 0, false));
  EXPECT_TRUE(AQ4BrowserManager::isFirstLevelTagDefined("Amps", "Clean", 0));
  EXPECT_FALSE(AQ4BrowserManager::childTagNames("Amps", names, 0));

  EXPECT_TRUE(AQ4BrowserManager::defineRootTag("Genres", 0, false));
  EXPECT_FALSE(AQ4BrowserManager::defineRootTag("Genres", 0, false)) << "its set exists";
  EXPECT_TRUE(AQ4BrowserManager::defineFirstLevelTag("Genres", "Rock", 0, false));
  EXPECT_TRUE(AQ4BrowserManager::defineSecondLevelTag("Genres", "Rock", "Hard", 0, false));
  EXPECT_TRUE(AQ4BrowserManager::defineSecondLevelTag("Genres", "Rock", "Soft", 0, false));
  EXPECT_FALSE(AQ4BrowserManager::defineSecondLevelTag("Genres", "Pop", "X", 0, false)) << "no parent set";
  EXPECT_TRUE(AQ4BrowserManager::isSecondLevelTagDefined("Genres", "Rock", "Hard", 0));
  EXPECT_FALSE(AQ4BrowserManager::isSecondLevelTagDefined("Genres", "Rock", "Hard", 1)) << "other kind";
  ASSERT_TRUE(AQ4BrowserManager::grandchildTagNames("Genres", "Rock", names, 0));
  EXPECT_EQ(names, (std::vector<std::string>{"Hard", "Soft"}));

  std::deque<TagPath> children;
  AQ4BrowserManager::collectChildTagPaths(parseTagPath("RP://Genres"), children, true);
  std::vector<std::string> texts;
  for (const auto& p : children) texts.push_back(p.text());
  EXPECT_EQ(texts,
            (std::vector<std::string>{"RP://Genres\tRock", "RP://Genres\tRock\tHard", "RP://Genres\tRock\tSoft"}));

  AQ4BrowserManager::definedSecondLevelTagTexts(names, 0, false);
  EXPECT_EQ(names.size(), 3u) << "Hard, Soft and Pop/X";

  AQ4BrowserManager::undefineRootTag("Genres", 0, false);
  EXPECT_FALSE(AQ4BrowserManager::isRootTagDefined("Genres", 0));
  EXPECT_FALSE(AQ4BrowserManager::isFirstLevelTagDefined("Genres", "Rock", 0));
  EXPECT_FALSE(AQ4BrowserManager::isSecondLevelTagDefined("Genres", "Rock", "Soft", 0));
  EXPECT_FALSE(AQ4BrowserManager::grandchildTagNames("Genres", "Rock", names, 0));

  // Undefining a level-2 tag without a child set still clears its entries.
  AQ4BrowserManager::undefineFirstLevelTag("Amps", "Clean", 0, false);
  EXPECT_FALSE(AQ4BrowserManager::isFirstLevelTagDefined("Amps", "Clean", 0));

  // defineTagPath with all levels, and its notification.
  std::vector<uint32_t> depths;
  manager.tagTreeCallbacks.subscribe([&](uint32_t d) { depths.push_back(d); }, this);
  EXPECT_TRUE(manager.defineTagPath(parseTagPath("CP://X\tY\tZ"), false, true, true));
  EXPECT_FALSE(manager.defineTagPath(parseTagPath("CP://X\tY\tZ"), false, true, true));
  EXPECT_FALSE(manager.defineTagPath(parseTagPath("RP://"), false, false, true));
  EXPECT_EQ(depths, (std::vector<uint32_t>{3, 3}));
  ASSERT_TRUE(AQ4BrowserManager::rootTagNames(names = {}, 1));
  EXPECT_EQ(names, (std::vector<std::string>{"X"}));
}

TEST_F(BrowserManagerTest, DeleteTagUntagsPresetsAndReportsItsDepth) {
  manager.defineTagPath(parseTagPath("RP://G\tR\tH"), false, false, true);
  manager.defineTagPath(parseTagPath("RP://G\tS"), false, false, true);
  const int32_t user = preset("u");
  const int32_t factory = preset("f", kFactoryPackId);
  const int32_t other = preset("o");
  manager.addTag(user, parseTagPath("RP://G\tR\tH"), false, false, false);
  manager.addTag(factory, parseTagPath("RP://G\tR"), false, false, false);
  manager.addTag(other, parseTagPath("RP://Elsewhere"), false, false, false);
  std::vector<uint32_t> depths;
  manager.tagTreeCallbacks.subscribe([&](uint32_t d) { depths.push_back(d); }, this);

  manager.deleteTag(parseTagPath("RP://G\tR"), true, true, true, true);
  EXPECT_EQ(depths, (std::vector<uint32_t>{2}));
  for (const char* gone : {"RP://G\tR", "RP://G\tR\tH"}) {
    EXPECT_FALSE(DB::itemHasAttribute(user, gone)) << gone;
    EXPECT_FALSE(DB::itemHasAttribute(factory, gone)) << gone;
  }
  EXPECT_TRUE(DB::itemHasAttribute(user, "RP://G"));
  EXPECT_EQ(written, (std::vector<int32_t>{user})) << "only the user file";
  EXPECT_FALSE(AQ4BrowserManager::isFirstLevelTagDefined("G", "R", 0));
  EXPECT_FALSE(AQ4BrowserManager::isSecondLevelTagDefined("G", "R", "H", 0));
  EXPECT_TRUE(AQ4BrowserManager::isFirstLevelTagDefined("G", "S", 0));
  std::vector<std::string> names;
  ASSERT_TRUE(AQ4BrowserManager::childTagNames("G", names, 0));
  EXPECT_EQ(names, (std::vector<std::string>{"S"}));
  EXPECT_TRUE(DB::itemHasAttribute(other, "RP://Elsewhere"));
  EXPECT_FALSE(committedAttribute(user, "RP://G\tR\tH"));
}

TEST_F(BrowserManagerTest, EntryTagNamesByLevel) {
  const int32_t i = preset("u");
  manager.addTag(i, parseTagPath("RP://G\tR\tH"), false, false, false);
  manager.addTag(i, parseTagPath("RP://A\tB"), false, false, false);
  AQ4BrowserManager::addTagAttribute(i, "C\tD", 1, false);  // another kind's tag
  std::vector<std::string> level2, level3;
  AQ4BrowserManager::entryTagNamesAtLevel2(i, level2);
  AQ4BrowserManager::entryTagNamesAtLevel3(i, level3);
  std::sort(level2.begin(), level2.end());
  EXPECT_EQ(level2, (std::vector<std::string>{"B", "R"}));
  EXPECT_EQ(level3, (std::vector<std::string>{"H"}));

  // A factory preset re-read keeps only the user's spaces.
  manager.addTag(i, parseTagPath("RP://UserSpace\tMine"), false, false, false);
  EXPECT_TRUE(AQ4BrowserManager::removeNonUserSpaceTags(i));
  EXPECT_EQ(attributesOf(i), (std::vector<std::string>{"RP://UserSpace", "RP://UserSpace\tMine"}));
  EXPECT_FALSE(AQ4BrowserManager::removeNonUserSpaceTags(i));
}

TEST(SubscriberListTest, RaisesInKeyOrderAndKeepsTheFirstEntry) {
  SubscriberList<int32_t> list;
  std::vector<int> calls;
  int keys[2];
  list.subscribe([&](int32_t v) { calls.push_back(100 + v); }, &keys[1]);
  list.subscribe([&](int32_t v) { calls.push_back(v); }, &keys[0]);
  list.subscribe([&](int32_t v) { calls.push_back(-v); }, &keys[0]);
  list.raise(7);
  EXPECT_EQ(calls, (std::vector<int>{7, 107}));
  list.unsubscribe(&keys[0]);
  EXPECT_EQ(list.size(), 1u);

  SubscriberList<> empty;
  empty.subscribe({}, &keys[0]);
  EXPECT_THROW(empty.raise(), std::bad_function_call);
  // The mutex was released by the throw.
  empty.unsubscribe(&keys[0]);
  EXPECT_NO_THROW(empty.raise());
}

TEST(BrowserLogTest, CountsActionsWithoutSearchingMatches) {
  AQ4BrowserLog log;
  AQ4BrowserLogAction& first = log.appendAction();
  first.type = 1;
  first.appendAction().type = 1;  // inside a match: not searched
  AQ4BrowserLogAction& other = log.appendAction();
  other.type = 2;
  AQ4BrowserLogAction& nested = other.appendAction();
  nested.type = 1;
  nested.text = "nested";
  EXPECT_EQ(log.appendAction().type, 0);
  std::vector<AQ4BrowserLogAction*> seen;
  EXPECT_EQ(log.countLogActions(1, [&](AQ4BrowserLogAction& a) { seen.push_back(&a); }), 2u);
  EXPECT_EQ(seen, (std::vector<AQ4BrowserLogAction*>{&first, &nested}));
  EXPECT_EQ(log.countLogActions(0, {}), 1u);
  log.clear();
  EXPECT_EQ(log.countLogActions(1, {}), 0u);
}

class TestDescriptor : public VL::ORA::COMP::ComponentDescriptor {
 public:
  TestDescriptor(uint32_t id) : ComponentDescriptor("Test", id, "Test") {}
  std::unique_ptr<VL::ORA::COMP::Component> create() const override { return nullptr; }
};

TEST(AvailableComponentsTest, OneEntryPerTypeId) {
  clearAvailableComponents();
  TestDescriptor first(7), second(7), other(9);
  EXPECT_TRUE(registerAvailableComponent(&first));
  EXPECT_FALSE(registerAvailableComponent(&second));
  EXPECT_FALSE(registerAvailableComponent(nullptr));
  EXPECT_TRUE(registerAvailableComponent(&other));
  EXPECT_EQ(availableComponentList().size(), 2u);
  EXPECT_EQ(findAvailableComponent(7), &first);
  EXPECT_EQ(findAvailableComponent(8), nullptr);
  EXPECT_TRUE(isComponentAvailable(9));
  clearAvailableComponents();
}

}  // namespace

namespace {

TEST_F(BrowserManagerTest, PresetFilePathStaysInsideTheFolder) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;  // "" for none
  };
  const Case cases[] = {
      {"/p", "Clean", "/p/Clean.vaqr"},
      {"/p/", "Clean", "/p/Clean.vaqr"},
      {"/p", "Lead.old", "/p/Lead.vaqr"},
      {"/p.d", "x", "/p.d/x.vaqr"},
      {"/p", "a.b.c", "/p/a.b.vaqr"},
      {"/p", "Ünïcode", "/p/Ünïcode.vaqr"},
      {"/p", "../escape", ""},
      {"/p", "..", ""},
      {"/p", "a\\b", ""},
      {"/p", "/etc/passwd", ""},
      {"/p", "", ""},
      {"", "Clean", ""},
  };
  for (const Case& c : cases) {
    const int32_t i = item(std::string("u:") + c.name);
    DB::setItemProperty(i, key(presetPathKey), std::string(c.folder));
    DB::setItemProperty(i, key(nameAttribute), std::string(c.name));
    EXPECT_EQ(AQ4BrowserManager::presetFilePathOfItem(i).u8string(), c.path) << c.name;
  }
  EXPECT_TRUE(AQ4BrowserManager::presetFilePathOfItem(-1).empty());
}

TEST_F(BrowserManagerTest, TagsNamesAndOrdersReachTheRackPresetFile) {
  const int32_t i = preset("Crunch");
  DB::setItemProperty(i, key(authorAttribute), std::string("Ana"));
  DB::setItemProperty(i, key(commentAttribute), std::string("warm"));
  DB::setItemProperty(i, DB::propertyKeyId(orderingKey("RP://Old")), std::string("text"));
  manager.writeCategoriesToSoundInfo = true;
  manager.addTag(i, parseTagPath("RP://FX Types\tDrive\tFuzz"), false, false, false, 4);
  manager.addTag(i, parseTagPath("RP://Input Sources\tDrums"), false, false, true, 2);
  ASSERT_EQ(writtenUrls, (std::vector<std::string>{"AQ6://RackPreset/User/Crunch"}));

  VL::ORA::VLS::RackRepository rack;
  uint32_t result = 0;
  ASSERT_EQ(rack.load(result, (presets() / "Crunch.vaqr").u16string()), 0u);
  const VL::ORA::VLS::PresetMetadata& metadata = rack.metadata();
  EXPECT_EQ(metadata.presetOrdering,
            (std::map<std::string, uint32_t>{
                {"RP://FX Types\tDrive\tFuzz", 4}, {"RP://Input Sources\tDrums", 2}, {"RP://Old", 0}}))
      << "an order stored as text counts as 0";
  EXPECT_EQ(metadata.soundInfo.name, "Crunch");
  EXPECT_EQ(metadata.soundInfo.author, "Ana");
  EXPECT_EQ(metadata.soundInfo.comment, "warm");
  EXPECT_EQ(metadata.soundInfo.banks, (std::set<std::string>{defaultBankName}));
  EXPECT_EQ(metadata.soundInfo.userSet.at("Fuzz"), "RP://FX Types\tDrive\tFuzz");
  EXPECT_EQ(metadata.soundInfo.userSet.at("Drums"), "RP://Input Sources\tDrums");
  const std::optional<VL::SOUND::SoundInfoData> record = rack.firstPresetSoundInfo();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->author, "Ana");
  EXPECT_EQ(record->categories.count("Drive"), 1u);
  EXPECT_EQ(record->categories.at("Drive").count("Fuzz"), 1u);
  EXPECT_EQ(record->categories.count("FX Types"), 0u);
  EXPECT_EQ(record->categories.count("Input Sources"), 0u);
}

TEST_F(BrowserManagerTest, MergedMarkersListEveryPathOfALevelName) {
  const int32_t i = preset("m");
  DB::addItemAttribute(i, "RP://B\tX");
  DB::addItemAttribute(i, "RP://A\tX");
  DB::addItemAttribute(i, "plain");
  VL::PM::PRS::AQSoundInfo info;
  VL::PM::PRS::insertSoundInfoAttribute(info, "stale");
  ASSERT_TRUE(AQ4BrowserManager::readSoundInfoFromDatabase(info, i));
  EXPECT_EQ(info.userSet.at("X"), "RP://A\tX\t+\tRP://B\tX");
  EXPECT_EQ(info.attributes.count("stale"), 0u);
  EXPECT_EQ(info.attributes.count("plain"), 1u);
}

TEST_F(BrowserManagerTest, UnreadableFilesAreLeftAsTheyWere) {
  const int32_t i = preset("Broken");
  const std::filesystem::path file = presets() / "Broken.vaqr";
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a preset"; }
  EXPECT_FALSE(manager.writeTagsToPresetFile(i));
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a preset");
  std::filesystem::remove(file);
  EXPECT_FALSE(manager.writeTagsToPresetFile(i)) << "a missing file";
  EXPECT_FALSE(manager.writeTagsToPresetFile(-1));
  EXPECT_TRUE(writtenUrls.empty());
}

TEST_F(BrowserManagerTest, LegacyFilesAreRewrittenInTheirOwnFormat) {
  const int32_t i = preset("Old");
  {
    VL::PM::PRS::PresetFormatPMSD sound;
    ASSERT_TRUE(sound.presetDocument.create("aq-instrument-chunk"));
    sound.soundInfo.name = "Old";
    VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 4096);
    ASSERT_EQ(sound.write(*stream.storage()), 0);
    const std::vector<uint8_t> bytes = stream.writtenBytes();
    std::ofstream(presets() / "Old.vaqr", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  DB::setItemProperty(i, key(authorAttribute), std::string("Bo"));
  manager.addTag(i, amp, false, false, true, 5);
  EXPECT_TRUE(writtenUrls.empty()) << "legacy rewrites are not reported";

  VL::PM::PRS::PresetFormatPMSD back;
  VL::GP::FileStorage file;
  ASSERT_TRUE(file.open((presets() / "Old.vaqr").u16string(), 1));
  ASSERT_EQ(back.read(file), 0);
  EXPECT_EQ(back.presetOrdering, (std::map<std::string, int32_t>{{"RP://Amp", 5}}));
  EXPECT_EQ(back.soundInfo.author, "Bo");
  EXPECT_EQ(back.soundInfo.userSet.at("Amp"), "RP://Amp");
}

struct FakeController : BrowserControllerLink {
  explicit FakeController(std::vector<std::string>& calls) : calls(calls) {}
  ~FakeController() override { calls.push_back("destroyed"); }
  void attachManager(AQ4BrowserManager& manager) override {
    calls.push_back(manager.instrument() ? "attach after instrument" : "attach");
  }
  void subscribeToDatabase(VL::ORA::DB::Database* database) override {
    calls.push_back(database ? "subscribe" : "subscribe none");
  }
  void shutdown() override { calls.push_back("shutdown"); }
  std::vector<std::string>& calls;
};

TEST_F(BrowserManagerTest, OwnsItsBrowserControllerAndCommitsAtShutdown) {
  std::vector<std::string> calls;
  setBrowserControllerFactory([&](AQ4BrowserManager&) { return std::make_unique<FakeController>(calls); });
  {
    AQ4BrowserManager owner{"rack", "component"};
    setBrowserControllerFactory(nullptr);
    ASSERT_NE(owner.browserController(), nullptr);
    auto* instrument = reinterpret_cast<VL::ORA::AUDIO::AmporaInstrument*>(&calls);
    owner.attachInstrument(instrument);
    EXPECT_EQ(owner.instrument(), instrument);
    owner.databaseChanged();
    const int32_t i = preset("p");
    DB::addItemAttribute(i, "RP://Pending");
    owner.shutdownBrowser();
    EXPECT_TRUE(committedAttribute(i, "RP://Pending"));
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"attach", "subscribe none", "shutdown", "destroyed"}));
  AQ4BrowserManager without{"rack", "component"};
  EXPECT_EQ(without.browserController(), nullptr);
  without.attachInstrument(nullptr);
  without.databaseChanged();
  without.shutdownBrowser();
}

TEST_F(BrowserManagerTest, FavouritesNotifyWithoutARackDatabase) {
  manager.addComponentFavorite("1234");
  manager.removeComponentFavorite("1234");
  EXPECT_EQ(notified, 2);
}

TEST(ChunkTest, StreamsAndStoragesRoundTrip) {
  Chunk chunk;
  chunk.bytes = {1, 2, 3};
  VL::GP::MemoryStream stream(VL::GP::StorageMode::ReadWrite, 0, 64);
  ASSERT_TRUE(chunk.writeChunkToStream(stream));
  const std::vector<uint8_t> bytes = stream.writtenBytes();
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3}));

  Chunk back;
  VL::GP::MemoryStream in;
  in.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  ASSERT_TRUE(back.readChunkFromStream(in));
  EXPECT_EQ(back.bytes, chunk.bytes);

  // A length beyond the data: nothing kept, no allocation of the length.
  const std::vector<uint8_t> cut = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 1};
  VL::GP::MemoryStream short_;
  short_.attach(VL::GP::StorageMode::Read, static_cast<const void*>(cut.data()), cut.size());
  EXPECT_FALSE(back.readChunkFromStream(short_));
  EXPECT_TRUE(back.bytes.empty());

  VL::GP::MemoryStorage storage;
  storage.attach(VL::GP::StorageMode::Read, static_cast<const void*>(bytes.data()), bytes.size());
  storage.seek(5, 0);
  ASSERT_TRUE(back.loadChunkFromStorage(storage, -1));
  EXPECT_EQ(back.bytes, bytes) << "from the start, the storage's whole size";
  ASSERT_TRUE(back.loadChunkFromStorage(storage, 4));
  EXPECT_EQ(back.bytes, (std::vector<uint8_t>{1, 0, 0, 0}));

  VL::GP::MemoryStream view;
  back.attachChunkToMemoryStream(view);
  EXPECT_EQ(view.readUInt32(), 1u);
  EXPECT_FALSE(back.loadChunkFromStorage(storage, 100));
  EXPECT_TRUE(back.bytes.empty());
  // A storage that cannot tell its size: a length beyond its bytes fails
  // after reading what is there, without allocating the length.
  struct Unsized : VL::GP::IStorage {
    explicit Unsized(const std::vector<uint8_t>& b) : data(b) {}
    uint64_t read(void* out, uint64_t count) override {
      const uint64_t n = std::min<uint64_t>(count, data.size() - pos);
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(pos), n, static_cast<uint8_t*>(out));
      pos += n;
      return n;
    }
    uint64_t write(const void*, uint64_t) override { return 0; }
    int64_t tell() override { return static_cast<int64_t>(pos); }
    void seek(int64_t offset, int) override { pos = static_cast<uint64_t>(offset); }
    const std::vector<uint8_t>& data;
    uint64_t pos = 0;
  } unsized(bytes);
  EXPECT_FALSE(back.loadChunkFromStorage(unsized, int64_t{1} << 40));
  EXPECT_TRUE(back.bytes.empty());
  ASSERT_TRUE(back.loadChunkFromStorage(unsized, 3));
  EXPECT_EQ(back.bytes, (std::vector<uint8_t>{1, 0, 0}));
  Chunk empty;
  VL::GP::MemoryStream none;
  empty.attachChunkToMemoryStream(none);
  EXPECT_EQ(none.state(), 0);
}

}  // namespace
