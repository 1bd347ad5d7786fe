#include "platform/platform_library.h"

#include <cstdlib>
#include <mutex>

#include "platform/assertions.h"
#include "platform/device_notifications.h"
#include "platform/file_types.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "platform/volumes.h"

namespace VL::GP {

namespace {

struct LibraryState {
  std::mutex mutex;
  bool started = false;
  std::uint32_t code = kUnknownApplicationCode;
  std::string name = kDefaultApplicationName;
  std::string language;
  std::function<void(const char*)> observer;
  DeviceEventSourceFactory deviceSourceFactory;
};

LibraryState& state() {
  static LibraryState s;
  return s;
}

// The first `limit` characters (code points) of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) {
      if (count == limit) return text.substr(0, i);
      ++count;
    }
  }
  return text;
}

void step(const char* name) {
  std::function<void(const char*)> observer;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    observer = state().observer;
  }
  if (observer) observer(name);
}

bool startDeviceNotificationsForPlatform() {
  DeviceEventSourceFactory factory;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    factory = state().deviceSourceFactory;
  }
  if (!factory) return startDeviceNotifications();
  std::unique_ptr<DeviceEventSource> source = factory();
  return source && startDeviceNotifications(std::move(source));
}

}  // namespace

bool initGP(std::uint32_t code, const char* name) {
  if (isGPStarted()) assertionFailed("init_gp", 55, nullptr);
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().code = code;
    if (name) state().name = firstCharacters(name, kMaxApplicationNameLength);
  }
  try {
    step("survey");
    surveySystem();
    step("file-types");
    initFileTypeRegistry();
    step("device-notifications");
    if (!startDeviceNotificationsForPlatform()) {
      deinitGP();
      return false;
    }
    step("volumes");
    initVolumeInfo();
    // OLE and COM have no counterpart here: nothing to initialise.
  } catch (...) {
    deinitGP();
    return false;
  }
  std::lock_guard<std::mutex> lock(state().mutex);
  state().started = true;
  return true;
}

void deinitGP() {
  step("settings-store");
  registryShutdown();
  step("file-types");
  shutdownFileTypeRegistry();
  step("volumes");
  shutdownVolumeInfo();
  step("device-notifications");
  stopDeviceNotifications();
  std::lock_guard<std::mutex> lock(state().mutex);
  state().started = false;
}

void setPlatformDeviceEventSourceFactory(DeviceEventSourceFactory factory) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().deviceSourceFactory = std::move(factory);
}

std::uint32_t applicationCode() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().code;
}

std::string applicationCodeText() {
  const std::uint32_t code = applicationCode();
  std::string text(4, '?');
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(code >> (24 - 8 * i));
    text[static_cast<std::size_t>(i)] = c < 32 ? '?' : static_cast<char>(c);
  }
  return text;
}

std::string applicationName() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().name;
}

std::string languageCodeForLocaleName(const std::string& localeName) {
  const std::string primary = localeName.substr(0, localeName.find_first_of("_.@"));
  if (primary == "de") return "DEU";
  if (primary == "es") return "SPA";
  if (primary == "fr") return "FRA";
  if (primary == "it") return "ITA";
  if (primary == "ja") return "JPN";
  return "ENG";
}

void setLanguage(const char* code) {
  std::string chosen;
  if (code && *code) {
    chosen = code;
  } else {
    // The user's language as POSIX names it: the first of these that is set.
    std::string localeName;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value && *value) {
        localeName = value;
        break;
      }
    }
    chosen = languageCodeForLocaleName(localeName);
  }
  chosen = firstCharacters(chosen, kMaxLanguageCodeLength);
  std::lock_guard<std::mutex> lock(state().mutex);
  state().language = chosen;
}

std::string languageCode() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().language;
}

void setPlatformStepObserver(std::function<void(const char* step)> observer) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().observer = std::move(observer);
}

bool isGPStarted() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().started;
}

}  // namespace VL::GP
