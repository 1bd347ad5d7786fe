#pragma once

// The QML module "AudioSettings" 0.1 with the standalone settings' types,
// none of which QML can create. The editor registers it while it sets up
// its QML engine, in the plug-in as well (its pages then find null
// controllers). Repeated calls register once; the registrations are taken
// back when the module's code goes (the library registration record).

namespace vl::ampora::qt {

void registerAudioSettingsQmlTypes();

}  // namespace vl::ampora::qt
