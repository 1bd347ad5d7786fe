#include "presets/manager/sound_info.h"

#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"
#include "presets/container/sound_library.h"
#include "presets/container/sound_info_categories.h"

namespace VL::PM::PRS {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

namespace {

std::string typeCodeText(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

// The element children of a node, in document order.
std::vector<XmlNode> childElements(const XmlNode& node) {
  std::vector<XmlNode> children;
  XmlNode child = node;
  if (child.firstChildElement()) {
    do {
      children.push_back(child);
    } while (child.nextSiblingElement());
  }
  return children;
}

// A decimal attribute; absent or not a number reads as 0.
int32_t intAttribute(const XmlNode& node, const char* name) {
  std::string text;
  return node.getAttribute(name, text) ? XmlValue::toInt(text) : 0;
}

// The children of an "attributes" element (and of an old document's second
// "info"): every child must be "attribute"; its "value" child gives the
// attribute and a "user-set" child the marker.
bool readAttributeList(AQSoundInfo& info, const XmlNode& list) {
  for (const XmlNode& attribute : childElements(list)) {
    if (!attribute.hasName("attribute")) return false;
    std::string value, marker;
    for (const XmlNode& part : childElements(attribute)) {
      if (part.hasName("value"))
        value = part.getText();
      else if (part.hasName("user-set"))
        marker = part.getText();
    }
    if (value.empty()) continue;
    info.attributes.insert(value);
    if (!marker.empty()) info.userSet[value] = marker;
  }
  return true;
}

// The old layout (root "VL_DOC_HEADER"): groups and fields at fixed
// positions.
bool readOldLayout(AQSoundInfo& info, const XmlNode& root) {
  const std::vector<XmlNode> top = childElements(root);
  size_t infoAt = top.size();
  for (size_t i = 0; i < top.size(); ++i) {
    if (top[i].hasName("info")) {
      infoAt = i;
      break;
    }
    if (top[i].hasName("doc_name")) info.name = top[i].getText();
  }
  if (infoAt == top.size()) return false;

  const std::vector<XmlNode> groups = childElements(top[infoAt]);
  if (groups.size() < 3 || !groups[0].hasName("commonAttr") || !groups[1].hasName("TechnicalAttr") ||
      !groups[2].hasName("MusicalAttr"))
    return false;

  // commonAttr: -, Author, Vendor, Bankname, Comment, -, Prop, Color.
  const std::vector<XmlNode> common = childElements(groups[0]);
  if (common.size() < 8) return false;
  if (!common[1].hasName("Author")) return false;
  info.author = common[1].getText();
  if (!common[2].hasName("Vendor")) return false;
  info.vendor = common[2].getText();
  if (!common[3].hasName("Bankname")) return false;
  const std::string bank = common[3].getText();
  if (!bank.empty()) setSoundInfoBankName(info, bank);
  if (!common[4].hasName("Comment")) return false;
  info.comment = common[4].getText();
  if (!common[6].hasName("Prop") || !common[7].hasName("Color")) return false;
  std::string color;
  if (common[7].getAttribute("A", color)) info.color = color;

  // TechnicalAttr: DeviceType, -, TechnicalProperties, Plugins.
  const std::vector<XmlNode> technical = childElements(groups[1]);
  if (technical.size() < 4 || !technical[0].hasName("DeviceType")) return false;
  std::string deviceType;
  const bool hasDeviceType = technical[0].getAttribute("A", deviceType);
  const bool instrument = !hasDeviceType || deviceType == VL::SOUND::instrumentDeviceType;
  if (!deviceType.empty()) info.attributes.insert(deviceType);
  if (!technical[2].hasName("TechnicalProperties")) return false;
  std::string inputs, outputs;
  if (!technical[2].getAttribute("NumInputs", inputs) || !technical[2].getAttribute("NumOutputs", outputs))
    return false;
  if (XmlValue::toInt(inputs) > 0) info.inputs = "s";
  if (XmlValue::toInt(outputs) > 0) info.outputs = "s";
  if (!technical[3].hasName("Plugins")) return false;
  for (const XmlNode& plugin : childElements(technical[3])) {
    if (!plugin.hasName("Plugin")) break;
    addSoundInfoModule(info, plugin.getText(), true);
  }

  // MusicalAttr: Instrument, Type, Timbre, Articulation, Genre; the values
  // "A", "B", ... of each that its vocabulary knows.
  const std::vector<XmlNode> musical = childElements(groups[2]);
  static const char* const kGroups[] = {"Instrument", "Type", "Timbre", "Articulation", "Genre"};
  if (musical.size() < 5) return false;
  for (size_t g = 0; g < 5; ++g) {
    if (!musical[g].hasName(kGroups[g])) return false;
    // The old instrument words become the current synth types; only an
    // instrument with "Synth" among them is folded.
    if (g == 4 && instrument) VL::SOUND::foldSynthCategories(info.attributes);
    LegacyVocabulary vocabulary;
    legacyGroupVocabulary(kGroups[g], instrument, vocabulary);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const char name[2] = {letter, '\0'};
      std::string value;
      if (!musical[g].getAttribute(name, value)) break;
      if (inLegacyVocabulary(vocabulary, value)) info.attributes.insert(value);
    }
  }

  // A second "info" right after the first carries the attributes of the
  // current layout.
  if (infoAt + 1 < top.size() && top[infoAt + 1].hasName("info")) return readAttributeList(info, top[infoAt + 1]);
  return true;
}

}  // namespace

bool AQSoundInfo::operator==(const AQSoundInfo& o) const {
  return name == o.name && vendor == o.vendor && author == o.author && comment == o.comment && inputs == o.inputs &&
         outputs == o.outputs && color == o.color && banks == o.banks && modules == o.modules &&
         components == o.components && attributes == o.attributes && userSet == o.userSet && legacy == o.legacy &&
         properties == o.properties && values == o.values && typeCode == o.typeCode;
}

void initSoundInfo(AQSoundInfo& info) { info = AQSoundInfo(); }

void clearSoundInfo(AQSoundInfo& info) { info = AQSoundInfo(); }

void copySoundInfo(AQSoundInfo& to, const AQSoundInfo& from) {
  if (&to != &from) to = from;
}

void addSoundInfoModule(AQSoundInfo& info, const std::string& name, bool isComponent) {
  if (name.empty()) return;
  info.modules.insert(name);
  if (isComponent) info.components.insert(name);
}

void clearSoundInfoModules(AQSoundInfo& info) {
  info.modules.clear();
  info.components.clear();
}

bool insertSoundInfoAttribute(AQSoundInfo& info, const std::string& value) {
  if (value.empty()) return false;
  return info.attributes.insert(value).second;
}

bool setSoundInfoUserAttribute(AQSoundInfo& info, const std::string& value, const std::string& marker) {
  if (value.empty()) return false;
  const bool added = info.attributes.insert(value).second;
  if (marker.empty()) return added;
  auto it = info.userSet.find(value);
  const bool changed = it == info.userSet.end() || it->second != marker;
  info.userSet[value] = marker;
  return added || changed;
}

bool removeSoundInfoAttribute(AQSoundInfo& info, const std::string& value) {
  const bool inAttributes = info.attributes.erase(value) != 0;
  const bool inUserSet = info.userSet.erase(value) != 0;
  return inAttributes || inUserSet;
}

void setSoundInfoBankName(AQSoundInfo& info, const std::string& name) {
  info.banks.clear();
  if (!name.empty()) info.banks.insert(name);
}

std::string soundInfoBankName(const AQSoundInfo& info) {
  return info.banks.empty() ? std::string() : *info.banks.begin();
}

void addSoundInfoProperty(AQSoundInfo& info, const std::string& text) {
  if (!text.empty()) info.properties.insert(text);
}

void refreshFromStateXml(AQSoundInfo& info, const VL::GP::Document& document) {
  XmlNode node;
  if (!document.getRootElement(node)) return;
  // Depth first: the first "non-fix-components" in the document.
  std::vector<XmlNode> stack{node};
  XmlNode found;
  while (!stack.empty()) {
    XmlNode n = stack.back();
    stack.pop_back();
    if (n.hasName("non-fix-components")) {
      found = n;
      break;
    }
    std::vector<XmlNode> children = childElements(n);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  if (found.isNull()) return;
  info.components.clear();
  for (const XmlNode& c : childElements(found)) {
    if (!c.hasName("component")) continue;
    std::string name;
    if (c.getAttribute("name", name) && !name.empty()) addSoundInfoModule(info, name, true);
  }
}

bool writeSoundInfoElement(const AQSoundInfo& info, XmlNode& element) {
  if (!element.hasName("soundinfo")) return false;
  element.setAttribute("version", XmlValue::fromInt(kSoundInfoVersion));
  if (info.typeCode != kTypeCodeUndefined) element.setAttribute("type-code", typeCodeText(info.typeCode));
  XmlNode properties = element.appendChildElement("properties");
  const std::pair<const char*, const std::string*> fields[] = {
      {"name", &info.name},   {"vendor", &info.vendor}, {"author", &info.author},  {"comment", &info.comment},
      {"color", &info.color}, {"inputs", &info.inputs}, {"outputs", &info.outputs}};
  for (const auto& f : fields)
    if (!f.second->empty()) properties.appendChildElement(f.first, *f.second);
  for (const std::string& p : info.properties) properties.appendChildElement("property", p);
  for (const auto& v : info.values) {
    XmlNode entry = properties.appendChildElement("entry", v.second);
    entry.setAttribute("key", v.first);
  }
  if (!info.banks.empty()) {
    XmlNode banks = element.appendChildElement("banks");
    for (const std::string& b : info.banks) banks.appendChildElement("bank", b);
  }
  if (!info.components.empty()) {
    XmlNode components = element.appendChildElement("components");
    for (const std::string& c : info.components) components.appendChildElement("component", c);
  }
  std::vector<std::string> modulesOnly;
  for (const std::string& m : info.modules)
    if (info.components.count(m) == 0) modulesOnly.push_back(m);
  if (!modulesOnly.empty()) {
    XmlNode modules = element.appendChildElement("modules");
    for (const std::string& m : modulesOnly) modules.appendChildElement("module", m);
  }
  if (!info.attributes.empty()) {
    XmlNode attributes = element.appendChildElement("attributes");
    for (const std::string& a : info.attributes) {
      XmlNode attribute = attributes.appendChildElement("attribute");
      attribute.appendChildElement("value", a);
      auto it = info.userSet.find(a);
      if (it != info.userSet.end()) attribute.appendChildElement("user-set", it->second);
    }
  }
  return true;
}

bool readSoundInfoElement(AQSoundInfo& info, const XmlNode& element) {
  if (!element.hasName("soundinfo")) return false;
  const int32_t version = intAttribute(element, "version");
  if (version > kSoundInfoVersion) return false;
  info.legacy = version < 322;
  std::string text;
  if (element.getAttribute("type-code", text) && text.size() == 4) {
    uint32_t code = 0;
    for (char ch : text) code = (code << 8) | uint8_t(ch);
    info.typeCode = code;
  }
  const std::vector<XmlNode> children = childElements(element);
  if (children.empty()) return false;
  for (const XmlNode& child : children) {
    if (child.hasName("properties")) {
      for (const XmlNode& p : childElements(child)) {
        const std::string value = p.getText();
        if (p.hasName("name"))
          info.name = value;
        else if (p.hasName("vendor"))
          info.vendor = value;
        else if (p.hasName("author"))
          info.author = value;
        else if (p.hasName("comment"))
          info.comment = value;
        else if (p.hasName("color"))
          info.color = value;
        else if (p.hasName("inputs"))
          info.inputs = value;
        else if (p.hasName("outputs"))
          info.outputs = value;
        else if (p.hasName("bank")) {
          if (!value.empty()) info.banks.insert(value);
        } else if (p.hasName("property"))
          addSoundInfoProperty(info, value);
        else if (p.hasName("entry")) {
          std::string key;
          if (p.getAttribute("key", key)) info.values[key] = value;
        }
      }
    } else if (child.hasName("banks")) {
      for (const XmlNode& b : childElements(child)) {
        if (!b.hasName("bank")) return false;
        const std::string value = b.getText();
        if (!value.empty()) info.banks.insert(value);
      }
    } else if (child.hasName("components")) {
      for (const XmlNode& c : childElements(child)) {
        if (!c.hasName("component")) return false;
        const std::string value = c.getText();
        if (version > 321) info.components.insert(value);
        info.modules.insert(value);
      }
    } else if (child.hasName("modules")) {
      for (const XmlNode& m : childElements(child)) {
        if (!m.hasName("module")) return false;
        const std::string value = m.getText();
        if (!value.empty()) info.modules.insert(value);
      }
      info.legacy = false;
    } else if (child.hasName("attributes")) {
      if (!readAttributeList(info, child)) return false;
    }
  }
  return true;
}

bool writeSoundInfoText(const AQSoundInfo& info, VL::GP::Stream& stream) {
  VL::GP::Document document;
  if (!document.create("soundinfo")) return false;
  XmlNode root = document.rootElement();
  if (!writeSoundInfoElement(info, root)) return false;
  return document.write(stream, false);
}

bool readSoundInfoDocument(AQSoundInfo& info, const VL::GP::Document& document) {
  clearSoundInfo(info);
  XmlNode root;
  if (!document.getRootElement(root)) return false;
  if (root.hasName("VL_DOC_HEADER")) {
    if (intAttribute(root, "doc_version") > kLegacySoundInfoDocVersion) return false;
    info.legacy = true;
    return readOldLayout(info, root);
  }
  return readSoundInfoElement(info, root);
}

bool readSoundInfoText(AQSoundInfo& info, VL::GP::Stream& stream, uint64_t length) {
  clearSoundInfo(info);
  if (length == 0 || length > UINT32_MAX) return false;
  VL::GP::Document document;
  if (!document.readFromStream(stream, uint32_t(length))) return false;
  return readSoundInfoDocument(info, document);
}

}  // namespace VL::PM::PRS
