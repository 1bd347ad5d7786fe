// The shared records and the request contract: the tag tree's lookups, the
// non-empty callback wrapper, and answers that come early, late, in order or
// after the models are gone.
#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <stdexcept>

#include "fake_backends.h"
#include "platform/nonnull_function.h"
#include "ui/browser/browser_types.h"
#include "ui/browser/callback_guard.h"
#include "ui/browser/result_list_view_model.h"

namespace {

using namespace vl::ampora::qt;

Tag tag(const QVariant& id, const QString& name) { return Tag{id, name}; }

std::vector<QString> names(const std::vector<Tag>& tags) {
  std::vector<QString> out;
  for (const Tag& t : tags) out.push_back(t.name);
  return out;
}

TEST(TagTree, ChildrenOfUnknownKeysAreEmptyAndListsKeepTheirOrder) {
  TagTree tree;
  tree.setTopLevel({tag("genres", "Genres"), tag("moods", "Moods")});
  tree.setChildren("genres", {tag(1, "Rock"), tag(2, "Jazz")});
  tree.setChildren("moods", {tag(3, "Calm")});

  EXPECT_TRUE(tree.children(QVariant("nothing")).empty());
  EXPECT_TRUE(tree.children(QVariant()).empty());
  EXPECT_EQ(names(tree.topLevel()), (std::vector<QString>{"Genres", "Moods"}));
  // In the order of the list, skipping non-keys, keeping duplicates.
  EXPECT_EQ(names(tree.children(TagIdentifiers{"moods", "absent", "genres", "moods"})),
            (std::vector<QString>{"Calm", "Rock", "Jazz", "Calm"}));

  TagTree same = tree;
  EXPECT_EQ(same, tree);
  same.setChildren("moods", {tag(3, "Calm ")});
  EXPECT_NE(same, tree);
  same.setChildren("moods", {tag(3, "Calm")});
  EXPECT_EQ(same, tree);
  same.setChildren("extra", {});
  EXPECT_NE(same, tree) << "an added key with no children still differs";
}

TEST(VariantOrder, IsAStrictOrderAcrossTypes) {
  const std::vector<QVariant> values{
      QVariant(),          QVariant(-3),  QVariant(2),  QVariant(2.5), QVariant(qlonglong(1) << 40),
      QVariant(QString()), QVariant("a"), QVariant("b")};
  VariantLess less;
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_FALSE(less(values[i], values[i])) << i;
    for (size_t j = i + 1; j < values.size(); ++j) {
      EXPECT_TRUE(less(values[i], values[j])) << i << " " << j;
      EXPECT_FALSE(less(values[j], values[i])) << i << " " << j;
    }
  }
}

TEST(IdentifierIndex, FindsTheFirstEqualIdentifierAsVariantEqualityDoes) {
  const std::vector<QVariant> ids{QString("a.vaqr"), 7, QString("12"), QVariant(), QString("a.vaqr"), 3.0};
  const IdentifierIndex index(ids);
  EXPECT_EQ(index.find(QString("a.vaqr")), 0);
  EXPECT_EQ(index.find(QString("7")), 1) << "a text that reads as the number";
  EXPECT_EQ(index.find(12), 2);
  EXPECT_EQ(index.find(QVariant(qlonglong(12))), 2);
  EXPECT_EQ(index.find(3), 5);
  EXPECT_EQ(index.find(QString("b")), -1);
  EXPECT_EQ(index.find(8), -1);
  for (const QVariant& id : ids) {
    for (const QVariant& other : ids) {
      if (sameIdentifier(id, other) && id.isValid()) {
        EXPECT_EQ(identifierHash(id), identifierHash(other));
      }
    }
  }
}

TEST(NonnullFunction, AnEmptyCallableFailsAtConstruction) {
  using F = vl::nonnull_function<int(int)>;
  EXPECT_THROW(F(std::function<int(int)>()), std::invalid_argument);
  int (*none)(int) = nullptr;
  EXPECT_THROW(F{none}, std::invalid_argument);

  F twice([](int x) { return 2 * x; });
  const F copy = twice;
  EXPECT_EQ(copy(21), 42);
  EXPECT_EQ(F(copy.function())(4), 8);
}

// A minimal owner of a result list that queries the rack backend the way
// the browser models do: each callback wrapped by the owner's guard.
class QueryClient : public QObject {
 public:
  explicit QueryClient(RackBackend backend) : backend_(std::move(backend)), list_(&state_, this) {}
  void query(const QString& text) {
    OraQuery q;
    q.searchText = text;
    backend_.runQuery(q, guard_.wrap([this](const std::vector<QueryResult>& answer) {
      ++answers;
      list_.setResults(answer, BrowserUpdateReason::UserChange);
    }));
  }
  QBrowserResultListViewModel& list() { return list_; }
  int answers = 0;

 private:
  RackBackend backend_;
  browser_state::ResultListUserState state_;
  QBrowserResultListViewModel list_;
  CallbackGuard guard_;
};

QueryResult result(const QVariant& id, const QString& name) {
  QueryResult r;
  r.identifier = id;
  r.name = name;
  return r;
}

TEST(RequestContract, AnEarlyAnswerIsHandledLikeALateOne) {
  ampora_test::FakeLibrary library;
  library.results = {result(1, "One"), result(2, "Two")};
  RackBackend late = library.backends().rack;
  RackBackend early = late;
  early.runQuery = [&library](const OraQuery&, Callback<std::vector<QueryResult>> done) { done(library.results); };

  QueryClient a(late);
  QueryClient b(early);
  a.query("x");
  b.query("x");
  EXPECT_EQ(a.answers, 0);
  EXPECT_EQ(b.answers, 1) << "answered before the request returned";
  library.deliverQueries();
  ASSERT_EQ(a.answers, 1);
  ASSERT_EQ(a.list().rowCount(), b.list().rowCount());
  for (int row = 0; row < a.list().rowCount(); ++row)
    EXPECT_EQ(a.list().data(a.list().index(row), Qt::DisplayRole), b.list().data(b.list().index(row), Qt::DisplayRole));
}

TEST(RequestContract, QueriesAreShownInTheOrderIssuedAndLateAnswersAreDropped) {
  ampora_test::FakeLibrary library;
  const BrowserBackends backends = library.backends();
  {
    QueryClient client(backends.rack);
    library.results = {result(1, "First")};
    client.query("a");
    library.results = {result(2, "Second"), result(3, "Third")};
    client.query("b");
    EXPECT_EQ(library.deliverQueries(), 2);
    EXPECT_EQ(client.answers, 2);
    ASSERT_EQ(client.list().rowCount(), 2) << "the second answer is shown last";
    EXPECT_EQ(client.list().data(client.list().index(0), Qt::DisplayRole).toString(), "Second");

    client.query("c");
    EXPECT_EQ(library.outstandingQueries(), 1u);
  }
  // The editor closed with a query out: the answer must not reach the
  // destroyed models (AddressSanitizer reports it if it does).
  EXPECT_EQ(library.deliverQueries(), 1);
}

TEST(CallbackGuard, InvalidateDropsEarlierCallbacksOnly) {
  CallbackGuard guard;
  int calls = 0;
  auto first = guard.wrap([&calls](int n) { calls += n; });
  guard.invalidate();
  auto second = guard.wrap([&calls](int n) { calls += 10 * n; });
  first(1);
  second(1);
  EXPECT_EQ(calls, 10);
}

}  // namespace
