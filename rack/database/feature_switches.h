#pragma once

// The product's feature switches: boolean values under the product's
// registry key that switch optional behaviour on per machine. The
// application reads them once per process when it starts; afterwards any
// thread may ask for a switch without a lock.

namespace VL::ORA::DB {

// The registry value name of switch 0 (40 lowercase hexadecimal digits).
constexpr const char* kFeatureSwitch0Name = "5c0f3a9e21d84b67a0e4c1f9b7d25e83a6c04f1d";

// Hands the switch table and the product's key name to the platform's
// reader. Only the first call of the process reads the registry.
void registerFeatureSwitches();

// Switch 0: a macro controller that has just been given a parameter takes
// the parameter's current value at once. False before the switches were
// read and when the value is missing or 0.
bool featureFlag0Set();

}  // namespace VL::ORA::DB
