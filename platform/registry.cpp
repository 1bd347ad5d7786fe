#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <unordered_map>

#include "platform/debug_log.h"
#include "platform/file_io.h"
#include "platform/known_folders.h"
#include "platform/registry_key.h"
#include "platform/text.h"

namespace VL::GP {

namespace fs = std::filesystem;

namespace {

constexpr const char* kChannel = "+GP.Registry";
constexpr const char* kHiveFileName = "registry.settings";
constexpr const char* kHeader = "VL-SETTINGS";
constexpr unsigned kFormatVersion = 1;

// ---------------------------------------------------------------------------
// Names

std::string_view trimSeparators(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

// ---------------------------------------------------------------------------
// Text form

const char* typeKeyword(std::uint32_t type) {
  switch (type) {
    case DETAIL::kRegString:
      return "sz";
    case DETAIL::kRegExpandString:
      return "expand_sz";
    case DETAIL::kRegMultiString:
      return "multi_sz";
    case DETAIL::kRegBinary:
      return "binary";
    case DETAIL::kRegUInt32:
      return "dword";
    case DETAIL::kRegUInt64:
      return "qword";
    default:
      return nullptr;
  }
}

bool typeFromKeyword(std::string_view keyword, std::uint32_t& type) {
  for (std::uint32_t t : {DETAIL::kRegString, DETAIL::kRegExpandString, DETAIL::kRegMultiString, DETAIL::kRegBinary,
                          DETAIL::kRegUInt32, DETAIL::kRegUInt64}) {
    if (keyword == typeKeyword(t)) {
      type = t;
      return true;
    }
  }
  return false;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '%' || b == '"' || b < 0x20 || b == 0x7F) {
      out += '%';
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

std::uint64_t littleEndianNumber(std::string_view bytes) {
  std::uint64_t n = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) n = (n << 8) | static_cast<unsigned char>(bytes[i]);
  return n;
}

std::string littleEndianBytes(std::uint64_t value, std::size_t count) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Reads a quoted text at `pos`; moves `pos` past the closing quote.
bool parseQuoted(std::string_view line, std::size_t& pos, std::string& out, std::string& error) {
  out.clear();
  if (pos >= line.size() || line[pos] != '"') {
    error = "expected a quoted text";
    return false;
  }
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b == '"') {
      pos = i + 1;
      return true;
    }
    if (b < 0x20 || b == 0x7F) {
      error = "control character in a quoted text";
      return false;
    }
    if (b == '%') {
      const int hi = i + 1 < line.size() ? hexDigitValue(line[i + 1]) : -1;
      const int lo = i + 2 < line.size() ? hexDigitValue(line[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        error = "bad %-escape in a quoted text";
        return false;
      }
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
      continue;
    }
    out += static_cast<char>(b);
  }
  error = "unterminated quoted text";
  return false;
}

bool parseData(std::uint32_t type, std::string_view token, std::string& data, std::string& error) {
  data.clear();
  if (type == DETAIL::kRegUInt32 || type == DETAIL::kRegUInt64) {
    const std::size_t maxDigits = type == DETAIL::kRegUInt32 ? 8 : 16;
    if (token.size() < 3 || token[0] != '0' || (token[1] != 'x' && token[1] != 'X') || token.size() - 2 > maxDigits) {
      error = "bad number";
      return false;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 2; i < token.size(); ++i) {
      const int d = hexDigitValue(token[i]);
      if (d < 0) {
        error = "bad number";
        return false;
      }
      value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    data = littleEndianBytes(value, type == DETAIL::kRegUInt32 ? 4 : 8);
    return true;
  }
  if (type == DETAIL::kRegBinary) {
    if (token.compare(0, 4, "hex:") != 0 || (token.size() - 4) % 2 != 0) {
      error = "bad binary data";
      return false;
    }
    data.reserve((token.size() - 4) / 2);
    for (std::size_t i = 4; i < token.size(); i += 2) {
      const int hi = hexDigitValue(token[i]);
      const int lo = hexDigitValue(token[i + 1]);
      if (hi < 0 || lo < 0) {
        error = "bad binary data";
        return false;
      }
      data += static_cast<char>(hi * 16 + lo);
    }
    return true;
  }
  std::size_t pos = 0;
  if (!parseQuoted(token, pos, data, error)) return false;
  if (pos != token.size()) {
    error = "text after the quoted data";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Process-wide state

struct HiveFolders {
  fs::path user;
  fs::path machine;
};

struct RegistryState {
  std::recursive_mutex mutex;
  HiveFolders folders;
  std::shared_ptr<DETAIL::SettingsHive> user;
  std::shared_ptr<DETAIL::SettingsHive> machine;
  std::unique_ptr<DETAIL::FileRegistryImpl> store;

  bool switchesRead = false;
  std::vector<bool> switchBits;
  std::atomic<bool> switchesPublished{false};
  std::atomic<FeatureSwitchOverride> switchOverride{nullptr};
};

RegistryState& state() {
  static RegistryState* s = new RegistryState();  // lives until the process ends
  return *s;
}

fs::path hiveFileIn(const fs::path& folder) {
  if (folder.empty()) return fs::path();
  return DETAIL::appendFolderName(folder, makerFolderName()) / kHiveFileName;
}

fs::path defaultUserFolder() {
  try {
    return getKnownFolder(KnownFolder::RoamingAppData);
  } catch (const std::exception&) {
    return fs::path();
  }
}

fs::path defaultMachineFolder() {
  // The first absolute entry of XDG_CONFIG_DIRS, else /etc/xdg.
  if (const char* dirs = std::getenv("XDG_CONFIG_DIRS")) {
    std::string_view rest(dirs);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (!entry.empty() && entry.front() == '/') return fs::path(std::string(entry));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return "/etc/xdg";
}

std::string userKeyPathFor(const std::string& product) { return "Software\\Velorine\\" + product; }

// Reads a 32-bit number from a value: any type but a text, at most four
// bytes, missing bytes zero.
bool numberFromValue(const std::optional<DETAIL::RegistryValue>& value, std::uint32_t& out) {
  if (!value || DETAIL::isStringType(value->type) || value->data.size() > 4) return false;
  out = static_cast<std::uint32_t>(littleEndianNumber(value->data));
  return true;
}

// A text up to its first zero byte (the first text of a multi-text).
bool textFromValue(const std::optional<DETAIL::RegistryValue>& value, std::string& out) {
  if (!value || !DETAIL::isStringType(value->type)) return false;
  const std::size_t end = value->data.find('\0');
  out = value->data.substr(0, end);
  return true;
}

}  // namespace

std::recursive_mutex& registryMutex() { return state().mutex; }

void setRegistryHiveFolders(const fs::path& userFolder, const fs::path& machineFolder) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  state().folders.user = userFolder;
  state().folders.machine = machineFolder;
}

fs::path registryUserHiveFile() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  const fs::path& folder = state().folders.user;
  return hiveFileIn(folder.empty() ? defaultUserFolder() : folder);
}

fs::path registryMachineHiveFile() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  const fs::path& folder = state().folders.machine;
  return hiveFileIn(folder.empty() ? defaultMachineFolder() : folder);
}

namespace DETAIL {

bool isStringType(std::uint32_t type) {
  return type == kRegString || type == kRegExpandString || type == kRegMultiString;
}

RegistryValue makeStringValue(std::string_view text) { return RegistryValue{kRegString, std::string(text)}; }
RegistryValue makeUInt32Value(std::uint32_t value) { return RegistryValue{kRegUInt32, littleEndianBytes(value, 4)}; }
RegistryValue makeUInt64Value(std::uint64_t value) { return RegistryValue{kRegUInt64, littleEndianBytes(value, 8)}; }
RegistryValue makeBinaryValue(std::string_view bytes) { return RegistryValue{kRegBinary, std::string(bytes)}; }

// ---------------------------------------------------------------------------
// RegistryHiveData

const RegistryKeyData* RegistryHiveData::findKey(std::string_view path) const {
  path = trimSeparators(path);
  for (const RegistryKeyData& key : keys) {
    if (equalsIgnoringAsciiCase(trimSeparators(key.path), path)) return &key;
  }
  return nullptr;
}

bool RegistryHiveData::keyExists(std::string_view path) const {
  path = trimSeparators(path);
  if (path.empty()) return true;
  for (const RegistryKeyData& key : keys) {
    const std::string_view stored = trimSeparators(key.path);
    if (stored.size() < path.size()) continue;
    if (!equalsIgnoringAsciiCase(stored.substr(0, path.size()), path)) continue;
    if (stored.size() == path.size() || stored[path.size()] == '\\') return true;
  }
  return false;
}

RegistryKeyData& RegistryHiveData::createKey(std::string_view path) {
  if (const RegistryKeyData* key = findKey(path)) return const_cast<RegistryKeyData&>(*key);
  keys.push_back(RegistryKeyData{std::string(trimSeparators(path)), {}});
  return keys.back();
}

const RegistryValue* RegistryHiveData::findValue(std::string_view path, std::string_view name) const {
  const RegistryKeyData* key = findKey(path);
  if (!key) return nullptr;
  for (const auto& entry : key->values) {
    if (equalsIgnoringAsciiCase(entry.first, name)) return &entry.second;
  }
  return nullptr;
}

bool RegistryHiveData::setValue(std::string_view path, std::string_view name, const RegistryValue& value) {
  RegistryKeyData& key = createKey(path);
  for (auto& entry : key.values) {
    if (equalsIgnoringAsciiCase(entry.first, name)) {
      if (entry.second == value) return false;  // unchanged
      entry.second = value;
      return true;
    }
  }
  key.values.emplace_back(std::string(name), value);
  return true;
}

bool RegistryHiveData::deleteValue(std::string_view path, std::string_view name) {
  const RegistryKeyData* found = findKey(path);
  if (!found) return false;
  auto& values = const_cast<RegistryKeyData*>(found)->values;
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (equalsIgnoringAsciiCase(it->first, name)) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Text form

std::string formatHiveText(const RegistryHiveData& hive) {
  std::string out;
  out += kHeader;
  out += ' ';
  out += std::to_string(kFormatVersion);
  out +=
      "\n# Settings of Velorine software. Values: sz, expand_sz, multi_sz \"text\"; dword 0x...;"
      "\n# qword 0x...; binary hex:.... Texts escape %, \" and control bytes as %XX.\n";
  for (const RegistryKeyData& key : hive.keys) {
    out += "key ";
    appendQuoted(out, key.path);
    out += '\n';
    for (const auto& [name, value] : key.values) {
      const char* keyword = typeKeyword(value.type);
      if (!keyword) continue;  // never stored: only the types above are made
      out += keyword;
      out += ' ';
      appendQuoted(out, name);
      out += ' ';
      if (value.type == kRegUInt32 || value.type == kRegUInt64) {
        const std::size_t digits = value.type == kRegUInt32 ? 8 : 16;
        const std::uint64_t n = littleEndianNumber(value.data.substr(0, digits / 2));
        out += "0x";
        for (std::size_t i = digits; i-- > 0;) out += kHexDigits[(n >> (4 * i)) & 15];
      } else if (value.type == kRegBinary) {
        out += "hex:";
        for (const char c : value.data) {
          const auto b = static_cast<unsigned char>(c);
          out += kHexDigits[b >> 4];
          out += kHexDigits[b & 15];
        }
      } else {
        appendQuoted(out, value.data);
      }
      out += '\n';
    }
  }
  out += "end\n";
  return out;
}

bool parseHiveText(std::string_view text, RegistryHiveData& out, std::string& error) {
  out = RegistryHiveData();
  RegistryHiveData hive;
  // Keys and value names are found through indices by their case-folded
  // form, so that a large (or hostile) file parses in linear time. A value
  // named again replaces the earlier one and moves to the end: the earlier
  // entry is marked and dropped once the file is read.
  struct KeyIndex {
    std::unordered_map<std::string, std::size_t> values;
    std::vector<bool> replaced;
    bool anyReplaced = false;
  };
  std::unordered_map<std::string, std::size_t> keyIndex;
  std::vector<KeyIndex> valueIndex;
  std::size_t key = 0;
  bool keySeen = false;
  bool headerSeen = false;
  bool endSeen = false;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  auto fail = [&](const std::string& reason) {
    error = "line " + std::to_string(lineNumber) + ": " + reason;
    return false;
  };
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (endSeen) return fail("text after the end line");
    if (!headerSeen) {
      const std::string prefix = std::string(kHeader) + " ";
      if (line.compare(0, prefix.size(), prefix) != 0) return fail("not a settings file");
      const std::string_view version = line.substr(prefix.size());
      if (version != std::to_string(kFormatVersion)) return fail("unsupported version " + std::string(version));
      headerSeen = true;
      continue;
    }
    const std::size_t space = line.find(' ');
    const std::string_view keyword = line.substr(0, space);
    if (keyword == "end") {
      if (space != std::string_view::npos) return fail("text after end");
      endSeen = true;
      continue;
    }
    if (space == std::string_view::npos) return fail("incomplete record");
    std::size_t pos = space + 1;
    std::string field;
    std::string reason;
    if (keyword == "key") {
      if (!parseQuoted(line, pos, field, reason)) return fail(reason);
      if (pos != line.size()) return fail("text after the key path");
      const std::string_view path = trimSeparators(field);
      const auto [it, added] = keyIndex.emplace(asciiLowerCase(path), hive.keys.size());
      if (added) {
        hive.keys.push_back(RegistryKeyData{std::string(path), {}});
        valueIndex.emplace_back();
      }
      key = it->second;
      keySeen = true;
      continue;
    }
    std::uint32_t type = 0;
    if (!typeFromKeyword(keyword, type)) return fail("unknown record \"" + std::string(keyword) + "\"");
    if (!keySeen) return fail("value before any key");
    if (!parseQuoted(line, pos, field, reason)) return fail(reason);
    if (pos >= line.size() || line[pos] != ' ') return fail("value without data");
    RegistryValue value;
    value.type = type;
    if (!parseData(type, line.substr(pos + 1), value.data, reason)) return fail(reason);
    auto& values = hive.keys[key].values;
    KeyIndex& index = valueIndex[key];
    const auto [it, added] = index.values.emplace(asciiLowerCase(field), values.size());
    if (!added) {
      index.replaced[it->second] = true;
      index.anyReplaced = true;
      it->second = values.size();
    }
    values.emplace_back(std::move(field), std::move(value));
    index.replaced.push_back(false);
  }
  ++lineNumber;
  if (!headerSeen) return fail("not a settings file");
  if (!endSeen) return fail("the end line is missing (the file is incomplete)");
  for (std::size_t k = 0; k < hive.keys.size(); ++k) {
    const KeyIndex& index = valueIndex[k];
    if (!index.anyReplaced) continue;
    auto& values = hive.keys[k].values;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (index.replaced[i]) continue;
      if (kept != i) values[kept] = std::move(values[i]);
      ++kept;
    }
    values.resize(kept);
  }
  out = std::move(hive);
  return true;
}

// ---------------------------------------------------------------------------
// SettingsHive

SettingsHive::SettingsHive(fs::path file, bool writable) : file_(std::move(file)), writable_(writable) {}

SettingsHive::FileStamp SettingsHive::FileStamp::of(const struct stat& st) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.mtimeSec = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  stamp.mtimeNsec = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return stamp;
}

SettingsHive::LoadResult SettingsHive::load(RegistryHiveData& out, FileStamp& stamp) {
  out = RegistryHiveData();
  stamp = FileStamp();
  if (file_.empty()) return LoadResult::Absent;
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return LoadResult::Absent;
    debugLog(kChannel, "cannot read the settings file " + file_.string() + ": " + std::strerror(errno) +
                           "; its values read as absent");
    return LoadResult::Unreadable;
  }
  struct stat st {};
  LoadResult result = LoadResult::Loaded;
  std::string text;
  std::string reason;
  if (::fstat(fd, &st) != 0) {
    result = LoadResult::Unreadable;
    reason = std::strerror(errno);
  } else {
    stamp = FileStamp::of(st);
    if (!S_ISREG(st.st_mode)) {
      result = LoadResult::Corrupt;
      reason = "not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > kMaxHiveFileSize) {
      result = LoadResult::Corrupt;
      reason = "larger than " + std::to_string(kMaxHiveFileSize) + " bytes";
    } else {
      text.resize(static_cast<std::size_t>(st.st_size));
      std::size_t done = 0;
      while (done < text.size()) {
        const ssize_t n = ::read(fd, &text[done], text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      if (done != text.size()) {
        result = LoadResult::Unreadable;
        reason = "short read";
      } else if (!parseHiveText(text, out, reason)) {
        result = LoadResult::Corrupt;
      }
    }
  }
  ::close(fd);
  if (result == LoadResult::Corrupt) {
    debugLog(kChannel, "the settings file " + file_.string() + " is damaged (" + reason +
                           "); its values read as absent until it is replaced");
  } else if (result == LoadResult::Unreadable) {
    debugLog(kChannel,
             "cannot read the settings file " + file_.string() + " (" + reason + "); its values read as absent");
  }
  return result;
}

const RegistryHiveData& SettingsHive::current() {
  FileStamp now;
  struct stat st {};
  if (!file_.empty() && ::stat(file_.c_str(), &st) == 0) now = FileStamp::of(st);
  if (cached_ && now == stamp_) return data_;
  FileStamp loaded;
  load(data_, loaded);
  // Remember what was seen, so a damaged file is reported once, not on every read.
  stamp_ = loaded.exists ? loaded : now;
  cached_ = true;
  return data_;
}

bool SettingsHive::keyExists(std::string_view keyPath) { return current().keyExists(keyPath); }

std::optional<RegistryValue> SettingsHive::value(std::string_view keyPath, std::string_view name) {
  const RegistryValue* v = current().findValue(keyPath, name);
  if (!v) return std::nullopt;
  return *v;
}

std::vector<std::pair<std::string, RegistryValue>> SettingsHive::values(std::string_view keyPath) {
  const RegistryKeyData* key = current().findKey(keyPath);
  if (!key) return {};
  return key->values;
}

bool SettingsHive::createKey(std::string_view keyPath) {
  bool changed = false;
  return modify(
      [&](RegistryHiveData& data) {
        if (data.findKey(keyPath)) return false;
        data.createKey(keyPath);
        return true;
      },
      changed);
}

bool SettingsHive::setValue(std::string_view keyPath, std::string_view name, const RegistryValue& value) {
  bool changed = false;
  return modify([&](RegistryHiveData& data) { return data.setValue(keyPath, name, value); }, changed);
}

bool SettingsHive::deleteValue(std::string_view keyPath, std::string_view name) {
  bool changed = false;
  return modify([&](RegistryHiveData& data) { return data.deleteValue(keyPath, name); }, changed) && changed;
}

bool SettingsHive::setAside() {
  std::string error;
  if (const auto target = setDamagedFileAside(file_, &error)) {
    debugLog(kChannel, "the damaged settings file was kept as " + target->string());
    return true;
  }
  debugLog(kChannel, "cannot set the damaged settings file aside: " + error);
  return false;
}

bool SettingsHive::replaceFile(const std::string& text) {
  // Settings are the user's own: readable by the user alone.
  std::string error;
  if (writeFileAtomically(file_, text, 0600, &error)) return true;
  debugLog(kChannel, "cannot write the settings file " + file_.string() + ": " + error);
  return false;
}

bool SettingsHive::modify(const std::function<bool(RegistryHiveData&)>& change, bool& changed) {
  changed = false;
  if (!writable()) return false;
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  const std::string lockPath = file_.string() + ".lock";
  const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) {
    debugLog(kChannel, "cannot lock the settings file " + file_.string() + ": " + std::strerror(errno));
    return false;
  }
  int rc;
  do {
    rc = ::flock(lockFd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    debugLog(kChannel, "cannot lock the settings file " + file_.string() + ": " + std::strerror(errno));
    ::close(lockFd);
    return false;
  }

  // Under the lock: start from what is on disk now, so another process's
  // writes made since our last read are kept.
  RegistryHiveData data;
  FileStamp stamp;
  const LoadResult loaded = load(data, stamp);
  bool ok = loaded != LoadResult::Unreadable;
  if (ok) {
    changed = change(data);
    if (changed) {
      if (loaded == LoadResult::Corrupt) ok = setAside();
      if (ok) ok = replaceFile(formatHiveText(data));
    }
    if (ok) {
      // What we now know to be on disk.
      data_ = std::move(data);
      cached_ = false;
      struct stat st {};
      if (::stat(file_.c_str(), &st) == 0 && (changed || loaded == LoadResult::Loaded)) {
        stamp_ = FileStamp::of(st);
        cached_ = true;
      }
    }
  }
  ::close(lockFd);  // releases the lock
  return ok;
}

std::shared_ptr<SettingsHive> userHive() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  const fs::path file = registryUserHiveFile();
  auto& hive = state().user;
  if (!hive || hive->file() != file) hive = std::make_shared<SettingsHive>(file, true);
  return hive;
}

std::shared_ptr<SettingsHive> machineHive() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  const fs::path file = registryMachineHiveFile();
  auto& hive = state().machine;
  // Machine-wide settings are an administrator's: the library only reads them.
  if (!hive || hive->file() != file) hive = std::make_shared<SettingsHive>(file, false);
  return hive;
}

// ---------------------------------------------------------------------------
// FileRegistryImpl

FileRegistryImpl::~FileRegistryImpl() { close(); }

void FileRegistryImpl::open(const std::string& productKeyName) {
  close();
  user_ = userHive();
  machine_ = machineHive();
  userKeyPath_ = userKeyPathFor(productKeyName);
  machineKeyPath_ = "SOFTWARE\\Velorine\\" + productKeyName;
  // Create the user key when it is missing (written only then).
  if (!user_->keyExists(userKeyPath_)) user_->createKey(userKeyPath_);
  machineReadOnly_ = !machine_->writable();
  open_ = true;
}

void FileRegistryImpl::close() {
  open_ = false;
  user_.reset();
  machine_.reset();
}

bool FileRegistryImpl::readNumber(std::string_view name, std::uint32_t& out, RegistryView view) {
  if (!open_) return false;
  if (view == RegistryView::User || view == RegistryView::UserThenMachine) {
    if (numberFromValue(user_->value(userKeyPath_, name), out)) return true;
  }
  if (view != RegistryView::Machine && view != RegistryView::UserThenMachine) return false;
  return numberFromValue(machine_->value(machineKeyPath_, name), out);
}

bool FileRegistryImpl::readUInt(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out,
                                RegistryView view) {
  std::uint32_t value = 0;
  if (readNumber(name, value, view)) {
    out = value;
    return true;
  }
  out = defaultValue;
  return false;
}

bool FileRegistryImpl::readInt(std::string_view name, std::int32_t defaultValue, std::int32_t& out, RegistryView view) {
  std::uint32_t value = 0;
  if (readNumber(name, value, view)) {
    out = static_cast<std::int32_t>(value);
    return true;
  }
  out = defaultValue;
  return false;
}

bool FileRegistryImpl::readFloat(std::string_view name, float defaultValue, float& out, RegistryView view) {
  std::uint32_t bits = 0;
  if (readNumber(name, bits, view)) {
    std::memcpy(&out, &bits, sizeof out);
    return true;
  }
  out = defaultValue;
  return false;
}

bool FileRegistryImpl::readString(std::string_view name, std::string& out, RegistryView view) {
  if (!open_) return false;
  if (view == RegistryView::User || view == RegistryView::UserThenMachine) {
    if (textFromValue(user_->value(userKeyPath_, name), out)) return true;
  }
  if (view != RegistryView::Machine && view != RegistryView::UserThenMachine) return false;
  return textFromValue(machine_->value(machineKeyPath_, name), out);
}

std::pair<SettingsHive*, const std::string*> FileRegistryImpl::writeTarget(RegistryView view) {
  if (!open_) return {nullptr, nullptr};
  if (view == RegistryView::User || view == RegistryView::UserThenMachine) return {user_.get(), &userKeyPath_};
  return {machine_.get(), &machineKeyPath_};
}

bool FileRegistryImpl::writeInt(std::string_view name, std::int32_t value, RegistryView view) {
  const auto [hive, key] = writeTarget(view);
  return hive && hive->setValue(*key, name, makeUInt32Value(static_cast<std::uint32_t>(value)));
}

bool FileRegistryImpl::writeUInt(std::string_view name, std::uint32_t value, RegistryView view) {
  return writeInt(name, static_cast<std::int32_t>(value), view);
}

bool FileRegistryImpl::writeFloat(std::string_view name, float value, RegistryView view) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return writeInt(name, static_cast<std::int32_t>(bits), view);
}

bool FileRegistryImpl::writeString(std::string_view name, std::string_view value, RegistryView view) {
  const auto [hive, key] = writeTarget(view);
  return hive && hive->setValue(*key, name, makeStringValue(value));
}

bool FileRegistryImpl::deleteValue(std::string_view name, RegistryView view) {
  const auto [hive, key] = writeTarget(view);
  return hive && hive->deleteValue(*key, name);
}

bool FileRegistryImpl::flush() { return open_; }

void resetFeatureSwitches() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  state().switchesPublished.store(false, std::memory_order_release);
  state().switchesRead = false;
  state().switchBits.clear();
}

}  // namespace DETAIL

// ---------------------------------------------------------------------------
// Free functions

bool registryInit(const std::string& productKeyName) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  auto store = std::make_unique<DETAIL::FileRegistryImpl>();
  store->open(productKeyName);
  state().store = std::move(store);
  return true;
}

bool registryShutdown() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  if (state().store) {
    state().store->flush();
    state().store.reset();
  }
  return true;
}

bool registryIsInitialised() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return state().store != nullptr;
}

bool registryFlush() {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return state().store && state().store->flush();
}

bool registryReadString(std::string_view name, const char* defaultValue, std::string& out, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  std::string value;
  if (state().store && state().store->readString(name, value, view)) {
    out = std::move(value);
    return true;
  }
  out = defaultValue ? defaultValue : "";
  return false;
}

bool registryReadStringOr(std::string_view name, const std::string& defaultValue, std::string& out, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  std::string value;
  if (state().store && state().store->readString(name, value, view)) {
    out = std::move(value);
    return true;
  }
  if (&out != &defaultValue) out = defaultValue;
  return false;
}

bool registryReadInt(std::string_view name, std::int32_t defaultValue, std::int32_t& out, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  if (!state().store) {
    out = defaultValue;
    return false;
  }
  return state().store->readInt(name, defaultValue, out, view);
}

bool registryReadUInt(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  if (!state().store) {
    out = defaultValue;
    return false;
  }
  return state().store->readUInt(name, defaultValue, out, view);
}

bool registryReadFloat(std::string_view name, float defaultValue, float& out, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  if (!state().store) {
    out = defaultValue;
    return false;
  }
  return state().store->readFloat(name, defaultValue, out, view);
}

bool registryReadBool(std::string_view name, bool defaultValue, bool& out, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  std::uint32_t value = 0;
  if (state().store && state().store->readUInt(name, 0, value, view)) {
    out = value != 0;
    return true;
  }
  out = defaultValue;
  return false;
}

bool registryWriteString(std::string_view name, std::string_view value, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return state().store && state().store->writeString(name, value, view);
}

bool registryWriteInt(std::string_view name, std::int32_t value, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return state().store && state().store->writeInt(name, value, view);
}

bool registryWriteUInt(std::string_view name, std::uint32_t value, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return state().store && state().store->writeUInt(name, value, view);
}

bool registryWriteFloat(std::string_view name, float value, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return state().store && state().store->writeFloat(name, value, view);
}

bool registryWriteBool(std::string_view name, bool value, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return state().store && state().store->writeUInt(name, value ? 1u : 0u, view);
}

bool registryDeleteValue(std::string_view name, RegistryView view) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  return state().store && state().store->deleteValue(name, view);
}

// ---------------------------------------------------------------------------
// Feature switches

void loadFeatureSwitches(const std::string& productKeyName, const std::vector<std::pair<int, std::string>>& switches) {
  int largest = -1;
  for (const auto& entry : switches) {
    if (entry.first < 0) return;
    largest = std::max(largest, entry.first);
  }
  if (largest >= 1024) return;
  std::vector<std::string> names(static_cast<std::size_t>(largest + 1));
  for (const auto& entry : switches) names[static_cast<std::size_t>(entry.first)] = entry.second;
  readFeatureSwitches(productKeyName, names);
}

void readFeatureSwitches(const std::string& productKeyName, const std::vector<std::string>& namesByIndex) {
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  RegistryState& s = state();
  if (s.switchesRead) return;
  s.switchesRead = true;
  s.switchBits.clear();

  RegistryKey key;
  std::vector<RegistryValueInfo> values;
  if (key.open(userKeyPathFor(productKeyName), RegistryKey::Read | RegistryKey::User) && key.enumerateValues(values)) {
    s.switchBits.assign(namesByIndex.size(), false);
    for (std::size_t i = 0; i < namesByIndex.size(); ++i) {
      const std::string& name = namesByIndex[i];
      if (name.empty()) continue;
      const bool listed =
          std::any_of(values.begin(), values.end(), [&](const RegistryValueInfo& v) { return v.name == name; });
      std::uint32_t number = 0;
      if (listed && key.readUInt(name, number)) s.switchBits[i] = number != 0;
    }
  }
  key.close();
  s.switchesPublished.store(true, std::memory_order_release);
}

bool featureSwitch(int index) {
  RegistryState& s = state();
  if (!s.switchesPublished.load(std::memory_order_acquire)) return false;
  if (const FeatureSwitchOverride f = s.switchOverride.load(std::memory_order_acquire)) {
    if (f(index)) return true;
  }
  return index >= 0 && static_cast<std::size_t>(index) < s.switchBits.size() &&
         s.switchBits[static_cast<std::size_t>(index)];
}

void setFeatureSwitchOverride(FeatureSwitchOverride function) {
  state().switchOverride.store(function, std::memory_order_release);
}

}  // namespace VL::GP
