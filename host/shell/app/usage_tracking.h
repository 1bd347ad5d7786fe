#pragma once

// The application's side of usage tracking: starting the tracking client
// with the product's identity and its user data file, and stopping it. The
// providers of event properties are in usage_providers.h, the product's
// events in usage_events.h. Whether anything leaves the machine is the
// client's decision and the user's preference.

#include <filesystem>

namespace VL::UIA {
class Application;
}

namespace VL::ORA::APP {

// The user data file: the maker's local application-data folder, then
// "Ampora 6", then "UserData.json".
std::filesystem::path userDataFilePath();

// Once while started (a second call does nothing): creates the user data
// file when it is missing (a failure is ignored), hands its path to the
// client, gives the client the application's display summary as fixed
// properties, registers the providers, clears the client's two optional
// switches and starts the client for "Ampora 6" 6.3.0.
void startUsageTracking(VL::UIA::Application& application);
// Stops the client when started.
void stopUsageTracking();
bool usageTrackingStarted();

// The user's consent to usage statistics (the preferences' switch): a
// stored choice ("vadi-allow-transfer" of the product's key) of 1 means yes
// and any other stored value no; without a stored choice it is yes, unless
// the client was started in mode 2.
constexpr const char* kUsageConsentValue = "vadi-allow-transfer";
bool usageStatisticsConsent();
// Stores the choice and hands it to the client (switching off drops what
// it has queued). False when the settings could not be written: a refusal
// then still reaches the client, a consent does not.
bool setUsageStatisticsConsent(bool on);

}  // namespace VL::ORA::APP
