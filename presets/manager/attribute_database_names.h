#pragma once

// The general attribute names of the attribute database, shared by the
// preset manager and the sound library, the set of built-in names, the
// store's column properties, and the recursive mutex of the global database.
// The preset manager's own keys are in preset_attribute_keys.h.

#include <mutex>
#include <set>
#include <string>

namespace VL::PM::MGR {

// General attribute names, in their declared order. All but the last are
// built-in names.
constexpr const char* nameAttribute = "Name";
constexpr const char* urlAttribute = "URL";
constexpr const char* vendorAttribute = "Vendor";
constexpr const char* authorAttribute = "Author";
constexpr const char* bankAttribute = "Bank";
constexpr const char* colorAttribute = "Color";
constexpr const char* dateModifiedAttribute = "Date Modified";
constexpr const char* ratingAttribute = "Rating";
constexpr const char* commentAttribute = "Comment";
constexpr const char* inputsAttribute = "Inputs";
constexpr const char* outputsAttribute = "Outputs";
constexpr const char* useCountAttribute = "Use Count";
constexpr const char* flagAttribute = "Flag";
// A definition that derives from this name is of another kind than one that
// derives from any other built-in name.
constexpr const char* componentsAttribute = "Components";
constexpr const char* attributisedAttribute = "Attributised";
// A list of the names of the external plug-ins a rack preset lists.
constexpr const char* externalComponentsAttribute = "External Components";

// The fifteen built-in names; a definition read from a file may derive only
// from one of them. Filled on first use, only read after.
const std::set<std::string>& builtinAttributeNames();
bool isBuiltinAttributeName(const std::string& name);

// A column of a store view: its name and its type character ('I' integer,
// 'B' bytes, 'S' string, 'V' subview). Two properties of one name but
// different types are different columns.
struct StoreProperty {
  const char* name;
  char type;

  // "Name:T" as the schema's view descriptions write a column, for example
  // "Identifier:I"; a subview's columns follow its name in brackets, so a
  // subview is written as its bare name.
  std::string description() const;
  bool operator==(const StoreProperty& other) const;
  bool operator!=(const StoreProperty& other) const { return !(*this == other); }
};

constexpr StoreProperty attributesProperty{"Attributes", 'V'};
constexpr StoreProperty categoryProperty{"Category", 'I'};
constexpr StoreProperty debugProperty{"Debug", 'S'};
constexpr StoreProperty identifierProperty{"Identifier", 'I'};
constexpr StoreProperty indexProperty{"Index", 'I'};
constexpr StoreProperty itemProperty{"Item", 'I'};
constexpr StoreProperty keyIntProperty{"Key", 'I'};
constexpr StoreProperty keyBytesProperty{"Key", 'B'};
constexpr StoreProperty membersProperty{"Members", 'V'};
constexpr StoreProperty nameBytesProperty{"Name", 'B'};
constexpr StoreProperty pidProperty{"PID", 'I'};
constexpr StoreProperty parentProperty{"Parent", 'I'};
constexpr StoreProperty propertiesProperty{"Properties", 'V'};
constexpr StoreProperty titleProperty{"Title", 'B'};
constexpr StoreProperty typeProperty{"Type", 'I'};
constexpr StoreProperty upperCaseProperty{"UpperCase", 'B'};
constexpr StoreProperty usedByProperty{"UsedBy", 'V'};
constexpr StoreProperty valueBytesProperty{"Value", 'B'};
constexpr StoreProperty valueIntProperty{"Value", 'I'};
constexpr StoreProperty valuesProperty{"Values", 'V'};

// Taken by the operations of the global attribute database; an operation
// that calls another takes it again on the same thread.
std::recursive_mutex& attributeDatabaseMutex();

}  // namespace VL::PM::MGR
