#pragma once

// The application module: the one process-wide object through which the
// plug-in shell starts and stops the user-interface application, plus the
// start and stop of the UI layer and a few process-wide utilities (the
// plug-in format, the module's vendor version, URL and path conversions).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QString>
#include <QUrl>

namespace VL::UIA {

class IApplication;

// Base of the program's module class, constructed as a static object when
// the library loads. The first module constructed is the process-wide one.
class AppModule {
 public:
  AppModule();
  // Detaches and deletes an application that is still attached. A module
  // that is the process-wide one stops being it.
  virtual ~AppModule();

  AppModule(const AppModule&) = delete;
  AppModule& operator=(const AppModule&) = delete;

  // The derived module initialises its services, creates its application
  // and attaches it.
  virtual bool createApplication() = 0;
  // The derived module detaches and deletes its application and shuts its
  // services down.
  virtual void destroyApplication() = 0;
  // Whether the stored locale is used; false here.
  virtual bool useStoredLocale();
  // With readStored, the "Locale" value of the program's settings (user,
  // then machine), empty when absent; otherwise empty without reading.
  virtual std::string localeName(bool readStored);

  // The process-wide module, or null.
  static AppModule* instance();

  // Takes ownership of the application: hands it this module and
  // initialises it (a failed initialise is answered by deinitialise at
  // once; the application stays attached). Returns what initialise
  // returned. When an application is already attached, or none is given,
  // the new one is refused (false) and destroyed; nothing else changes.
  bool attachApplication(std::unique_ptr<IApplication> application);
  // Deinitialises, lets go of and deletes the attached application.
  void detachApplication();
  // The attached application, or null. Readable from any thread (the
  // audio background worker asks whether quitting was requested).
  IApplication* application() const { return application_.load(std::memory_order_acquire); }

 private:
  std::atomic<IApplication*> application_{nullptr};
};

// On the process-wide module: chooses the language from its locale name,
// then creates the application. False without a module.
bool startApplication();
// On the process-wide module: destroys the application.
void stopApplication();

// Starts the UI layer: the start mark, then the asynchronous event service,
// which from then on carries the device notifications to the UI thread (their
// listeners are called there, not on the thread that watches the devices).
// A second start while started does nothing and answers true. When a step
// fails, everything is undone and false is returned.
bool startUiFramework();
// Stops the UI layer: the device notifications' delivery, the asynchronous
// event service, then the start mark.
void stopUiFramework();
// True between startUiFramework and stopUiFramework.
bool uiFrameworkStarted();

// The plug-in format the library runs as: 0 until set, 2 for VST.
uint32_t pluginFormat();
void setPluginFormat(uint32_t code);
// 1 "Standalone", 2 "VST", 3 "VST3", 5 "AU", 8 "AAX", others "undefined".
std::string pluginFormatName(uint32_t code);

// The module's version as one number: (a << 16) | ((b & 0xFF) << 8) | (c & 0xFF)
// for version a.b.c; 6.3.0 gives 393984.
int32_t moduleVendorVersion();
int32_t vendorVersionFromParts(uint32_t major, uint32_t minor, uint32_t patch);

// The local file path of a file URL as UTF-16; empty for other URLs.
std::u16string urlLocalPath(const QUrl& url);
// The local paths of the file URLs, in order; other URLs are left out.
std::vector<std::u16string> urlsToLocalPaths(const QList<QUrl>& urls);
// The file URL of each local path, in order.
QList<QUrl> localPathsToUrls(const std::vector<std::u16string>& paths);
// The UTF-16 units of a QString.
std::u16string qStringToWide(const QString& text);

// The idle step of a plug-in without editor: runs the application's pending
// work that is ready (queued functions, due timers) and Qt's pending events
// once, without waiting. Does nothing off the UI thread.
void runApplicationIdle(IApplication* application);

}  // namespace VL::UIA
