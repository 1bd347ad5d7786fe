#include "presets/manager/attribute_database_names.h"

#include <cstring>

namespace VL::PM::MGR {

const std::set<std::string>& builtinAttributeNames() {
  static const std::set<std::string> names = {
      nameAttribute,    urlAttribute,          vendorAttribute, authorAttribute,     bankAttribute,
      colorAttribute,   dateModifiedAttribute, ratingAttribute, commentAttribute,    inputsAttribute,
      outputsAttribute, useCountAttribute,     flagAttribute,   componentsAttribute, attributisedAttribute};
  return names;
}

bool isBuiltinAttributeName(const std::string& name) { return builtinAttributeNames().count(name) != 0; }

std::string StoreProperty::description() const {
  if (type == 'V') return name;
  return std::string(name) + ':' + type;
}

bool StoreProperty::operator==(const StoreProperty& other) const {
  return type == other.type && std::strcmp(name, other.name) == 0;
}

std::recursive_mutex& attributeDatabaseMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace VL::PM::MGR
