import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The drag image of list entries: a card with the label, cut to the
// list's width, and a badge with the number of entries when more than one
// is dragged. The badge hides by opacity: the list captures this item as
// an image, and an item made visible during the capture would be missing.
VCTSListDragDelegate {
    id: root

    property alias text: label.text

    width: Math.min(label.implicitWidth, parent ? parent.width : label.implicitWidth) + badge.width / 2
    height: Glimmar.dimensions.size400 + badge.height / 2

    Rectangle {
        id: card

        y: badge.height / 2
        width: root.width - badge.width / 2
        height: root.height - y
        color: Glimmar.theme.surface03
        radius: Glimmar.dimensions.radius.small
    }

    GlimmarText {
        id: label

        x: card.x
        y: card.y
        width: card.width
        height: card.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        leftPadding: Glimmar.dimensions.padding.large
        rightPadding: Glimmar.dimensions.padding.large
        elide: Text.ElideRight
    }

    GlimmarBadge {
        id: badge

        anchors.right: parent.right
        anchors.top: parent.top
        count: root.count
        opacity: root.count > 1 ? 1 : 0
    }
}
