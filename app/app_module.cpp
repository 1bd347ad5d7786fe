#include "app/app_module.h"

#include <atomic>

#include "app/application.h"
#include "app/event_target.h"
#include "app/input_codes.h"
#include "app/qt_runtime.h"
#include "platform/device_notifications.h"
#include "platform/platform_library.h"
#include "platform/registry.h"

namespace VL::UIA {

namespace {

// Read from worker threads too (runningApplication), written on the UI
// thread when modules come and go.
std::atomic<AppModule*> g_module{nullptr};
std::atomic<uint32_t> g_pluginFormat{0};
bool g_uiFrameworkStarted = false;

// Delivers the device notifications the watching thread queued, on the UI
// thread, where their listeners belong.
constexpr int kEventDeliverDeviceNotifications = 1;

class DeviceNotificationDelivery : public EventTarget {
 public:
  bool handleEvent(int id, void*, int) override {
    if (id != kEventDeliverDeviceNotifications) return false;
    VL::GP::deliverPendingDeviceNotifications();
    return true;
  }
};

DeviceNotificationDelivery g_deviceDelivery;
unsigned g_deviceDeliveryKey = 0;

void startDeviceNotificationDelivery() {
  g_deviceDeliveryKey = registerAsyncEventTarget(&g_deviceDelivery);
  if (g_deviceDeliveryKey == 0) return;
  const unsigned key = g_deviceDeliveryKey;
  // Called on the watching thread: posting never blocks.
  VL::GP::setDeviceNotificationPoster([key] { postAsyncEvent(key, kEventDeliverDeviceNotifications); });
}

void stopDeviceNotificationDelivery() {
  // Removing the poster waits for a post in progress, so the receiver may
  // go right after.
  VL::GP::setDeviceNotificationPoster(nullptr);
  if (g_deviceDeliveryKey != 0) unregisterAsyncEventTarget(g_deviceDeliveryKey);
  g_deviceDeliveryKey = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// AppModule

AppModule::AppModule() {
  AppModule* none = nullptr;
  g_module.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

AppModule::~AppModule() {
  detachApplication();
  // A destroyed module must not stay reachable through instance().
  AppModule* self = this;
  g_module.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool AppModule::useStoredLocale() { return false; }

std::string AppModule::localeName(bool readStored) {
  if (!readStored) return {};
  std::string name;
  if (!VL::GP::registryReadString("Locale", "", name, VL::GP::RegistryView::UserThenMachine)) return {};
  return name;
}

AppModule* AppModule::instance() { return g_module.load(std::memory_order_acquire); }

bool AppModule::attachApplication(std::unique_ptr<IApplication> application) {
  if (application_.load(std::memory_order_relaxed) || !application) return false;
  IApplication* attached = application.release();
  application_.store(attached, std::memory_order_release);
  attached->setHostContext(this);
  const bool initialised = attached->initialise();
  if (!initialised) attached->deinitialise(false);
  return initialised;
}

void AppModule::detachApplication() {
  IApplication* application = application_.load(std::memory_order_relaxed);
  if (!application) return;
  application->deinitialise(true);
  application->setHostContext(nullptr);
  application_.store(nullptr, std::memory_order_release);
  delete application;
}

bool startApplication() {
  AppModule* module = AppModule::instance();
  if (!module) return false;
  const std::string locale = module->localeName(module->useStoredLocale());
  VL::GP::setLanguage(locale.empty() ? nullptr : locale.c_str());
  return module->createApplication();
}

void stopApplication() {
  if (AppModule* module = AppModule::instance()) module->destroyApplication();
}

// ---------------------------------------------------------------------------
// UI layer start and stop

bool startUiFramework() {
  if (g_uiFrameworkStarted) return true;
  g_uiFrameworkStarted = true;
  createStockCursors();
  if (!startAsyncEvents(false)) {
    stopUiFramework();
    return false;
  }
  startDeviceNotificationDelivery();
  return true;
}

void stopUiFramework() {
  stopDeviceNotificationDelivery();
  stopAsyncEvents();
  destroyStockCursors();
  g_uiFrameworkStarted = false;
}

bool uiFrameworkStarted() { return g_uiFrameworkStarted; }

// ---------------------------------------------------------------------------
// Plug-in format and version

uint32_t pluginFormat() { return g_pluginFormat.load(std::memory_order_relaxed); }

void setPluginFormat(uint32_t code) { g_pluginFormat.store(code, std::memory_order_relaxed); }

std::string pluginFormatName(uint32_t code) {
  switch (code) {
    case 1:
      return "Standalone";
    case 2:
      return "VST";
    case 3:
      return "VST3";
    case 5:
      return "AU";
    case 8:
      return "AAX";
    default:
      return "undefined";
  }
}

int32_t vendorVersionFromParts(uint32_t major, uint32_t minor, uint32_t patch) {
  return static_cast<int32_t>((major << 16) | ((minor & 0xFFu) << 8) | (patch & 0xFFu));
}

int32_t moduleVendorVersion() {
#if defined(AMPORA_VERSION_MAJOR) && defined(AMPORA_VERSION_MINOR) && defined(AMPORA_VERSION_PATCH)
  return vendorVersionFromParts(AMPORA_VERSION_MAJOR, AMPORA_VERSION_MINOR, AMPORA_VERSION_PATCH);
#else
  return 0;
#endif
}

// ---------------------------------------------------------------------------
// URLs and paths

std::u16string qStringToWide(const QString& text) { return text.toStdU16String(); }

std::u16string urlLocalPath(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  return qStringToWide(url.toLocalFile());
}

std::vector<std::u16string> urlsToLocalPaths(const QList<QUrl>& urls) {
  std::vector<std::u16string> paths;
  for (const QUrl& url : urls) {
    std::u16string path = urlLocalPath(url);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

QList<QUrl> localPathsToUrls(const std::vector<std::u16string>& paths) {
  QList<QUrl> urls;
  for (const std::u16string& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdU16String(path)));
  return urls;
}

// ---------------------------------------------------------------------------
// Idle

void runApplicationIdle(IApplication*) {
  // The application's pending work (queued functions, one-shot and
  // periodic timers) lives in Qt's queues, so one pump pass runs it.
  QtRuntime::pump();
}

}  // namespace VL::UIA
