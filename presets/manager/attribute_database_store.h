#pragma once

// The in-memory form of the attribute database, shared by its units (and
// read by their tests): one row vector per view, row numbers as the
// identities, hash maps over the hashed views rebuilt at opening, the query
// caches, and the bookkeeping of the rows changed since the last commit.
//
// Use only under attributeDatabaseMutex(), on the database that
// currentAttributeDatabase() returns.

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "presets/manager/attribute_database_query.h"

namespace VL::DB {

using IdList = std::vector<int32_t>;

struct VersionRow {
  int32_t value = 0;
  std::string name;
};
struct ItemRow {
  int32_t identifier = -1;
  IdList properties;
  IdList attributes;
};
// A row of Attributes or of the string values.
struct TextRow {
  std::string value;
  std::string upperCase;
  IdList usedBy;
};
struct PropertyMapRow {
  int32_t key = -1;
  int32_t type = 0;
  int32_t value = -1;
  IdList usedBy;
};
struct CategoryRow {
  int32_t parent = -1;
  std::string name;
};
struct KeyRow {
  std::string key;
  int32_t category = -1;
  IdList usedBy;
};
struct IntegerRow {
  int32_t value = 0;
  IdList usedBy;
};
struct DateTimeRow {
  int64_t value = 0;
  IdList usedBy;
};
struct StringListRow {
  IdList values;
  IdList usedBy;
};
struct ListValueRow {
  int32_t key = -1;
  int32_t value = -1;
  IdList usedBy;
};
struct SetRow {
  std::string title;
  IdList members;
};

// Type codes of the property map.
enum ValueType : int32_t { kTypeInteger = 0, kTypeString = 1, kTypeDateTime = 2, kTypeStringList = 3 };

// The rows of one view and the rows changed since the last commit.
template <class Row>
struct View {
  std::vector<Row> rows;
  std::vector<uint8_t> dirty;
  IdList changed;

  int32_t size() const { return static_cast<int32_t>(rows.size()); }
  bool valid(int32_t row) const { return row >= 0 && row < size(); }
  const Row& operator[](int32_t row) const { return rows[static_cast<std::size_t>(row)]; }
  // The row for change; it is written at the next commit.
  Row& edit(int32_t row) {
    mark(row);
    return rows[static_cast<std::size_t>(row)];
  }
  int32_t append(Row row) {
    rows.push_back(std::move(row));
    mark(size() - 1);
    return size() - 1;
  }
  void mark(int32_t row) {
    if (dirty.size() < rows.size()) dirty.resize(rows.size(), 0);
    if (!dirty[static_cast<std::size_t>(row)]) {
      dirty[static_cast<std::size_t>(row)] = 1;
      changed.push_back(row);
    }
  }
  void clearChanges() {
    for (int32_t row : changed) dirty[static_cast<std::size_t>(row)] = 0;
    changed.clear();
  }
};

// A short list of row numbers (the free lists) written whole when changed.
struct IndexList {
  IdList rows;
  bool changed = false;
};

struct PropertyMapKey {
  int32_t key, type, value;
  bool operator==(const PropertyMapKey& o) const { return key == o.key && type == o.type && value == o.value; }
};
struct PropertyMapKeyHash {
  std::size_t operator()(const PropertyMapKey& k) const {
    uint64_t h = static_cast<uint32_t>(k.key);
    h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(k.type);
    h = h * 0x9E3779B97F4A7C15ULL ^ static_cast<uint32_t>(k.value);
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

inline uint64_t pairKey(int32_t a, int32_t b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

struct AttributeDatabase {
  // The stored views.
  VersionRow version;
  bool versionChanged = false;
  IndexList deadItems;
  IndexList deadAttributes;
  View<ItemRow> items;
  View<TextRow> attributes;
  View<PropertyMapRow> propertyMap;
  View<CategoryRow> categories;
  View<KeyRow> keys;
  View<TextRow> strings;
  View<IntegerRow> integers;
  View<DateTimeRow> dateTimes;
  View<StringListRow> stringLists;
  View<ListValueRow> listValues;
  View<SetRow> sets;

  // The hashed views' maps (each holds the first row of a key).
  std::unordered_map<PropertyMapKey, int32_t, PropertyMapKeyHash> propertyMapIndex;
  std::unordered_map<std::string, int32_t> stringIndex;
  std::unordered_map<std::string, int32_t> stringUpperIndex;
  std::unordered_map<int32_t, int32_t> integerIndex;
  std::unordered_map<int64_t, int32_t> dateTimeIndex;
  std::unordered_map<uint64_t, int32_t> listValueIndex;
  std::map<IdList, int32_t> stringListIndex;
  std::unordered_map<std::string, int32_t> attributeIndex;
  std::map<std::pair<int32_t, std::string>, int32_t> categoryNameIndex;
  std::unordered_map<std::string, int32_t> keyIndex;

  // The query caches.
  LruCache<int32_t, ItemOrdering> orderingCache{10};
  LruCache<std::string, ItemSet> textCache{30};
  LruCache<int32_t, ItemSet> termCache{20};

  bool readOnly = false;
  bool nameMatches = true;
  bool newerVersion = false;

  // The main file's connection (null for a read-only or memory-only
  // instance), the lock file's connection and its flock descriptor.
  sqlite3* main = nullptr;
  sqlite3* lock = nullptr;
  int lockFd = -1;

  // Rebuilds every hash map from the rows.
  void rebuildIndexes();
};

// The open database; null when none is open. Callers hold the mutex.
AttributeDatabase* currentAttributeDatabase();

// The Attributes row whose bytes equal the text (-1 when none), and the same
// with a row added when missing (a free row of DeadAttributes first).
int32_t findAttributeRow(const AttributeDatabase& d, const std::string& text);
int32_t findOrAddAttribute(AttributeDatabase& d, const std::string& text);

}  // namespace VL::DB
