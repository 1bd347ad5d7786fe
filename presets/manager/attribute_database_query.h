#pragma once

// Queries of the attribute database: a term is a tree of conditions on the
// items' values, attributes and texts; it is evaluated over bit sets of item
// indexes, and the hits are handed out sorted by one property in a worker.
// Also the named sets of attributes (the Sets view).
//
// Every operation holds attributeDatabaseMutex(); runQuery releases it
// before it calls the callback, on the caller's thread. Workers never
// change after they are built and may be read from any thread.

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "presets/manager/attribute_database_items.h"

namespace VL::DB {

// A set of item indexes as bits of 32-bit words (item i is bit i % 32 of
// word i / 32), shared between copies and copied on its first change.
class ItemSet {
 public:
  ItemSet() = default;
  explicit ItemSet(uint64_t sizeInBits);

  uint64_t size() const { return data_ ? data_->size : 0; }
  bool contains(int32_t item) const;
  void insert(int32_t item);
  void erase(int32_t item);
  // Grows (new bits clear) or shrinks to the number of bits.
  void resize(uint64_t sizeInBits);

  void intersectWith(const ItemSet& other);
  void uniteWith(const ItemSet& other);
  void complement();
  // A new set of this size holding the items of both.
  ItemSet intersection(const ItemSet& other) const;
  uint64_t count() const;
  bool empty() const { return count() == 0; }
  std::vector<int32_t> toVector() const;

 private:
  struct Data {
    std::vector<uint32_t> words;
    uint64_t size = 0;
    uint32_t lastWordMask = 0xFFFFFFFFu;
  };
  Data& edit();
  std::shared_ptr<Data> data_;
};

// A least-recently-used cache: putting or using a key moves it to the back;
// while more keys than the capacity are held the front one goes.
template <class Key, class Value>
class LruCache {
 public:
  explicit LruCache(int32_t capacity = 0) : capacity_(capacity) {}
  // The map holds positions in the list: a copy would point into the
  // original's list. Moves keep them valid.
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;
  LruCache(LruCache&&) = default;
  LruCache& operator=(LruCache&&) = default;
  int32_t capacity() const { return capacity_; }
  std::size_t size() const { return map_.size(); }
  void setCapacity(int32_t capacity) {
    capacity_ = capacity;
    trim();
  }
  // The value, moved to the back; null when absent.
  Value* use(const Key& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.end(), order_, it->second.second);
    return &it->second.first;
  }
  bool contains(const Key& key) const { return map_.count(key) != 0; }
  void put(const Key& key, Value value) {
    auto it = map_.find(key);
    if (it != map_.end()) {
      it->second.first = std::move(value);
      order_.splice(order_.end(), order_, it->second.second);
    } else {
      order_.push_back(key);
      map_.emplace(key, std::make_pair(std::move(value), std::prev(order_.end())));
    }
    trim();
  }
  void clear() {
    map_.clear();
    order_.clear();
  }
  template <class F>
  void forEach(F&& f) {
    for (auto& entry : map_) f(entry.first, entry.second.first);
  }

 private:
  void trim() {
    while (static_cast<int64_t>(order_.size()) > std::max<int32_t>(capacity_, 0)) {
      map_.erase(order_.front());
      order_.pop_front();
    }
  }
  int32_t capacity_;
  std::list<Key> order_;
  std::map<Key, std::pair<Value, typename std::list<Key>::iterator>> map_;
};

// The items sorted by one key (sortLess), with the set of items placed.
struct ItemOrdering {
  int32_t keyId = -1;
  PropertyValue blank;
  std::vector<int32_t> items;
  ItemSet covered;
};

enum QueryKind : int32_t {
  All = 0,
  And = 1,
  Or = 2,
  Not = 3,
  HasValue = 4,
  KeyText = 6,
  HasAttribute = 7,
  AnyText = 8,
  StringList = 9,
  ItemList = 10,
};

enum StringListMode : int32_t { AnyOf = 0, AllOf = 1, OnlyOf = 2, EmptyList = 3 };

// A condition. Copies share the three lists; appendSubTerm copies a shared
// sub-term list first. Any kind not listed in QueryKind behaves like All.
struct QueryTerm {
  SharedList<QueryTerm> subTerms;
  int32_t kind = All;
  int32_t keyId = -1;
  int32_t valueId = -1;
  std::string attribute;
  std::string text;
  int32_t mode = AnyOf;
  SharedStringList strings;
  SharedIdList items;
  // Non-zero: the outcome is kept in the term cache under this id.
  int32_t cacheId = 0;

  void appendSubTerm(const QueryTerm& term) { subTerms.push_back(term); }
};

struct SortKey {
  // -1 sorts by item index.
  int32_t keyId = -1;
  // A value of the key that sorts as if the item had none.
  PropertyValue blank;
  int32_t descending = 0;
};

struct SortedQuery {
  QueryTerm term;
  // Only the first key is used; none sorts by ascending item index.
  SharedList<SortKey> sortKeys;
};

namespace Query {
namespace Vector {

// A query's result.
class Worker {
 public:
  virtual ~Worker() = default;
  // The item at the position; -1 outside the result.
  virtual int32_t itemAt(int32_t position) const = 0;
  virtual int64_t count() const = 0;
  // The item's position; -1 when the item is not in the result.
  virtual int32_t indexOf(int32_t item) const = 0;
};

class EmptyWorker final : public Worker {
 public:
  int32_t itemAt(int32_t) const override { return -1; }
  int64_t count() const override { return 0; }
  int32_t indexOf(int32_t) const override { return -1; }
};

}  // namespace Vector

class Callback {
 public:
  virtual ~Callback() = default;
  virtual void resultReady(std::shared_ptr<Vector::Worker> worker) = 0;
};

// Keeps the last result; holds an empty worker until the first one.
class SimpleCallback : public Callback {
 public:
  SimpleCallback() : result_(std::make_shared<Vector::EmptyWorker>()) {}
  void resultReady(std::shared_ptr<Vector::Worker> worker) override { result_ = std::move(worker); }
  const std::shared_ptr<Vector::Worker>& result() const { return result_; }

 private:
  std::shared_ptr<Vector::Worker> result_;
};

}  // namespace Query

// The items of a result in ascending sort order; read backwards when
// descending.
class VectorWorker final : public Query::Vector::Worker {
 public:
  VectorWorker(int32_t descending, std::vector<int32_t> items);
  int32_t itemAt(int32_t position) const override;
  int64_t count() const override { return static_cast<int64_t>(items_.size()); }
  int32_t indexOf(int32_t item) const override;

 private:
  int32_t descending_;
  std::vector<int32_t> items_;
  // (item, position) ordered by item.
  std::vector<std::pair<int32_t, int32_t>> positions_;
};

// Term construction.
QueryTerm initQueryTerm();
QueryTerm makeAndQuery(const QueryTerm& first, const QueryTerm& second);
QueryTerm makeOrQuery(const QueryTerm& first, const QueryTerm& second);
QueryTerm makeNotQuery(const QueryTerm& term);
QueryTerm makeTagQuery(const std::string& attribute);
// Interns the value when the database lacks it (it then matches nothing).
QueryTerm makePropertyQuery(int32_t keyId, const PropertyValue& value);
QueryTerm makeValueQuery(int32_t valueId);
QueryTerm makeKeyTextQuery(int32_t keyId, const std::string& text);
QueryTerm makeStringListQuery(int32_t keyId, const SharedStringList& strings, int32_t mode);
SortKey makeSortKey(int32_t keyId, const PropertyValue& blank, int32_t descending);
SortedQuery attachSortKeys(const QueryTerm& term, const SharedList<SortKey>& keys);

// Evaluates the query and calls the callback once, after the lock has been
// released. Without an open database the result is empty.
void runQuery(const SortedQuery& query, Query::Callback& callback);
// The recursive evaluation; `anyTextCount` counts the AnyText terms met.
// Callers hold the lock.
ItemSet evaluateTerm(const ItemSet& input, const QueryTerm& term, int32_t& anyTextCount);
// Forgets what the caches know of the item (its usage is about to change).
void invalidateItemCaches(int32_t item);
void clearQueryCaches();
// The text cache's capacity (it follows the AnyText terms of the last query)
// and size.
int32_t textCacheCapacity();
std::size_t textCacheSize();

// Sets of attributes (rows of the Sets view).
int32_t findSet(const std::string& title);
int32_t findOrAddSet(const std::string& title);
std::vector<std::string> setMembers(int32_t setRow);
void addSetMember(int32_t setRow, const std::string& text);
void removeSetMember(int32_t setRow, const std::string& text);
void replaceSetMembers(int32_t setRow, const std::vector<std::string>& texts);

// Empties the process-wide value and collation tables (the database's close
// does it).
void clearProcessQueryTables();

}  // namespace VL::DB
