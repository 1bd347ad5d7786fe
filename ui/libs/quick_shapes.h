#pragma once

// Registration of the QML shape library's types: the scene-graph shape items
// of the module "VLQuick.Shapes" 0.1 (`Circle`, `FlatMesh`,
// `GradientRectangle`, `SimpleShadow`) and the singleton `MouseCursorHelper`
// of "VLQuick.Support" 0.1. The application registers them at start-up,
// before any QML engine exists; further calls change nothing.

namespace vl::quick {

// Registers the four shape item types once per process.
void registerShapeItemTypes();
// Registers the cursor helper singleton once per process; every QML engine
// gets an instance of its own, owned by the engine.
void registerMouseCursorHelper();

// Number of shape item types registered: 4 once registerShapeItemTypes ran.
int registeredShapeItemTypeCount();
bool shapeItemTypesRegistered();
bool mouseCursorHelperRegistered();

}  // namespace vl::quick
