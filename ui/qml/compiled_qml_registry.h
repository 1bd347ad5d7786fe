#pragma once

// The registry of the QML documents compiled ahead of time: it answers the
// QML engine's unit-cache lookups, so that the engine loads the compiled unit
// of a document from the module's resources instead of compiling its text.
//
// The application's start-up registers it once per process before any QML
// engine exists. Until the compiled documents are built into the module the
// registry is not installed, and the engine compiles every document from its
// text as usual.

namespace vl::ampora::qml {

// Registers the compiled QML documents with the engine's unit cache. Any
// number of calls leave one registration.
void registerCompiledQmlDocuments();

}  // namespace vl::ampora::qml
