#pragma once

// Keys, typed values, items (presets) with their properties and attributes
// (tags), and the back-references that let queries find the items of a
// value, on the global attribute database (attribute_database.h).
//
// Every operation takes attributeDatabaseMutex() for its whole duration.
// Identities are row numbers (item index, value id, key id, attribute row,
// string row); -1 means none. An id outside its view, or any call while no
// database is open, answers as absent (-1, empty, false) and changes
// nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace VL::DB {

// A reference-counted list that is copied on its first change while it is
// shared; copies share the elements.
template <class T>
class SharedList {
 public:
  SharedList() = default;
  SharedList(std::vector<T> values)  // NOLINT: implicit by design
      : data_(std::make_shared<std::vector<T>>(std::move(values))) {}
  SharedList(std::initializer_list<T> values) : data_(std::make_shared<std::vector<T>>(values)) {}

  const std::vector<T>& values() const {
    static const std::vector<T> empty;
    return data_ ? *data_ : empty;
  }
  std::size_t size() const { return values().size(); }
  bool empty() const { return values().empty(); }
  const T& operator[](std::size_t i) const { return values()[i]; }
  typename std::vector<T>::const_iterator begin() const { return values().begin(); }
  typename std::vector<T>::const_iterator end() const { return values().end(); }

  // The elements for change; copies them first when another list shares them.
  std::vector<T>& edit() {
    if (!data_)
      data_ = std::make_shared<std::vector<T>>();
    else if (data_.use_count() > 1)
      data_ = std::make_shared<std::vector<T>>(*data_);
    return *data_;
  }
  void push_back(T value) { edit().push_back(std::move(value)); }
  bool shares(const SharedList& other) const { return data_ && data_ == other.data_; }

  bool operator==(const SharedList& other) const { return values() == other.values(); }
  bool operator!=(const SharedList& other) const { return !(*this == other); }
  bool operator<(const SharedList& other) const { return values() < other.values(); }

 private:
  std::shared_ptr<std::vector<T>> data_;
};

using SharedStringList = SharedList<std::string>;
using SharedIdList = SharedList<int32_t>;

// A date-time as a signed count of microseconds from midnight at the start
// of Julian day number 0.
struct DateTime {
  int64_t microseconds = 0;
  bool operator==(const DateTime& other) const { return microseconds == other.microseconds; }
  bool operator<(const DateTime& other) const { return microseconds < other.microseconds; }
};
constexpr int64_t kNotADateTime = 0x7FFFFFFFFFFFFFFELL;
constexpr int64_t kPlusInfinity = 0x7FFFFFFFFFFFFFFFLL;
constexpr int64_t kMinusInfinity = static_cast<int64_t>(0x8000000000000000ULL);

// The value of one property. Its tag (the variant's index) is part of the
// interface: 0 none, 1 integer, 2 text (UTF-8 bytes), 3 text list,
// 4 date-time.
class PropertyValue {
 public:
  enum Tag : int { kNone = 0, kInteger = 1, kText = 2, kTextList = 3, kDateTime = 4 };

  PropertyValue() = default;
  PropertyValue(int32_t value) : value_(value) {}                      // NOLINT
  PropertyValue(std::string value) : value_(std::move(value)) {}       // NOLINT
  PropertyValue(const char* value) : value_(std::string(value)) {}     // NOLINT
  PropertyValue(SharedStringList value) : value_(std::move(value)) {}  // NOLINT
  PropertyValue(DateTime value) : value_(value) {}                     // NOLINT

  int tag() const { return static_cast<int>(value_.index()); }
  bool isNone() const { return tag() == kNone; }
  // The alternative of each tag; 0, "", an empty list and not-a-date-time
  // for a value of another tag.
  int32_t integer() const;
  const std::string& text() const;
  const SharedStringList& textList() const;
  DateTime dateTime() const;

  bool operator==(const PropertyValue& other) const { return value_ == other.value_; }
  bool operator!=(const PropertyValue& other) const { return !(*this == other); }

 private:
  std::variant<std::monostate, int32_t, std::string, SharedStringList, DateTime> value_;
};

// Keys. A key path is split at ':' (runs count as one separator); with two
// or more non-empty components the last is the key's name and the leading
// ones name nested categories, else the whole text is the name.
int32_t propertyKeyId(const std::string& keyPath);
std::string propertyKeyName(int32_t keyId);
int32_t keyOfValue(int32_t valueId);

// Values. Interning never attaches a value to an item.
int32_t stringValueId(int32_t keyId, const std::string& text, bool exact);
int32_t propertyValueId(int32_t keyId, const PropertyValue& value);
PropertyValue getPropertyValue(int32_t valueId);
// The texts of all values of the key, empty ones left out, sorted byte-wise
// without duplicates (used or not).
SharedStringList stringValuesOfKey(int32_t keyId);
// The value ids of the key that some item uses, ascending, and their values.
SharedIdList valueIdsInUse(int32_t keyId);
std::vector<PropertyValue> valuesInUse(int32_t keyId);

// Items.
int32_t itemForIdentifier(int32_t valueId);
bool hasItemWithIdentifier(int32_t valueId);
int32_t itemIdentifier(int32_t item);
void removeItem(int32_t item);
void setItemProperty(int32_t item, int32_t keyId, const PropertyValue& value);
int setItemValueId(int32_t item, int32_t valueId);
void removeItemPropertyByKey(int32_t item, int32_t keyId);
void removeItemValueId(int32_t item, int32_t valueId);
int32_t findItemProperty(int32_t item, int32_t keyId);
SharedIdList itemProperties(int32_t item);

// Attributes (tags), by their exact bytes.
int addItemAttribute(int32_t item, const std::string& text);
void removeItemAttribute(int32_t item, const std::string& text);
bool itemHasAttribute(int32_t item, const std::string& text);
SharedStringList itemAttributes(int32_t item);

// The bytes upper-cased code point by code point (toUpperInPlace); a text
// that is not UTF-8 has only its ASCII letters upper-cased.
std::string upperCaseBytes(const std::string& text);

}  // namespace VL::DB
