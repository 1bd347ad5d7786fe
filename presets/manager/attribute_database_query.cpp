#include "presets/manager/attribute_database_query.h"

#include <string.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_database_store.h"

namespace VL::DB {

// ---------------------------------------------------------------------------
// ItemSet

ItemSet::ItemSet(uint64_t sizeInBits) : data_(std::make_shared<Data>()) { resize(sizeInBits); }

ItemSet::Data& ItemSet::edit() {
  if (!data_)
    data_ = std::make_shared<Data>();
  else if (data_.use_count() > 1)
    data_ = std::make_shared<Data>(*data_);
  return *data_;
}

void ItemSet::resize(uint64_t sizeInBits) {
  Data& d = edit();
  // Bits past the old end must read as clear once they are inside.
  if (!d.words.empty()) d.words.back() &= d.lastWordMask;
  d.words.resize(static_cast<std::size_t>((sizeInBits + 31) / 32), 0);
  d.size = sizeInBits;
  const uint32_t rest = static_cast<uint32_t>((32 - sizeInBits % 32) % 32);
  d.lastWordMask = 0xFFFFFFFFu >> rest;
  if (!d.words.empty()) d.words.back() &= d.lastWordMask;
}

bool ItemSet::contains(int32_t item) const {
  if (item < 0 || static_cast<uint64_t>(item) >= size()) return false;
  return (data_->words[static_cast<std::size_t>(item) / 32] >> (item % 32)) & 1u;
}

void ItemSet::insert(int32_t item) {
  if (item < 0 || static_cast<uint64_t>(item) >= size()) return;
  edit().words[static_cast<std::size_t>(item) / 32] |= 1u << (item % 32);
}

void ItemSet::erase(int32_t item) {
  if (item < 0 || static_cast<uint64_t>(item) >= size()) return;
  edit().words[static_cast<std::size_t>(item) / 32] &= ~(1u << (item % 32));
}

void ItemSet::intersectWith(const ItemSet& other) {
  if (!data_) return;
  Data& d = edit();
  const std::vector<uint32_t>* o = other.data_ ? &other.data_->words : nullptr;
  for (std::size_t i = 0; i < d.words.size(); ++i) d.words[i] &= (o && i < o->size()) ? (*o)[i] : 0u;
}

void ItemSet::uniteWith(const ItemSet& other) {
  if (!other.data_ || !data_) return;
  Data& d = edit();
  const std::vector<uint32_t>& o = other.data_->words;
  for (std::size_t i = 0; i < d.words.size() && i < o.size(); ++i) d.words[i] |= o[i];
  if (!d.words.empty()) d.words.back() &= d.lastWordMask;
}

void ItemSet::complement() {
  if (!data_) return;
  Data& d = edit();
  for (uint32_t& w : d.words) w = ~w;
  if (!d.words.empty()) d.words.back() &= d.lastWordMask;
}

ItemSet ItemSet::intersection(const ItemSet& other) const {
  ItemSet result = *this;
  result.intersectWith(other);
  return result;
}

uint64_t ItemSet::count() const {
  if (!data_) return 0;
  uint64_t n = 0;
  for (uint32_t w : data_->words) n += static_cast<uint64_t>(__builtin_popcount(w));
  return n;
}

std::vector<int32_t> ItemSet::toVector() const {
  std::vector<int32_t> items;
  if (!data_) return items;
  for (std::size_t i = 0; i < data_->words.size(); ++i) {
    uint32_t w = data_->words[i];
    while (w) {
      const int bit = __builtin_ctz(w);
      items.push_back(static_cast<int32_t>(i * 32 + static_cast<std::size_t>(bit)));
      w &= w - 1;
    }
  }
  return items;
}

// ---------------------------------------------------------------------------
// Workers

VectorWorker::VectorWorker(int32_t descending, std::vector<int32_t> items)
    : descending_(descending), items_(std::move(items)) {
  positions_.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) positions_.emplace_back(items_[i], static_cast<int32_t>(i));
  std::sort(positions_.begin(), positions_.end());
  positions_.erase(std::unique(positions_.begin(), positions_.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   positions_.end());
}

int32_t VectorWorker::itemAt(int32_t position) const {
  const auto n = static_cast<int32_t>(items_.size());
  if (position < 0 || position >= n) return -1;
  return items_[static_cast<std::size_t>(descending_ ? n - 1 - position : position)];
}

int32_t VectorWorker::indexOf(int32_t item) const {
  const auto it = std::lower_bound(positions_.begin(), positions_.end(), std::make_pair(item, INT32_MIN));
  if (it == positions_.end() || it->first != item) return -1;
  const auto n = static_cast<int32_t>(items_.size());
  return descending_ ? n - 1 - it->second : it->second;
}

// ---------------------------------------------------------------------------
// Terms

QueryTerm initQueryTerm() { return QueryTerm(); }

QueryTerm makeAndQuery(const QueryTerm& first, const QueryTerm& second) {
  QueryTerm t;
  t.kind = And;
  t.appendSubTerm(first);
  t.appendSubTerm(second);
  return t;
}

QueryTerm makeOrQuery(const QueryTerm& first, const QueryTerm& second) {
  QueryTerm t = makeAndQuery(first, second);
  t.kind = Or;
  return t;
}

QueryTerm makeNotQuery(const QueryTerm& term) {
  QueryTerm t;
  t.kind = Not;
  t.appendSubTerm(term);
  return t;
}

QueryTerm makeTagQuery(const std::string& attribute) {
  QueryTerm t;
  t.kind = HasAttribute;
  t.attribute = attribute;
  return t;
}

QueryTerm makePropertyQuery(int32_t keyId, const PropertyValue& value) {
  return makeValueQuery(propertyValueId(keyId, value));
}

QueryTerm makeValueQuery(int32_t valueId) {
  QueryTerm t;
  t.kind = HasValue;
  t.valueId = valueId;
  return t;
}

QueryTerm makeKeyTextQuery(int32_t keyId, const std::string& text) {
  QueryTerm t;
  t.kind = KeyText;
  t.keyId = keyId;
  t.text = text;
  return t;
}

QueryTerm makeStringListQuery(int32_t keyId, const SharedStringList& strings, int32_t mode) {
  QueryTerm t;
  t.kind = StringList;
  t.keyId = keyId;
  t.strings = strings;
  t.mode = mode;
  return t;
}

SortKey makeSortKey(int32_t keyId, const PropertyValue& blank, int32_t descending) {
  return SortKey{keyId, blank, descending};
}

SortedQuery attachSortKeys(const QueryTerm& term, const SharedList<SortKey>& keys) { return SortedQuery{term, keys}; }

// ---------------------------------------------------------------------------
// Evaluation

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Process-wide tables, used under the lock: the value id of each (key,
// item), -2 while unknown; the string rows in collation order (upper-case
// bytes) and each row's rank in it.
std::unordered_map<int32_t, std::vector<int32_t>> g_valueCache;
std::vector<std::pair<std::string, int32_t>> g_collationOrder;
std::vector<int32_t> g_collationRanks;

constexpr std::size_t kMaxNeedleBytes = 1023;

ItemSet newItemSet(const AttributeDatabase& d) { return ItemSet(static_cast<uint64_t>(d.items.size())); }

ItemSet liveItems(const AttributeDatabase& d) {
  ItemSet s = newItemSet(d);
  s.complement();
  for (int32_t dead : d.deadItems.rows) s.erase(dead);
  return s;
}

// The set of `like`'s size holding the listed items.
ItemSet setOf(const ItemSet& like, const IdList& items) {
  ItemSet s(like.size());
  for (int32_t item : items) s.insert(item);
  return s;
}

// a ∩ ¬b.
ItemSet minus(const ItemSet& a, const ItemSet& b) {
  ItemSet notB = b;
  notB.resize(a.size());
  notB.complement();
  return a.intersection(notB);
}

std::string needleOf(const std::string& text) {
  return upperCaseBytes(text.size() > kMaxNeedleBytes ? text.substr(0, kMaxNeedleBytes) : text);
}

bool containsBytes(const std::string& haystack, const std::string& needle) {
  return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

const IdList* usersOfPair(const AttributeDatabase& d, int32_t keyId, int32_t stringRow) {
  auto it = d.listValueIndex.find(pairKey(keyId, stringRow));
  return it == d.listValueIndex.end() ? nullptr : &d.listValues[it->second].usedBy;
}

int32_t stringRowOf(const AttributeDatabase& d, const std::string& text) {
  auto it = d.stringIndex.find(text);
  return it == d.stringIndex.end() ? -1 : it->second;
}

ItemSet matchStringList(const AttributeDatabase& d, const ItemSet& like, int32_t keyId, const SharedStringList& strings,
                        int32_t mode) {
  ItemSet m(like.size());
  const auto addUsers = [&](ItemSet& into, const std::string& text) {
    const int32_t row = stringRowOf(d, text);
    if (row < 0) return;
    if (const IdList* users = usersOfPair(d, keyId, row))
      for (int32_t item : *users) into.insert(item);
  };
  switch (mode) {
    case AnyOf:
      for (const std::string& s : strings) addUsers(m, s);
      return m;
    case AllOf:
      m = liveItems(d);
      m.resize(like.size());
      for (const std::string& s : strings) {
        ItemSet users(like.size());
        addUsers(users, s);
        m.intersectWith(users);
      }
      return m;
    case OnlyOf: {
      for (const std::string& s : strings) addUsers(m, s);
      IdList allowed;
      for (const std::string& s : strings) {
        const int32_t row = stringRowOf(d, s);
        if (row >= 0) allowed.push_back(row);
      }
      std::sort(allowed.begin(), allowed.end());
      allowed.erase(std::unique(allowed.begin(), allowed.end()), allowed.end());
      for (int32_t item : m.toVector()) {
        if (!d.items.valid(item)) continue;
        int32_t v = -1;
        for (int32_t p : d.items[item].properties)
          if (d.propertyMap[p].key == keyId) {
            v = p;
            break;
          }
        if (v < 0 || d.propertyMap[v].type != kTypeStringList) continue;
        const IdList& members = d.stringLists[d.propertyMap[v].value].values;
        if (members.size() == 1) continue;
        bool keep = members.size() <= allowed.size();
        for (std::size_t i = 0; keep && i < members.size(); ++i)
          keep = std::binary_search(allowed.begin(), allowed.end(), members[i]);
        if (!keep) m.erase(item);
      }
      return m;
    }
    case EmptyList: {
      if (!strings.empty()) return m;
      auto it = d.stringListIndex.find(IdList{});
      if (it != d.stringListIndex.end())
        for (int32_t item : d.stringLists[it->second].usedBy) m.insert(item);
      return m;
    }
    default:
      return m;
  }
}

// Evaluates the term's own kind on S. `cacheable` is cleared when the
// evaluation ended early (its outcome must not be cached).
ItemSet evaluateKind(AttributeDatabase& d, const ItemSet& s, const QueryTerm& t, int32_t& n, bool& cacheable) {
  cacheable = true;
  const std::vector<QueryTerm>& subs = t.subTerms.values();
  switch (t.kind) {
    case And: {
      ItemSet r = s;
      for (const QueryTerm& u : subs) r = evaluateTerm(r, u, n);
      return r;
    }
    case Or: {
      if (subs.empty()) {
        cacheable = false;
        return s;
      }
      ItemSet r = evaluateTerm(s, subs.front(), n);
      for (std::size_t i = 1; i < subs.size(); ++i) r.uniteWith(evaluateTerm(minus(s, r), subs[i], n));
      return r;
    }
    case Not:
      if (subs.empty()) {
        cacheable = false;
        return s;
      }
      return minus(s, evaluateTerm(s, subs.front(), n));
    case HasValue:
      if (!d.propertyMap.valid(t.valueId)) return ItemSet(s.size());
      return s.intersection(setOf(s, d.propertyMap[t.valueId].usedBy));
    case HasAttribute: {
      const int32_t row = findAttributeRow(d, t.attribute);
      if (row < 0) {
        cacheable = false;
        return ItemSet(s.size());
      }
      return s.intersection(setOf(s, d.attributes[row].usedBy));
    }
    case KeyText: {
      if (t.text.empty()) {
        cacheable = false;
        return s;
      }
      const std::string needle = needleOf(t.text);
      ItemSet m(s.size());
      for (int32_t j = 0; j < d.strings.size(); ++j) {
        if (!containsBytes(d.strings[j].upperCase, needle)) continue;
        if (const IdList* users = usersOfPair(d, t.keyId, j))
          for (int32_t item : *users) m.insert(item);
      }
      return s.intersection(m);
    }
    case AnyText: {
      if (t.text.empty()) {
        cacheable = false;
        return s;
      }
      ++n;
      if (ItemSet* cached = d.textCache.use(t.text)) {
        ItemSet m = *cached;
        m.resize(s.size());
        return s.intersection(m);
      }
      const std::string needle = needleOf(t.text);
      ItemSet m(static_cast<uint64_t>(d.items.size()));
      for (const TextRow& row : d.strings.rows)
        if (containsBytes(row.upperCase, needle))
          for (int32_t item : row.usedBy) m.insert(item);
      for (const TextRow& row : d.attributes.rows)
        if (containsBytes(row.upperCase, needle))
          for (int32_t item : row.usedBy) m.insert(item);
      d.textCache.put(t.text, m);
      m.resize(s.size());
      return s.intersection(m);
    }
    case StringList:
      return s.intersection(matchStringList(d, s, t.keyId, t.strings, t.mode));
    case ItemList:
      return s.intersection(setOf(s, t.items.values()));
    default:
      return s;
  }
}

// ---------------------------------------------------------------------------
// Sorting

int32_t cachedValueId(const AttributeDatabase& d, int32_t keyId, int32_t item) {
  std::vector<int32_t>& values = g_valueCache[keyId];
  if (item < 0) return -1;
  if (static_cast<std::size_t>(item) >= values.size()) values.resize(static_cast<std::size_t>(item) + 1, -2);
  int32_t& v = values[static_cast<std::size_t>(item)];
  if (v == -2) {
    v = -1;
    if (d.items.valid(item))
      for (int32_t p : d.items[item].properties)
        if (d.propertyMap[p].key == keyId) {
          v = p;
          break;
        }
  }
  return v;
}

int32_t collationRank(const AttributeDatabase& d, int32_t valueId) {
  if (!d.propertyMap.valid(valueId)) return 0;
  const PropertyMapRow& p = d.propertyMap[valueId];
  if (p.type != kTypeString || p.value < 0 || static_cast<std::size_t>(p.value) >= g_collationRanks.size()) return 0;
  return g_collationRanks[static_cast<std::size_t>(p.value)];
}

void updateCollationRanks(const AttributeDatabase& d) {
  const auto r = g_collationRanks.size();
  const auto m = static_cast<std::size_t>(d.strings.size());
  if (m == r) return;
  const auto byBytes = [](const std::pair<std::string, int32_t>& a, const std::pair<std::string, int32_t>& b) {
    return a.first < b.first;  // unsigned byte order, shorter first on a tie
  };
  if (m < r) g_collationOrder.clear();
  std::vector<std::pair<std::string, int32_t>> added;
  for (std::size_t row = m < r ? 0 : r; row < m; ++row)
    added.emplace_back(d.strings[static_cast<int32_t>(row)].upperCase, static_cast<int32_t>(row));
  std::stable_sort(added.begin(), added.end(), byBytes);
  std::vector<std::pair<std::string, int32_t>> merged;
  merged.reserve(g_collationOrder.size() + added.size());
  std::merge(std::make_move_iterator(g_collationOrder.begin()), std::make_move_iterator(g_collationOrder.end()),
             std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
             byBytes);
  g_collationOrder = std::move(merged);
  g_collationRanks.assign(g_collationOrder.size(), 0);
  for (std::size_t p = 0; p < g_collationOrder.size(); ++p)
    g_collationRanks[static_cast<std::size_t>(g_collationOrder[p].second)] = static_cast<int32_t>(p);
}

// The tag a value id reads back as (0 for -1 and unknown types).
int tagOf(const AttributeDatabase& d, int32_t v) {
  if (!d.propertyMap.valid(v)) return PropertyValue::kNone;
  switch (d.propertyMap[v].type) {
    case kTypeInteger:
      return PropertyValue::kInteger;
    case kTypeString:
      return PropertyValue::kText;
    case kTypeDateTime:
      return PropertyValue::kDateTime;
    case kTypeStringList:
      return PropertyValue::kTextList;
    default:
      return PropertyValue::kNone;
  }
}

// Compares the values of two value ids of one tag: -1, 0 or 1.
int compareValues(const AttributeDatabase& d, int tag, int32_t va, int32_t vb) {
  const PropertyMapRow& a = d.propertyMap[va];
  const PropertyMapRow& b = d.propertyMap[vb];
  switch (tag) {
    case PropertyValue::kInteger: {
      const int32_t x = d.integers[a.value].value, y = d.integers[b.value].value;
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case PropertyValue::kDateTime: {
      const int64_t x = d.dateTimes[a.value].value, y = d.dateTimes[b.value].value;
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case PropertyValue::kText: {
      const int c = d.strings[a.value].value.compare(d.strings[b.value].value);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case PropertyValue::kTextList: {
      const IdList& x = d.stringLists[a.value].values;
      const IdList& y = d.stringLists[b.value].values;
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        const int c = d.strings[x[i]].value.compare(d.strings[y[i]].value);
        if (c != 0) return c < 0 ? -1 : 1;
      }
      return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    default:
      return 0;
  }
}

bool isBlank(const AttributeDatabase& d, int32_t v, const PropertyValue& blank) {
  if (v < 0) return true;
  const int tag = tagOf(d, v);
  if (tag != blank.tag()) return false;
  const PropertyMapRow& p = d.propertyMap[v];
  switch (tag) {
    case PropertyValue::kInteger:
      return d.integers[p.value].value == blank.integer();
    case PropertyValue::kText:
      return d.strings[p.value].value == blank.text();
    case PropertyValue::kDateTime:
      return d.dateTimes[p.value].value == blank.dateTime().microseconds;
    case PropertyValue::kTextList: {
      const IdList& members = d.stringLists[p.value].values;
      const SharedStringList& texts = blank.textList();
      if (members.size() != texts.size()) return false;
      for (std::size_t i = 0; i < members.size(); ++i)
        if (d.strings[members[i]].value != texts[i]) return false;
      return true;
    }
    default:
      return true;
  }
}

bool sortLess(const AttributeDatabase& d, int32_t keyId, const PropertyValue& blank, int32_t a, int32_t b) {
  if (keyId == -1) return a < b;
  const int32_t va = cachedValueId(d, keyId, a);
  const int32_t vb = cachedValueId(d, keyId, b);
  const bool blankA = isBlank(d, va, blank);
  const bool blankB = isBlank(d, vb, blank);
  if (blankA && blankB) return a < b;
  if (blankA) return true;
  if (blankB) return false;
  const int tagA = tagOf(d, va);
  const int tagB = tagOf(d, vb);
  if (tagA == PropertyValue::kText) {
    const int32_t ra = collationRank(d, va);
    const int32_t rb = collationRank(d, vb);
    return ra == rb ? a < b : ra < rb;
  }
  if (tagA != tagB) return tagA < tagB;
  const int c = compareValues(d, tagA, va, vb);
  return c == 0 ? a < b : c < 0;
}

void mergeIntoOrdering(const AttributeDatabase& d, ItemOrdering& w, std::vector<int32_t> added) {
  const auto less = [&](int32_t a, int32_t b) { return sortLess(d, w.keyId, w.blank, a, b); };
  std::stable_sort(added.begin(), added.end(), less);
  std::vector<int32_t> merged;
  merged.reserve(w.items.size() + added.size());
  std::merge(w.items.begin(), w.items.end(), added.begin(), added.end(), std::back_inserter(merged), less);
  w.items = std::move(merged);
}

std::vector<int32_t> sortedItems(AttributeDatabase& d, const ItemSet& r, const SortKey& k) {
  updateCollationRanks(d);
  const auto itemCount = static_cast<uint64_t>(d.items.size());
  ItemOrdering w{k.keyId, k.blank, {}, ItemSet(itemCount)};
  const bool cached = d.orderingCache.contains(k.keyId);
  if (cached) {
    const ItemOrdering& c = *d.orderingCache.use(k.keyId);
    w.keyId = c.keyId;
    w.blank = c.blank;
    w.items = c.items;
    w.covered = c.covered;
  }
  w.covered.resize(itemCount);
  ItemSet results = r;
  results.resize(itemCount);
  const ItemSet fresh = minus(results, w.covered);
  if (!fresh.empty()) {
    mergeIntoOrdering(d, w, fresh.toVector());
    w.covered.uniteWith(results);
    std::vector<int32_t> items = w.items;
    d.orderingCache.put(k.keyId, ItemOrdering{w.keyId, w.blank, std::move(items), w.covered});
  }
  std::vector<int32_t> out;
  out.reserve(static_cast<std::size_t>(results.count()));
  for (int32_t item : w.items)
    if (results.contains(item)) out.push_back(item);
  return out;
}

}  // namespace

ItemSet evaluateTerm(const ItemSet& input, const QueryTerm& term, int32_t& anyTextCount) {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d) return ItemSet(input.size());
  bool cacheable = true;
  if (term.cacheId == 0) return evaluateKind(*d, input, term, anyTextCount, cacheable);
  if (ItemSet* cached = d->termCache.use(term.cacheId)) {
    ItemSet m = *cached;
    m.resize(input.size());
    return input.intersection(m);
  }
  ItemSet outcome = evaluateKind(*d, liveItems(*d), term, anyTextCount, cacheable);
  if (!cacheable) return term.kind == HasAttribute ? ItemSet(input.size()) : input;
  d->termCache.put(term.cacheId, outcome);
  outcome.resize(input.size());
  return input.intersection(outcome);
}

void runQuery(const SortedQuery& query, Query::Callback& callback) {
  std::shared_ptr<Query::Vector::Worker> worker;
  {
    Guard guard(VL::PM::MGR::attributeDatabaseMutex());
    AttributeDatabase* d = currentAttributeDatabase();
    if (!d) {
      worker = std::make_shared<VectorWorker>(0, std::vector<int32_t>());
    } else {
      int32_t n = 0;
      const ItemSet r = evaluateTerm(liveItems(*d), query.term, n);
      if (query.sortKeys.empty()) {
        worker = std::make_shared<VectorWorker>(0, r.toVector());
      } else {
        const SortKey& k = query.sortKeys[0];
        worker = std::make_shared<VectorWorker>(k.descending, sortedItems(*d, r, k));
      }
      d->textCache.setCapacity(n);
    }
  }
  callback.resultReady(std::move(worker));
}

void invalidateItemCaches(int32_t item) {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d) return;
  const auto itemCount = static_cast<uint64_t>(d->items.size());
  d->orderingCache.forEach([&](int32_t, ItemOrdering& w) {
    w.covered.resize(itemCount);
    if (!w.covered.contains(item)) return;
    const auto less = [&](int32_t a, int32_t b) { return sortLess(*d, w.keyId, w.blank, a, b); };
    auto at = std::lower_bound(w.items.begin(), w.items.end(), item, less);
    if (at == w.items.end() || *at != item) at = std::find(w.items.begin(), w.items.end(), item);
    if (at != w.items.end()) w.items.erase(at);
    w.covered.erase(item);
  });
  d->textCache.clear();
  d->termCache.clear();
  for (auto& entry : g_valueCache)
    if (item >= 0 && static_cast<std::size_t>(item) < entry.second.size())
      entry.second[static_cast<std::size_t>(item)] = -2;
}

void clearQueryCaches() {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d) return;
  d->orderingCache.clear();
  d->textCache.clear();
  d->termCache.clear();
}

int32_t textCacheCapacity() {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  const AttributeDatabase* d = currentAttributeDatabase();
  return d ? d->textCache.capacity() : 0;
}

std::size_t textCacheSize() {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  const AttributeDatabase* d = currentAttributeDatabase();
  return d ? d->textCache.size() : 0;
}

void clearProcessQueryTables() {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  g_valueCache.clear();
  g_collationOrder.clear();
  g_collationRanks.clear();
}

// ---------------------------------------------------------------------------
// Sets

int32_t findSet(const std::string& title) {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  const AttributeDatabase* d = currentAttributeDatabase();
  if (!d) return -1;
  for (int32_t i = 0; i < d->sets.size(); ++i)
    if (d->sets[i].title == title) return i;
  return -1;
}

int32_t findOrAddSet(const std::string& title) {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d) return -1;
  const int32_t row = findSet(title);
  return row >= 0 ? row : d->sets.append(SetRow{title, {}});
}

std::vector<std::string> setMembers(int32_t setRow) {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  const AttributeDatabase* d = currentAttributeDatabase();
  std::vector<std::string> texts;
  if (!d || !d->sets.valid(setRow)) return texts;
  for (int32_t a : d->sets[setRow].members) texts.push_back(d->attributes[a].value);
  return texts;
}

void addSetMember(int32_t setRow, const std::string& text) {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->sets.valid(setRow)) return;
  const int32_t row = findOrAddAttribute(*d, text);
  const IdList& members = d->sets[setRow].members;
  if (std::find(members.begin(), members.end(), row) == members.end()) d->sets.edit(setRow).members.push_back(row);
}

void removeSetMember(int32_t setRow, const std::string& text) {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->sets.valid(setRow)) return;
  const int32_t row = findAttributeRow(*d, text);
  if (row < 0) return;
  const IdList& members = d->sets[setRow].members;
  const auto at = std::find(members.begin(), members.end(), row);
  if (at == members.end()) return;
  const auto index = at - members.begin();
  IdList& edited = d->sets.edit(setRow).members;
  edited.erase(edited.begin() + index);
}

void replaceSetMembers(int32_t setRow, const std::vector<std::string>& texts) {
  Guard guard(VL::PM::MGR::attributeDatabaseMutex());
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->sets.valid(setRow)) return;
  d->sets.edit(setRow).members.clear();
  for (const std::string& text : texts) addSetMember(setRow, text);
}

}  // namespace VL::DB
