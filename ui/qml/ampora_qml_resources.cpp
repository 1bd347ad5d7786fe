#include "ui/qml/ampora_qml_resources.h"

#include <mutex>

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace (its declaration of
// the resource's init function names a function of the global namespace).
static void registerAmporaQmlResources() { Q_INIT_RESOURCE(ampora_qml); }

namespace vl::ampora::qml {

void initEditorQmlResources() {
  static std::once_flag once;
  std::call_once(once, registerAmporaQmlResources);
}

}  // namespace vl::ampora::qml
