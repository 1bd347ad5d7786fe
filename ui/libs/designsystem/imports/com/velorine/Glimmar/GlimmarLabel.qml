import QtQuick 2.12
import com.velorine.Glimmar 1.0

// One line of design-system text filling the item.
Item {
    id: root

    property alias text: label.text
    property alias emphasis: label.emphasis
    property alias style: label.style
    property alias inverted: label.inverted
    property alias verticalAlignment: label.verticalAlignment
    property alias horizontalAlignment: label.horizontalAlignment
    property alias elide: label.elide
    property alias capitalization: label.font.capitalization

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    GlimmarText {
        id: label

        anchors.fill: parent
    }
}
