import QtQuick 2.15
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The divider of a split view for a Qt 6 engine: the Qt 5 divider with a
// hit area 32 pixels across the line, centred on it.
VCTSSplitView.Handle {
    id: root

    required property int orientation

    readonly property bool vertical: orientation === Qt.Vertical
    readonly property real grown: pressed || hovered ? Glimmar.dimensions.size25 : 0

    implicitWidth: Glimmar.dimensions.size25
    implicitHeight: Glimmar.dimensions.size25
    containmentMask: Item {
        x: root.vertical ? (root.width - width) / 2 : 0
        y: root.vertical ? 0 : (root.height - height) / 2
        width: root.vertical ? Glimmar.dimensions.size400 : root.width
        height: root.vertical ? root.height : Glimmar.dimensions.size400
    }

    Rectangle {
        id: line

        objectName: "SplitViewLine"
        x: root.vertical ? -root.grown : 0
        y: root.vertical ? 0 : -root.grown
        width: root.width + (root.vertical ? 2 * root.grown : 0)
        height: root.height + (root.vertical ? 0 : 2 * root.grown)
        color: Glimmar.theme.surface02

        Behavior on color {
            ColorAnimation { duration: 300 }
        }

        states: [
            State {
                name: "press"
                when: root.pressed

                PropertyChanges { target: line; color: Glimmar.theme.labelCyan }
            },
            State {
                name: "hover"
                when: root.hovered

                PropertyChanges { target: line; color: Glimmar.theme.surface08 }
            }
        ]
    }
}
