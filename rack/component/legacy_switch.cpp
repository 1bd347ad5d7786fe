#include "rack/component/legacy_switch.h"

#include <string>

#include "platform/xml.h"
#include "rack/component/content_locations.h"

namespace VL::ORA::COMP {

namespace {

bool hasId(const VL::GP::XmlNode& node, const char* id) {
  std::string value;
  return node.getAttribute("id", value) && value == id;
}

// Whether `root` or an element below it carries the id, depth first.
bool subtreeHoldsId(const VL::GP::XmlNode& root, const char* id) {
  if (hasId(root, id)) return true;
  VL::GP::XmlNode node = root;
  for (;;) {
    if (node.firstChildElement()) {
      if (hasId(node, id)) return true;
      continue;
    }
    for (;;) {
      if (node == root) return false;
      if (node.nextSiblingElement()) {
        if (hasId(node, id)) return true;
        break;
      }
      if (!node.moveToParent()) return false;
    }
  }
}

}  // namespace

bool savedBeforeSwitch(const VL::GP::XmlNode& componentElement, const char* id) {
  VL::GP::XmlNode audio;
  VL::GP::XmlNode parameters;
  if (!findXmlChildByName("component-audio", componentElement, audio) ||
      !findXmlChildByName("parameters", audio, parameters))
    return false;
  VL::GP::XmlNode node = parameters;
  do {
    if (subtreeHoldsId(node, id)) return false;
  } while (node.nextSiblingElement());
  return true;
}

}  // namespace VL::ORA::COMP
