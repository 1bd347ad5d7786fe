#include "ui/libs/trovabrowser/trova_browser_qml.h"

#include <QtGlobal>

// Outside any namespace: Q_INIT_RESOURCE declares a global function.
static void registerTrovaBrowserBundle() { Q_INIT_RESOURCE(trova_browser_qml); }

namespace trovabrowser {

int initTrovaBrowserQmlResources() {
  compiledQmlRegistry();
  registerTrovaBrowserBundle();
  return 1;
}

namespace {

[[maybe_unused]] const int kBundleAtLoad = initTrovaBrowserQmlResources();

}  // namespace

}  // namespace trovabrowser
