#pragma once

// Registration of the QML support library's types: the scene-graph shape
// items of the module "VLQuick.Shapes" and the mouse-cursor helper. The
// application registers them once per process at start-up, before any QML
// engine exists.

namespace vl::quick {

// Registers the shape item types of the QML shape library. Any number of
// calls leave one registration.
void registerShapeItemTypes();
// Registers the library's mouse-cursor type.
void registerMouseCursorHelper();

// Number of shape item types registered so far (the library's items are
// added here as they are written).
int registeredShapeItemTypeCount();
bool shapeItemTypesRegistered();
bool mouseCursorHelperRegistered();

}  // namespace vl::quick
