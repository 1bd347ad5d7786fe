#include "presets/container/repository.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/stream.h"
#include "platform/xml.h"

namespace VL::SOUND {

namespace fs = std::filesystem;

namespace {

// The temporary file of a save, beside its target so that the rename stays
// on one file system.
fs::path temporaryPathFor(const fs::path& target) {
  fs::path temporary = target;
  temporary += ".saving-" + std::to_string(::getpid());
  return temporary;
}

}  // namespace

Repository::Repository() {
  std::unique_ptr<RepositoryRoot> root = makeItem<RepositoryRoot>();
  // The factory of this library always makes a root; fall back to a plain
  // one should another factory refuse.
  root_ = root ? root.release() : new RepositoryRoot();
  ++root_->shareCount;
}

Repository::~Repository() {
  if (root_ != nullptr && --root_->shareCount == 0) delete root_;
}

uint32_t& Repository::save(uint32_t& result, VL::GP::Stream& stream, WriteContext& context) {
  result = writeItem(*root_, stream, context);
  return result;
}

uint32_t& Repository::saveToFile(uint32_t& result, const std::u16string& path, WriteContext& context) {
  const fs::path target(path);
  const fs::path temporary = temporaryPathFor(target);
  std::error_code ignored;
  {
    VL::GP::FileStream stream;
    if (!stream.open(temporary.u16string(), VL::GP::StorageMode::Write)) {
      result = Result::CannotOpen;
      return result;
    }
    save(result, stream, context);
    bool written = succeeded(result) && stream.good() && stream.fileStorage().flush();
    if (written) {
      std::FILE* file = stream.fileStorage().file();
      written = file != nullptr && ::fsync(::fileno(file)) == 0;
    }
    if (!stream.close()) written = false;
    if (!written) {
      if (succeeded(result)) result = Result::BadData;
      fs::remove(temporary, ignored);
      return result;
    }
  }
  std::error_code error;
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, ignored);
    result = Result::CannotOpen;
  }
  return result;
}

uint32_t& Repository::save(uint32_t& result, VL::GP::Stream& stream) {
  WriteContext context;
  return save(result, stream, context);
}

uint32_t& Repository::saveToFile(uint32_t& result, const std::u16string& path) {
  const std::u16string copy = path;
  WriteContext context;
  return saveToFile(result, copy, context);
}

uint32_t& Repository::load(uint32_t& result, VL::GP::Stream& stream, ReadContext& context) {
  if (context.deferredTable) context.deferredTable->clear();
  result = readItem(*root_, stream, context);
  return result;
}

uint32_t& Repository::load(uint32_t& result, const std::u16string& path, ReadContext& context) {
  lastLoadReadWhole_ = false;
  VL::GP::FileStream file;
  if (!file.open(path, VL::GP::StorageMode::Read)) {
    result = Result::CannotOpen;
    return result;
  }
  file.seek(0, SEEK_END);
  const int64_t size = file.tell();
  file.seek(0, SEEK_SET);
  if (size < 0) {
    result = Result::CannotOpen;
  } else if (size > kWholeReadLimit) {
    load(result, file, context);
  } else {
    std::vector<uint8_t> buffer(static_cast<std::size_t>(size));
    const uint64_t read = size > 0 ? file.readBytes(buffer.data(), buffer.size()) : 0;
    if (read != static_cast<uint64_t>(size)) {
      result = Result::CannotOpen;
    } else {
      lastLoadReadWhole_ = true;
      VL::GP::MemoryStream memory;
      if (size > 0) memory.attach(VL::GP::StorageMode::Read, static_cast<const void*>(buffer.data()), buffer.size());
      load(result, memory, context);
    }
  }
  file.close();
  return result;
}

uint32_t& Repository::load(uint32_t& result, VL::GP::Stream& stream) {
  ReadContext context;
  return load(result, stream, context);
}

uint32_t& Repository::load(uint32_t& result, const std::u16string& path) {
  ReadContext context;
  return load(result, path, context);
}

bool Repository::loadDeferred(HItem item, VL::GP::Stream& stream, ReadContext& context, uint32_t depth) {
  if (!item.isValid()) return false;
  return succeeded(item->loadDeferredContent(stream, context, depth));
}

bool Repository::loadDeferred(HItem item, VL::GP::Stream& stream, const DeferredTable& table, uint32_t depth) {
  ReadContext context;
  context.deferredTable = std::make_shared<DeferredTable>(table);
  return loadDeferred(item, stream, context, depth);
}

bool Repository::loadDeferredFromFile(HItem item, const std::u16string& path, ReadContext& context, uint32_t depth) {
  if (!item.isValid()) return false;
  VL::GP::FileStream file;
  if (!file.open(path, VL::GP::StorageMode::Read)) return false;
  return loadDeferred(item, file, context, depth);
}

bool Repository::loadDeferredFromFile(HItem item, const std::u16string& path, const DeferredTable& table,
                                      uint32_t depth) {
  ReadContext context;
  context.deferredTable = std::make_shared<DeferredTable>(table);
  return loadDeferredFromFile(item, path, context, depth);
}

HPreset Repository::firstPreset() const {
  ItemIterator<HPreset> it{HItem(root_)};
  return it.current();
}

std::optional<SoundInfoData> Repository::firstPresetSoundInfo() const { return presetSoundInfo(firstPreset()); }

const ControllerAssignmentList* Repository::firstPresetControllerAssignments() const {
  return presetControllerAssignments(firstPreset());
}

bool Repository::setFirstPresetSoundInfo(const SoundInfoData& data) {
  const HPreset preset = firstPreset();
  if (!preset.isValid()) return false;
  setPresetSoundInfo(preset, data);
  return true;
}

HItem Repository::bankHolder() const { return HItem(root_->childAt(1)); }

uint32_t Repository::moduleBankCount() const {
  uint32_t count = 0;
  const HItem holder = bankHolder();
  if (!holder.isValid()) return 0;
  for (ItemIterator<HModuleBank> it(holder); it.current().isValid(); it.next()) ++count;
  return count;
}

uint32_t Repository::moduleCount() const {
  uint32_t count = 0;
  const HItem holder = bankHolder();
  if (!holder.isValid()) return 0;
  for (ItemIterator<HModule> it(holder); it.current().isValid(); it.next()) ++count;
  return count;
}

HModuleBank Repository::moduleBankAt(uint32_t index) const {
  const HItem holder = bankHolder();
  if (!holder.isValid()) return HModuleBank();
  return HModuleBank(holder->childAt(index));
}

std::string Repository::moduleBankNameAt(uint32_t index) const { return moduleBankName(moduleBankAt(index)); }

HModuleBank Repository::findModuleBank(const std::string& bankName) const {
  return findModuleBankBelow(bankHolder(), bankName);
}

HModuleBank Repository::findModuleBankBelow(HItem item, const std::string& bankName) const {
  if (!item.isValid()) return HModuleBank();
  for (ItemIterator<HModuleBank> it(item); it.current().isValid(); it.next()) {
    if (moduleBankName(it.current()) == bankName) return it.current();
  }
  return HModuleBank();
}

HModuleBank Repository::createModuleBank(const std::string& bankName) {
  const HModuleBank bank = appendModuleBank(bankHolder());
  if (bank.isValid()) setModuleBankName(bank, bankName);
  return bank;
}

HModule Repository::findModuleByNames(const std::string& moduleName, const std::string& bankName) const {
  const HModuleBank bank = findModuleBank(bankName);
  if (!bank.isValid()) return HModule();
  return findModule(bank, moduleName);
}

bool Repository::findModuleIndex(const std::string& moduleName, const std::string& bankName, uint32_t& index) const {
  const HModuleBank bank = findModuleBank(bankName);
  if (!bank.isValid()) return false;
  const HModule module = findModule(bank, moduleName);
  if (!module.isValid()) return false;
  index = indexOfChild(HItem(bank.get()), HItem(module.get()));
  return true;
}

bool Repository::isModuleNameFree(const std::string& moduleName, const std::string& bankName) const {
  return !findModuleByNames(moduleName, bankName).isValid();
}

bool Repository::readModuleDocument(const std::string& moduleName, const std::string& bankName,
                                    VL::GP::Document& document) const {
  const HModule module = findModuleByNames(moduleName, bankName);
  if (!module.isValid()) return false;
  VL::GP::Document* target = &document;
  readModuleChunk(module, [target](VL::GP::Stream& stream) {
    const uint32_t kind = stream.readUInt32();
    if (!stream.good() || (kind != PayloadKind::XmlChild && kind != PayloadKind::ComponentPreset)) return false;
    return target->readFromStream(stream);
  });
  return true;
}

}  // namespace VL::SOUND
