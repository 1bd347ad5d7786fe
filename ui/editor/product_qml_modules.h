#pragma once

// The product's QML modules, made importable once per process at the
// application's start-up, before any editor exists: the utilities module
// ("com.velorine.Utilities"), the control library
// ("com.velorine.VelorineControlSuite" with its private module), the design
// system ("com.velorine.Glimmar") and the tag browser module
// ("com.velorine.TrovaBrowser"), each with
// its resource bundle, its compiled-unit registry and its static plug-in.
// The editor core's own types are added here as they are written.

namespace vl::ampora::gui {

// Registers the modules' resource bundles and registries and announces
// their static plug-ins to Qt. Any number of calls leave one registration.
void registerProductQmlModules();

}  // namespace vl::ampora::gui
