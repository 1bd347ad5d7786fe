#include "ui/objects/shell/shell_settings.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "app/app_module.h"
#include "host/shell/app/maker_settings.h"
#include "host/shell/app/product_identity.h"
#include "platform/registry.h"
#include "platform/registry_key.h"

namespace vl::ampora::qt {

namespace {

constexpr const char* kNameSeparator = ", ";
// The plug-in format code of the standalone application.
constexpr uint32_t kStandaloneFormat = 1;

}  // namespace

bool isStandaloneApplication() { return VL::UIA::pluginFormat() == kStandaloneFormat; }

std::vector<int32_t> viewSizes(bool standalone) {
  if (standalone) return {kStandaloneViewSizes.begin(), kStandaloneViewSizes.end()};
  return {kPluginViewSizes.begin(), kPluginViewSizes.end()};
}

int32_t startupViewSize(int32_t savedViewSize) {
  if (savedViewSize != 0) return savedViewSize;
  uint32_t stored = kFallbackViewSize;
  VL::GP::RegistryKey key;
  // An absent value leaves the fallback in place.
  if (VL::ORA::APP::openMakerRegistryKey(key, VL::ORA::APP::kProductName,
                                         VL::GP::RegistryKey::Read | VL::GP::RegistryKey::User))
    key.readUInt(kDefaultViewSizeValue, stored);
  // A value no int holds is no size.
  return stored > uint32_t(INT32_MAX) ? kFallbackViewSize : static_cast<int32_t>(stored);
}

bool saveDefaultViewSize(int32_t viewSize) {
  VL::GP::RegistryKey key;
  if (!VL::ORA::APP::openMakerRegistryKey(key, VL::ORA::APP::kProductName,
                                          VL::GP::RegistryKey::Read | VL::GP::RegistryKey::Write |
                                              VL::GP::RegistryKey::Create | VL::GP::RegistryKey::User))
    return false;
  return key.writeUInt(kDefaultViewSizeValue, static_cast<uint32_t>(viewSize));
}

QStringList viewSizeMenuTexts(bool standalone) {
  QStringList texts;
  for (int32_t size : viewSizes(standalone)) texts.append(QString::number(size) + QLatin1Char('%'));
  return texts;
}

bool requestLibraryReset() {
  const bool stored = VL::GP::registryWriteBool(kResetDatabaseSetting, true);
  VL::GP::registryFlush();
  return stored;
}

QString userImpulseResponseFolder() {
  std::string folder;
  VL::GP::registryReadString(kUserContentSetting, "", folder);
  return QString::fromUtf8(folder.c_str());
}

bool setUserImpulseResponseFolder(const QString& folder) {
  return VL::GP::registryWriteString(kUserContentSetting, folder.toUtf8().toStdString());
}

const CreditsGroups& creditsGroups() {
  // This project's own maintainers and contributors and the projects whose
  // libraries and tools it is built with; one group per team. The earlier
  // version's groups stay empty: there is no earlier version of this
  // project to credit.
  static const CreditsGroups groups = {
      {"Ampora 6 maintainers", "Ampora 6 contributors"},
      {"Qt 5", "Qt Quick", "Qt Quick Controls 2", "Qt SVG"},
      {"Boost", "zlib", "OpenSSL", "libpng", "libudev", "XCB", "Xlib"},
      {"Xerces-C++", "pugixml", "SQLite", "fmt"},
      {"FFTW", "JACK", "ALSA"},
      {"GoogleTest", "Google Benchmark", "Valgrind", "Xvfb"},
      {"GCC", "CMake", "Ninja", "ccache", "Debian"},
      {"\n\nSound Design:\n\n"},
      {"Ampora 6 maintainers", "Ampora 6 stage-curve generator"},
      {"\n\nAmpora 5:\n\n"},
      {},
      {"\n\nAmpora 5 Sound Design:\n\n"},
      {},
      {""},
  };
  return groups;
}

std::string buildCreditsText(const CreditsGroups& groups, const std::function<uint32_t()>& drawSeed) {
  const std::string separator = kNameSeparator;
  std::string text;
  for (std::vector<std::string> group : groups) {
    if (group.size() < 2) {
      // Only a separator is taken away: a heading after a heading (or at
      // the start) keeps the text before it whole.
      if (text.size() >= separator.size() &&
          text.compare(text.size() - separator.size(), separator.size(), separator) == 0)
        text.resize(text.size() - separator.size());
      for (const std::string& entry : group) text += entry;
      continue;
    }
    std::mt19937 generator(drawSeed());
    std::shuffle(group.begin(), group.end(), generator);
    for (const std::string& name : group) text += name + separator;
  }
  return text;
}

QString creditsText() {
  std::function<uint32_t()> drawSeed;
  std::unique_ptr<std::random_device> device;
  try {
    device = std::make_unique<std::random_device>();
    drawSeed = [&device] { return (*device)(); };
  } catch (...) {
    // Without a random device the clock still gives every text its own
    // order.
    drawSeed = [] { return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()); };
  }
  return QString::fromUtf8(buildCreditsText(creditsGroups(), drawSeed).c_str());
}

QString aboutVersionText() {
  return QString::fromUtf8(VL::ORA::APP::kProductVersionText) + QLatin1Char(' ') +
         QString::fromStdString(VL::UIA::pluginFormatName(VL::UIA::pluginFormat()));
}

}  // namespace vl::ampora::qt
