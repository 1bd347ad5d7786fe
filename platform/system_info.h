#pragma once

// Facts about the machine, for the usage-tracking client: operating-system
// version and architecture, device type and model, processor name, speed and
// topology, memory size and graphics adapters.
//
// Each fact is probed the first time it is asked for and kept for the life
// of the process (graphics adapters are probed again while none was found).
// The probes read the kernel's files: /proc/sys/kernel/osrelease,
// /proc/cpuinfo, /proc/meminfo, /sys/class/power_supply, /proc/acpi/button/lid,
// /sys/class/dmi/id, /sys/class/drm, /sys/devices/system/cpu, /sys/block,
// /etc/os-release, and the processor's CPUID. Every path is read below the
// system root folder ("/" unless a test points it at a fixture tree). A file
// that is missing or does not parse leaves its fact at 0, empty or
// "unknown"; no probe raises an error.
//
// Probes and accessors may be called from any thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace VL::GP {

struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t micro = 0;
  std::uint32_t build = 0;
  std::uint32_t spare = 0;
};

// Operating-system architecture codes.
enum OsArchitecture : std::int32_t { kArchUnknown = 0, kArchIa32 = 1, kArchX64 = 2, kArchArmv7 = 3, kArchArmv8 = 4 };
// Device type codes.
enum DeviceType : std::int32_t { kDeviceUnknown = 0, kDeviceDesktop = 1, kDeviceLaptop = 2, kDeviceMobile = 3 };

struct ProcessorInfo {
  std::string name;
  std::uint32_t speedMHz = 0;  // the first processor's maximum clock
  std::uint32_t packages = 0;
  std::uint32_t physicalCores = 0;
  std::uint32_t logicalProcessors = 0;
};

// Two parallel lists in enumeration order.
struct GraphicsAdapterList {
  std::vector<std::string> names;
  std::vector<std::uint64_t> dedicatedVideoMemory;  // bytes
};

struct OpenGlVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
};

// The folder below which the probes read ("/" by default). Setting it
// forgets every fact probed so far.
void setSystemRootFolder(const std::filesystem::path& root);
std::filesystem::path systemRootFolder();
// `path` (absolute, as on a running system) below the system root folder.
std::filesystem::path systemPath(const std::string& path);

// Runs the operating-system version and processor topology probes when they
// have not run yet (the platform start does this).
void surveySystem();

// The probes; each fills its facts (and runs again when called again).
// Operating-system version: the kernel release "major.minor.micro..."
// (build 0); architecture from the machine's hardware name.
void probeOsVersion();
// Laptop when a system battery or a lid is present, desktop otherwise;
// unknown (and an empty model) when the power-supply information cannot be
// read. The model is systemProductName().
void probeDeviceType();
// Packages, cores and logical processors from /proc/cpuinfo; name from the
// CPUID brand string (trimmed; empty without the brand functions); speed
// from cpufreq's maximum of processor 0 in MHz (0 when absent).
void probeProcessorTopology();
// MemTotal of /proc/meminfo, in bytes.
void probeInstalledMemory();
// Appends the DRM cards (name "<driver> <vendor>:<device>", dedicated video
// memory where the driver reports it, else 0).
void probeGraphicsAdapters();

// The facts, probing on first use.
OsVersion osVersion();
std::int32_t osArchitecture();
// PRETTY_NAME of /etc/os-release ("" when absent).
std::string osName();
std::int32_t deviceType();
std::string modelIdentifier();
ProcessorInfo processorInfo();
std::uint64_t installedMemory();
GraphicsAdapterList graphicsAdapters();
// Major 2, minor 0; nothing is queried.
OpenGlVersion openGlVersion();

// "ia32", "x64", "armv7", "armv8" for codes 1 to 4, "unknown" otherwise.
const std::string& architectureName(std::int32_t code);
// "Desktop", "Laptop", "Mobile" for codes 1 to 3, "unknown" otherwise.
const std::string& deviceTypeName(std::int32_t code);

// The computer's vendor and product name ("<vendor> <name>"), or "unknown".
std::string systemProductName();

// The full path of the module file that holds this code: the plug-in's
// shared object when a host loaded it (whatever path the host loaded it by),
// the program only when this code is part of the program itself; empty when
// it cannot be found.
std::filesystem::path moduleFilePath();

// The machine-management queries the system makes, answered from the
// kernel's files. Namespace "ROOT\CIMV2" with the classes
// "Win32_ComputerSystemProduct" (Vendor, Name, Version, IdentifyingNumber,
// UUID) and "Win32_DiskDrive" (Index, DeviceID, Model, SerialNumber; one
// instance per physical disk). Class and property names ignore ASCII case.
class WmiClient {
 public:
  struct Object {
    std::map<std::string, std::string> properties;  // property names lower-cased
  };

  WmiClient() = default;
  // Connects; raises the errors of connect.
  explicit WmiClient(const std::string& nameSpace);

  // Connects once; raises std::runtime_error
  // "Failed to connect to namespace '<namespace>'" for an unknown namespace.
  void connect(const std::string& nameSpace);
  void disconnect();
  bool connected() const { return connected_; }
  const std::string& nameSpace() const { return nameSpace_; }

  // The instances of a class; empty when the class is unknown or not
  // connected.
  std::vector<Object> instances(const std::string& className) const;
  // Each name mapped to its value as UTF-8 text (empty when absent).
  std::map<std::string, std::string> properties(const Object& object, const std::vector<std::string>& names) const;

 private:
  bool connected_ = false;
  std::string nameSpace_;
};

namespace DETAIL {
// Forgets every probed fact (tests).
void resetSystemInfo();
// The brand string from CPUID functions 0x80000002..4 through `cpuid`
// (leaf -> eax, ebx, ecx, edx), trimmed; empty when the highest extended
// function is not above 0x80000003.
using CpuidFunction = void (*)(std::uint32_t leaf, std::uint32_t regs[4]);
std::string processorBrandString(CpuidFunction cpuid);
// The machine's CPUID (all zero where the processor has none).
void hostCpuid(std::uint32_t leaf, std::uint32_t regs[4]);
}  // namespace DETAIL

}  // namespace VL::GP
