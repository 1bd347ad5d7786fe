import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The small accordion header: a small title, a rule and a caret.
VCTSAccordionHeader {
    id: root

    default property alias body: row.body

    implicitHeight: Glimmar.dimensions.size300

    // The default property is `body`: the header's own items are
    // listed in `data`.
    data: [
        GlimmarAccordionHeaderPrivate {
            id: row

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            icon: root.open ? Glimmar.icons.caretUp : Glimmar.icons.caretDown
            textStyle: Glimmar.TextStyle.Subheading
            open: root.open
            text: root.text
            visualFocus: root.visualFocus

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: Glimmar.dimensions.strokeWidth
                color: Glimmar.lineworkColor(Glimmar.Emphasis.Low)
            }
        }
    ]
}
