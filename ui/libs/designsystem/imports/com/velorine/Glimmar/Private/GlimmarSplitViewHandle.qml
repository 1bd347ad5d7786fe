import QtQuick 2.15
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The divider of a split view: a 2-pixel line that grows to 6 pixels under
// the pointer, turns light grey when hovered and cyan when pressed, and
// fades between its colours over 300 milliseconds. `orientation` is the
// direction of the line.
VCTSSplitView.Handle {
    id: root

    required property int orientation

    readonly property bool vertical: orientation === Qt.Vertical
    readonly property real grown: pressed || hovered ? Glimmar.dimensions.size25 : 0

    implicitWidth: Glimmar.dimensions.size25
    implicitHeight: Glimmar.dimensions.size25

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
