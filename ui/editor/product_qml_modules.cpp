#include "ui/editor/product_qml_modules.h"

#include <mutex>

#include <QtPlugin>

#include "ui/libs/controlsuite/control_suite_qml.h"
#include "ui/libs/designsystem/glimmar_qml.h"
#include "ui/libs/trovabrowser/trova_browser_qml.h"
#include "ui/libs/utilities/utilities_qml.h"

// The static plug-ins' entry pairs (instance and metadata with the module
// URI list), defined by their meta-object code. A static library's objects
// are linked only when referenced, so naming them here is what brings the
// plug-ins, their bundles and registries into the module.
extern const QStaticPlugin qt_static_plugin_UtilitiesPlugin();
extern const QStaticPlugin qt_static_plugin_VelorineControlSuitePlugin();
extern const QStaticPlugin qt_static_plugin_GlimmarPlugin();
extern const QStaticPlugin qt_static_plugin_TrovaBrowserPlugin();

namespace vl::ampora::gui {

void registerProductQmlModules() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Bundles first: an engine importing a module reads its "qmldir" from
    // them before it asks for the plug-in.
    utilities::initUtilitiesQmlResources();
    velorine_control_suite::initVelorineControlSuiteQmlResources();
    glimmar::initGlimmarQmlResources();
    trovabrowser::initTrovaBrowserQmlResources();
    // Qt reads its table of static plug-ins once, at the first import that
    // needs one; start-up runs this before any engine exists.
    qRegisterStaticPluginFunction(qt_static_plugin_UtilitiesPlugin());
    qRegisterStaticPluginFunction(qt_static_plugin_VelorineControlSuitePlugin());
    qRegisterStaticPluginFunction(qt_static_plugin_GlimmarPlugin());
    qRegisterStaticPluginFunction(qt_static_plugin_TrovaBrowserPlugin());
  });
}

}  // namespace vl::ampora::gui
