#pragma once

// The application's QML documents: the resource trees "/Ampora/" and
// "/AmporaColorSchemes/", compiled into the module together with the
// compiled units of their documents (ui/qml/CMakeLists.txt). A static
// library's objects are linked only when code refers to them, so start-up
// and the editor call these initialisers; static initialisers of the same
// file also run both when the module loads, so the registry's hook is in
// place before any QML engine exists.

namespace vl::ampora::qml {

// First makes sure the application's compiled-unit registry exists (built
// and hooked into the QML engine on first use), then registers the tree
// "/Ampora/" with the resource system. Returns 1. Any number of calls leave
// one registry, one hook and one registration.
int initAmporaQmlResources();

// The same for the tree "/AmporaColorSchemes/".
int initAmporaColorSchemesQmlResources();

}  // namespace vl::ampora::qml
