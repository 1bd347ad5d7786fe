#include "rack/database/component_repository.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/xml.h"

namespace VL::ORA::VLS {

using VL::GP::XmlNode;
using VL::GP::XmlValue;

namespace {

constexpr const char* kRoot = "component-repository";

std::string packText(uint32_t code) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

bool packFromText(const std::string& text, uint32_t& code) {
  if (text.size() != 4) return false;
  code = 0;
  for (char c : text) code = (code << 8) | uint8_t(c);
  return true;
}

}  // namespace

PresetModule* PresetBank::find(const std::string& name) {
  auto it = std::find_if(modules.begin(), modules.end(), [&](const PresetModule& m) { return m.name == name; });
  return it != modules.end() ? &*it : nullptr;
}

const PresetModule* PresetBank::find(const std::string& name) const {
  return const_cast<PresetBank*>(this)->find(name);
}

ComponentRepository::ComponentRepository(uint32_t typeId, std::filesystem::path path, uint32_t packCode)
    : typeId_(typeId), path_(std::move(path)), packCode_(packCode) {}

bool ComponentRepository::load() {
  banks_.clear();
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path_, ec);
  if (ec || size > kFileLimit) return false;
  VL::GP::Document document;
  if (!document.readFile(path_)) return false;
  XmlNode root = document.rootElement();
  if (root.isNull() || !root.hasName(kRoot)) return false;
  if (root.getAttributeText("component-id").toUInt() != typeId_) return false;
  uint32_t pack = 0;
  if (packFromText(root.getAttributeText("pack").str(), pack)) packCode_ = pack;
  std::vector<PresetBank> banks;
  XmlNode bankNode = root;
  for (bool more = bankNode.firstChildElement(); more; more = bankNode.nextSiblingElement()) {
    if (!bankNode.hasName("bank")) continue;
    const std::string bankName = bankNode.getAttributeText("name").str();
    PresetBank* bank = nullptr;
    for (PresetBank& b : banks)
      if (b.name == bankName) bank = &b;
    if (bank == nullptr) {
      banks.push_back(PresetBank{bankName, {}});
      bank = &banks.back();
    }
    XmlNode presetNode = bankNode;
    for (bool p = presetNode.firstChildElement(); p; p = presetNode.nextSiblingElement()) {
      if (!presetNode.hasName("preset")) continue;
      PresetModule module;
      module.name = presetNode.getAttributeText("name").str();
      module.format = presetNode.getAttributeText("format").toInt() == 1 ? 1 : 0;
      const std::string text = presetNode.getText();
      // Base64 holds three bytes in four characters.
      module.data.resize(text.size() / 4 * 3 + 3);
      size_t length = 0;
      if (!text.empty() && !XmlValue::toBinary(text, module.data.data(), module.data.size(), &length)) continue;
      module.data.resize(text.empty() ? 0 : length);
      if (bank->find(module.name) == nullptr) bank->modules.push_back(std::move(module));
    }
  }
  banks_ = std::move(banks);
  return true;
}

bool ComponentRepository::save() const {
  VL::GP::Document document;
  if (!document.create(kRoot)) return false;
  XmlNode root = document.rootElement();
  root.setAttribute("version", XmlValue::fromInt(1));
  root.setAttribute("component-id", XmlValue::fromUInt(typeId_));
  root.setAttribute("pack", XmlValue(packText(packCode_)));
  for (const PresetBank& bank : banks_) {
    XmlNode bankNode = root.appendChildElement("bank");
    bankNode.setAttribute("name", XmlValue(bank.name));
    for (const PresetModule& module : bank.modules) {
      XmlNode presetNode =
          bankNode.appendChildElement("preset", XmlValue::fromBinary(module.data.data(), module.data.size()).str());
      presetNode.setAttribute("name", XmlValue(module.name));
      presetNode.setAttribute("format", XmlValue::fromInt(module.format));
    }
  }
  return document.writeFile(path_);
}

PresetBank* ComponentRepository::findBank(const std::string& name) {
  for (PresetBank& bank : banks_)
    if (bank.name == name) return &bank;
  return nullptr;
}

const PresetBank* ComponentRepository::findBank(const std::string& name) const {
  return const_cast<ComponentRepository*>(this)->findBank(name);
}

PresetBank& ComponentRepository::addBank(const std::string& name) {
  if (PresetBank* bank = findBank(name)) return *bank;
  banks_.push_back(PresetBank{name, {}});
  return banks_.back();
}

bool ComponentRepository::addPreset(const std::string& bank, PresetModule module) {
  PresetBank& target = addBank(bank);
  if (target.find(module.name) != nullptr) return false;
  target.modules.push_back(std::move(module));
  return true;
}

void ComponentRepository::setPreset(const std::string& bank, PresetModule module) {
  PresetBank& target = addBank(bank);
  if (PresetModule* existing = target.find(module.name))
    *existing = std::move(module);
  else
    target.modules.push_back(std::move(module));
}

bool ComponentRepository::removePreset(const std::string& bank, const std::string& name) {
  PresetBank* target = findBank(bank);
  if (target == nullptr) return false;
  auto it = std::find_if(target->modules.begin(), target->modules.end(),
                         [&](const PresetModule& m) { return m.name == name; });
  if (it == target->modules.end()) return false;
  target->modules.erase(it);
  return true;
}

bool ComponentRepository::movePreset(const std::string& bank, const std::string& name, size_t index) {
  PresetBank* target = findBank(bank);
  if (target == nullptr || index >= target->modules.size()) return false;
  auto it = std::find_if(target->modules.begin(), target->modules.end(),
                         [&](const PresetModule& m) { return m.name == name; });
  if (it == target->modules.end()) return false;
  PresetModule module = std::move(*it);
  target->modules.erase(it);
  target->modules.insert(target->modules.begin() + std::ptrdiff_t(index), std::move(module));
  return true;
}

}  // namespace VL::ORA::VLS
