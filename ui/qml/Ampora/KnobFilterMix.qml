import QtQuick 2.15

// A filter-type knob with "LP", "BP" and "HP" marks around it; while the
// value is shown the mark of the current side is bold, "BP" always.
Knob {
    id: root

    property int filterLabelFontSize: 11
    property color extraLabelsColor: labelColor
    readonly property real paramValue: {
        var v = param ? Number(param.value) : 0
        return isFinite(v) ? v : 0
    }

    component FilterLabel: Text {
        font.family: root.labelFontFamily
        font.pixelSize: root.filterLabelFontSize
        color: root.extraLabelsColor
    }

    FilterLabel {
        objectName: "lowPassLabel"
        text: "LP"
        x: -16
        y: root.height + 10 - height
        font.bold: root.showValue && root.paramValue * 2 < 1
    }

    FilterLabel {
        objectName: "highPassLabel"
        text: "HP"
        x: root.width + 20 - width
        y: root.height + 10 - height
        font.bold: root.showValue && root.paramValue * 2 >= 1
    }

    FilterLabel {
        objectName: "bandPassLabel"
        text: "BP"
        anchors.horizontalCenter: parent.horizontalCenter
        y: -20
        font.bold: root.showValue
    }
}
