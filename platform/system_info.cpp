#include "platform/system_info.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define VL_HAVE_CPUID 1
#endif

#include "platform/file_io.h"
#include "platform/text.h"

namespace VL::GP {

namespace fs = std::filesystem;

namespace {

// What the probes found; forgotten as a whole when the root folder changes.
struct Facts {
  bool osProbed = false;
  OsVersion os;
  std::int32_t architecture = kArchUnknown;
  bool osNameProbed = false;
  std::string osName;
  bool deviceProbed = false;
  std::int32_t deviceType = kDeviceUnknown;
  std::string model;
  bool processorProbed = false;
  ProcessorInfo processor;
  bool memoryProbed = false;
  std::uint64_t memory = 0;
  GraphicsAdapterList adapters;
};

struct SystemState {
  std::mutex mutex;
  fs::path root = "/";
  Facts facts;
};

SystemState& state() {
  static SystemState* s = new SystemState();  // lives until the process ends
  return *s;
}

// A fact, running its probe first when it has not run yet.
template <class T>
T probedFact(bool Facts::*probed, void (*probe)(), T Facts::*fact) {
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().facts.*probed) return state().facts.*fact;
  }
  probe();
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().facts.*fact;
}

// Kernel files are small; a larger one is cut here.
std::optional<std::string> readSmallFile(const fs::path& path, std::size_t limit = 4u * 1024u * 1024u) {
  return readFileText(path, limit);
}

std::string trim(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

std::string readTrimmed(const fs::path& path) {
  const auto text = readSmallFile(path, 64 * 1024);
  return text ? trim(*text) : std::string();
}

std::vector<fs::path> listFolder(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::int32_t architectureOfMachine(const std::string& machine) {
  if (machine == "x86_64" || machine == "amd64") return kArchX64;
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return kArchIa32;
  if (machine == "aarch64" || machine == "arm64" || machine == "armv8l") return kArchArmv8;
  if (machine.compare(0, 5, "armv7") == 0) return kArchArmv7;
  return kArchUnknown;
}

OsVersion parseKernelRelease(const std::string& release) {
  OsVersion v;
  std::uint32_t* parts[3] = {&v.major, &v.minor, &v.micro};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    std::size_t end = pos;
    while (end < release.size() && release[end] >= '0' && release[end] <= '9') ++end;
    std::uint64_t n = 0;
    if (end == pos || end - pos > 9 || !parseDecimal(std::string_view(release).substr(pos, end - pos), n)) break;
    *parts[i] = static_cast<std::uint32_t>(n);
    if (end >= release.size() || release[end] != '.') break;
    pos = end + 1;
  }
  return v;
}

// One "key : value" line of /proc/cpuinfo.
bool cpuinfoField(const std::string& line, std::string& key, std::string& value) {
  const std::size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  key = trim(std::string_view(line).substr(0, colon));
  value = trim(std::string_view(line).substr(colon + 1));
  return true;
}

std::string hexId(const std::string& text) {
  std::string id = asciiLowerCase(trim(text));
  if (id.compare(0, 2, "0x") == 0) id.erase(0, 2);
  return id;
}

// The udev database's property of a block device ("b<major>:<minor>").
std::string udevProperty(const std::string& deviceNumber, const std::string& property) {
  const auto text = readSmallFile(systemPath("/run/udev/data/b" + deviceNumber), 256 * 1024);
  if (!text) return std::string();
  const std::string prefix = "E:" + property + "=";
  std::size_t pos = 0;
  while (pos < text->size()) {
    std::size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    if (text->compare(pos, prefix.size(), prefix) == 0)
      return trim(text->substr(pos + prefix.size(), end - pos - prefix.size()));
    pos = end + 1;
  }
  return std::string();
}

bool isPhysicalDiskName(const std::string& name) {
  for (const char* prefix : {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd", "zd"}) {
    if (name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Root folder

void setSystemRootFolder(const fs::path& root) {
  SystemState& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.root = root.empty() ? fs::path("/") : root;
  s.facts = Facts();
}

fs::path systemRootFolder() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().root;
}

fs::path systemPath(const std::string& path) {
  const fs::path root = systemRootFolder();
  if (root == "/") return fs::path(path);
  return fs::path(root.string() + (path.empty() || path.front() == '/' ? "" : "/") + path);
}

namespace DETAIL {

void resetSystemInfo() { setSystemRootFolder(systemRootFolder()); }

void hostCpuid(std::uint32_t leaf, std::uint32_t regs[4]) {
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#ifdef VL_HAVE_CPUID
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(leaf, a, b, c, d);
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
#else
  (void)leaf;
#endif
}

std::string processorBrandString(CpuidFunction cpuid) {
  std::uint32_t regs[4] = {};
  cpuid(0x80000000u, regs);
  if (regs[0] <= 0x80000003u) return std::string();
  char brand[49] = {};
  for (std::uint32_t i = 0; i < 3; ++i) {
    cpuid(0x80000002u + i, regs);
    for (int r = 0; r < 4; ++r) {
      for (int byte = 0; byte < 4; ++byte) {
        brand[i * 16 + static_cast<std::uint32_t>(r) * 4 + static_cast<std::uint32_t>(byte)] =
            static_cast<char>((regs[r] >> (8 * byte)) & 0xFF);
      }
    }
  }
  return trim(std::string(brand));  // up to the first zero byte
}

}  // namespace DETAIL

// ---------------------------------------------------------------------------
// Probes

void surveySystem() {
  bool osProbed = false;
  bool processorProbed = false;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    osProbed = state().facts.osProbed;
    processorProbed = state().facts.processorProbed;
  }
  if (!osProbed) probeOsVersion();
  if (!processorProbed) probeProcessorTopology();
}

void probeOsVersion() {
  const OsVersion version = parseKernelRelease(readTrimmed(systemPath("/proc/sys/kernel/osrelease")));
  utsname names{};
  const std::int32_t architecture = uname(&names) == 0 ? architectureOfMachine(names.machine) : kArchUnknown;
  std::lock_guard<std::mutex> lock(state().mutex);
  state().facts.os = version;
  state().facts.architecture = architecture;
  state().facts.osProbed = true;
}

void probeDeviceType() {
  const fs::path supplies = systemPath("/sys/class/power_supply");
  const fs::path lids = systemPath("/proc/acpi/button/lid");
  std::error_code ec;
  const bool suppliesReadable = fs::is_directory(supplies, ec);
  const bool lidsReadable = fs::is_directory(lids, ec);
  std::int32_t type = kDeviceUnknown;
  std::string model;
  if (suppliesReadable || lidsReadable) {
    bool battery = false;
    for (const fs::path& supply : listFolder(supplies)) {
      // Batteries of attached devices (mice, headsets) have the scope "Device".
      if (readTrimmed(supply / "type") == "Battery" && readTrimmed(supply / "scope") != "Device") battery = true;
    }
    const bool lid = !listFolder(lids).empty();
    type = (battery || lid) ? kDeviceLaptop : kDeviceDesktop;
    model = systemProductName();
  }
  std::lock_guard<std::mutex> lock(state().mutex);
  state().facts.deviceType = type;
  state().facts.model = model;
  state().facts.deviceProbed = true;
}

void probeProcessorTopology() {
  ProcessorInfo info;
  std::string modelName;
  if (const auto text = readSmallFile(systemPath("/proc/cpuinfo"))) {
    std::set<std::string> packages;
    std::set<std::pair<std::string, std::string>> cores;
    std::string package;
    bool inProcessor = false;
    bool anyCoreId = false;
    std::size_t pos = 0;
    while (pos <= text->size()) {
      std::size_t end = text->find('\n', pos);
      if (end == std::string::npos) end = text->size();
      const std::string line = text->substr(pos, end - pos);
      pos = end + 1;
      std::string key;
      std::string value;
      if (!cpuinfoField(line, key, value)) {
        if (trim(line).empty()) inProcessor = false, package.clear();
        continue;
      }
      if (key == "processor") {
        std::uint64_t n = 0;
        if (!parseDecimal(value, n)) continue;  // some architectures name the model "Processor"
        ++info.logicalProcessors;
        inProcessor = true;
        package.clear();
      } else if (!inProcessor) {
        continue;
      } else if (key == "physical id") {
        package = value;
        packages.insert(value);
      } else if (key == "core id") {
        anyCoreId = true;
        cores.emplace(package, value);
      } else if (key == "model name" && modelName.empty()) {
        modelName = value;
      }
    }
    info.packages = static_cast<std::uint32_t>(packages.size());
    if (info.packages == 0 && info.logicalProcessors > 0) info.packages = 1;
    info.physicalCores = anyCoreId ? static_cast<std::uint32_t>(cores.size()) : info.logicalProcessors;
  }
#ifdef VL_HAVE_CPUID
  info.name = DETAIL::processorBrandString(&DETAIL::hostCpuid);
#else
  info.name = modelName;
#endif
  std::uint64_t kHz = 0;
  if (parseDecimal(readTrimmed(systemPath("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")), kHz) &&
      kHz / 1000 <= UINT32_MAX) {
    info.speedMHz = static_cast<std::uint32_t>(kHz / 1000);
  }
  std::lock_guard<std::mutex> lock(state().mutex);
  state().facts.processor = info;
  state().facts.processorProbed = true;
}

void probeInstalledMemory() {
  std::uint64_t bytes = 0;
  if (const auto text = readSmallFile(systemPath("/proc/meminfo"))) {
    const std::size_t at = text->find("MemTotal:");
    if (at != std::string::npos) {
      const std::size_t end = text->find('\n', at);
      std::string value = trim(text->substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9));
      if (value.size() > 3 && value.compare(value.size() - 3, 3, " kB") == 0) {
        std::uint64_t kiB = 0;
        if (parseDecimal(trim(value.substr(0, value.size() - 3)), kiB) && kiB <= UINT64_MAX / 1024) bytes = kiB * 1024;
      }
    }
  }
  std::lock_guard<std::mutex> lock(state().mutex);
  state().facts.memory = bytes;
  state().facts.memoryProbed = true;
}

void probeGraphicsAdapters() {
  std::vector<std::pair<std::uint64_t, fs::path>> cards;
  for (const fs::path& entry : listFolder(systemPath("/sys/class/drm"))) {
    const std::string name = entry.filename().string();
    std::uint64_t number = 0;
    if (name.compare(0, 4, "card") == 0 && parseDecimal(name.substr(4), number)) cards.emplace_back(number, entry);
  }
  std::sort(cards.begin(), cards.end());
  GraphicsAdapterList found;
  for (const auto& card : cards) {
    const fs::path device = card.second / "device";
    std::error_code ec;
    if (!fs::is_directory(device, ec)) continue;
    std::string driver;
    if (const auto uevent = readSmallFile(device / "uevent", 64 * 1024)) {
      const std::size_t at = uevent->find("DRIVER=");
      if (at != std::string::npos && (at == 0 || (*uevent)[at - 1] == '\n')) {
        driver = trim(uevent->substr(at + 7, uevent->find('\n', at) - at - 7));
      }
    }
    std::string name = driver.empty() ? "unknown" : driver;
    const std::string vendor = hexId(readTrimmed(device / "vendor"));
    const std::string product = hexId(readTrimmed(device / "device"));
    if (!vendor.empty() && !product.empty()) name += " " + vendor + ":" + product;
    std::uint64_t memory = 0;
    if (!parseDecimal(readTrimmed(device / "mem_info_vram_total"), memory)) memory = 0;
    found.names.push_back(name);
    found.dedicatedVideoMemory.push_back(memory);
  }
  std::lock_guard<std::mutex> lock(state().mutex);
  auto& list = state().facts.adapters;
  list.names.insert(list.names.end(), found.names.begin(), found.names.end());
  list.dedicatedVideoMemory.insert(list.dedicatedVideoMemory.end(), found.dedicatedVideoMemory.begin(),
                                   found.dedicatedVideoMemory.end());
}

// ---------------------------------------------------------------------------
// Facts

OsVersion osVersion() { return probedFact(&Facts::osProbed, probeOsVersion, &Facts::os); }

std::int32_t osArchitecture() { return probedFact(&Facts::osProbed, probeOsVersion, &Facts::architecture); }

std::string osName() {
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().facts.osNameProbed) return state().facts.osName;
  }
  std::string name;
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    const auto text = readSmallFile(systemPath(file), 64 * 1024);
    if (!text) continue;
    std::size_t pos = 0;
    while (pos < text->size()) {
      std::size_t end = text->find('\n', pos);
      if (end == std::string::npos) end = text->size();
      const std::string line = text->substr(pos, end - pos);
      pos = end + 1;
      if (line.compare(0, 12, "PRETTY_NAME=") != 0) continue;
      name = trim(line.substr(12));
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
        name = name.substr(1, name.size() - 2);
      }
    }
    break;
  }
  std::lock_guard<std::mutex> lock(state().mutex);
  state().facts.osName = name;
  state().facts.osNameProbed = true;
  return name;
}

std::int32_t deviceType() { return probedFact(&Facts::deviceProbed, probeDeviceType, &Facts::deviceType); }

std::string modelIdentifier() { return probedFact(&Facts::deviceProbed, probeDeviceType, &Facts::model); }

ProcessorInfo processorInfo() { return probedFact(&Facts::processorProbed, probeProcessorTopology, &Facts::processor); }

std::uint64_t installedMemory() { return probedFact(&Facts::memoryProbed, probeInstalledMemory, &Facts::memory); }

GraphicsAdapterList graphicsAdapters() {
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (!state().facts.adapters.names.empty()) return state().facts.adapters;
  }
  probeGraphicsAdapters();
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().facts.adapters;
}

OpenGlVersion openGlVersion() { return OpenGlVersion{2, 0}; }

const std::string& architectureName(std::int32_t code) {
  static const std::string names[] = {"unknown", "ia32", "x64", "armv7", "armv8"};
  return (code >= 1 && code <= 4) ? names[code] : names[0];
}

const std::string& deviceTypeName(std::int32_t code) {
  static const std::string names[] = {"unknown", "Desktop", "Laptop", "Mobile"};
  return (code >= 1 && code <= 3) ? names[code] : names[0];
}

std::string systemProductName() {
  try {
    WmiClient client("ROOT\\CIMV2");
    const auto products = client.instances("Win32_ComputerSystemProduct");
    if (products.empty()) return "unknown";
    const auto values = client.properties(products.front(), {"Vendor", "Name"});
    return trim(values.at("Vendor") + " " + values.at("Name"));
  } catch (const std::runtime_error&) {
    return "unknown";
  }
}

namespace {

// The file mapped at `address` in this process, from /proc/self/maps (the
// kernel names it by its absolute path whatever path the loader was given);
// empty when no file is mapped there.
fs::path mappedFile(const void* address) {
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // "start-end perms offset dev inode   path"
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode;
    if (!(fields >> range >> perms >> offset >> device >> inode)) continue;
    const std::size_t dash = range.find('-');
    if (dash == std::string::npos) continue;
    const auto low = static_cast<std::uintptr_t>(std::strtoull(range.c_str(), nullptr, 16));
    const auto high = static_cast<std::uintptr_t>(std::strtoull(range.c_str() + dash + 1, nullptr, 16));
    if (where < low || where >= high) continue;
    std::string path;
    std::getline(fields >> std::ws, path);
    if (path.empty() || path[0] != '/') return {};
    return path;
  }
  return {};
}

}  // namespace

fs::path moduleFilePath() {
  const void* self = reinterpret_cast<const void*>(&moduleFilePath);
  Dl_info info{};
  link_map* object = nullptr;
  if (dladdr1(self, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) != 0 && object) {
    // The program itself has an empty name in the loader's list; its
    // dli_fname is only argv[0].
    if (object->l_name && object->l_name[0] != '\0') {
      if (info.dli_fname && info.dli_fname[0] == '/') return info.dli_fname;
      // Loaded by a relative path: the loader's name depends on the folder
      // that was current then, so ask the kernel which file is mapped here.
      // Never the program's path: that is the host, not this module.
      return mappedFile(self);
    }
  }
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  return {};
}

// ---------------------------------------------------------------------------
// WmiClient

WmiClient::WmiClient(const std::string& nameSpace) { connect(nameSpace); }

void WmiClient::connect(const std::string& nameSpace) {
  if (connected_) return;
  if (asciiLowerCase(nameSpace) != "root\\cimv2") {
    throw std::runtime_error("Failed to connect to namespace '" + nameSpace + "'");
  }
  nameSpace_ = nameSpace;
  connected_ = true;
}

void WmiClient::disconnect() {
  connected_ = false;
  nameSpace_.clear();
}

std::vector<WmiClient::Object> WmiClient::instances(const std::string& className) const {
  std::vector<Object> objects;
  if (!connected_) return objects;
  const std::string kind = asciiLowerCase(className);
  if (kind == "win32_computersystemproduct") {
    const fs::path dmi = systemPath("/sys/class/dmi/id");
    Object product;
    product.properties["vendor"] = readTrimmed(dmi / "sys_vendor");
    product.properties["name"] = readTrimmed(dmi / "product_name");
    product.properties["version"] = readTrimmed(dmi / "product_version");
    product.properties["identifyingnumber"] = readTrimmed(dmi / "product_serial");
    product.properties["uuid"] = readTrimmed(dmi / "product_uuid");
    if (!product.properties["vendor"].empty() || !product.properties["name"].empty()) {
      objects.push_back(std::move(product));
    }
  } else if (kind == "win32_diskdrive") {
    std::uint32_t index = 0;
    for (const fs::path& disk : listFolder(systemPath("/sys/block"))) {
      const std::string name = disk.filename().string();
      std::error_code ec;
      if (!isPhysicalDiskName(name) || !fs::exists(disk / "device", ec)) continue;
      Object drive;
      drive.properties["index"] = std::to_string(index++);
      drive.properties["deviceid"] = "/dev/" + name;
      drive.properties["model"] = readTrimmed(disk / "device" / "model");
      std::string serial = readTrimmed(disk / "device" / "serial");
      if (serial.empty()) serial = udevProperty(readTrimmed(disk / "dev"), "ID_SERIAL_SHORT");
      drive.properties["serialnumber"] = serial;
      objects.push_back(std::move(drive));
    }
  }
  return objects;
}

std::map<std::string, std::string> WmiClient::properties(const Object& object,
                                                         const std::vector<std::string>& names) const {
  std::map<std::string, std::string> values;
  for (const std::string& name : names) {
    const auto it = object.properties.find(asciiLowerCase(name));
    values[name] = it == object.properties.end() ? std::string() : it->second;
  }
  return values;
}

}  // namespace VL::GP
