import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A list entry of the design system: tinted while selected or hovered,
// with the emphasis its content should use in its state ("disabled" Sub,
// "selected" High, "hovered" Medium, otherwise Low; the first that holds
// wins). Users add their own changes to the three states.
VCTSListItem {
    id: root

    readonly property alias emphasis: d.emphasis
    property alias disabledChanges: disabledState.changes
    property alias selectedChanges: selectedState.changes
    property alias hoveredChanges: hoveredState.changes

    implicitHeight: Glimmar.dimensions.size300

    background: GlimmarStateContainer {
        id: container

        color: "transparent"
        border.width: Glimmar.dimensions.strokeWidth
        border.color: root.visualFocus ? Glimmar.strokeColor(Glimmar.Emphasis.High) : "transparent"
    }

    QtObject {
        id: d

        property int emphasis: Glimmar.Emphasis.Low
    }

    StateGroup {
        states: [
            State {
                id: disabledState

                name: "disabled"
                when: !root.enabled

                PropertyChanges { target: d; emphasis: Glimmar.Emphasis.Sub }
            },
            State {
                id: selectedState

                name: "selected"
                when: root.selected

                PropertyChanges { target: container; state: "active" }
                PropertyChanges { target: d; emphasis: Glimmar.Emphasis.High }
            },
            State {
                id: hoveredState

                name: "hovered"
                when: root.hovered

                PropertyChanges { target: container; state: "hovered" }
                PropertyChanges { target: d; emphasis: Glimmar.Emphasis.Medium }
            }
        ]
    }
}
