#pragma once

// The product's QML modules and types, registered once per process at the
// application's start-up, before any editor exists. The editor core adds its
// types here as they are written; until then the step registers nothing.

namespace vl::ampora::gui {

// Registers the product's QML modules and types. Any number of calls leave
// one registration.
void registerProductQmlModules();

}  // namespace vl::ampora::gui
