#include "platform/system_info.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "support/temp_folder.h"

namespace fs = std::filesystem;
using namespace VL::GP;

namespace {

const fs::path kData = fs::path(AMPORA_TEST_DATA_DIR) / "system_info";

class SystemInfoTest : public ::testing::Test {
 protected:
  void TearDown() override { setSystemRootFolder("/"); }
};

// A processor whose brand functions give `brand`; without brand functions
// when `brand` is null.
const char* fakeBrand = nullptr;
void fakeCpuid(std::uint32_t leaf, std::uint32_t regs[4]) {
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
  if (leaf == 0x80000000u) {
    regs[0] = fakeBrand ? 0x80000008u : 0x80000001u;
    return;
  }
  if (fakeBrand && leaf >= 0x80000002u && leaf <= 0x80000004u) {
    char block[16] = {};
    const std::size_t offset = (leaf - 0x80000002u) * 16;
    const std::size_t length = std::strlen(fakeBrand);
    for (std::size_t i = 0; i < 16 && offset + i < length; ++i) block[i] = fakeBrand[offset + i];
    std::memcpy(regs, block, 16);
  }
}

}  // namespace

TEST_F(SystemInfoTest, LaptopFixture) {
  setSystemRootFolder(kData / "laptop");
  surveySystem();
  const OsVersion os = osVersion();
  EXPECT_EQ(os.major, 6u);
  EXPECT_EQ(os.minor, 1u);
  EXPECT_EQ(os.micro, 0u);
  EXPECT_EQ(os.build, 0u);
#if defined(__x86_64__)
  EXPECT_EQ(osArchitecture(), kArchX64);
#endif
  EXPECT_EQ(osName(), "Debian GNU/Linux 12 (bookworm)");

  const ProcessorInfo cpu = processorInfo();
  EXPECT_EQ(cpu.packages, 1u);
  EXPECT_EQ(cpu.physicalCores, 2u);
  EXPECT_EQ(cpu.logicalProcessors, 4u);
  EXPECT_EQ(cpu.speedMHz, 3900u);

  EXPECT_EQ(installedMemory(), 16318412ull * 1024ull);
  EXPECT_EQ(deviceType(), kDeviceLaptop);
  EXPECT_EQ(deviceTypeName(deviceType()), "Laptop");
  EXPECT_EQ(modelIdentifier(), "LENOVO 20XW0055GE");

  const GraphicsAdapterList gpus = graphicsAdapters();
  ASSERT_EQ(gpus.names.size(), 1u);  // the connector entry is not an adapter
  EXPECT_EQ(gpus.names[0], "i915 8086:9a49");
  ASSERT_EQ(gpus.dedicatedVideoMemory.size(), 1u);
  EXPECT_EQ(gpus.dedicatedVideoMemory[0], 0u);
  EXPECT_EQ(openGlVersion().major, 2u);
  EXPECT_EQ(openGlVersion().minor, 0u);
}

TEST_F(SystemInfoTest, DesktopFixture) {
  setSystemRootFolder(kData / "desktop");
  const ProcessorInfo cpu = processorInfo();
  EXPECT_EQ(cpu.packages, 2u);
  EXPECT_EQ(cpu.physicalCores, 4u);
  EXPECT_EQ(cpu.logicalProcessors, 4u);
  EXPECT_EQ(cpu.speedMHz, 0u);  // no cpufreq
  EXPECT_EQ(osVersion().major, 5u);
  EXPECT_EQ(osVersion().minor, 10u);
  EXPECT_EQ(installedMemory(), 65536ull * 1024ull);
  // Only a mouse's battery: a desktop. No product information: "unknown".
  EXPECT_EQ(deviceType(), kDeviceDesktop);
  EXPECT_EQ(deviceTypeName(deviceType()), "Desktop");
  EXPECT_EQ(modelIdentifier(), "unknown");
  EXPECT_EQ(osName(), "");

  const GraphicsAdapterList gpus = graphicsAdapters();
  ASSERT_EQ(gpus.names.size(), 2u);
  EXPECT_EQ(gpus.names[0], "nouveau");
  EXPECT_EQ(gpus.names[1], "amdgpu 1002:73bf");
  EXPECT_EQ(gpus.dedicatedVideoMemory[1], 17163091968ull);
}

TEST_F(SystemInfoTest, MissingFilesGiveUnknownValues) {
  setSystemRootFolder(kData / "no-such-tree");
  surveySystem();
  const OsVersion os = osVersion();
  EXPECT_EQ(os.major + os.minor + os.micro + os.build, 0u);
  const ProcessorInfo cpu = processorInfo();
  EXPECT_EQ(cpu.packages + cpu.physicalCores + cpu.logicalProcessors + cpu.speedMHz, 0u);
  EXPECT_EQ(installedMemory(), 0u);
  EXPECT_EQ(deviceType(), kDeviceUnknown);
  EXPECT_EQ(deviceTypeName(deviceType()), "unknown");
  EXPECT_EQ(modelIdentifier(), "");
  EXPECT_EQ(systemProductName(), "unknown");
  EXPECT_TRUE(graphicsAdapters().names.empty());
  EXPECT_TRUE(graphicsAdapters().dedicatedVideoMemory.empty());
  EXPECT_EQ(osName(), "");

  // An empty adapter list is probed again on the next request.
  setSystemRootFolder(kData / "laptop");
  EXPECT_EQ(graphicsAdapters().names.size(), 1u);
}

TEST_F(SystemInfoTest, FactsAreProbedOnceAndKept) {
  const ampora_test::TempFolder temp("vl-sysinfo");
  const fs::path& root = temp.path();
  fs::create_directories(root / "proc");
  auto writeMemory = [&](const char* text) { std::ofstream(root / "proc" / "meminfo") << text; };
  writeMemory("MemTotal: 1000 kB\n");
  setSystemRootFolder(root);
  EXPECT_EQ(installedMemory(), 1024000u);
  writeMemory("MemTotal: 2000 kB\n");
  EXPECT_EQ(installedMemory(), 1024000u);  // kept for the life of the process
  probeInstalledMemory();                  // an explicit probe reads again
  EXPECT_EQ(installedMemory(), 2048000u);
  writeMemory("MemTotal: lots\n");
  probeInstalledMemory();
  EXPECT_EQ(installedMemory(), 0u);  // does not parse: 0
}

TEST(SystemInfoNames, FixedTexts) {
  const std::vector<std::pair<std::int32_t, std::string>> architectures = {
      {0, "unknown"}, {1, "ia32"}, {2, "x64"}, {3, "armv7"}, {4, "armv8"}, {5, "unknown"}, {-1, "unknown"}};
  for (const auto& [code, name] : architectures) EXPECT_EQ(architectureName(code), name) << code;
  const std::vector<std::pair<std::int32_t, std::string>> devices = {{0, "unknown"}, {1, "Desktop"}, {2, "Laptop"},
                                                                     {3, "Mobile"},  {4, "unknown"}, {-7, "unknown"}};
  for (const auto& [code, name] : devices) EXPECT_EQ(deviceTypeName(code), name) << code;
  EXPECT_EQ(&architectureName(2), &architectureName(2));  // one process-wide text
}

TEST(SystemInfoCpuid, BrandStringIsTrimmedAndNeedsTheBrandFunctions) {
  fakeBrand = "     Intel(R) Core(TM) i7-1185G7 @ 3.00GHz  ";
  EXPECT_EQ(DETAIL::processorBrandString(&fakeCpuid), "Intel(R) Core(TM) i7-1185G7 @ 3.00GHz");
  fakeBrand = "0123456789abcdef0123456789abcdef0123456789abcdef";  // all 48 bytes used
  EXPECT_EQ(DETAIL::processorBrandString(&fakeCpuid), fakeBrand);
  fakeBrand = nullptr;
  EXPECT_EQ(DETAIL::processorBrandString(&fakeCpuid), "");
}

TEST_F(SystemInfoTest, ManagementQueriesReadTheKernelsFiles) {
  setSystemRootFolder(kData / "laptop");
  EXPECT_THROW(WmiClient("ROOT\\OTHER"), std::runtime_error);
  try {
    WmiClient client("ROOT\\OTHER");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Failed to connect to namespace 'ROOT\\OTHER'");
  }

  WmiClient client("root\\cimv2");
  EXPECT_TRUE(client.connected());
  const auto products = client.instances("Win32_ComputerSystemProduct");
  ASSERT_EQ(products.size(), 1u);
  const auto product = client.properties(products[0], {"Vendor", "Name", "UUID", "NoSuchProperty"});
  EXPECT_EQ(product.at("Vendor"), "LENOVO");
  EXPECT_EQ(product.at("Name"), "20XW0055GE");
  EXPECT_EQ(product.at("UUID"), "");
  EXPECT_EQ(product.at("NoSuchProperty"), "");

  const auto disks = client.instances("win32_diskdrive");
  ASSERT_EQ(disks.size(), 2u);  // the loop device is not a disk
  const auto first = client.properties(disks[0], {"Index", "SerialNumber", "DeviceID"});
  EXPECT_EQ(first.at("Index"), "0");
  EXPECT_EQ(first.at("DeviceID"), "/dev/nvme0n1");
  EXPECT_EQ(first.at("SerialNumber"), "S4EWNX0R123456");
  const auto second = client.properties(disks[1], {"index", "serialnumber"});
  EXPECT_EQ(second.at("index"), "1");
  EXPECT_EQ(second.at("serialnumber"), "WL1234");  // from udev's database

  EXPECT_TRUE(client.instances("Win32_Nothing").empty());
  client.disconnect();
  EXPECT_TRUE(client.instances("Win32_DiskDrive").empty());
}

TEST(SystemInfoModule, ModuleFilePathIsThisProgram) {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  ASSERT_GT(n, 0);
  const fs::path self(std::string(buffer, static_cast<std::size_t>(n)));
  EXPECT_EQ(fs::weakly_canonical(moduleFilePath()), fs::weakly_canonical(self));
}

TEST(SystemInfoModule, AModuleLoadedByARelativePathNamesItsOwnFile) {
  // Hosts may load a plug-in by a relative path (from their working folder,
  // or a search path with "." in it); the module must still name its own
  // file, never the host's program.
  const fs::path probe = fs::canonical(AMPORA_MODULE_PROBE);
  const ampora_test::TempFolder temp("module-path");
  const fs::path copy = temp.path() / "probe_x64.so";
  fs::copy_file(probe, copy);
  const fs::path previous = fs::current_path();
  fs::current_path(temp.path());
  void* module = dlopen("./probe_x64.so", RTLD_NOW | RTLD_LOCAL);
  fs::current_path(previous);  // the module must not depend on it later
  ASSERT_NE(module, nullptr) << dlerror();
  using Query = int (*)(char*, int);
  auto query = reinterpret_cast<Query>(dlsym(module, "amporaProbeModuleFilePath"));
  ASSERT_NE(query, nullptr);
  char buffer[4096];
  ASSERT_GT(query(buffer, sizeof buffer), 0);
  EXPECT_EQ(fs::path(buffer), fs::canonical(copy));
  dlclose(module);
}

TEST(SystemInfoLive, ProbingThisMachineNeverThrows) {
  setSystemRootFolder("/");
  EXPECT_NO_THROW({
    surveySystem();
    probeDeviceType();
    probeInstalledMemory();
    probeGraphicsAdapters();
    osName();
  });
  EXPECT_GT(processorInfo().logicalProcessors, 0u);
  EXPECT_GT(installedMemory(), 0u);
}
