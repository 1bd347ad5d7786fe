#include "ui/editor/product_qml_modules.h"

namespace vl::ampora::gui {

void registerProductQmlModules() {
  // The product's QML types are registered here, once, as the editor's
  // classes are written. None exists yet.
}

}  // namespace vl::ampora::gui
