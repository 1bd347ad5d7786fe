#include "platform/registry_key.h"

#include <mutex>

#include "platform/registry.h"

namespace VL::GP {

using Lock = std::lock_guard<std::recursive_mutex>;

RegistryKey::RegistryKey() = default;

RegistryKey::~RegistryKey() { close(); }

bool RegistryKey::open(const std::string& path, std::uint32_t flags) {
  Lock lock(registryMutex());
  close();
  flags_ = flags;
  const bool wantsWrite = (flags & (Write | Create)) != 0;

  std::shared_ptr<DETAIL::SettingsHive> hive;
  std::int32_t kind = NotOpen;
  if (flags & User) {
    hive = DETAIL::userHive();
    kind = UserHive;
  } else if (flags & Machine) {
    hive = DETAIL::machineHive();
    kind = MachineHive;
  } else {
    close();
    return false;
  }
  // Asking for write access to a hive that refuses writes fails the open.
  if (wantsWrite && !hive->writable()) {
    close();
    return false;
  }
  if (!hive->keyExists(path)) {
    if (!(flags & Create) || !hive->createKey(path)) {
      close();
      return false;
    }
  }
  path_ = path;
  hive_ = std::move(hive);
  hiveKind_ = kind;
  open_ = true;
  return true;
}

bool RegistryKey::keyExists(const std::string& path, std::uint32_t flags) {
  Lock lock(registryMutex());
  RegistryKey key;
  return key.open(path, flags & ~static_cast<std::uint32_t>(Create));
}

bool RegistryKey::isOpen() const {
  Lock lock(registryMutex());
  return open_;
}

void RegistryKey::close() {
  Lock lock(registryMutex());
  // Writes are on disk when they return; nothing is left to flush.
  path_.clear();
  hive_.reset();
  open_ = false;
  flags_ = 0;
  hiveKind_ = NotOpen;
}

bool RegistryKey::canWrite() const { return open_ && (flags_ & (Write | Create)) != 0 && hive_->writable(); }

bool RegistryKey::enumerateValues(std::vector<RegistryValueInfo>& values) const {
  Lock lock(registryMutex());
  if (open_) {
    for (const auto& [name, value] : hive_->values(path_)) {
      std::int32_t kind = 0;
      if (DETAIL::isStringType(value.type))
        kind = 2;
      else if (value.type == DETAIL::kRegUInt32 || value.type == DETAIL::kRegUInt64)
        kind = 1;
      else
        continue;
      values.push_back(RegistryValueInfo{name, kind, hiveKind_});
    }
  }
  return !values.empty();
}

bool RegistryKey::readUInt(std::string_view name, std::uint32_t& out) const {
  Lock lock(registryMutex());
  if (!open_) return false;
  const auto value = hive_->value(path_, name);
  if (!value || value->type != DETAIL::kRegUInt32 || value->data.size() != 4) return false;
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value->data[static_cast<std::size_t>(i)]);
  out = n;
  return true;
}

bool RegistryKey::readBool(std::string_view name, bool& out) const {
  std::uint32_t n = 0;
  if (!readUInt(name, n)) return false;
  out = n != 0;
  return true;
}

bool RegistryKey::readString(std::string_view name, std::string& out) const {
  Lock lock(registryMutex());
  if (!open_) return false;
  const auto value = hive_->value(path_, name);
  if (!value || !DETAIL::isStringType(value->type)) return false;
  out = value->data.substr(0, value->data.find('\0'));
  return true;
}

bool RegistryKey::writeString(std::string_view name, std::string_view value) {
  Lock lock(registryMutex());
  return canWrite() && hive_->setValue(path_, name, DETAIL::makeStringValue(value));
}

bool RegistryKey::writeUInt(std::string_view name, std::uint32_t value) {
  Lock lock(registryMutex());
  return canWrite() && hive_->setValue(path_, name, DETAIL::makeUInt32Value(value));
}

bool RegistryKey::writeBool(std::string_view name, bool value) { return writeUInt(name, value ? 1u : 0u); }

}  // namespace VL::GP
