#pragma once

// The lookup of the tagged control under a point of the editor window. The
// QML documents tag a control with two properties: "param" (its parameter
// object) and "automationParameter" (the host-automation index of that
// parameter). A search walks the item tree depth first from the content
// item, the last child (the one drawn on top among its siblings) first; an
// invisible item is passed over with its whole subtree; the first visible
// item whose property holds a value and that contains the point ends the
// search, matching or not.
//
// Each item is touched at most once; the property's index is looked up once
// per item class and kept.
//
// User-interface thread only.

#include <QPointF>
#include <QVariant>

class QQuickItem;

namespace vl::ampora::gui {

// The item that ends the search for `property` at `scenePoint` (scene =
// window coordinates), with the property's value in `value`; null (and
// `value` untouched) when the tree holds none under the point.
QQuickItem* findTaggedItem(QQuickItem* root, QPointF scenePoint, const char* property, QVariant* value = nullptr);

// The value of "automationParameter" under the point as an integer; -1
// when there is none or it does not convert (a text, a fraction, NaN).
int automationParameterIn(QQuickItem* root, QPointF scenePoint);

// The value of "param" under the point as an object; null when there is
// none or it is not an object.
QObject* parameterObjectIn(QQuickItem* root, QPointF scenePoint);

}  // namespace vl::ampora::gui
