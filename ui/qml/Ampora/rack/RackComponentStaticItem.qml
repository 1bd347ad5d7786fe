import QtQuick 2.15
import "qrc:/AudioComponentsCommon" as ACC

// A row of a panel's controls. While the editor's static layer is on, the
// row's inner StaticItem lives in its parent's static layer (the frame's,
// or an enclosing row's), at the row's own origin, so the unchanging parts
// the row's controls put there are drawn into the frame's one cached
// texture.
Item {
    id: root

    readonly property bool useStaticHierarchy: typeof editor !== "undefined" && !!editor
                                               && editor.staticItemEnabled === true
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem
                                                                                             : null
    readonly property alias staticItem: inner
    property var rightMargin: parent && parent.componentButtonsWidth !== undefined ? parent.componentButtonsWidth : 0
    property var leftMargin: 0
    property var topMargin: 0

    anchors.top: parent ? parent.top : undefined
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.topMargin: topMargin
    anchors.leftMargin: leftMargin
    anchors.rightMargin: rightMargin
    height: 80

    ACC.StaticItem {
        id: inner

        objectParent: root
        // StaticItem places itself at the row's x and y inside the static
        // parent, which fills the frame: that is the row's left and top
        // margins.
    }
}
