import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The usual accordion header: a separator line on top, the title and a
// chevron.
VCTSAccordionHeader {
    id: root

    default property alias body: row.body

    implicitHeight: Glimmar.dimensions.size400

    // The default property is `body`: the header's own items are
    // listed in `data`.
    data: [
        Rectangle {
            width: parent.width
            height: Glimmar.dimensions.strokeWidth
            color: Glimmar.lineworkColor(Glimmar.Emphasis.Low)
        },

        GlimmarAccordionHeaderPrivate {
            id: row

            anchors.left: parent.left
            anchors.leftMargin: Glimmar.dimensions.margin.medium
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon: root.open ? Glimmar.icons.chevronUp24 : Glimmar.icons.chevronDown24
            textStyle: Glimmar.TextStyle.BodyB
            open: root.open
            text: root.text
            visualFocus: root.visualFocus
        }
    ]
}
