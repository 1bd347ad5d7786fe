// Children declared inside a control and drawn into a static layer of a
// higher item (the panel's cached layer, or another StaticItem), so that
// parts that never change are rendered once. Without a static parent it is
// a plain child at (0, 0) of its object parent.
import QtQuick 2.15

Item {
    id: root

    property Item objectParent: null
    readonly property Item staticItemParent: (objectParent && objectParent.staticItemParent)
                                             ? objectParent.staticItemParent : null
    readonly property bool hasStaticParent: staticItemParent !== null

    parent: hasStaticParent ? staticItemParent : objectParent
    x: hasStaticParent ? objectParent.x : 0
    y: hasStaticParent ? objectParent.y : 0
    width: objectParent ? objectParent.width : 0
    height: objectParent ? objectParent.height : 0
    visible: objectParent ? objectParent.visible : false
}
