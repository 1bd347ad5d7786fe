#include "presets/manager/sound_info.h"

#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"

namespace VL::PM {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

namespace {

constexpr int32_t kSoundInfoVersion = 400;

std::string typeCodeText(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

bool firstChild(XmlNode& node) { return node.firstChildElement(); }

}  // namespace

bool SoundInfo::operator==(const SoundInfo& o) const {
  return name == o.name && vendor == o.vendor && author == o.author && comment == o.comment && inputs == o.inputs &&
         outputs == o.outputs && color == o.color && bankPath == o.bankPath && modules == o.modules &&
         components == o.components && attributes == o.attributes && userSetAttributes == o.userSetAttributes &&
         properties == o.properties && values == o.values && typeCode == o.typeCode;
}

void addSoundInfoProperty(SoundInfo& info, const std::string& text) {
  if (!text.empty()) info.properties.insert(text);
}

void addSoundInfoAttribute(SoundInfo& info, const std::string& text, bool userSet) {
  if (text.empty()) return;
  info.attributes.insert(text);
  if (userSet) info.userSetAttributes[text] = "user";
}

void addSoundInfoModule(SoundInfo& info, const std::string& name, bool isComponent) {
  if (name.empty()) return;
  info.modules.insert(name);
  if (isComponent) info.components.insert(name);
}

void refreshFromStateXml(SoundInfo& info, const VL::GP::Document& document) {
  XmlNode node;
  if (!document.getRootElement(node)) return;
  // Depth first: the first "non-fix-components" in the document.
  std::vector<XmlNode> stack{node};
  XmlNode found;
  while (!stack.empty() && found.isNull()) {
    XmlNode n = stack.back();
    stack.pop_back();
    if (n.hasName("non-fix-components")) {
      found = n;
      break;
    }
    std::vector<XmlNode> children;
    XmlNode c = n;
    if (c.firstChildElement()) {
      do {
        children.push_back(c);
      } while (c.nextSiblingElement());
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  if (found.isNull()) return;
  info.components.clear();
  XmlNode c = found;
  if (!c.firstChildElement()) return;
  do {
    if (!c.hasName("component")) continue;
    std::string name;
    if (c.getAttribute("name", name) && !name.empty()) addSoundInfoModule(info, name, true);
  } while (c.nextSiblingElement());
}

bool writeSoundInfoElement(const SoundInfo& info, XmlNode& element) {
  if (!element.hasName("soundinfo")) return false;
  element.setAttribute("version", XmlValue::fromInt(kSoundInfoVersion));
  element.setAttribute("type-code", typeCodeText(info.typeCode));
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
  if (!info.bankPath.empty()) {
    XmlNode banks = element.appendChildElement("banks");
    banks.appendChildElement("bank", info.bankPath);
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
      auto it = info.userSetAttributes.find(a);
      if (it != info.userSetAttributes.end()) attribute.appendChildElement("user-set", it->second);
    }
  }
  return true;
}

bool readSoundInfoElement(SoundInfo& info, const XmlNode& element) {
  if (!element.hasName("soundinfo")) return false;
  std::string text;
  const int32_t version = element.getAttribute("version", text) ? XmlValue::toInt(text) : 0;
  if (version > kSoundInfoVersion) return false;
  info.legacy = version < 322;
  if (element.getAttribute("type-code", text) && text.size() == 4) {
    uint32_t code = 0;
    for (char ch : text) code = (code << 8) | uint8_t(ch);
    info.typeCode = code;
  }
  XmlNode child = element;
  if (!firstChild(child)) return false;
  do {
    if (child.hasName("properties")) {
      XmlNode p = child;
      if (!firstChild(p)) continue;
      do {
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
          if (!value.empty()) info.bankPath = value;
        } else if (p.hasName("property"))
          addSoundInfoProperty(info, value);
        else if (p.hasName("entry")) {
          std::string key;
          if (p.getAttribute("key", key)) info.values[key] = value;
        }
      } while (p.nextSiblingElement());
    } else if (child.hasName("banks")) {
      XmlNode b = child;
      if (!firstChild(b)) continue;
      do {
        if (!b.hasName("bank")) return false;
        const std::string value = b.getText();
        if (!value.empty() && info.bankPath.empty()) info.bankPath = value;
      } while (b.nextSiblingElement());
    } else if (child.hasName("components")) {
      XmlNode c = child;
      if (!firstChild(c)) continue;
      do {
        if (!c.hasName("component")) return false;
        const std::string value = c.getText();
        if (version > 321) info.components.insert(value);
        info.modules.insert(value);
      } while (c.nextSiblingElement());
    } else if (child.hasName("modules")) {
      XmlNode m = child;
      if (firstChild(m)) {
        do {
          if (!m.hasName("module")) return false;
          const std::string value = m.getText();
          if (!value.empty()) info.modules.insert(value);
        } while (m.nextSiblingElement());
      }
      info.legacy = false;
    } else if (child.hasName("attributes")) {
      XmlNode a = child;
      if (!firstChild(a)) continue;
      do {
        if (!a.hasName("attribute")) return false;
        std::string value, marker;
        XmlNode part = a;
        if (firstChild(part)) {
          do {
            if (part.hasName("value"))
              value = part.getText();
            else if (part.hasName("user-set"))
              marker = part.getText();
          } while (part.nextSiblingElement());
        }
        if (value.empty()) continue;
        info.attributes.insert(value);
        if (!marker.empty()) info.userSetAttributes[value] = marker;
      } while (a.nextSiblingElement());
    }
  } while (child.nextSiblingElement());
  return true;
}

bool writeSoundInfoText(const SoundInfo& info, VL::GP::Stream& stream) {
  VL::GP::Document document;
  if (!document.create("soundinfo")) return false;
  XmlNode root = document.rootElement();
  if (!writeSoundInfoElement(info, root)) return false;
  return document.write(stream, false);
}

bool readSoundInfoText(SoundInfo& info, VL::GP::Stream& stream, uint64_t length) {
  info.clear();
  if (length == 0) return false;
  VL::GP::Document document;
  if (length > UINT32_MAX || !document.readFromStream(stream, uint32_t(length))) return false;
  XmlNode root;
  if (!document.getRootElement(root)) return false;
  return readSoundInfoElement(info, root);
}

}  // namespace VL::PM
