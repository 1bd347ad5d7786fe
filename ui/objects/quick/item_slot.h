#pragma once

// `AQItemSlot` of "com.velorine.ampora.Types" 1.0 is the control library's
// item slot (`VCTSItemSlot`) registered under the product's name: one
// implementation, one swap rule (see ui/libs/controlsuite/item_slot.h).

#include "ui/libs/controlsuite/item_slot.h"

namespace vl::ampora::qt {

using ItemSlot = velorine_control_suite::ItemSlot;

}  // namespace vl::ampora::qt
