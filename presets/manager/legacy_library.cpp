#include "presets/manager/legacy_library.h"

#include <chrono>

#include "platform/debug_log.h"
#include "platform/storage.h"
#include "platform/stream.h"
#include "presets/manager/attribute_database_items.h"
#include "presets/manager/attribute_database_names.h"
#include "presets/manager/preset_attribute_keys.h"

namespace VL::PM::MGR {

namespace {

constexpr const char* kBankMagic = "Velorine Preset Bank";
constexpr uint32_t kSignBit = 0x80000000u;

std::string readText(VL::GP::Stream& stream, bool wide) { return wide ? stream.readWideString() : stream.readString(); }

// u32 m, then m times (u32 key, text); a later key replaces an earlier one.
bool readTextTable(VL::GP::Stream& stream, bool wide, std::map<uint32_t, std::string>& texts) {
  const uint32_t count = stream.readUInt32();
  for (uint32_t i = 0; i < count && stream.good(); ++i) {
    const uint32_t key = stream.readUInt32();
    std::string text = readText(stream, wide);
    if (!stream.good()) return false;
    texts[key] = std::move(text);
  }
  return stream.good();
}

uint32_t nowSeconds() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

}  // namespace

Preset::Preset() {
  for (const auto& [old, current] : instrumentKindTranslations()) soundTypes.emplace(old, current);
}

Preset::~Preset() = default;

void Preset::copyTo(Preset* target) const {
  if (target == nullptr || target == this) return;
  target->version = version;
  target->extra = extra;
  target->valid = valid;
  target->name = name;
  target->rackData = rackData;
  target->firstText = firstText;
  target->secondText = secondText;
  target->instrumentKind = instrumentKind;
  target->fourthText = fourthText;
  target->fifthText = fifthText;
  target->flag = flag;
  target->time = time;
  target->texts = texts;
  target->soundTypes = soundTypes;
  target->modified = modified;
}

void Preset::copyMetadataTo(Preset* target) const {
  if (target == nullptr || target == this) return;
  target->name = name;
  target->firstText = firstText;
  target->secondText = secondText;
  target->instrumentKind = instrumentKind;
  target->fourthText = fourthText;
  target->fifthText = fifthText;
  target->flag = flag;
  target->modified = true;
}

bool readLegacyPresetRecord(Preset& record, VL::GP::Stream& stream) {
  record.version = stream.readInt32();
  if (record.version >= 2) {
    record.extra = stream.readUInt32();
    record.valid = record.extra < kSignBit;
  }
  const bool wide = record.version == 3;
  record.name = readText(stream, wide);
  stream.readInt32();
  const int32_t length = stream.readInt32();
  if (!stream.good() || length < 0) return false;
  std::string data;
  if (!stream.readExactly(static_cast<uint64_t>(length), data)) return false;
  record.rackData.assign(data.begin(), data.end());
  record.firstText = readText(stream, wide);
  record.secondText = readText(stream, wide);
  record.instrumentKind = readText(stream, wide);
  const auto translated = record.soundTypes.find(record.instrumentKind);
  if (translated != record.soundTypes.end()) record.instrumentKind = translated->second;
  record.fourthText = readText(stream, wide);
  record.fifthText = readText(stream, wide);
  record.flag = stream.readUInt8();
  const uint32_t time = stream.readUInt32();
  if (!stream.good()) return false;
  record.time = time;
  return readTextTable(stream, wide, record.texts);
}

bool readLegacyBank(LegacyBank& bank, VL::GP::Stream& stream) {
  bank.loaded = false;
  bank.version = stream.readInt32();
  if (!stream.good() || bank.version < 1) return false;
  bank.subVersion = 255;
  if (bank.version >= 5) {
    bank.subVersion = stream.readUInt32();
    if (!stream.good() || bank.subVersion >= kSignBit) return false;
  }
  const bool wide = bank.version == 6;
  if (bank.version >= 2 && (readText(stream, wide) != kBankMagic || !stream.good())) return false;
  bank.name = readText(stream, wide);
  stream.readInt32();
  if (bank.version >= 4) {
    bank.kind = stream.readInt32();
    if (bank.subVersion == 4 && bank.kind == 9) bank.kind = 10;
  }
  const int32_t count = stream.readInt32();
  if (!stream.good() || count < 0) return false;
  // Each entry takes at least its flag byte, so a count beyond the file
  // ends with the file.
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t present = stream.readUInt8();
    if (!stream.good()) return false;
    if (present == 0) {
      bank.records.push_back(nullptr);
      continue;
    }
    auto record = std::make_shared<Preset>();
    record->time = nowSeconds();
    const bool read = readLegacyPresetRecord(*record, stream);
    bank.records.push_back(std::move(record));
    if (!read) return false;
  }
  bank.flag = stream.readUInt8();
  if (!stream.good()) return false;
  if (bank.version >= 3 && !readTextTable(stream, wide, bank.texts)) return false;
  bank.loaded = true;
  return true;
}

std::string cleanLegacyPresetName(const std::string& name) {
  std::string cleaned = name;
  while (!cleaned.empty() && static_cast<int8_t>(cleaned.back()) <= 32) cleaned.pop_back();
  for (char& c : cleaned)
    if (c == 31) c = ' ';
  return cleaned;
}

std::string legacyBankPathOfUrl(const std::string& url) {
  const std::string prefix = legacyRackPresetUrlPrefix;
  const std::string rest = url.compare(0, prefix.size(), prefix) == 0 ? url.substr(prefix.size()) : url;
  const std::size_t tab = rest.rfind('\t');
  return tab == std::string::npos ? rest : rest.substr(0, tab);
}

void LegacyLibrary::registerLegacyBankPresets() {
  const std::string prefix = legacyRackPresetUrlPrefix;
  for (const VL::DB::PropertyValue& value : VL::DB::valuesInUse(VL::DB::propertyKeyId(urlAttribute))) {
    if (value.tag() != VL::DB::PropertyValue::kText) continue;
    const std::string& url = value.text();
    if (url.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string bankPath = legacyBankPathOfUrl(url);
    if (legacyBanks.count(bankPath) == 0) importLegacyBank(bankPath);
  }
}

LegacyBank* LegacyLibrary::openLegacyBank(const std::string& bankPath) {
  const auto cached = legacyBanks.find(bankPath);
  if (cached != legacyBanks.end()) return cached->second.get();
  VL::GP::FileStorage file;
  if (bankPath.empty() || !file.open(bankPath, VL::GP::StorageMode::Read)) return nullptr;
  auto bank = std::make_unique<LegacyBank>();
  VL::GP::Stream stream(&file);
  readLegacyBank(*bank, stream);
  return legacyBanks.emplace(bankPath, std::move(bank)).first->second.get();
}

void LegacyLibrary::importLegacyBank(const std::string& bankPath) {
  LegacyBank* bank = openLegacyBank(bankPath);
  if (bank == nullptr) return;
  for (std::size_t i = 0; i < bank->records.size(); ++i) {
    const std::shared_ptr<Preset>& record = bank->records[i];
    if (!record) continue;
    const std::string name = cleanLegacyPresetName(record->name);
    if (name.empty()) continue;
    // Name and position join without a separator ("Clean1" at 2 and
    // "Clean" at 12 give one URL): the first record keeps it.
    const std::string url = legacyPresetUrl(bankPath, name, static_cast<uint32_t>(i));
    if (!legacyPresets.emplace(url, record).second)
      VL::GP::debugLog("PM.Manager", "Version-3 preset URL taken, record not registered: " + url);
  }
}

}  // namespace VL::PM::MGR
