#pragma once

// The product's user interface as the module hands it to the plug-in
// shell's application: the editor libraries' start-up registrations, the
// product editor and the effects library's loader.

#include "host/shell/app/product_user_interface.h"

namespace VL::ORA::APP {

ProductUserInterface productUserInterface();

}  // namespace VL::ORA::APP
