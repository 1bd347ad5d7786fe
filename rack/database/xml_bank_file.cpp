#include "rack/database/xml_bank_file.h"

#include <fstream>
#include <system_error>

#include "platform/xml.h"
#include "presets/container/item_format.h"

namespace VL::ORA::VLS {

namespace fs = std::filesystem;
using VL::GP::XmlNode;
using VL::GP::XmlValue;

bool isXmlBankFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  char head[64] = {};
  file.read(head, sizeof head);
  const std::streamsize n = file.gcount();
  std::streamsize at = 0;
  if (n >= 3 && uint8_t(head[0]) == 0xEF && uint8_t(head[1]) == 0xBB && uint8_t(head[2]) == 0xBF) at = 3;
  while (at < n && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) ++at;
  return at < n && head[at] == '<';
}

bool readXmlBankFile(const fs::path& path, XmlBankContent& content) {
  std::error_code ec;
  const uint64_t size = fs::file_size(path, ec);
  if (ec || size > kXmlBankFileLimit) return false;
  VL::GP::Document document;
  if (!document.readFile(path)) return false;
  const XmlNode root = document.rootElement();
  if (root.isNull() || !root.hasName(kXmlBankRoot)) return false;
  XmlBankContent read;
  read.typeId = root.getAttributeText("component-id").toUInt();
  XmlNode bankNode = root;
  for (bool more = bankNode.firstChildElement(); more; more = bankNode.nextSiblingElement()) {
    if (!bankNode.hasName("bank")) continue;
    const std::string bankName = bankNode.getAttributeText("name").str();
    std::vector<PresetModule>* bank = nullptr;
    for (auto& b : read.banks)
      if (b.first == bankName) bank = &b.second;
    if (bank == nullptr) {
      read.banks.emplace_back(bankName, std::vector<PresetModule>());
      bank = &read.banks.back().second;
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
      bool taken = false;
      for (const PresetModule& m : *bank) taken = taken || m.name == module.name;
      if (!taken) bank->push_back(std::move(module));
    }
  }
  content = std::move(read);
  return true;
}

bool fillRepository(ComponentRepository& repository, const XmlBankContent& content, bool strict) {
  for (const auto& [bankName, modules] : content.banks) {
    if (!repository.addBank(bankName)) return false;
    for (const PresetModule& module : modules)
      if (!repository.addPreset(bankName, module) && strict) return false;
  }
  return true;
}

bool holdsContent(const ComponentRepository& repository, const XmlBankContent& content) {
  std::vector<std::string> banks;
  for (const auto& bank : content.banks) banks.push_back(bank.first);
  if (repository.bankNames() != banks) return false;
  for (const auto& [bankName, modules] : content.banks) {
    std::vector<std::string> names;
    for (const PresetModule& module : modules) names.push_back(module.name);
    if (repository.presetNames(bankName) != names) return false;
    for (const PresetModule& module : modules) {
      std::vector<uint8_t> expected;
      std::vector<uint8_t> stored;
      if (!ComponentRepository::payloadOf(module, expected) ||
          !repository.presetPayload(bankName, module.name, stored) || stored != expected)
        return false;
    }
  }
  return true;
}

fs::path xmlBankBackupPath(const fs::path& path) {
  std::error_code ec;
  fs::path candidate = path.string() + kXmlBankBackupExtension;
  for (int n = 2; fs::exists(candidate, ec) || fs::is_symlink(candidate, ec); ++n)
    candidate = path.string() + "." + std::to_string(n) + kXmlBankBackupExtension;
  return candidate;
}

bool convertXmlBankFile(const fs::path& path, const XmlBankContent& content, uint32_t pack, fs::path* backup) {
  const fs::path converted = path.string() + ".converting";
  std::error_code ec;
  auto fail = [&] {
    if (fs::is_regular_file(converted, ec)) fs::remove(converted, ec);
    return false;
  };
  {
    ComponentRepository repository(content.typeId, path, pack);
    if (!fillRepository(repository, content, true)) return false;
    uint32_t result = 0;
    repository.saveToFile(result, converted.u16string());
    if (!VL::SOUND::succeeded(result)) return fail();
  }
  {
    ComponentRepository check(content.typeId, path, pack);
    uint32_t result = 0;
    check.load(result, converted.u16string());
    if (!VL::SOUND::succeeded(result) || !holdsContent(check, content)) return fail();
  }
  const fs::path kept = xmlBankBackupPath(path);
  fs::rename(path, kept, ec);
  if (ec) return fail();
  fs::rename(converted, path, ec);
  if (ec) {
    // The old file goes back to its place.
    std::error_code back;
    fs::rename(kept, path, back);
    return fail();
  }
  if (backup != nullptr) *backup = kept;
  return true;
}

}  // namespace VL::ORA::VLS
