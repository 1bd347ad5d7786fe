import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A tab: its text, and an underline while hovered (dim) or checked (full).
VCTSNavigationButton {
    id: root

    width: implicitWidth
    implicitHeight: Glimmar.dimensions.size300
    leftPadding: Glimmar.dimensions.padding.large
    rightPadding: Glimmar.dimensions.padding.large
    topPadding: 0
    bottomPadding: 0

    hoveredChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Medium },
        PropertyChanges {
            target: underline
            visible: true
            color: Glimmar.strokeColor(Glimmar.Emphasis.Medium)
        }
    ]
    activeChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High },
        PropertyChanges {
            target: underline
            visible: true
            color: Glimmar.strokeColor(Glimmar.Emphasis.High)
        }
    ]
    activeHoveredChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High },
        PropertyChanges {
            target: underline
            visible: true
            color: Glimmar.strokeColor(Glimmar.Emphasis.High)
        }
    ]
    pressedChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.High },
        PropertyChanges {
            target: underline
            visible: true
            color: Glimmar.strokeColor(Glimmar.Emphasis.High)
        }
    ]
    disabledChanges: [
        PropertyChanges { target: label; emphasis: Glimmar.Emphasis.Sub }
    ]

    background: Rectangle {
        color: "transparent"
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.strokeColor(Glimmar.Emphasis.High) : "transparent"

        Rectangle {
            id: underline

            objectName: "Underline"
            anchors.bottom: parent.bottom
            width: parent.width
            height: Glimmar.dimensions.strokeWidth
            visible: false
        }
    }

    contentItem: GlimmarLabel {
        id: label

        text: root.text
        emphasis: Glimmar.Emphasis.Low
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
