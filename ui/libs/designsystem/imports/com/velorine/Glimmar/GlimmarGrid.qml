import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's grid: a cell-sized drop marker and one scroll bar,
// across the flow (vertical for a grid that flows left to right,
// horizontal for one that flows top to bottom).
VCTSGrid {
    id: root

    readonly property bool flowsTopToBottom: flow === GridView.FlowTopToBottom

    drag.dropIndicator: GlimmarListDropIndicator {
        width: root.cellWidth
        height: root.cellHeight
    }
    verticalScrollBar: GlimmarScrollBar {
        policy: root.flowsTopToBottom ? T.ScrollBar.AlwaysOff : T.ScrollBar.AsNeeded
    }
    horizontalScrollBar: GlimmarScrollBar {
        policy: root.flowsTopToBottom ? T.ScrollBar.AsNeeded : T.ScrollBar.AlwaysOff
    }
}
