#include "platform/volumes.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/device_notifications.h"
#include "platform/file_io.h"
#include "platform/stream.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace VL::GP {

namespace fs = std::filesystem;

namespace {

struct VolumeListener {
  std::string name;
  std::int32_t kindMask = 0;
  VolumeChangeListener* listener = nullptr;
};

struct VolumeState {
  std::atomic<bool> initialised{false};
  std::mutex volumeMutex;
  std::vector<Volume> volumes;
  // Recursive, so that a listener may add or remove listeners while it is called.
  std::recursive_mutex listenerMutex;
  std::vector<VolumeListener> listeners;
  DeviceNotificationHelper helper;
  bool helperRegistered = false;
};

VolumeState& state() {
  static VolumeState* s = new VolumeState();  // lives until the process ends
  return *s;
}

// The first line of a (sysfs) file without trailing blanks; false when the
// file cannot be read or is empty.
bool readFirstLine(const fs::path& path, std::string& out) {
  const auto text = readFileText(path, 4096);
  if (!text || text->empty()) return false;
  out = text->substr(0, text->find('\n'));
  while (!out.empty() && (out.back() == ' ' || out.back() == '\r' || out.back() == '\t')) out.pop_back();
  return true;
}

// Mount table fields escape space, tab, line feed and backslash as \ooo.
std::string decodeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool isPseudoFileSystem(const std::string& type) {
  static const std::set<std::string> kPseudo = {"proc",       "sysfs",         "devtmpfs",        "devpts",
                                                "tmpfs",      "ramfs",         "cgroup",          "cgroup2",
                                                "securityfs", "pstore",        "debugfs",         "tracefs",
                                                "mqueue",     "hugetlbfs",     "configfs",        "fusectl",
                                                "bpf",        "autofs",        "binfmt_misc",     "efivarfs",
                                                "rpc_pipefs", "nsfs",          "squashfs",        "selinuxfs",
                                                "nfsd",       "sockfs",        "pipefs",          "devfs",
                                                "usbfs",      "none",          "fuse.gvfsd-fuse", "fuse.portal",
                                                "fuse.lxcfs", "fuse.snapfuse", "overlayfs-meta"};
  return kPseudo.count(type) != 0;
}

bool isNetworkFileSystem(const std::string& type) {
  static const std::set<std::string> kNetwork = {
      "nfs",         "nfs4",      "cifs",        "smb3",           "smbfs",         "ncpfs",      "afs",
      "ceph",        "9p",        "glusterfs",   "lustre",         "davfs",         "fuse.sshfs", "fuse.glusterfs",
      "fuse.rclone", "fuse.s3fs", "fuse.davfs2", "fuse.ceph-fuse", "fuse.curlftpfs"};
  return kNetwork.count(type) != 0;
}

// Kernel-owned trees are no volumes; removable media mounted by udisks under
// /run/media are.
bool isSystemMountPoint(const std::string& mountPoint) {
  for (const char* tree : {"/proc", "/sys", "/dev", "/run"}) {
    const std::size_t n = std::char_traits<char>::length(tree);
    if (startsWith(mountPoint, tree) && (mountPoint.size() == n || mountPoint[n] == '/')) {
      return !(startsWith(mountPoint, "/run/media/"));
    }
  }
  return startsWith(mountPoint, "/snap/");
}

}  // namespace

namespace DETAIL {

std::vector<MountEntry> parseMountInfo(std::string_view text) {
  std::vector<MountEntry> entries;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    std::vector<std::string_view> fields;
    std::size_t f = 0;
    while (f < line.size()) {
      while (f < line.size() && line[f] == ' ') ++f;
      if (f >= line.size()) break;
      std::size_t g = line.find(' ', f);
      if (g == std::string_view::npos) g = line.size();
      fields.push_back(line.substr(f, g - f));
      f = g;
    }
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
    if (fields.size() < 6 || dash == fields.end() || dash - fields.begin() < 6 || fields.end() - dash < 3) continue;
    const std::string_view numbers = fields[2];
    const std::size_t colon = numbers.find(':');
    std::uint64_t major = 0, minor = 0;
    if (colon == std::string_view::npos || !parseDecimal(numbers.substr(0, colon), major) ||
        !parseDecimal(numbers.substr(colon + 1), minor) || major > UINT32_MAX || minor > UINT32_MAX) {
      continue;
    }
    MountEntry entry;
    entry.major = static_cast<std::uint32_t>(major);
    entry.minor = static_cast<std::uint32_t>(minor);
    entry.root = decodeMountField(fields[3]);
    entry.mountPoint = decodeMountField(fields[4]);
    entry.fsType = decodeMountField(*(dash + 1));
    entry.source = decodeMountField(*(dash + 2));
    if (entry.mountPoint.empty() || entry.mountPoint.front() != '/') continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::vector<Volume> scanVolumes() {
  const std::string table = readFileText(systemPath("/proc/self/mountinfo"), 16u * 1024u * 1024u).value_or("");
  struct Candidate {
    MountEntry entry;
    std::int32_t kind = kVolumeFixed;
  };
  std::vector<Candidate> candidates;
  for (MountEntry& entry : parseMountInfo(table)) {
    if (isPseudoFileSystem(entry.fsType) || isSystemMountPoint(entry.mountPoint)) continue;
    // A single file mounted over another (containers do this) is no volume.
    struct stat st {};
    if (::stat(systemPath(entry.mountPoint).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) continue;
    candidates.push_back(Candidate{std::move(entry), kVolumeFixed});
  }

  // One record per device: prefer the mount of the file system's own root,
  // then the shortest mount point.
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> chosen;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const MountEntry& e = candidates[i].entry;
    const auto key = std::make_pair(e.major, e.minor);
    const auto it = chosen.find(key);
    if (it == chosen.end()) {
      chosen.emplace(key, i);
      continue;
    }
    const MountEntry& best = candidates[it->second].entry;
    const bool eRoot = e.root == "/";
    const bool bestRoot = best.root == "/";
    if ((eRoot && !bestRoot) || (eRoot == bestRoot && e.mountPoint.size() < best.mountPoint.size())) it->second = i;
  }

  std::vector<Volume> volumes;
  for (const auto& [device, index] : chosen) {
    const MountEntry& e = candidates[index].entry;
    const std::string sysDevice =
        "/sys/dev/block/" + std::to_string(device.first) + ":" + std::to_string(device.second);
    std::int32_t kind = kVolumeFixed;
    if (isNetworkFileSystem(e.fsType)) {
      kind = kVolumeNetwork;
    } else if (e.fsType == "iso9660" || e.fsType == "udf" || device.first == 11) {
      kind = kVolumeOptical;
    } else if (device.first == 2) {
      kind = kVolumeFloppy;
    } else {
      std::string removable;
      if (!readFirstLine(systemPath(sysDevice + "/removable"), removable)) {
        std::string partition;
        if (readFirstLine(systemPath(sysDevice + "/partition"), partition)) {
          readFirstLine(systemPath(sysDevice + "/../removable"), removable);
        }
      }
      if (removable == "1") kind = kVolumeRemovable;
    }
    if (kind == kVolumeUnknown || kind == kVolumeOptical || kind == kVolumeRemovable) {
      // A drive without a medium reports a size of 0; a device whose size
      // cannot be read is listed.
      std::string size;
      std::uint64_t sectors = 0;
      if (readFirstLine(systemPath(sysDevice + "/size"), size) && parseDecimal(size, sectors) && sectors == 0) continue;
    }
    volumes.push_back(Volume{e.mountPoint, kind});
  }
  std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) { return a.name < b.name; });
  return volumes;
}

fs::path fileUrlToPath(std::string_view url) {
  if (url.size() < 5 || !equalsIgnoringAsciiCase(url.substr(0, 5), "file:")) return fs::path();
  std::string_view rest = url.substr(5);
  if (startsWith(rest, "//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !equalsIgnoringAsciiCase(host, "localhost")) return fs::path();  // another machine's file
    if (slash == std::string_view::npos) return fs::path();
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != '/') return fs::path();

  std::string bytes;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      const int high = i + 2 < rest.size() ? hexDigitValue(rest[i + 1]) : -1;
      const int low = i + 2 < rest.size() ? hexDigitValue(rest[i + 2]) : -1;
      if (high < 0 || low < 0) return fs::path();
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0') return fs::path();
    bytes += c == '\\' ? '/' : c;
  }
  // Windows wrote "/C:/..." (or "/C|/..."): the drive has no meaning here.
  if (bytes.size() >= 3 && std::isalpha(static_cast<unsigned char>(bytes[1])) && (bytes[2] == ':' || bytes[2] == '|') &&
      (bytes.size() == 3 || bytes[3] == '/')) {
    bytes.erase(0, 3);
    if (bytes.empty()) bytes = "/";
  }
  // Percent-escaped bytes of older writers may be Windows-1252 rather than UTF-8.
  std::string text;
  assignUtf8FromBytes(text, bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()));
  if (text.size() != bytes.size()) text = decodeText(bytes.data(), bytes.size(), kEncodingWindows1252);
  return fs::path(text);
}

}  // namespace DETAIL

// ---------------------------------------------------------------------------
// Volume

namespace {

bool spaceOf(const std::string& name, struct statvfs& info) {
  if (name.empty()) return false;
  return ::statvfs(systemPath(name).c_str(), &info) == 0;
}

}  // namespace

std::uint64_t Volume::freeKiB() const {
  if (kind == kVolumeOptical || kind == kVolumeNetwork || kind == kVolumeNoSpace) return 0;
  struct statvfs info {};
  if (!spaceOf(name, info)) return 0;
  return static_cast<std::uint64_t>(info.f_bfree) * static_cast<std::uint64_t>(info.f_frsize) / 1024u;
}

std::uint64_t Volume::totalKiB() const {
  struct statvfs info {};
  if (!spaceOf(name, info)) return 0;
  return static_cast<std::uint64_t>(info.f_blocks) * static_cast<std::uint64_t>(info.f_frsize) / 1024u;
}

// ---------------------------------------------------------------------------
// VolumeInfo

bool VolumeInfo::rescanInternal() {
  VolumeState& s = state();
  s.volumes = DETAIL::scanVolumes();
  return !s.volumes.empty();
}

bool VolumeInfo::rescan() {
  std::lock_guard<std::mutex> lock(state().volumeMutex);
  return rescanInternal();
}

unsigned VolumeInfo::volumeCount() {
  std::lock_guard<std::mutex> lock(state().volumeMutex);
  return static_cast<unsigned>(state().volumes.size());
}

bool VolumeInfo::volumeAt(unsigned index, Volume& out) {
  std::lock_guard<std::mutex> lock(state().volumeMutex);
  if (index >= state().volumes.size()) return false;
  out = state().volumes[index];
  return true;
}

void VolumeInfo::onVolumeChange(bool removed, const std::string& name) {
  VolumeState& s = state();
  if (!s.initialised.load()) return;
  Volume record{name, kVolumeUnknown};
  {
    std::lock_guard<std::mutex> lock(s.volumeMutex);
    if (!removed) rescanInternal();
    const auto it = std::find_if(s.volumes.begin(), s.volumes.end(), [&](const Volume& v) { return v.name == name; });
    if (it != s.volumes.end()) {
      record.kind = it->kind;
      if (removed) s.volumes.erase(it);
    }
  }
  std::lock_guard<std::recursive_mutex> lock(s.listenerMutex);
  // From the last added to the first; the list is read again before each
  // call, since a listener may change it.
  std::size_t i = s.listeners.size();
  while (i > 0) {
    --i;
    if (i >= s.listeners.size()) {
      i = s.listeners.size();
      continue;
    }
    const VolumeListener entry = s.listeners[i];
    if ((entry.name.empty() || entry.name == record.name) &&
        (entry.kindMask == 0 || (entry.kindMask & record.kind) != 0)) {
      entry.listener->volumeChanged(removed, record);
    }
  }
}

void VolumeInfo::addListener(const std::string& name, std::int32_t kindMask, VolumeChangeListener* listener) {
  if (!listener) return;
  std::lock_guard<std::recursive_mutex> lock(state().listenerMutex);
  state().listeners.push_back(VolumeListener{name, kindMask, listener});
}

void VolumeInfo::removeListener(VolumeChangeListener* listener) {
  std::lock_guard<std::recursive_mutex> lock(state().listenerMutex);
  auto& list = state().listeners;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const VolumeListener& l) { return l.listener == listener; }),
             list.end());
}

bool initVolumeInfo() {
  VolumeState& s = state();
  s.initialised.store(true);
  {
    std::lock_guard<std::mutex> lock(s.volumeMutex);
    s.volumes = DETAIL::scanVolumes();
  }
  if (deviceNotificationsRunning() && !s.helperRegistered) {
    s.helperRegistered = addDeviceNotificationListener(&s.helper);
  }
  return true;
}

void shutdownVolumeInfo() {
  VolumeState& s = state();
  if (!s.initialised.load()) return;
  if (s.helperRegistered) {
    removeDeviceNotificationListener(&s.helper);
    s.helperRegistered = false;
  }
  {
    std::lock_guard<std::mutex> lock(s.volumeMutex);
    s.volumes.clear();
  }
  {
    std::lock_guard<std::recursive_mutex> lock(s.listenerMutex);
    s.listeners.clear();
  }
  s.initialised.store(false);
}

bool volumeInfoInitialised() { return state().initialised.load(); }

// ---------------------------------------------------------------------------
// Stored file locations

namespace {

constexpr std::uint32_t kMaxUrlBytes = 4095;

// Splits `text` at any of `separators`, dropping empty parts.
std::vector<std::string> splitComponents(const std::string& text, const std::string& separators) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

FileLocation readLegacyFileLocation(Stream& stream) {
  FileLocation location;
  const std::uint32_t version = stream.readUInt32();
  std::uint8_t style = stream.readUInt8();
  const std::uint8_t kind = stream.readUInt8();
  if (!stream.good()) return FileLocation();

  if (version >= 3) {
    std::string url;
    while (url.size() < kMaxUrlBytes) {
      const std::uint8_t byte = stream.readUInt8();
      if (!stream.good() || byte == 0) break;
      url += static_cast<char>(byte);
    }
    if (kind == 0) return FileLocation();
    const std::size_t slash = url.rfind('/');
    const std::size_t lt = url.find('<', slash == std::string::npos ? 0 : slash + 1);
    if (lt != std::string::npos) {
      const std::string tag = url.substr(lt);
      assignUtf8FromBytes(location.tag, tag.data(), static_cast<std::ptrdiff_t>(tag.size()));
      url.erase(lt);
    }
    location.path = DETAIL::fileUrlToPath(url);
    return location;
  }

  if (kind == 0) return FileLocation();
  if (version < 2 && style == 3) style = 2;
  if (style < 1 || style > 3) return FileLocation();
  std::string volume, folder, name, extension;
  switch (kind) {
    case 1:
      volume = stream.readString();
      folder = stream.readString();
      name = stream.readString();
      extension = stream.readString();
      break;
    case 2:
      volume = stream.readString();
      folder = stream.readString();
      break;
    case 3:
      volume = stream.readString();
      break;
    default:
      return FileLocation();
  }
  if (!stream.good()) return FileLocation();

  const std::int32_t encoding = style == 2 ? kEncodingSystemMac : kEncodingSystemAnsi;
  auto decode = [&](const std::string& bytes) { return decodeText(bytes.data(), bytes.size(), encoding); };
  folder = decode(folder);
  name = decode(name);
  extension = decode(extension);

  // The writer's separators: "\" and "/" (as Windows reads any path), and
  // ":" for classic Mac OS folders.
  const std::string separators = style == 2 ? "\\/:" : "\\/";
  std::string path = "/";
  auto append = [&](const std::string& text, const std::string& splitAt) {
    for (const std::string& part : splitComponents(text, splitAt)) {
      if (path.back() != '/') path += '/';
      path += part;
    }
  };
  append(folder, separators);
  append(name, "\\/");
  fs::path result = fs::path(path).lexically_normal();
  if (!extension.empty() && result.has_filename()) {
    result.replace_extension(extension.front() == '.' ? extension : "." + extension);
  }
  location.path = result;
  return location;
}

}  // namespace VL::GP
