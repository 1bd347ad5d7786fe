import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's slider: a 2-pixel track filled up to the value (from
// the left, or from the bottom when vertical) and a caret beside the track
// at the value. The focus frame shows on keyboard focus only.
VCTSSlider {
    id: root

    readonly property color barColor: Glimmar.theme.content.brandNeutral
    readonly property int barEmphasis: enabled ? Glimmar.Emphasis.High : Glimmar.Emphasis.Sub
    readonly property real barLength: horizontal ? availableWidth : availableHeight
    readonly property real barThickness: Glimmar.dimensions.size25
    readonly property real barX: horizontal ? 0 : availableWidth / 2 - barThickness / 2
    readonly property real barY: horizontal ? availableHeight / 2 - barThickness / 2 : 0
    // The position as drawn: a position that is no number (a value or range
    // that is none) draws as the start.
    readonly property real drawnPosition: d.finite(position)
    readonly property real drawnVisualPosition: d.finite(visualPosition)

    implicitWidth: horizontal ? 100 : Glimmar.dimensions.size300
    implicitHeight: horizontal ? Glimmar.dimensions.size300 : 100
    leftPadding: horizontal ? handleItem.width / 2 : 0
    rightPadding: horizontal ? handleItem.width / 2 : 0
    topPadding: horizontal ? 0 : handleItem.height / 2
    bottomPadding: horizontal ? 0 : handleItem.height / 2

    contentItem: Item {
        Rectangle {
            id: filled

            objectName: "FilledPart"
            x: root.horizontal ? root.barX : root.barX
            y: root.horizontal ? root.barY : root.drawnVisualPosition * root.barLength
            width: root.horizontal ? root.drawnPosition * root.barLength : root.barThickness
            height: root.horizontal ? root.barThickness : root.drawnPosition * root.barLength
            color: Glimmar.emphasizeColor(root.barColor, root.barEmphasis)
        }

        Rectangle {
            objectName: "RestOfTrack"
            x: root.horizontal ? filled.x + filled.width : root.barX
            y: root.horizontal ? root.barY : 0
            width: root.horizontal ? root.barLength - filled.width : root.barThickness
            height: root.horizontal ? root.barThickness : root.barLength - filled.height
            color: Glimmar.emphasizeColor(Glimmar.theme.surface02, root.barEmphasis)
        }
    }

    handle: GlimmarSliderHandle {
        id: handleItem

        x: root.horizontal ? root.leftPadding + root.drawnVisualPosition * root.barLength - width / 2
                           : root.leftPadding + root.barX + root.barThickness
        y: root.horizontal ? root.topPadding + root.barY + root.barThickness
                           : root.topPadding + root.drawnVisualPosition * root.barLength - height / 2
        color: root.barColor
        emphasis: root.barEmphasis
        orientation: root.orientation
    }

    background: Rectangle {
        color: "transparent"
        border.width: Glimmar.dimensions.strokeWidth
        border.color: Glimmar.strokeColor(root.barEmphasis)
        visible: root.visualFocus
    }

    QtObject {
        id: d

        function finite(position) {
            return isFinite(position) ? Math.min(Math.max(position, 0), 1) : 0
        }
    }
}
