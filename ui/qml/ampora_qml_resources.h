#pragma once

// The editor's QML documents are Qt resources compiled into the module
// (ampora_qml.qrc). A static library's resources are linked only when code
// refers to them, so the editor registers them before it loads its main
// document.

namespace vl::ampora::qml {

// Registers the editor's QML resources (":/Ampora/..."); any number of calls
// leave one registration.
void initEditorQmlResources();

}  // namespace vl::ampora::qml
