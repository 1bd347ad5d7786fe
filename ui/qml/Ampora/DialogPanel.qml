import QtQuick 2.12
import VLQuick.Shapes 0.1
import com.velorine.Glimmar 1.0
import com.velorine.VelorineControlSuite 1.0

// The raised panel of every dialog-like overlay: a rounded surface with a
// soft shadow. It takes every wheel event over it, so wheeling over a
// dialog never scrolls the rack behind.
VCTSPanel {
    id: root

    property alias color: surface.color

    topPadding: Glimmar.dimensions.padding.extraLarge
    bottomPadding: Glimmar.dimensions.padding.extraLarge
    leftPadding: Glimmar.dimensions.padding.extraLarge
    rightPadding: Glimmar.dimensions.padding.extraLarge
    implicitWidth: (contentItem ? contentItem.implicitWidth : 0) + leftInset + rightInset
    implicitHeight: (contentItem ? contentItem.implicitHeight : 0) + topInset + bottomInset

    background: VCTSPanel {
        SimpleShadow {
            anchors.centerIn: surface
            width: surface.width
            height: surface.height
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
            onWheel: wheel.accepted = true
        }
    }
}
