#include "host/shell/app/ampora_app_module.h"

#include <exception>
#include <string>
#include <utility>

#include "app/application.h"
#include "host/shell/app/ampora_app.h"
#include "host/shell/app/product_file_types.h"
#include "host/shell/app/product_identity.h"
#include "media/audio_format_registry.h"
#include "platform/crash_report.h"
#include "platform/debug_log.h"
#include "platform/platform_library.h"
#include "platform/registry.h"
#include "platform/xml.h"
#include "presets/container/sound_library.h"
#include "rack/database/temp_folder.h"

namespace VL::ORA::APP {

namespace {

constexpr const char* kLogChannel = "+ORA.App";

}  // namespace

AmporaAppModule::AmporaAppModule(ProductUserInterface userInterface) : userInterface_(std::move(userInterface)) {}

AmporaAppModule::~AmporaAppModule() = default;

bool AmporaAppModule::createApplication() {
  initialise(false);
  prepareTempFolder();
  attachApplication(makeApplication());
  return true;
}

void AmporaAppModule::destroyApplication() {
  detachApplication();
  try {
    releaseTempFolder();
  } catch (...) {
    // What is left in the temporary folder stays there.
  }
  shutdown();
}

std::unique_ptr<VL::UIA::IApplication> AmporaAppModule::makeApplication() {
  return std::make_unique<AmporaApp>(userInterface_);
}

bool AmporaAppModule::initialise(bool resetLocale) {
  if (initialised_) return false;
  if (resetLocale) VL::GP::setLanguage(nullptr);

  const bool platform = registerPlatformAndFileTypes();
  const bool ui = initUserInterfaceLayer();
  const bool xml = VL::GP::initXml();
  const bool hook = initialiseHook();
  const bool codecs = registerMediaCodecs();

  VL::SOUND::SoundLibraryIdentity identity;
  identity.applicationCode = VL::SOUND::kProductApplicationCode;
  identity.version = {kProductVersionMajor, kProductVersionMinor, kProductVersionPatch, 0};
  identity.versionFlag = 1;
  const bool sound = VL::SOUND::startSoundContainerLibrary(*VL::SOUND::soundItemFactory(), identity);

  // A crash-log folder that cannot be made leaves the product without
  // crash reports; it never stops the plug-in from starting.
  try {
    VL::GP::installCrashReport(kProductName, VL::GP::kCrashDumpMini);
  } catch (const std::exception& error) {
    VL::GP::debugLog(kLogChannel, std::string("Crash reports are not available: ") + error.what());
  }

  initialised_ = true;
  return platform && ui && xml && hook && codecs && sound;
}

void AmporaAppModule::shutdown() {
  if (!initialised_) return;
  VL::GP::uninstallCrashReport();
  VL::SOUND::stopSoundContainerLibrary();
  shutdownHook();
  VL::GP::deinitXml();
  shutdownUserInterfaceLayer();
  unregisterPlatformAndFileTypes();
  initialised_ = false;
}

bool AmporaAppModule::initUserInterfaceLayer() { return VL::UIA::startUiFramework(); }

void AmporaAppModule::shutdownUserInterfaceLayer() { VL::UIA::stopUiFramework(); }

bool AmporaAppModule::registerPlatformAndFileTypes() {
  const bool platform = VL::GP::initGP(productCreatorCode(), kProductName);
  const bool registry = VL::GP::registryInit(kProductName);
  fileTypeSnapshot_ = VL::GP::snapshotFileTypeRegistry();
  registerProductFileTypes();
  VL::GP::releaseFileTypeSnapshot(fileTypeSnapshot_);
  return platform && registry;
}

void AmporaAppModule::unregisterPlatformAndFileTypes() {
  forgetProductFileTypes();
  VL::GP::unregisterFileTypesSinceSnapshot(fileTypeSnapshot_);
  VL::GP::registryShutdown();
  VL::GP::deinitGP();
}

bool AmporaAppModule::initialiseHook() { return true; }

void AmporaAppModule::shutdownHook() {}

bool AmporaAppModule::registerMediaCodecs() {
  try {
    VL::MEDIA::registerWavDecoder();
    VL::MEDIA::registerMp3Decoder();
    VL::MEDIA::registerOggVorbisDecoder();
    VL::MEDIA::registerWavEncoder();
    VL::MEDIA::registerAiffDecoder();
    // An ".aqir" file holds a WAV image: the WAV writer and reader also
    // serve the product's impulse-response type.
    VL::MEDIA::registerImpulseResponseCodecs();
  } catch (...) {
    // A codec that cannot be registered is not offered; start-up goes on.
  }
  return true;
}

bool AmporaAppModule::prepareTempFolder() { return VL::ORA::DB::initTempFolder(); }

void AmporaAppModule::releaseTempFolder() { VL::ORA::DB::deleteLoggedTempFiles(); }

}  // namespace VL::ORA::APP
