#include "rack/component/uuid_translation.h"

#include <cstring>
#include <string>

#include "platform/xml.h"

namespace VL::ORA::COMP {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

namespace {

using Uuid = std::array<uint8_t, 16>;

void translateAttribute(XmlNode& connection, const char* name, const UuidTranslation& translation) {
  std::string text;
  Uuid uuid{};
  if (!connection.getAttribute(name, text) || !uuidFromConnectionText(text, uuid)) return;
  auto it = translation.find(uuid);
  if (it != translation.end())
    connection.setAttribute(name, XmlValue::fromBinary(it->second.data(), it->second.size()));
}

}  // namespace

bool uuidFromConnectionText(const std::string& text, Uuid& uuid) {
  uint8_t bytes[64] = {};
  size_t length = 0;
  if (!XmlValue::toBinary(text, bytes, sizeof bytes, &length) || length != uuid.size()) return false;
  std::memcpy(uuid.data(), bytes, uuid.size());
  return true;
}

void translateConnectionIds(XmlNode root, const UuidTranslation& translation) {
  if (root.isNull()) return;
  XmlNode child = root;
  for (bool more = child.firstChildElement(); more; more = child.nextSiblingElement()) {
    if (child.hasName("modulation-connection")) {
      translateAttribute(child, "source-uuid", translation);
      translateAttribute(child, "target-uuid", translation);
    }
    translateConnectionIds(child, translation);
  }
}

}  // namespace VL::ORA::COMP
