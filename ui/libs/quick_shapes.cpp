#include "ui/libs/quick_shapes.h"

#include <QQmlEngine>

#include <atomic>
#include <mutex>

#include "ui/libs/qml_registrations.h"
#include "ui/libs/quick/flat_mesh.h"
#include "ui/libs/quick/mouse_cursor_helper.h"
#include "ui/libs/quick/shape_items.h"
#include "ui/libs/quick/simple_shadow.h"

namespace vl::quick {

namespace {

std::once_flag g_shapesOnce;
std::once_flag g_cursorHelperOnce;
std::atomic<int> g_shapeTypeCount{0};
std::atomic<bool> g_cursorHelperRegistered{false};

constexpr const char* kShapesModule = "VLQuick.Shapes";
constexpr const char* kSupportModule = "VLQuick.Support";

QObject* createMouseCursorHelper(QQmlEngine*, QJSEngine*) { return new support::QMouseCursorHelper; }

}  // namespace

void registerShapeItemTypes() {
  std::call_once(g_shapesOnce, [] {
    const int ids[] = {
        qmlRegisterType<QQuickCircleItem>(kShapesModule, 0, 1, "Circle"),
        qmlRegisterType<QQuickFlatMeshItem>(kShapesModule, 0, 1, "FlatMesh"),
        qmlRegisterType<QQuickRectangleItem>(kShapesModule, 0, 1, "GradientRectangle"),
        qmlRegisterType<QSimpleShadow>(kShapesModule, 0, 1, "SimpleShadow"),
    };
    int count = 0;
    for (int id : ids) {
      QmlRegistrations::instance().addType(id);
      count += id >= 0;
    }
    g_shapeTypeCount.store(count, std::memory_order_release);
  });
}

void registerMouseCursorHelper() {
  std::call_once(g_cursorHelperOnce, [] {
    const int id = qmlRegisterSingletonType<support::QMouseCursorHelper>(kSupportModule, 0, 1, "MouseCursorHelper",
                                                                         &createMouseCursorHelper);
    QmlRegistrations::instance().addSingleton(id);
    g_cursorHelperRegistered.store(id >= 0, std::memory_order_release);
  });
}

int registeredShapeItemTypeCount() { return g_shapeTypeCount.load(std::memory_order_acquire); }

bool shapeItemTypesRegistered() { return registeredShapeItemTypeCount() > 0; }

bool mouseCursorHelperRegistered() { return g_cursorHelperRegistered.load(std::memory_order_acquire); }

}  // namespace vl::quick
