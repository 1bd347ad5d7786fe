import QtQuick 2.12
import VLQuick.Shapes 0.1
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The raised panel every dialog-like overlay is built on: a rounded theme
// surface with a soft shadow. Wheel events over it are taken, so wheeling
// over a dialog never scrolls what lies behind it. The content goes in as
// the panel's content item.
VCTSPanel {
    id: root

    property alias color: surface.color

    topPadding: Glimmar.dimensions.padding.extraLarge
    bottomPadding: Glimmar.dimensions.padding.extraLarge
    leftPadding: Glimmar.dimensions.padding.extraLarge
    rightPadding: Glimmar.dimensions.padding.extraLarge
    // The panel's own implicit size (the content's plus the paddings): the
    // content alone would let the paddings push it over the panel's edge.

    background: VCTSPanel {
        SimpleShadow {
            anchors.centerIn: parent
            width: parent.width
            height: parent.height
            radius: surface.radius
            blurRadius: Glimmar.dimensions.margin.large
            color: "#000000"
            opacity: 0.4
        }

        GlimmarRoundedPanel {
            id: surface

            anchors.fill: parent
            color: Glimmar.theme.surface03
        }

        MouseArea {
            anchors.fill: parent
            z: -1
            acceptedButtons: Qt.NoButton
            onWheel: wheel.accepted = true
        }
    }
}
