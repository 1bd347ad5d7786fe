#include "presets/manager/attribute_database_items.h"

#include <algorithm>
#include <mutex>

#include "platform/text.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/attribute_database_store.h"

namespace VL::DB {

int32_t PropertyValue::integer() const {
  const int32_t* v = std::get_if<int32_t>(&value_);
  return v ? *v : 0;
}

const std::string& PropertyValue::text() const {
  static const std::string empty;
  const std::string* v = std::get_if<std::string>(&value_);
  return v ? *v : empty;
}

const SharedStringList& PropertyValue::textList() const {
  static const SharedStringList empty;
  const SharedStringList* v = std::get_if<SharedStringList>(&value_);
  return v ? *v : empty;
}

DateTime PropertyValue::dateTime() const {
  const DateTime* v = std::get_if<DateTime>(&value_);
  return v ? *v : DateTime{kNotADateTime};
}

namespace {

// The length of the UTF-8 sequence at `p` (1 to 4), or 0 when it is not a
// whole, valid sequence.
std::size_t sequenceLength(const std::string& text, std::size_t p) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(p);
  std::size_t n = 0;
  uint32_t cp = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (p + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(p + i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (byte(p + i) & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

}  // namespace

std::string upperCaseBytes(const std::string& text) {
  std::string upper = text;
  try {
    VL::GP::toUpperInPlace(upper);
    return upper;
  } catch (const std::exception&) {
  }
  // Not UTF-8: the valid runs are upper-cased, other bytes kept.
  upper.clear();
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t q = p;
    while (q < text.size()) {
      const std::size_t n = sequenceLength(text, q);
      if (n == 0) break;
      q += n;
    }
    std::string run = text.substr(p, q - p);
    try {
      VL::GP::toUpperInPlace(run);
    } catch (const std::exception&) {
    }
    upper += run;
    if (q < text.size()) upper += text[q++];
    p = q;
  }
  return upper;
}

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
Guard lockDatabase() { return Guard(VL::PM::MGR::attributeDatabaseMutex()); }

int32_t findOrAddString(AttributeDatabase& d, const std::string& text) {
  auto it = d.stringIndex.find(text);
  if (it != d.stringIndex.end()) return it->second;
  TextRow row{text, upperCaseBytes(text), {}};
  const std::string upper = row.upperCase;
  const int32_t r = d.strings.append(std::move(row));
  d.stringIndex.emplace(text, r);
  d.stringUpperIndex.emplace(upper, r);
  return r;
}

int32_t findOrAddPropertyMap(AttributeDatabase& d, int32_t key, int32_t type, int32_t value) {
  const PropertyMapKey k{key, type, value};
  auto it = d.propertyMapIndex.find(k);
  if (it != d.propertyMapIndex.end()) return it->second;
  const int32_t r = d.propertyMap.append(PropertyMapRow{key, type, value, {}});
  d.propertyMapIndex.emplace(k, r);
  return r;
}

int32_t findOrAddListValue(AttributeDatabase& d, int32_t key, int32_t stringRow) {
  const uint64_t k = pairKey(key, stringRow);
  auto it = d.listValueIndex.find(k);
  if (it != d.listValueIndex.end()) return it->second;
  const int32_t r = d.listValues.append(ListValueRow{key, stringRow, {}});
  d.listValueIndex.emplace(k, r);
  return r;
}

// Adds the item to (or removes it from) one row's sorted back-references,
// after telling the query caches that the item changes.
template <class Row>
void updateUsedBy(View<Row>& view, int32_t row, int32_t item, bool add) {
  invalidateItemCaches(item);
  IdList& usedBy = view.edit(row).usedBy;
  const auto at = std::lower_bound(usedBy.begin(), usedBy.end(), item);
  if (add)
    usedBy.insert(at, item);
  else if (at != usedBy.end() && *at == item)
    usedBy.erase(at);
}

void updateValueUsers(AttributeDatabase& d, int32_t valueId, int32_t item, bool add) {
  updateUsedBy(d.propertyMap, valueId, item, add);
  const PropertyMapRow& p = d.propertyMap[valueId];
  updateUsedBy(d.keys, p.key, item, add);
  switch (p.type) {
    case kTypeInteger:
      updateUsedBy(d.integers, p.value, item, add);
      break;
    case kTypeString:
      updateUsedBy(d.listValues, findOrAddListValue(d, p.key, p.value), item, add);
      updateUsedBy(d.strings, p.value, item, add);
      break;
    case kTypeDateTime:
      updateUsedBy(d.dateTimes, p.value, item, add);
      break;
    case kTypeStringList: {
      updateUsedBy(d.stringLists, p.value, item, add);
      const IdList members = d.stringLists[p.value].values;
      for (int32_t s : members) {
        updateUsedBy(d.listValues, findOrAddListValue(d, p.key, s), item, add);
        updateUsedBy(d.strings, s, item, add);
      }
      break;
    }
    default:
      break;
  }
}

int32_t keyOf(const AttributeDatabase& d, int32_t valueId) {
  return d.propertyMap.valid(valueId) ? d.propertyMap[valueId].key : -1;
}

int32_t findProperty(const AttributeDatabase& d, int32_t item, int32_t keyId) {
  for (int32_t v : d.items[item].properties)
    if (keyOf(d, v) == keyId) return v;
  return -1;
}

int32_t setValue(AttributeDatabase& d, int32_t item, int32_t valueId) {
  updateValueUsers(d, valueId, item, true);
  const int32_t key = d.propertyMap[valueId].key;
  IdList& properties = d.items.edit(item).properties;
  for (std::size_t i = 0; i < properties.size(); ++i) {
    const int32_t old = properties[i];
    if (keyOf(d, old) != key) continue;
    ItemRow& row = d.items.edit(item);
    if (row.identifier >= 0 && keyOf(d, row.identifier) == keyOf(d, old) && row.identifier != valueId)
      row.identifier = valueId;
    updateValueUsers(d, old, item, false);
    d.items.edit(item).properties[i] = valueId;
    return 0;
  }
  properties.push_back(valueId);
  return 0;
}

void removePropertyAt(AttributeDatabase& d, int32_t item, std::size_t index) {
  const int32_t valueId = d.items[item].properties[index];
  updateValueUsers(d, valueId, item, false);
  IdList& properties = d.items.edit(item).properties;
  properties.erase(properties.begin() + static_cast<std::ptrdiff_t>(index));
}

int32_t findAttribute(const AttributeDatabase& d, const std::string& text) {
  auto it = d.attributeIndex.find(text);
  return it == d.attributeIndex.end() ? -1 : it->second;
}

}  // namespace

// The attribute row of a text, added when missing (a free row first); used
// by the Sets operations too.
int32_t findOrAddAttribute(AttributeDatabase& d, const std::string& text) {
  int32_t row = findAttribute(d, text);
  if (row >= 0) return row;
  TextRow fresh{text, upperCaseBytes(text), {}};
  if (!d.deadAttributes.rows.empty()) {
    row = d.deadAttributes.rows.front();
    d.deadAttributes.rows.erase(d.deadAttributes.rows.begin());
    d.deadAttributes.changed = true;
    auto old = d.attributeIndex.find(d.attributes[row].value);
    if (old != d.attributeIndex.end() && old->second == row) d.attributeIndex.erase(old);
    d.attributes.edit(row) = std::move(fresh);
  } else {
    row = d.attributes.append(std::move(fresh));
  }
  d.attributeIndex.emplace(text, row);
  return row;
}

int32_t findAttributeRow(const AttributeDatabase& d, const std::string& text) { return findAttribute(d, text); }

int32_t propertyKeyId(const std::string& keyPath) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= keyPath.size()) {
    const std::size_t end = std::min(keyPath.find(':', start), keyPath.size());
    if (end > start) parts.push_back(keyPath.substr(start, end - start));
    start = end + 1;
  }
  std::string name = keyPath;
  if (parts.size() >= 2) {
    int32_t parent = -1;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      auto guard = lockDatabase();
      AttributeDatabase* d = currentAttributeDatabase();
      if (!d) return -1;
      const auto k = std::make_pair(parent, parts[i]);
      auto it = d->categoryNameIndex.find(k);
      if (it != d->categoryNameIndex.end()) {
        parent = it->second;
      } else {
        const int32_t row = d->categories.append(CategoryRow{parent, parts[i]});
        d->categoryNameIndex.emplace(k, row);
        parent = row;
      }
    }
    name = parts.back();
  }
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d) return -1;
  auto it = d->keyIndex.find(name);
  if (it != d->keyIndex.end()) return it->second;
  const int32_t row = d->keys.append(KeyRow{name, -1, {}});
  d->keyIndex.emplace(name, row);
  return row;
}

std::string propertyKeyName(int32_t keyId) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  return d && d->keys.valid(keyId) ? d->keys[keyId].key : std::string();
}

int32_t keyOfValue(int32_t valueId) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  return d ? keyOf(*d, valueId) : -1;
}

int32_t stringValueId(int32_t keyId, const std::string& text, bool exact) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->keys.valid(keyId)) return -1;
  int32_t row = -1;
  if (exact) {
    row = findOrAddString(*d, text);
  } else {
    auto it = d->stringUpperIndex.find(upperCaseBytes(text));
    row = it != d->stringUpperIndex.end() ? it->second : findOrAddString(*d, text);
  }
  return findOrAddPropertyMap(*d, keyId, kTypeString, row);
}

int32_t propertyValueId(int32_t keyId, const PropertyValue& value) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->keys.valid(keyId)) return -1;
  switch (value.tag()) {
    case PropertyValue::kText: {
      const int32_t row = findOrAddString(*d, value.text());
      findOrAddListValue(*d, keyId, row);
      return findOrAddPropertyMap(*d, keyId, kTypeString, row);
    }
    case PropertyValue::kDateTime: {
      const int64_t v = value.dateTime().microseconds;
      auto it = d->dateTimeIndex.find(v);
      int32_t row = 0;
      if (it != d->dateTimeIndex.end()) {
        row = it->second;
      } else {
        row = d->dateTimes.append(DateTimeRow{v, {}});
        d->dateTimeIndex.emplace(v, row);
      }
      return findOrAddPropertyMap(*d, keyId, kTypeDateTime, row);
    }
    case PropertyValue::kTextList: {
      IdList members;
      for (const std::string& text : value.textList()) {
        const int32_t row = findOrAddString(*d, text);
        findOrAddListValue(*d, keyId, row);
        members.push_back(row);
      }
      auto it = d->stringListIndex.find(members);
      int32_t row = 0;
      if (it != d->stringListIndex.end()) {
        row = it->second;
      } else {
        row = d->stringLists.append(StringListRow{members, {}});
        d->stringListIndex.emplace(members, row);
      }
      return findOrAddPropertyMap(*d, keyId, kTypeStringList, row);
    }
    default: {
      // Integers, and none as the integer 0.
      const int32_t v = value.integer();
      auto it = d->integerIndex.find(v);
      int32_t row = 0;
      if (it != d->integerIndex.end()) {
        row = it->second;
      } else {
        row = d->integers.append(IntegerRow{v, {}});
        d->integerIndex.emplace(v, row);
      }
      return findOrAddPropertyMap(*d, keyId, kTypeInteger, row);
    }
  }
}

PropertyValue getPropertyValue(int32_t valueId) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->propertyMap.valid(valueId)) return PropertyValue();
  const PropertyMapRow& p = d->propertyMap[valueId];
  switch (p.type) {
    case kTypeInteger:
      return PropertyValue(d->integers[p.value].value);
    case kTypeString:
      return PropertyValue(d->strings[p.value].value);
    case kTypeDateTime:
      return PropertyValue(DateTime{d->dateTimes[p.value].value});
    case kTypeStringList: {
      std::vector<std::string> texts;
      for (int32_t s : d->stringLists[p.value].values) texts.push_back(d->strings[s].value);
      return PropertyValue(SharedStringList(std::move(texts)));
    }
    default:
      return PropertyValue();
  }
}

SharedStringList stringValuesOfKey(int32_t keyId) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  std::vector<std::string> texts;
  if (!d) return texts;
  for (const PropertyMapRow& p : d->propertyMap.rows)
    if (p.key == keyId && p.type == kTypeString && !d->strings[p.value].value.empty())
      texts.push_back(d->strings[p.value].value);
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

SharedIdList valueIdsInUse(int32_t keyId) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  std::vector<int32_t> ids;
  if (!d) return ids;
  for (int32_t v = 0; v < d->propertyMap.size(); ++v)
    if (d->propertyMap[v].key == keyId && !d->propertyMap[v].usedBy.empty()) ids.push_back(v);
  return ids;
}

std::vector<PropertyValue> valuesInUse(int32_t keyId) {
  auto guard = lockDatabase();
  std::vector<PropertyValue> values;
  for (int32_t v : valueIdsInUse(keyId)) values.push_back(getPropertyValue(v));
  return values;
}

int32_t itemForIdentifier(int32_t valueId) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->propertyMap.valid(valueId)) return -1;
  const IdList& users = d->propertyMap[valueId].usedBy;
  int32_t item = -1;
  if (users.size() == 1) {
    item = users.front();
  } else if (users.size() > 1) {
    for (int32_t i = 0; i < d->items.size() && item < 0; ++i)
      if (d->items[i].identifier == valueId) item = i;
  }
  if (item < 0) {
    if (!d->deadItems.rows.empty()) {
      item = d->deadItems.rows.front();
      d->deadItems.rows.erase(d->deadItems.rows.begin());
      d->deadItems.changed = true;
      d->items.edit(item) = ItemRow{valueId, {}, {}};
    } else {
      item = d->items.append(ItemRow{valueId, {}, {}});
    }
  }
  setValue(*d, item, valueId);
  return item;
}

bool hasItemWithIdentifier(int32_t valueId) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  if (!d || valueId < 0) return false;
  return std::any_of(d->items.rows.begin(), d->items.rows.end(),
                     [valueId](const ItemRow& r) { return r.identifier == valueId; });
}

int32_t itemIdentifier(int32_t item) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  return d && d->items.valid(item) ? d->items[item].identifier : -1;
}

void removeItem(int32_t item) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item)) return;
  const IdList properties = d->items[item].properties;
  for (int32_t v : properties) updateValueUsers(*d, v, item, false);
  const IdList attributes = d->items[item].attributes;
  for (int32_t a : attributes) updateUsedBy(d->attributes, a, item, false);
  d->items.edit(item) = ItemRow{-1, {}, {}};
  IdList& dead = d->deadItems.rows;
  if (std::find(dead.begin(), dead.end(), item) == dead.end()) {
    dead.push_back(item);
    d->deadItems.changed = true;
  }
}

void setItemProperty(int32_t item, int32_t keyId, const PropertyValue& value) {
  auto guard = lockDatabase();
  setItemValueId(item, propertyValueId(keyId, value));
}

int setItemValueId(int32_t item, int32_t valueId) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item) || !d->propertyMap.valid(valueId)) return 0;
  return setValue(*d, item, valueId);
}

void removeItemPropertyByKey(int32_t item, int32_t keyId) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item)) return;
  const IdList& properties = d->items[item].properties;
  for (std::size_t i = 0; i < properties.size(); ++i)
    if (keyOf(*d, properties[i]) == keyId) return removePropertyAt(*d, item, i);
}

void removeItemValueId(int32_t item, int32_t valueId) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item)) return;
  const IdList& properties = d->items[item].properties;
  for (std::size_t i = 0; i < properties.size(); ++i)
    if (properties[i] == valueId) return removePropertyAt(*d, item, i);
}

int32_t findItemProperty(int32_t item, int32_t keyId) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item)) return -1;
  return findProperty(*d, item, keyId);
}

SharedIdList itemProperties(int32_t item) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item)) return SharedIdList();
  return SharedIdList(d->items[item].properties);
}

int addItemAttribute(int32_t item, const std::string& text) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item)) return 0;
  const int32_t row = findOrAddAttribute(*d, text);
  const IdList& attributes = d->items[item].attributes;
  if (std::find(attributes.begin(), attributes.end(), row) == attributes.end()) {
    d->items.edit(item).attributes.push_back(row);
    updateUsedBy(d->attributes, row, item, true);
  }
  return 0;
}

void removeItemAttribute(int32_t item, const std::string& text) {
  auto guard = lockDatabase();
  AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item)) return;
  const int32_t row = findAttribute(*d, text);
  if (row < 0) return;
  const IdList& attributes = d->items[item].attributes;
  const auto at = std::find(attributes.begin(), attributes.end(), row);
  if (at == attributes.end()) return;
  const auto index = at - attributes.begin();
  updateUsedBy(d->attributes, row, item, false);
  IdList& edited = d->items.edit(item).attributes;
  edited.erase(edited.begin() + index);
}

bool itemHasAttribute(int32_t item, const std::string& text) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  if (!d || !d->items.valid(item)) return false;
  const int32_t row = findAttribute(*d, text);
  if (row < 0) return false;
  const IdList& attributes = d->items[item].attributes;
  return std::find(attributes.begin(), attributes.end(), row) != attributes.end();
}

SharedStringList itemAttributes(int32_t item) {
  auto guard = lockDatabase();
  const AttributeDatabase* d = currentAttributeDatabase();
  std::vector<std::string> texts;
  if (!d || !d->items.valid(item)) return texts;
  for (int32_t a : d->items[item].attributes) texts.push_back(d->attributes[a].value);
  return texts;
}

}  // namespace VL::DB
