#pragma once

// Start and stop of the platform library, and the identity of the running
// application (four-character code and display name) that the library's
// message boxes, crash reports and device notifications show.
//
// initGP records the application, surveys the machine, sets up the file-type
// registry, starts the device notifications and the volume information;
// deinitGP takes everything down again in a fixed order, so that a later
// initGP in the same process starts from scratch.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace VL::GP {

// The application code read before initGP: "????".
constexpr std::uint32_t kUnknownApplicationCode = 0x3F3F3F3Fu;
// The application name read before initGP.
constexpr const char* kDefaultApplicationName = "Velorine";
// Longest application name kept, in characters.
constexpr std::size_t kMaxApplicationNameLength = 255;
// Longest language code kept, in characters.
constexpr std::size_t kMaxLanguageCodeLength = 15;

// The application's four-character code, first character in the most
// significant byte.
std::uint32_t applicationCode();
// The four characters of the application code as text ("Vl$A"); a byte
// below 32 shows as "?".
std::string applicationCodeText();
// The application's display name (UTF-8); caption of the library's messages.
std::string applicationName();

// Starts the platform library. Returns true when it started; false after a
// failure, with everything it had set up taken down again. A second start
// without deinitGP is a failed internal check (ends the process).
bool initGP(std::uint32_t applicationCode, const char* applicationName);
// Stops the platform library; safe after a failed start and when stopped.
void deinitGP();
// True between a successful initGP and deinitGP.
bool isGPStarted();

// Sets the language of the text catalogues. An absent or empty code is chosen
// from the user's language (LC_ALL, LC_MESSAGES, LANG): German "DEU",
// Spanish "SPA", French "FRA", Italian "ITA", Japanese "JPN", otherwise "ENG".
// The code is kept cut to its first 15 characters.
void setLanguage(const char* code);
// The language code of the text catalogues; empty until setLanguage ran.
std::string languageCode();
// The code setLanguage chooses for a POSIX locale name such as "de_DE.UTF-8".
std::string languageCodeForLocaleName(const std::string& localeName);

class DeviceEventSource;

// Makes initGP start the device notifications with sources from `factory`
// instead of the system's (tests use this to run without a device thread or
// to make the start fail). Null restores the system's source.
using DeviceEventSourceFactory = std::function<std::unique_ptr<DeviceEventSource>()>;
void setPlatformDeviceEventSourceFactory(DeviceEventSourceFactory factory);

// Called with the name of each start and stop step as it runs ("survey",
// "file-types", "device-notifications", "volumes"; stop: "settings-store",
// "file-types", "volumes", "device-notifications"),
// so that tests can check the order. Null removes the observer.
void setPlatformStepObserver(std::function<void(const char* step)> observer);

}  // namespace VL::GP
