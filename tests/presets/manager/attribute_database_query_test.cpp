// Queries of the attribute database: the kinds of terms, sorting, the caches,
// the workers, the sets of attributes, and the same answers after the
// database went through its file.
#include "presets/manager/attribute_database_store.h"
#include "tests/presets/manager/attribute_database_fixture.h"

namespace {

using namespace VL::DB;
using ampora_test::AttributeDatabaseTest;

std::vector<int32_t> itemsOf(const Query::Vector::Worker& worker) {
  std::vector<int32_t> items;
  for (int32_t p = 0; p < worker.count(); ++p) items.push_back(worker.itemAt(p));
  return items;
}

std::vector<int32_t> run(const SortedQuery& query) {
  Query::SimpleCallback callback;
  runQuery(query, callback);
  return itemsOf(*callback.result());
}

std::vector<int32_t> run(const QueryTerm& term) { return run(SortedQuery{term, {}}); }

class AttributeQueryTest : public AttributeDatabaseTest {
 protected:
  // Six presets:
  //   0 cherry, tag Rock, Genre "Hard Rock", Styles (Live)
  //   1 apple, tag Jazz, Styles (Studio, Live)
  //   2 Banana, Styles (Live, Jazz)
  //   3 no name, Styles (), Comment of 1023 "A" and a "B"
  //   4 apple, tag rockabilly
  //   5 no name, removed and made again (its row is reused)
  void fill() {
    const int32_t name = propertyKeyId("Name");
    const int32_t genre = propertyKeyId("Genre");
    const int32_t styles = propertyKeyId("Styles");
    for (int i = 0; i < 6; ++i) ASSERT_EQ(item("u" + std::to_string(i)), i);
    setItemProperty(0, name, "cherry");
    setItemProperty(1, name, "apple");
    setItemProperty(2, name, "Banana");
    setItemProperty(4, name, "apple");
    addItemAttribute(0, "Rock");
    addItemAttribute(1, "Jazz");
    addItemAttribute(4, "rockabilly");
    setItemProperty(0, genre, "Hard Rock");
    setItemProperty(0, styles, SharedStringList{"Live"});
    setItemProperty(1, styles, SharedStringList{"Studio", "Live"});
    setItemProperty(2, styles, SharedStringList{"Live", "Jazz"});
    setItemProperty(3, styles, SharedStringList{});
    setItemProperty(3, propertyKeyId("Comment"), std::string(1023, 'A') + "B");
    removeItem(5);
    ASSERT_EQ(item("u5"), 5);
  }

  struct Case {
    const char* name;
    SortedQuery query;
    std::vector<int32_t> items;
  };

  // The table of queries and their answers (the ids are looked up again
  // after a reopen).
  static std::vector<Case> cases() {
    const int32_t name = propertyKeyId("Name");
    const int32_t genre = propertyKeyId("Genre");
    const int32_t styles = propertyKeyId("Styles");
    const auto plain = [](QueryTerm t) { return SortedQuery{std::move(t), {}}; };
    const auto byName = [name](QueryTerm t, int32_t descending) {
      return attachSortKeys(t, SharedList<SortKey>{makeSortKey(name, PropertyValue(), descending)});
    };
    const auto list = [styles](std::vector<std::string> s, int32_t mode) {
      return makeStringListQuery(styles, SharedStringList(std::move(s)), mode);
    };
    QueryTerm twoSubTermsOfNot = makeNotQuery(makeTagQuery("Rock"));
    twoSubTermsOfNot.appendSubTerm(makeTagQuery("Jazz"));
    QueryTerm listed;
    listed.kind = ItemList;
    listed.items = SharedIdList{4, 1, 99, -3};
    QueryTerm emptyAnd;
    emptyAnd.kind = And;
    QueryTerm emptyOr;
    emptyOr.kind = Or;
    QueryTerm emptyNot;
    emptyNot.kind = Not;
    QueryTerm unknownKind;
    unknownKind.kind = 5;
    QueryTerm anyText;
    anyText.kind = AnyText;
    anyText.text = "rock";
    QueryTerm longNeedle = anyText;
    longNeedle.text = std::string(1023, 'a') + std::string(977, 'c');
    QueryTerm needle1024 = anyText;
    needle1024.text = std::string(1023, 'a') + "c";
    QueryTerm needle1023 = anyText;
    needle1023.text = std::string(1022, 'a') + "c";
    const std::vector<int32_t> all = {0, 1, 2, 3, 4, 5};
    return {
        {"all", plain(initQueryTerm()), all},
        {"tag is exact", plain(makeTagQuery("rock")), {}},
        {"tag", plain(makeTagQuery("Rock")), {0}},
        {"any text ignores case, tags too", plain(anyText), {0, 4}},
        {"key text", plain(makeKeyTextQuery(genre, "rock")), {0}},
        {"key text of another key", plain(makeKeyTextQuery(name, "rock")), {}},
        {"key text in lists", plain(makeKeyTextQuery(styles, "jAz")), {2}},
        {"empty key text", plain(makeKeyTextQuery(genre, "")), all},
        {"needle of 2000 bytes", plain(longNeedle), {3}},
        {"needle of 1024 bytes", plain(needle1024), {3}},
        {"needle of 1023 bytes", plain(needle1023), {}},
        {"value", plain(makePropertyQuery(name, "apple")), {1, 4}},
        {"value never used", plain(makePropertyQuery(name, "durian")), {}},
        {"and", plain(makeAndQuery(makePropertyQuery(name, "apple"), makeTagQuery("Jazz"))), {1}},
        {"or", plain(makeOrQuery(makeTagQuery("Rock"), makeTagQuery("Jazz"))), {0, 1}},
        {"or after all", plain(makeOrQuery(initQueryTerm(), makeTagQuery("Jazz"))), all},
        {"not", plain(makeNotQuery(makeTagQuery("Rock"))), {1, 2, 3, 4, 5}},
        {"not ignores its second", plain(twoSubTermsOfNot), {1, 2, 3, 4, 5}},
        {"empty and", plain(emptyAnd), all},
        {"empty or", plain(emptyOr), all},
        {"empty not", plain(emptyNot), all},
        {"kind 5", plain(unknownKind), all},
        {"item list", plain(listed), {1, 4}},
        {"all of none", plain(list({}, AllOf)), all},
        {"any of none", plain(list({}, AnyOf)), {}},
        {"all of", plain(list({"Live", "Studio"}, AllOf)), {1}},
        {"all of unused", plain(list({"Live", "Polka"}, AllOf)), {}},
        {"any of", plain(list({"Studio", "Jazz", "Polka"}, AnyOf)), {1, 2}},
        {"only of", plain(list({"Live", "Studio"}, OnlyOf)), {0, 1}},
        {"empty list", plain(list({}, EmptyList)), {3}},
        {"empty list of a non-empty list", plain(list({"Live"}, EmptyList)), {}},
        {"mode 7", plain(list({"Live"}, 7)), {}},
        {"by name", byName(initQueryTerm(), 0), {3, 5, 1, 4, 2, 0}},
        {"by name descending", byName(initQueryTerm(), 1), {0, 2, 4, 1, 5, 3}},
        {"tagged by name", byName(makeOrQuery(makeTagQuery("Rock"), makeTagQuery("rockabilly")), 0), {4, 0}},
        {"by item",
         attachSortKeys(initQueryTerm(), SharedList<SortKey>{makeSortKey(-1, PropertyValue(), 1)}),
         {5, 4, 3, 2, 1, 0}},
        {"apple as blank",
         attachSortKeys(makePropertyQuery(name, "apple"),
                        SharedList<SortKey>{makeSortKey(propertyKeyId("Genre"), PropertyValue("apple"), 0)}),
         {1, 4}},
    };
  }

  void expectTable() {
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(run(c.query), c.items);
    }
  }
};

TEST_F(AttributeQueryTest, TermsAndSortsAnswerTheTableAlsoAfterReopening) {
  open();
  fill();
  expectTable();
  // Twice: the second run comes from the caches.
  expectTable();
  const std::vector<int32_t> props = itemProperties(2).values();
  ASSERT_EQ(commitAttributeDatabase(), 0);
  reopen();
  EXPECT_EQ(itemProperties(2).values(), props);
  EXPECT_EQ(itemForIdentifier(stringValueId(propertyKeyId("URL"), "u4", true)), 4);
  expectTable();
}

TEST_F(AttributeQueryTest, SortsFollowChangedValues) {
  open();
  fill();
  const int32_t name = propertyKeyId("Name");
  const SortedQuery byName =
      attachSortKeys(initQueryTerm(), SharedList<SortKey>{makeSortKey(name, PropertyValue(), 0)});
  EXPECT_EQ(run(byName), (std::vector<int32_t>{3, 5, 1, 4, 2, 0}));
  setItemProperty(0, name, "Aardvark");
  setItemProperty(5, name, "zebra");
  removeItemPropertyByKey(1, name);
  EXPECT_EQ(run(byName), (std::vector<int32_t>{1, 3, 0, 4, 2, 5}));
  // A new item sorts in by merging.
  const int32_t six = item("u6");
  setItemProperty(six, name, "BANANA");
  EXPECT_EQ(run(byName), (std::vector<int32_t>{1, 3, 0, 4, 2, 6, 5}));
  clearQueryCaches();
  EXPECT_EQ(run(byName), (std::vector<int32_t>{1, 3, 0, 4, 2, 6, 5}));
}

TEST_F(AttributeQueryTest, CachedTermsAreEvaluatedAfreshAfterAChange) {
  open();
  fill();
  QueryTerm jazz = makeTagQuery("Jazz");
  jazz.cacheId = 5;
  EXPECT_EQ(run(jazz), (std::vector<int32_t>{1}));
  // While nothing changes through the operations, the cached set answers.
  AttributeDatabase& d = *currentAttributeDatabase();
  IdList& users = d.attributes.edit(findAttributeRow(d, "Jazz")).usedBy;
  ASSERT_EQ(users, (IdList{1}));
  users.push_back(3);
  EXPECT_EQ(run(jazz), (std::vector<int32_t>{1}));
  users.pop_back();
  addItemAttribute(2, "Jazz");
  EXPECT_EQ(run(jazz), (std::vector<int32_t>{1, 2}));
  // Within a narrower input the cached set is cut down to it.
  EXPECT_EQ(run(makeAndQuery(makePropertyQuery(propertyKeyId("Name"), "Banana"), jazz)), (std::vector<int32_t>{2}));
  // A missing attribute is not cached.
  QueryTerm missing = makeTagQuery("Polka");
  missing.cacheId = 6;
  EXPECT_EQ(run(missing), (std::vector<int32_t>{}));
  addItemAttribute(0, "Polka");
  EXPECT_EQ(run(missing), (std::vector<int32_t>{0}));
}

TEST_F(AttributeQueryTest, TheTextCacheKeepsAsManyTextsAsTheLastQuerySearched) {
  open();
  fill();
  QueryTerm rock;
  rock.kind = AnyText;
  rock.text = "rock";
  QueryTerm live = rock;
  live.text = "LIVE";
  EXPECT_EQ(textCacheCapacity(), 30);
  run(makeOrQuery(rock, live));
  EXPECT_EQ(textCacheCapacity(), 2);
  EXPECT_EQ(textCacheSize(), 2u);
  run(makeTagQuery("Rock"));
  EXPECT_EQ(textCacheCapacity(), 0);
  EXPECT_EQ(textCacheSize(), 0u);
  EXPECT_EQ(run(rock), (std::vector<int32_t>{0, 4}));
  EXPECT_EQ(textCacheCapacity(), 1);
  EXPECT_EQ(textCacheSize(), 0u);
  EXPECT_EQ(run(rock), (std::vector<int32_t>{0, 4}));
  EXPECT_EQ(textCacheSize(), 1u);
}

TEST_F(AttributeQueryTest, Workers) {
  const Query::Vector::EmptyWorker empty;
  EXPECT_EQ(empty.count(), 0);
  EXPECT_EQ(empty.itemAt(0), -1);
  EXPECT_EQ(empty.indexOf(0), -1);
  Query::SimpleCallback callback;
  EXPECT_EQ(callback.result()->count(), 0);

  // Without a database the result is empty.
  runQuery(SortedQuery{}, callback);
  EXPECT_EQ(callback.result()->count(), 0);

  const VectorWorker up(0, {7, 3, 9});
  const VectorWorker down(1, {7, 3, 9});
  for (int32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(up.itemAt(p), down.itemAt(2 - p));
    EXPECT_EQ(up.indexOf(up.itemAt(p)), p);
    EXPECT_EQ(down.indexOf(up.itemAt(p)), 2 - p);
  }
  for (int32_t p : {-1, 3, INT32_MAX}) EXPECT_EQ(up.itemAt(p), -1);
  EXPECT_EQ(up.indexOf(4), -1);
  EXPECT_EQ(down.indexOf(-1), -1);
}

TEST_F(AttributeQueryTest, SetsOfAttributes) {
  open();
  const int32_t set = findOrAddSet("Moods");
  EXPECT_EQ(findOrAddSet("Moods"), set);
  EXPECT_EQ(findSet("Moods"), set);
  EXPECT_EQ(findSet("moods"), -1);
  replaceSetMembers(set, {"A", "B", "A"});
  EXPECT_EQ(setMembers(set), (std::vector<std::string>{"A", "B"}));
  addSetMember(set, "B");
  addSetMember(set, "C");
  removeSetMember(set, "A");
  removeSetMember(set, "Z");
  EXPECT_EQ(setMembers(set), (std::vector<std::string>{"B", "C"}));
  // The members are attributes that items can carry.
  const int32_t a = item("a");
  addItemAttribute(a, "C");
  EXPECT_EQ(run(makeTagQuery("C")), (std::vector<int32_t>{a}));
  ASSERT_EQ(commitAttributeDatabase(), 0);
  reopen();
  EXPECT_EQ(setMembers(findSet("Moods")), (std::vector<std::string>{"B", "C"}));
}

}  // namespace
