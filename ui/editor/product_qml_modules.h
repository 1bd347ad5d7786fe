#pragma once

// The product's QML modules and types, registered once per process at the
// application's start-up, before any editor exists. The editor core adds its
// types here as they are written.

namespace vl::ampora::gui {

// Registers the product's QML modules and types. Any number of calls leave
// one registration.
void registerProductQmlModules();

// True once registerProductQmlModules has run in this process.
bool productQmlModulesRegistered();

}  // namespace vl::ampora::gui
