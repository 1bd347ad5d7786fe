#pragma once

// The QML module "AudioSettings" 0.1 with the standalone settings' types,
// none of which QML can create. The editor registers it while it sets up
// its QML engine, in the plug-in as well (its pages then find null
// controllers). Repeated calls register once.

namespace VL::AB {

void registerAudioSettingsQmlTypes();

}  // namespace VL::AB
