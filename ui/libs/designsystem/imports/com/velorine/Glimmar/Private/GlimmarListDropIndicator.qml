import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The marker of a drop position: a small ring and a line, across the item
// between rows ("Horizontal") or down it between columns ("Vertical").
VCTSDropIndicator {
    id: root

    objectName: "GlimmarListDropIndicator"
    state: orientation === Qt.Vertical ? "Vertical" : "Horizontal"

    Rectangle {
        id: circle

        height: width
        radius: width / 2
        color: "transparent"
        border.width: Glimmar.dimensions.size25
        border.color: Glimmar.theme.surface06
    }

    Rectangle {
        id: line

        color: Glimmar.theme.surface06
        // Starts under the ring's border.
        anchors.leftMargin: -Glimmar.dimensions.size25
    }

    states: [
        State {
            name: "Horizontal"

            AnchorChanges {
                target: line
                anchors.left: circle.right
                anchors.right: root.right
                anchors.verticalCenter: root.verticalCenter
            }
            PropertyChanges { target: line; height: Glimmar.dimensions.size25 }
            AnchorChanges {
                target: circle
                anchors.left: root.left
                anchors.verticalCenter: line.verticalCenter
            }
            PropertyChanges { target: circle; width: Glimmar.dimensions.size100 }
        },
        State {
            name: "Vertical"

            AnchorChanges {
                target: line
                anchors.top: root.top
                anchors.bottom: root.bottom
                anchors.horizontalCenter: root.horizontalCenter
            }
            PropertyChanges { target: line; width: Glimmar.dimensions.size25 }
            AnchorChanges {
                target: circle
                anchors.top: root.top
                anchors.horizontalCenter: root.horizontalCenter
            }
            PropertyChanges { target: circle; width: Glimmar.dimensions.size50 }
        }
    ]
}
