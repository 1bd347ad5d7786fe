// The level meters' gauge style: a bar `gaugeWidth` thick coloured from
// green (at rest) to red (full scale), ghost-white tick marks on the bar's
// side and the gauge's own tick labels.
import QtQuick 2.15
import QtQuick.Controls.Styles 1.4

GaugeStyle {
    id: style

    property real gaugeWidth: 5

    function barColor(value, maximum) {
        var share = maximum !== 0 && isFinite(value / maximum) ? Math.max(0, Math.min(1, value / maximum)) : 0
        return Qt.rgba(share, 1 - share, 0, 1)
    }

    foreground: null
    valueBar: Rectangle {
        objectName: "valueBar"
        implicitWidth: style.gaugeWidth
        color: style.barColor(control.value, control.maximumValue)
    }
    tickmark: Item {
        implicitWidth: 2
        implicitHeight: style.gaugeWidth

        Rectangle {
            x: -style.gaugeWidth
            width: parent.implicitWidth
            height: parent.implicitHeight
            color: "ghostwhite"
        }
    }
    minorTickmark: Item {
        implicitWidth: 1
        implicitHeight: style.gaugeWidth

        Rectangle {
            x: -style.gaugeWidth
            width: parent.implicitWidth
            height: parent.implicitHeight
            color: "ghostwhite"
        }
    }
}
