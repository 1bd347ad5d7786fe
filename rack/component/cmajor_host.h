#pragma once

// The host of the effects written as Cmajor patches, as the application's
// start-up sees it: starting the host (the built-in patches' resources), and
// preparing the built-in patch through the Cmajor performer library.

#include <string>

namespace VL::ORA::COMP {

// Starts the host of Cmajor-patch effects (once per process; later calls
// change nothing).
void startCmajorHost();
bool cmajorHostStarted();

// Prepares the built-in Cmajor patch for the product: finds and loads the
// performer library. False when it cannot be prepared; the components that
// need it are then unavailable and everything else runs.
bool prepareBuiltInCmajorPatch(const std::string& productName);

}  // namespace VL::ORA::COMP
