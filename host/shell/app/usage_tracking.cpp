#include "host/shell/app/usage_tracking.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <fstream>
#include <system_error>

#include "app/application.h"
#include "app/window.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/app/usage_providers.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "tracking/vadi.h"

namespace VL::ORA::APP {

namespace fs = std::filesystem;

namespace {

bool g_started = false;

// The client's file mode for the user data file.
constexpr int kUserDataFileMode = 2;
// The client's start arguments: the version's flag, the mode and the final
// argument.
constexpr uint32_t kVersionFlag = 0;
constexpr int kStartMode = 0;
constexpr int kStartFinalArgument = 1;

// A display-summary value as a property value: counts and pixel sizes are
// unsigned, lists keep their order; other kinds of value become text.
vl::vadi::PropertyValue propertyValueOf(const QVariant& value) {
  switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
      const qlonglong number = value.toLongLong();
      return number >= 0 ? vl::vadi::PropertyValue::fromUInt(uint64_t(number))
                         : vl::vadi::PropertyValue::fromInt(int64_t(number));
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return vl::vadi::PropertyValue::fromUInt(uint64_t(value.toULongLong()));
    case QMetaType::Bool:
      return vl::vadi::PropertyValue::fromUInt(value.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
      return vl::vadi::PropertyValue::fromReal(value.toDouble());
    case QMetaType::QVariantList: {
      vl::vadi::PropertyValue::List list;
      for (const QVariant& item : value.toList()) list.push_back(propertyValueOf(item));
      return vl::vadi::PropertyValue::fromList(std::move(list));
    }
    default:
      return vl::vadi::PropertyValue::fromText(value.toString().toStdString());
  }
}

}  // namespace

fs::path userDataFilePath() { return VL::GP::getLocalAppDataMakerFolder() / kProductName / "UserData.json"; }

void startUsageTracking(VL::UIA::Application& application) {
  if (g_started) return;
  fs::path path;
  try {
    path = userDataFilePath();
    std::error_code ec;
    if (!fs::exists(path, ec)) {
      fs::create_directories(path.parent_path(), ec);
      std::ofstream create(path, std::ios::binary | std::ios::app);
    }
  } catch (const std::exception&) {
    // Without a home folder there is no user data file; the client runs
    // without one.
  }
  vl::vadi::setUserDataFile(path, kUserDataFileMode);

  // The display summary of this application is the same for every event.
  const QVariantMap display = VL::UIA::displayStatistics(&application);
  for (auto it = display.cbegin(); it != display.cend(); ++it)
    vl::vadi::setProperty(it.key().toStdString(), propertyValueOf(it.value()));

  registerUsageProviders();
  vl::vadi::setSwitches(false, false);
  vl::vadi::Version version;
  version.major = kProductVersionMajor;
  version.minor = kProductVersionMinor;
  version.patch = kProductVersionPatch;
  version.flag = kVersionFlag;
  vl::vadi::start(kProductName, version, kStartMode, kStartFinalArgument);
  g_started = true;
}

void stopUsageTracking() {
  if (!g_started) return;
  vl::vadi::stop();
  g_started = false;
}

bool usageTrackingStarted() { return g_started; }

bool usageStatisticsConsent() {
  int32_t stored = 0;
  if (VL::GP::registryReadInt(kUsageConsentValue, 0, stored)) return stored == 1;
  // The client's mode 2 starts without consent.
  return vl::vadi::startMode() != 2;
}

bool setUsageStatisticsConsent(bool on) {
  const bool stored = VL::GP::registryWriteBool(kUsageConsentValue, on);
  // A refusal always holds; a consent only once it is stored.
  if (stored || !on) vl::vadi::setTransferAllowed(on);
  return stored;
}

}  // namespace VL::ORA::APP
