#pragma once

// The product's application module: a static object of the plug-in module
// that brings the process-wide services up and down (platform library,
// settings store, file types, user-interface layer, XML library, media
// codecs, sound-container library, crash reports, temporary folder) and
// creates and destroys the product's application. The plug-in shell calls
// it through startApplication and stopApplication on the first and after the
// last plug-in instance; both can repeat in one process.

#include <memory>

#include "app/app_module.h"
#include "host/shell/app/product_user_interface.h"
#include "platform/file_types.h"

namespace VL::UIA {
class IApplication;
}

namespace VL::ORA::APP {

class AmporaAppModule : public VL::UIA::AppModule {
 public:
  // The application it makes is given the user interface.
  explicit AmporaAppModule(ProductUserInterface userInterface = {});
  ~AmporaAppModule() override;

  // initialise (its answer is not looked at), the temporary folder (its
  // answer neither), then the application is made and attached; true,
  // whatever the attachment gave.
  bool createApplication() override;
  // Detaches and deletes the application (which de-initialises it), then
  // releases the temporary folder and shuts the services down.
  void destroyApplication() override;

  // The services' start-up in its fixed order; false when it already ran
  // (nothing changes then) or when any step failed (the steps after it
  // still ran).
  virtual bool initialise(bool resetLocale);
  // The services' shut-down in its fixed order; only when initialised.
  virtual void shutdown();
  virtual bool initUserInterfaceLayer();
  virtual void shutdownUserInterfaceLayer();
  virtual bool registerPlatformAndFileTypes();
  virtual void unregisterPlatformAndFileTypes();
  virtual bool initialiseHook();
  virtual void shutdownHook();
  virtual bool registerMediaCodecs();
  virtual bool prepareTempFolder();
  virtual void releaseTempFolder();

  bool isInitialised() const { return initialised_; }

 protected:
  // The application the module attaches (the product's).
  virtual std::unique_ptr<VL::UIA::IApplication> makeApplication();

 private:
  ProductUserInterface userInterface_;
  bool initialised_ = false;
  VL::GP::FileTypeSnapshot fileTypeSnapshot_;
};

}  // namespace VL::ORA::APP
