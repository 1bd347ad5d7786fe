// Keys, values, items and attributes of the attribute database, and the
// back-references that the queries read.
#include <algorithm>
#include <map>
#include <random>

#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_database_store.h"
#include "tests/presets/manager/attribute_database_fixture.h"

namespace {

using namespace VL::DB;
using ampora_test::AttributeDatabaseTest;

AttributeDatabase& db() { return *currentAttributeDatabase(); }

TEST_F(AttributeDatabaseTest, KeyPathsRegisterTheirCategories) {
  open();
  const int32_t n = propertyKeyId("A:B:N");
  ASSERT_EQ(db().categories.size(), 2);
  EXPECT_EQ(db().categories[0].name, "A");
  EXPECT_EQ(db().categories[0].parent, -1);
  EXPECT_EQ(db().categories[1].name, "B");
  EXPECT_EQ(db().categories[1].parent, 0);
  EXPECT_EQ(propertyKeyName(n), "N");
  EXPECT_EQ(db().keys[n].category, -1);

  const int32_t keys = db().keys.size();
  struct Case {
    const char* path;
    bool sameKey;
  };
  for (const Case& c : {Case{"A:B:N", true}, Case{"N", true}, Case{"::A:::B:N", true}, Case{"X:N", true},
                        Case{"N:", false}, Case{":", false}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(propertyKeyId(c.path) == n, c.sameKey);
  }
  // "X:N" added one category; "N:" and ":" are key names of their own.
  EXPECT_EQ(db().categories.size(), 3);
  EXPECT_EQ(db().keys.size(), keys + 2);
  EXPECT_EQ(propertyKeyName(propertyKeyId("N:")), "N:");
}

TEST_F(AttributeDatabaseTest, TextsAreInternedByBytesOrIgnoringCase) {
  open();
  const int32_t key = propertyKeyId("Name");
  const int32_t rock = stringValueId(key, "Hard Rock", true);
  EXPECT_EQ(stringValueId(key, "Hard Rock", true), rock);
  const int32_t strings = db().strings.size();
  EXPECT_EQ(stringValueId(key, "hARD rOCK", false), rock);
  EXPECT_EQ(db().strings.size(), strings);
  const int32_t exact = stringValueId(key, "hARD rOCK", true);
  EXPECT_NE(exact, rock);
  EXPECT_EQ(db().strings.size(), strings + 1);
  // Letters beyond ASCII are folded too; a text that is not UTF-8 is kept
  // as its bytes.
  const int32_t green = stringValueId(key, "grün", true);
  EXPECT_EQ(stringValueId(key, "GRÜN", false), green);
  const std::string broken = "ab\xC3(\xFF";
  const int32_t b = stringValueId(key, broken, true);
  EXPECT_EQ(getPropertyValue(b).text(), broken);
  EXPECT_EQ(db().strings[db().propertyMap[b].value].upperCase, "AB\xC3(\xFF");

  // None is interned as the integer 0; every tag reads back as it went in.
  const int32_t other = propertyKeyId("Rating");
  EXPECT_EQ(propertyValueId(other, PropertyValue()), propertyValueId(other, 0));
  for (const PropertyValue& v :
       {PropertyValue(7), PropertyValue("text"), PropertyValue(SharedStringList{"a", "b", "a"}),
        PropertyValue(DateTime{kNotADateTime}), PropertyValue(DateTime{-5})}) {
    SCOPED_TRACE(v.tag());
    const int32_t id = propertyValueId(other, v);
    EXPECT_EQ(getPropertyValue(id), v);
    EXPECT_EQ(propertyValueId(other, v), id);
    EXPECT_EQ(keyOfValue(id), other);
  }
  EXPECT_EQ(getPropertyValue(-1).tag(), PropertyValue::kNone);
  EXPECT_EQ(PropertyValue(3).dateTime().microseconds, kNotADateTime);
}

TEST_F(AttributeDatabaseTest, ASecondValueReplacesTheFirstInPlace) {
  open();
  const int32_t url = propertyKeyId(VL::PM::MGR::urlAttribute);
  const int32_t name = propertyKeyId("Name");
  const int32_t rating = propertyKeyId("Rating");
  const int32_t a = item("a");
  setItemProperty(a, name, "First");
  setItemProperty(a, rating, 3);
  const int32_t first = findItemProperty(a, name);
  setItemProperty(a, name, "Second");
  const int32_t second = findItemProperty(a, name);
  ASSERT_NE(first, second);
  EXPECT_EQ(itemProperties(a), (SharedIdList{stringValueId(url, "a", true), second, findItemProperty(a, rating)}));
  EXPECT_TRUE(db().propertyMap[first].usedBy.empty());
  EXPECT_EQ(db().propertyMap[second].usedBy, (IdList{a}));
  EXPECT_EQ(db().keys[name].usedBy, (IdList{a}));
  // Setting the same value again changes nothing.
  setItemValueId(a, second);
  EXPECT_EQ(db().propertyMap[second].usedBy, (IdList{a}));
  EXPECT_EQ(itemProperties(a).size(), 3u);

  // A new URL moves the identifier.
  const int32_t moved = stringValueId(url, "a2", true);
  setItemValueId(a, moved);
  EXPECT_EQ(itemIdentifier(a), moved);
  EXPECT_EQ(itemForIdentifier(moved), a);
  EXPECT_FALSE(hasItemWithIdentifier(stringValueId(url, "a", true)));

  // Only used values are in use; all texts of a key are listed.
  EXPECT_EQ(valueIdsInUse(name), (SharedIdList{second}));
  EXPECT_EQ(valuesInUse(name), (std::vector<PropertyValue>{"Second"}));
  EXPECT_EQ(stringValuesOfKey(name), (SharedStringList{"First", "Second"}));

  removeItemPropertyByKey(a, rating);
  EXPECT_EQ(findItemProperty(a, rating), -1);
  removeItemValueId(a, second);
  EXPECT_EQ(itemProperties(a), (SharedIdList{moved}));
  EXPECT_TRUE(db().keys[name].usedBy.empty());
}

TEST_F(AttributeDatabaseTest, RemovedItemsAreFreedOnceAndReusedFirst) {
  open();
  const int32_t a = item("a");
  const int32_t b = item("b");
  addItemAttribute(b, "Rock");
  addItemAttribute(b, "Rock");
  EXPECT_EQ(itemAttributes(b), (SharedStringList{"Rock"}));
  EXPECT_TRUE(itemHasAttribute(b, "Rock"));
  EXPECT_FALSE(itemHasAttribute(b, "rock"));
  removeItem(a);
  removeItem(a);
  EXPECT_EQ(db().deadItems.rows, (IdList{a}));
  EXPECT_EQ(itemIdentifier(a), -1);
  EXPECT_EQ(item("c"), a);
  EXPECT_TRUE(db().deadItems.rows.empty());
  removeItem(b);
  // The attribute row stays, without users.
  ASSERT_EQ(db().attributes.size(), 1);
  EXPECT_TRUE(db().attributes[0].usedBy.empty());
  EXPECT_EQ(item("b"), b);
  EXPECT_FALSE(itemHasAttribute(b, "Rock"));
}

TEST_F(AttributeDatabaseTest, IdsOutsideTheViewsAnswerAsAbsent) {
  open();
  const int32_t a = item("a");
  const int32_t key = propertyKeyId("Name");
  setItemProperty(a, key, "x");
  const auto sizes = [] {
    return std::vector<int32_t>{db().items.size(),   db().propertyMap.size(), db().keys.size(),
                                db().strings.size(), db().attributes.size(),  db().listValues.size()};
  };
  const std::vector<int32_t> before = sizes();
  for (int32_t bad : {-1, -7, 1000, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(propertyKeyName(bad), "");
    EXPECT_EQ(keyOfValue(bad), -1);
    EXPECT_EQ(stringValueId(bad, "x", true), -1);
    EXPECT_EQ(propertyValueId(bad, 5), -1);
    EXPECT_EQ(getPropertyValue(bad).tag(), PropertyValue::kNone);
    EXPECT_EQ(itemForIdentifier(bad), -1);
    EXPECT_EQ(itemIdentifier(bad), -1);
    EXPECT_EQ(findItemProperty(bad, key), -1);
    EXPECT_TRUE(itemProperties(bad).empty());
    EXPECT_TRUE(itemAttributes(bad).empty());
    EXPECT_FALSE(itemHasAttribute(bad, "x"));
    removeItem(bad);
    setItemValueId(bad, 0);
    setItemValueId(a, bad);
    removeItemValueId(bad, 0);
    removeItemPropertyByKey(bad, key);
    addItemAttribute(bad, "tag");
    removeItemAttribute(bad, "tag");
    EXPECT_EQ(findSet("none"), -1);
    EXPECT_TRUE(setMembers(bad).empty());
    addSetMember(bad, "tag");
    replaceSetMembers(bad, {"tag"});
  }
  EXPECT_EQ(sizes(), before);
  EXPECT_EQ(itemProperties(a).size(), 2u);
}

// The back-references counted again from the items: every row lists each
// item once per use, sorted.
void expectUsedByMatchesRecount() {
  AttributeDatabase& d = db();
  std::map<std::pair<int, int32_t>, IdList> expected;
  const auto use = [&](int view, int32_t row, int32_t item) { expected[{view, row}].push_back(item); };
  for (int32_t item = 0; item < d.items.size(); ++item) {
    for (int32_t v : d.items[item].properties) {
      const PropertyMapRow& p = d.propertyMap[v];
      use(0, v, item);
      use(1, p.key, item);
      if (p.type == kTypeInteger) use(2, p.value, item);
      if (p.type == kTypeString) {
        use(3, p.value, item);
        use(4, d.listValueIndex.at(pairKey(p.key, p.value)), item);
      }
      if (p.type == kTypeStringList) {
        use(5, p.value, item);
        for (int32_t s : d.stringLists[p.value].values) {
          use(3, s, item);
          use(4, d.listValueIndex.at(pairKey(p.key, s)), item);
        }
      }
    }
    for (int32_t a : d.items[item].attributes) use(6, a, item);
  }
  const auto check = [&](int view, int32_t row, const IdList& usedBy) {
    EXPECT_TRUE(std::is_sorted(usedBy.begin(), usedBy.end())) << view << "/" << row;
    IdList want = expected[{view, row}];
    std::sort(want.begin(), want.end());
    EXPECT_EQ(usedBy, want) << view << "/" << row;
  };
  for (int32_t r = 0; r < d.propertyMap.size(); ++r) check(0, r, d.propertyMap[r].usedBy);
  for (int32_t r = 0; r < d.keys.size(); ++r) check(1, r, d.keys[r].usedBy);
  for (int32_t r = 0; r < d.integers.size(); ++r) check(2, r, d.integers[r].usedBy);
  for (int32_t r = 0; r < d.strings.size(); ++r) check(3, r, d.strings[r].usedBy);
  for (int32_t r = 0; r < d.listValues.size(); ++r) check(4, r, d.listValues[r].usedBy);
  for (int32_t r = 0; r < d.stringLists.size(); ++r) check(5, r, d.stringLists[r].usedBy);
  for (int32_t r = 0; r < d.attributes.size(); ++r) check(6, r, d.attributes[r].usedBy);
}

TEST_F(AttributeDatabaseTest, BackReferencesStaySortedThroughRandomChanges) {
  open();
  std::mt19937 random(57);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int32_t keys[] = {propertyKeyId("Name"), propertyKeyId("Rating"), propertyKeyId("Styles"),
                          propertyKeyId("Date")};
  const std::vector<std::string> words = {"Rock", "Jazz", "Live", "Studio", "Clean", "Crunch"};
  for (int step = 0; step < 10000; ++step) {
    const int32_t it = item("url" + std::to_string(pick(60)));
    switch (pick(8)) {
      case 0:
        removeItem(it);
        break;
      case 1:
        setItemProperty(it, keys[0], words[static_cast<std::size_t>(pick(6))]);
        break;
      case 2:
        setItemProperty(it, keys[1], pick(4));
        break;
      case 3:
        setItemProperty(
            it, keys[2],
            SharedStringList{words[static_cast<std::size_t>(pick(6))], words[static_cast<std::size_t>(pick(6))]});
        break;
      case 4:
        setItemProperty(it, keys[3], DateTime{pick(3)});
        break;
      case 5:
        removeItemPropertyByKey(it, keys[static_cast<std::size_t>(pick(4))]);
        break;
      case 6:
        addItemAttribute(it, words[static_cast<std::size_t>(pick(6))]);
        break;
      default:
        removeItemAttribute(it, words[static_cast<std::size_t>(pick(6))]);
        break;
    }
  }
  expectUsedByMatchesRecount();
  // The same after the changes went through the file.
  ASSERT_EQ(commitAttributeDatabase(), 0);
  reopen();
  expectUsedByMatchesRecount();
}

}  // namespace
