// The two functions the plug-in module exports, and the module's static
// application module object. A host that ends with instances still open gets
// the Qt runtime and the application taken down by the exit rule of the
// plug-in entry (shutdownPluginRuntimeAtExit).

#include "host/module/product_user_interface.h"
#include "host/shell/app/ampora_app_module.h"
#include "host/shell/app/plugin_entry.h"
#include "host/shell/app/product_identity.h"
#include "host/shell/vst/vst2_abi.h"

namespace {

// The product's application module: constructed when the library is loaded,
// it is the process-wide module of this library, and its application gets
// the product's user interface.
VL::ORA::APP::AmporaAppModule g_applicationModule{VL::ORA::APP::productUserInterface()};

}  // namespace

extern "C" {

// The second entry point: the unique id and the channel counts are its
// arguments.
__attribute__((visibility("default"))) VL::VST2::AEffect* VLCreatePlugInInstance(VL::VST2::HostCallback host,
                                                                                 int32_t uniqueId, int32_t inputCount,
                                                                                 int32_t outputCount) {
  return VL::ORA::APP::createPlugInInstance(host, uniqueId, inputCount, outputCount);
}

// The VST 2.4 entry point: 'Vl$A', four inputs (stereo main and stereo
// side-chain) and two outputs.
__attribute__((visibility("default"))) VL::VST2::AEffect* VSTPluginMain(VL::VST2::HostCallback host) {
  return VLCreatePlugInInstance(host, VL::ORA::APP::kProductUniqueId, VL::ORA::APP::kInputCount,
                                VL::ORA::APP::kOutputCount);
}

}  // extern "C"
