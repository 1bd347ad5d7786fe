#pragma once

// The application's side of usage tracking: starting the tracking client
// with the product's identity and its user data file, and stopping it.
// The providers of event properties are registered by registerUsageProviders
// as they are written.

#include <filesystem>

namespace VL::UIA {
class Application;
}

namespace VL::ORA::APP {

// The user data file: the maker's local application-data folder, then
// "Ampora 6", then "UserData.json".
std::filesystem::path userDataFilePath();

// Once per process while started (a second call does nothing): creates the
// user data file when it is missing (a failure is ignored), hands its path
// to the client, registers the providers, clears the client's two optional
// switches and starts the client for "Ampora 6" 6.3.0.
void startUsageTracking(VL::UIA::Application& application);
// Stops the client when started.
void stopUsageTracking();
bool usageTrackingStarted();

// Registers the providers of event properties with the client.
void registerUsageProviders();

}  // namespace VL::ORA::APP
