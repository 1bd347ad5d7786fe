import QtQuick 2.15

// The two hairlines of an amplifier family frame between its knob groups:
// each at the midpoint between a knob's right edge and the next knob's left
// edge (knobs counted from 0 here), `separatorWidth` wide and
// `separatorHeight` high at `separatorY`, in the frame's row coordinates.
Item {
    id: root

    property var frame: null
    property int leftKnob: 0
    property real leftEdge: 21
    property real leftNextEdge: 14
    property int rightKnob: 3
    property real rightEdge: 14
    property real rightNextEdge: 21
    readonly property var centres: frame ? frame.knobCenterXs : []

    function between(knob, edge, nextEdge) {
        if (knob < 0 || knob + 1 >= centres.length)
            return -1
        return ((centres[knob] + edge) + (centres[knob + 1] - nextEdge)) / 2 + frame.defaultRowLeftMargin
    }

    anchors.fill: parent
    visible: !!frame && frame.state !== "small"

    Repeater {
        model: root.frame ? [root.between(root.leftKnob, root.leftEdge, root.leftNextEdge),
                             root.between(root.rightKnob, root.rightEdge, root.rightNextEdge)] : []

        Rectangle {
            objectName: "separator"
            visible: modelData >= 0
            x: modelData - width / 2
            y: root.frame.separatorY
            width: root.frame.separatorWidth
            height: root.frame.separatorHeight
            color: root.frame.schemeValue("textColor", root.frame.textColor)
        }
    }
}
