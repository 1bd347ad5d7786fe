#pragma once

// The component preset load value of the object layer: one type for the
// component panels, the component browser and the browser connectors (the
// browser view models below this layer define it).

#include "ui/browser/component_preset_load_data.h"
